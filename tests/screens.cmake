# The pages through the real window.
foreach(page mainscreen stepscreen notesdialog statescreen reportscreen drawer window)
    voq_add_test(tst_${page} FIXTURE voq_test_app SOURCES screens/tst_${page}.cpp)
endforeach()
# The name the installed desktop entry is given.
target_compile_definitions(tst_window PRIVATE VOQ_APP_ID="${VOQ_APP_ID}")
