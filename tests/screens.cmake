# The pages through the real window.
foreach(page mainscreen stepscreen notesdialog statescreen reportscreen drawer)
    voq_add_test(tst_${page} FIXTURE voq_test_app SOURCES screens/tst_${page}.cpp)
endforeach()
