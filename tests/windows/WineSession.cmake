# What the scripts that run the real voq.exe and its installers under wine share: the settings
# of a fresh prefix, bounded runs with their output in a log, the driver plugin's report, and
# registry look-ups. The including script sets WINE, WINESERVER, PREFIX and NOTES first.

# Each wine run is bounded; wine's first start in a fresh prefix is the slow one.
set(boot_timeout 150)
set(run_timeout 90)

set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} -all)
# No Mono or Gecko offers, and no menu entries or file types of the host desktop for what the
# installers register inside the prefix.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
# Wine passes WINEQT_* on to Windows programs as QT_*; the host's own QT_* it hides.
set(ENV{WINEQT_QPA_PLATFORM} windows)
set(ENV{WINEQT_ASSUME_STDERR_HAS_CONSOLE} 1)
set(ENV{VOQ_DRIVER_NOTES} "Z:${NOTES}")
set(log "${PREFIX}.log")

function(stop_wine)
    execute_process(COMMAND ${WINESERVER} -k TIMEOUT 30)
endfunction()

function(fail message)
    stop_wine()
    set(output "")
    if(EXISTS "${log}")
        file(READ "${log}" output)
    endif()
    message(FATAL_ERROR "${message}\n${output}")
endfunction()

# A fresh prefix, with wine's first start done and its registry on disk.
include(${CMAKE_CURRENT_LIST_DIR}/winehome.cmake)

function(boot_wine)
    file(REMOVE_RECURSE "${PREFIX}")
    voq_enter_wine_home(${PREFIX})
    execute_process(COMMAND ${WINE} wineboot --init
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
        TIMEOUT ${boot_timeout})
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT 60)
    if(NOT result EQUAL 0)
        fail("wineboot failed (${result})")
    endif()
endfunction()

# run_wine(out args...): a Windows program, bounded, its output in the log, then a wait for
# every process it started (msiexec hands its work to a service, an uninstaller copies itself
# away and returns at once).
function(run_wine out)
    execute_process(COMMAND ${WINE} ${ARGN}
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
        TIMEOUT ${run_timeout})
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT ${run_timeout})
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# run_app(mode command...): the command that starts voq.exe, with the driver in the given mode;
# fails unless the driver reports "ok" (and what it checked, on a second line).
function(run_app mode)
    set(report "${PREFIX}-${mode}.txt")
    file(REMOVE "${report}")
    set(ENV{WINEQT_QPA_GENERIC_PLUGINS} "voqdriver:${mode}")
    set(ENV{VOQ_DRIVER_REPORT} "Z:${report}")
    execute_process(COMMAND ${WINE} ${ARGN}
        RESULT_VARIABLE result
        INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
        TIMEOUT ${run_timeout})
    if(NOT EXISTS "${report}")
        fail("voq.exe (${mode}) ended (${result}) without a report from the driver")
    endif()
    file(STRINGS "${report}" outcome)
    file(REMOVE "${report}")
    list(GET outcome 0 first)
    if(NOT first STREQUAL "ok" OR NOT result EQUAL 0)
        fail("voq.exe (${mode}) ended (${result}): ${outcome}")
    endif()
    list(JOIN outcome ": " outcome)
    message(STATUS "voq.exe ${mode}: ${outcome}")
endfunction()

# reg_value(out key [name]): a registry value ("(Default)" unless named), or "" when absent.
function(reg_value out key)
    set(name /ve)
    set(label "\\(Default\\)")
    if(ARGC GREATER 2)
        set(name /v "${ARGV2}")
        set(label "${ARGV2}")
    endif()
    execute_process(COMMAND ${WINE} reg query "${key}" ${name}
        OUTPUT_VARIABLE text ERROR_QUIET RESULT_VARIABLE result
        INPUT_FILE /dev/null TIMEOUT ${run_timeout})
    set(value "")
    if(result EQUAL 0 AND text MATCHES "\n +${label} +REG_[A-Z_]+ +([^\r\n]*)")
        set(value "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# require_value(key name expected): name "" for the key's default value.
function(require_value key name expected)
    if(name)
        reg_value(value "${key}" "${name}")
    else()
        reg_value(value "${key}")
    endif()
    if(NOT value STREQUAL expected)
        fail("${key} ${name}: \"${value}\", not \"${expected}\"")
    endif()
endfunction()

# require_no_key(key): the key is gone.
function(require_no_key key)
    execute_process(COMMAND ${WINE} reg query "${key}"
        OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE result
        INPUT_FILE /dev/null TIMEOUT ${run_timeout})
    if(result EQUAL 0)
        fail("${key} is still there")
    endif()
endfunction()

# write_project(out name): a project file of that name in a folder with a space in its path,
# as a team share often has; the driver is told which file to expect and which name to see.
function(write_project out name)
    set(folder "${PREFIX}-projects/Team share")
    set(file "${folder}/${name}.voq")
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${file}" "{\"format\":\"voq-project\",\"version\":1,\"name\":\"${name}\"}\n")
    set(ENV{VOQ_DRIVER_PROJECT} "Z:${file}")
    set(ENV{VOQ_DRIVER_PROJECT_NAME} "${name}")
    set(${out} "${file}" PARENT_SCOPE)
endfunction()
