# The pages through the real window.
foreach(page mainscreen stepscreen notesdialog statescreen reportscreen reportdocument reportexport
        drawer window keyboard accessibility largertext projectsmenu sharednotes)
    voq_add_test(tst_${page} FIXTURE voq_test_app SOURCES screens/tst_${page}.cpp)
endforeach()
# The PDFs are read back with pdftotext; without it those checks skip and say so.
set_tests_properties(tst_reportexport PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
target_compile_definitions(tst_projectsmenu PRIVATE VOQ_TEST_VERSION="${PROJECT_VERSION}")
# The name the installed desktop entry is given.
target_compile_definitions(tst_window PRIVATE VOQ_APP_ID="${VOQ_APP_ID}")

# The wheel as an X server delivers it, on a virtual X server of its own. Without xvfb-run the
# program still runs, and reports itself skipped.
if(NOT WIN32)
    qt_add_executable(tst_realwheel screens/tst_realwheel.cpp)
    target_link_libraries(tst_realwheel PRIVATE voq_test_app voq_warnings)
    find_program(VOQ_XVFB_RUN xvfb-run)
    if(VOQ_XVFB_RUN)
        add_test(NAME tst_realwheel COMMAND ${VOQ_XVFB_RUN} -a -s "-screen 0 1600x1200x24"
            $<TARGET_FILE:tst_realwheel>)
        set_tests_properties(tst_realwheel PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
    else()
        add_test(NAME tst_realwheel COMMAND tst_realwheel)
        set_tests_properties(tst_realwheel PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(tst_realwheel PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
endif()
