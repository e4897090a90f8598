# The tools: the content catalogue and its pictures, and the notes kept in the store.
voq_add_test(tst_contents FIXTURE voq_test_ui SOURCES tools/tst_contents.cpp LIBS voq_tools)
add_test(NAME tst_contents_colorsFirst COMMAND tst_contents colorsFirst)
add_test(NAME tst_contents_namedFirst COMMAND tst_contents namedFirst)
set_tests_properties(tst_contents_colorsFirst tst_contents_namedFirst
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
voq_add_test(tst_datamanager FIXTURE voq_test_platform SOURCES tools/tst_datamanager.cpp
    LIBS voq_tools)
voq_add_test(tst_projects FIXTURE voq_test_platform SOURCES tools/tst_projects.cpp LIBS voq_tools)
voq_add_test(tst_sharedtools FIXTURE voq_test_platform SOURCES tools/tst_sharedtools.cpp
    LIBS voq_tools)
