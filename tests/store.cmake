# Tests of this area: the preference store and the notes kept in it.
voq_add_test(tst_preferencestore
    SOURCES store/tst_preferencestore.cpp store/StderrCapture.h
    LIBS voq_platform)
voq_add_test(tst_datamanager
    SOURCES store/tst_datamanager.cpp store/StderrCapture.h
    LIBS voq_tools)
