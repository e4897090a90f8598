# The real voq.exe under wine, in a window of the Windows platform plugin on the X server that
# xvfb-run gives this script: one run saves a step's notes through the dialog, a second run must
# show them; a third, with the window up, starts a second copy with a project file, which must
# hand the file to the running window and end. The driver plugin beside the program does the
# clicking and typing.
# cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DAPP=.../voq.exe -DNOTES=notes.txt -P e2e.cmake
#
# With -DINSTALLER=VOQ-Guide-...-setup.exe instead of APP, the installer runs silently first, the
# same three runs use the installed voq.exe (with the driver and Qt6Test.dll from DRIVER_DIR put
# beside it for the test), a project file is opened through the .voq type the installer
# registered for the user, and the uninstaller must remove the program and that type and leave
# the notes and the project.

include(${CMAKE_CURRENT_LIST_DIR}/WineSession.cmake)

boot_wine()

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
    run_wine(result ${INSTALLER} /S)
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

run_app(save ${APP})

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

run_app(check ${APP})

# A project file opened while the window is up: the second copy hands it to the running one,
# which shows the project, and ends without a window of its own.
write_project(handed "Ward rounds")
run_app(handoff ${APP})

if(INSTALLER)
    # The project type, for this user: Explorer's open command is the installed voq.exe with the
    # file as its one argument.
    set(classes "HKCU\\Software\\Classes")
    string(REGEX REPLACE "^.*/drive_c" "C:" windows_exe "${installed}/voq.exe")
    string(REPLACE "/" "\\" windows_exe "${windows_exe}")
    require_value("${classes}\\.voq" "" "VOQGuide.Project")
    require_value("${classes}\\VOQGuide.Project\\shell\\open" "" "Open with VOQ Guide")
    require_value("${classes}\\VOQGuide.Project\\shell\\open\\command" ""
        "\"${windows_exe}\" \"%1\"")
    require_value("${classes}\\VOQGuide.Project\\DefaultIcon" "" "${windows_exe},0")
    message(STATUS ".voq registered for the user: ${windows_exe}")

    # A project file opened the way Explorer opens it: the registered command with the file for
    # %1. Windows merges the user's classes into HKEY_CLASSES_ROOT, wine 8 does not, so its shell
    # cannot find a per-user type: the command is run as the shell would run it, the program
    # with the file's path, space and all, as its one argument.
    write_project(project "Clinic intake")
    string(REPLACE "/" "\\" windows_project "Z:${project}")
    run_app(open "${windows_exe}" "${windows_project}")

    file(REMOVE_RECURSE ${test_only})
    run_wine(result ${installed}/Uninstall.exe /S)
    if(EXISTS ${installed} OR EXISTS ${shortcut})
        fail("the uninstaller (${result}) left ${installed} or the Start menu entry")
    endif()
    if(NOT EXISTS ${stores} OR NOT EXISTS "${project}")
        fail("the uninstaller removed the notes or the project")
    endif()
    foreach(key .voq VOQGuide.Project Applications\\voq.exe)
        require_no_key("${classes}\\${key}")
    endforeach()
    message(STATUS "uninstalled, with the .voq type; the notes stay in ${stores}")
endif()

stop_wine()
file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-home ${PREFIX}-projects)
file(REMOVE ${log})
