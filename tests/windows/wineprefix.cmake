# The wine prefix shared by the Windows tests: made fresh before them, removed after them.
# cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DACTION=setup|cleanup -P wineprefix.cmake
# WINEPREFIX and the other wine settings come from the test's environment.
#
# Wine's background processes must never get CTest's output pipes: one that inherits a pipe
# keeps its test "running" until the process exits. Hence the log file, and one server with
# wine's services for all the tests, started here and up until the cleanup stops it (or a
# minute after its last client, should the cleanup never run).

include(${CMAKE_CURRENT_LIST_DIR}/winehome.cmake)

if(ACTION STREQUAL "setup")
    file(REMOVE_RECURSE ${PREFIX})
    voq_enter_wine_home(${PREFIX})
    set(log ${PREFIX}-wineboot.log)
    # wineboot fills the prefix and waits until it is ready; no window opens without a display.
    execute_process(COMMAND ${WINE} wineboot --init
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
        TIMEOUT 150)
    # The registry reaches the disk when the server that wineboot started has gone.
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT 60)
    if(NOT result EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
        file(READ ${log} output)
        message(FATAL_ERROR "wineboot failed (${result}):\n${output}")
    endif()
    execute_process(COMMAND ${WINESERVER} -p60
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
        TIMEOUT 30)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "wineserver did not start (${result})")
    endif()
    # The first program in a prefix also starts wine's own services, which live as long as the
    # server: start them here, away from the tests' pipes.
    execute_process(COMMAND ${WINE} cmd.exe /c exit 0
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
        TIMEOUT 60)
    if(NOT result EQUAL 0)
        file(READ ${log} output)
        message(FATAL_ERROR "wine does not run programs (${result}):\n${output}")
    endif()
elseif(ACTION STREQUAL "cleanup")
    execute_process(COMMAND ${WINESERVER} -k TIMEOUT 30)
    file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-home ${PREFIX}-wineboot.log)
else()
    message(FATAL_ERROR "ACTION must be setup or cleanup")
endif()
