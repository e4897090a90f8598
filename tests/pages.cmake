# Tests of the state pages, the report and the drawer.
