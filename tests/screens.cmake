# Tests of the widget kit and of the pages, driven through the real window.
voq_add_test(tst_kit SOURCES ui/tst_kit.cpp)
voq_add_test(tst_mainscreen SOURCES screens/tst_mainscreen.cpp)
voq_add_test(tst_stepscreen SOURCES screens/tst_stepscreen.cpp)

# The catalogue is built on first read: prove either order of first reads gives the same colours,
# each in a fresh process, then run the rest.
voq_add_test(tst_contents SOURCES screens/tst_contents.cpp)
add_test(NAME tst_contents_colorsFirst COMMAND tst_contents colorsFirst)
add_test(NAME tst_contents_namedFirst COMMAND tst_contents namedFirst)
set_tests_properties(tst_contents_colorsFirst tst_contents_namedFirst
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
voq_add_test(tst_notesdialog SOURCES screens/tst_notesdialog.cpp)
