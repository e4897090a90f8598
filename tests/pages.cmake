# Tests of the state pages, the report and the drawer.
voq_add_test(tst_statescreen SOURCES pages/tst_statescreen.cpp)
voq_add_test(tst_reportscreen SOURCES pages/tst_reportscreen.cpp)
voq_add_test(tst_drawer SOURCES pages/tst_drawer.cpp)
