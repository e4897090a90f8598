# Tests of this area: the preference store and the notes kept in it.
voq_add_test(tst_preferencestore
    SOURCES store/tst_preferencestore.cpp
    LIBS voq_platform)
voq_add_test(tst_datamanager
    SOURCES store/tst_datamanager.cpp
    LIBS voq_tools)
voq_add_test(tst_jsonobjecttext
    SOURCES store/tst_jsonobjecttext.cpp
    LIBS voq_platform)
voq_add_test(tst_hostilefiles
    SOURCES store/tst_hostilefiles.cpp
    LIBS voq_platform)
voq_add_test(tst_storefailures
    SOURCES store/tst_storefailures.cpp
    LIBS voq_platform)
