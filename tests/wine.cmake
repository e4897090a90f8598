# The Windows cross-build runs every test program under wine: one fresh prefix for all of them,
# made by a fixture, since wine's first start in a prefix is the slow part; headless, with no
# display and no offer to install Mono or Gecko.
find_program(VOQ_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine
    NO_DEFAULT_PATH)
find_program(VOQ_WINESERVER NAMES wineserver)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT VOQ_WINESERVER)
    message(WARNING "No wine64 and wineserver: the Windows tests are built but cannot run here")
    return()
endif()

set(wine_prefix ${CMAKE_CURRENT_BINARY_DIR}/wineprefix)
# Wine hides the host's QT_* variables from Windows programs and passes WINEQT_* on as QT_*.
# Without a console window QtTest reports to the debugger, unless told that stderr is read. The
# offscreen platform on Windows reads fonts from one folder only: the ones the Linux tests lay
# their text out with.
set(wine_fonts /usr/share/fonts/truetype/dejavu)
set(wine_env
    WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
    WINEQT_QPA_PLATFORM=offscreen WINEQT_ASSUME_STDERR_HAS_CONSOLE=1
    WINEQT_QPA_FONTDIR=Z:${wine_fonts})
include(${CMAKE_CURRENT_SOURCE_DIR}/windows/winehome.cmake)
voq_wine_home_environment(wine_home_env ${wine_prefix})
list(APPEND wine_env ${wine_home_env})
get_property(voq_tests DIRECTORY PROPERTY TESTS)

add_test(NAME wine_prefix_setup
    COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DWINESERVER=${VOQ_WINESERVER}
        -DPREFIX=${wine_prefix} -DACTION=setup -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wineprefix.cmake)
add_test(NAME wine_prefix_cleanup
    COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DWINESERVER=${VOQ_WINESERVER}
        -DPREFIX=${wine_prefix} -DACTION=cleanup -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wineprefix.cmake)
set_tests_properties(wine_prefix_setup PROPERTIES
    FIXTURES_SETUP voq_wine ENVIRONMENT "${wine_env}" TIMEOUT 180)
set_tests_properties(wine_prefix_cleanup PROPERTIES
    FIXTURES_CLEANUP voq_wine ENVIRONMENT "${wine_env}" TIMEOUT 60)

set_property(TEST ${voq_tests} APPEND PROPERTY ENVIRONMENT ${wine_env})
set_property(TEST ${voq_tests} PROPERTY FIXTURES_REQUIRED voq_wine)
set_property(TEST ${voq_tests} PROPERTY TIMEOUT 120)

# End to end: the real voq.exe, unchanged, in a window drawn by the Windows platform plugin on a
# virtual X server, driven from inside by a generic plugin (tests/windows/driver) that Qt loads
# when asked to. Its notes must land in the prefix's %APPDATA%\VOQ\VOQ Guide and come back in a
# second run.
qt_add_library(voq_e2e_driver MODULE windows/driver/DriverPlugin.cpp support/DriverSteps.h)
target_include_directories(voq_e2e_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# shell32: the command line as the process got it (CommandLineToArgvW).
target_link_libraries(voq_e2e_driver PRIVATE Qt6::Widgets Qt6::Test shell32 voq_warnings)
# Where Qt looks for generic plugins beside the program; not part of the installed app.
set_target_properties(voq_e2e_driver PROPERTIES
    OUTPUT_NAME voqdriver PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/generic
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/generic)

find_program(VOQ_XVFB_RUN xvfb-run)
if(VOQ_XVFB_RUN)
    add_test(NAME tst_windows_e2e
        COMMAND ${VOQ_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
            ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DWINESERVER=${VOQ_WINESERVER}
                -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/e2e-prefix
                -DAPP=$<TARGET_FILE:voq>
                -DNOTES=${CMAKE_CURRENT_SOURCE_DIR}/windows/driver/notes.txt
                -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/e2e.cmake)
    # Its own prefix: this one has a display, the suite's has none.
    set_tests_properties(tst_windows_e2e PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
else()
    add_test(NAME tst_windows_e2e COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run is not installed")
    set_tests_properties(tst_windows_e2e PROPERTIES DISABLED TRUE)
endif()
