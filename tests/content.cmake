# The guide's fixed content: the catalogue and its pictures, as the pages' ImageManager makes them.
voq_add_test(tst_contents FIXTURE voq_test_ui SOURCES content/tst_contents.cpp LIBS voq_screens)
add_test(NAME tst_contents_colorsFirst COMMAND tst_contents colorsFirst)
add_test(NAME tst_contents_namedFirst COMMAND tst_contents namedFirst)
set_tests_properties(tst_contents_colorsFirst tst_contents_namedFirst
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
