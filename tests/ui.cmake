# The widget kit on its own.
voq_add_test(tst_kit FIXTURE voq_test_ui SOURCES ui/tst_kit.cpp)
