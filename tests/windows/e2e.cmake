# The real voq.exe under wine, in a window of the Windows platform plugin on the X server that
# xvfb-run gives this script: one run saves a step's notes through the dialog, a second run must
# show them. The driver plugin beside the program does the clicking and typing.
# cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DAPP=.../voq.exe -DNOTES=notes.txt -P e2e.cmake
#
# With -DINSTALLER=VOQ-Guide-...-setup.exe instead of APP, the installer runs silently first, the
# same two runs use the installed voq.exe (with the driver and Qt6Test.dll from DRIVER_DIR put
# beside it for the test), and the uninstaller must remove the program and leave the notes.

# Each wine run is bounded; wine's first start in a fresh prefix is the slow one.
set(boot_timeout 150)
set(run_timeout 90)

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# Wine passes WINEQT_* on to Windows programs as QT_*; the host's own QT_* it hides.
set(ENV{WINEQT_QPA_PLATFORM} windows)
set(ENV{WINEQT_ASSUME_STDERR_HAS_CONSOLE} 1)
set(ENV{VOQ_DRIVER_NOTES} Z:${NOTES})
set(log ${PREFIX}.log)

function(stop_wine)
    execute_process(COMMAND ${WINESERVER} -k TIMEOUT 30)
endfunction()

function(fail message)
    stop_wine()
    if(EXISTS ${log})
        file(READ ${log} output)
    endif()
    message(FATAL_ERROR "${message}\n${output}")
endfunction()

# run_app(mode): voq.exe with the driver in the given mode; fails unless it reports "ok".
function(run_app mode)
    set(report ${PREFIX}-${mode}.txt)
    file(REMOVE ${report})
    set(ENV{WINEQT_QPA_GENERIC_PLUGINS} voqdriver:${mode})
    set(ENV{VOQ_DRIVER_REPORT} Z:${report})
    execute_process(COMMAND ${WINE} ${APP}
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
        TIMEOUT ${run_timeout})
    if(NOT EXISTS ${report})
        fail("voq.exe (${mode}) ended (${result}) without a report from the driver")
    endif()
    file(STRINGS ${report} outcome)
    if(NOT outcome STREQUAL "ok" OR NOT result EQUAL 0)
        fail("voq.exe (${mode}) ended (${result}): ${outcome}")
    endif()
    message(STATUS "voq.exe ${mode}: ok")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/winehome.cmake)
file(REMOVE_RECURSE ${PREFIX})
voq_enter_wine_home(${PREFIX})
execute_process(COMMAND ${WINE} wineboot --init
    RESULT_VARIABLE result
    INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
    TIMEOUT ${boot_timeout})
execute_process(COMMAND ${WINESERVER} -w TIMEOUT 60)
if(NOT result EQUAL 0)
    fail("wineboot failed (${result})")
endif()

# Holds just one match of the pattern, or fails.
function(find_one out pattern what)
    file(GLOB found "${pattern}")
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        fail("expected one ${what}, found: ${found}")
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(users "${PREFIX}/drive_c/users/*")
if(INSTALLER)
    execute_process(COMMAND ${WINE} ${INSTALLER} /S
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
        TIMEOUT ${run_timeout})
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT ${run_timeout})
    if(NOT result EQUAL 0)
        fail("the installer failed (${result})")
    endif()
    find_one(APP "${users}/AppData/Local/Programs/VOQ Guide/voq.exe" "installed voq.exe")
    find_one(shortcut
        "${users}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VOQ Guide/VOQ Guide.lnk"
        "Start menu entry")
    message(STATUS "installed ${APP}, Start menu entry ${shortcut}")
    get_filename_component(installed ${APP} DIRECTORY)
    set(test_only ${installed}/generic ${installed}/Qt6Test.dll)
    file(COPY ${DRIVER_DIR}/generic ${DRIVER_DIR}/Qt6Test.dll DESTINATION ${installed})
endif()

run_app(save)

# The notes, exactly as typed, under the prefix's roaming application data.
find_one(stores "${users}/AppData/Roaming/VOQ/VOQ Guide/preferences.json"
    "AppData/Roaming/VOQ/VOQ Guide/preferences.json")
file(READ ${stores} json)
file(READ ${NOTES} typed)
string(JSON saved ERROR_VARIABLE error GET "${json}" voq.STEP_4)
if(error OR NOT saved STREQUAL typed)
    fail("preferences.json does not hold the typed notes under voq.STEP_4:\n${json}")
endif()
message(STATUS "notes saved to ${stores}")

run_app(check)

if(INSTALLER)
    file(REMOVE_RECURSE ${test_only})
    # The uninstaller copies itself away and returns at once: wait for the whole prefix instead.
    execute_process(COMMAND ${WINE} ${installed}/Uninstall.exe /S
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
        TIMEOUT ${run_timeout})
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT ${run_timeout})
    if(EXISTS ${installed} OR EXISTS ${shortcut})
        fail("the uninstaller (${result}) left ${installed} or the Start menu entry")
    endif()
    if(NOT EXISTS ${stores})
        fail("the uninstaller removed the notes")
    endif()
    message(STATUS "uninstalled; the notes stay in ${stores}")
endif()

stop_wine()
file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-home)
file(REMOVE ${log} ${PREFIX}-save.txt ${PREFIX}-check.txt)
