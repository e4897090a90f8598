# The pages through the real window.
foreach(page mainscreen stepscreen notesdialog statescreen reportscreen reportdocument reportexport
        drawer window keyboard accessibility largertext focusring projectsmenu sharednotes textfits history)
    voq_add_test(tst_${page} FIXTURE voq_test_app SOURCES screens/tst_${page}.cpp)
endforeach()
# The focus ring once more at 200% display scaling.
add_test(NAME tst_focusring_200 COMMAND tst_focusring)
set_tests_properties(tst_focusring_200 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
# The PDFs are read back with pdftotext; without it those checks skip and say so.
set_tests_properties(tst_reportexport PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
target_compile_definitions(tst_projectsmenu PRIVATE VOQ_TEST_VERSION="${PROJECT_VERSION}")
# The name the installed desktop entry is given.
target_compile_definitions(tst_window PRIVATE VOQ_APP_ID="${VOQ_APP_ID}")

# Tests of real input, each on a virtual X server of its own. Without xvfb-run the program still
# runs, and reports itself skipped.
#   tst_realwheel   the wheel as an X server delivers it
#   tst_realwindow  the focus, the notices and the tooltips, with openbox
if(NOT WIN32)
    find_program(VOQ_XVFB_RUN xvfb-run)
    # Once more in a real window, where the fonts and the style are the X ones: every text whole
    # (textfits), and the history's list clicked as an X server delivers the clicks (history).
    if(VOQ_XVFB_RUN)
        foreach(name textfits history)
            add_test(NAME tst_${name}_xvfb COMMAND ${VOQ_XVFB_RUN} -a -s "-screen 0 1600x1200x24"
                $<TARGET_FILE:tst_${name}>)
            # xvfb-run -a picks a free display by looking for one, so two started at once may
            # pick the same: the tests under it take turns.
            set_tests_properties(tst_${name}_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
                RESOURCE_LOCK xvfb-run)
        endforeach()
    endif()
    foreach(name realwheel realwindow)
        qt_add_executable(tst_${name} screens/tst_${name}.cpp)
        target_link_libraries(tst_${name} PRIVATE voq_test_app voq_test_home voq_warnings)
        if(VOQ_XVFB_RUN)
            add_test(NAME tst_${name} COMMAND ${VOQ_XVFB_RUN} -a -s "-screen 0 1600x1200x24"
                $<TARGET_FILE:tst_${name}>)
            set_tests_properties(tst_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
                RESOURCE_LOCK xvfb-run)
        else()
            add_test(NAME tst_${name} COMMAND tst_${name})
            set_tests_properties(tst_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        endif()
        set_tests_properties(tst_${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
    endforeach()
endif()
