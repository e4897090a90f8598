# The per-machine MSI: its tables read with msiinfo, then, with WINE given, installed, used,
# upgraded (and not downgraded) and removed silently under wine in a fresh prefix, on the X
# server xvfb-run gives.
#
# cmake -DMSI=VOQ-Guide-<version>-x64.msi -DROOT=<the tree it was built from> -DVERSION=<version>
#       -DWORK=<scratch folder>
#       [-DWINE=... -DWINESERVER=... -DDRIVER_DIR=<build>/bin -DNOTES=notes.txt]
#       -P msi.cmake
#
# An MSI of a lower version is built here from the same tree (cmake/msi/BuildMsi.cmake), so that
# the upgrade is the one a managed machine sees: the old version installed, then the new MSI.

# Every version ever shipped carries this UpgradeCode: a package with another one would install
# beside the old version on managed machines instead of replacing it. Kept here apart from the
# build's own copy on purpose.
set(UPGRADE_CODE 5A6722D6-661C-4817-BC05-5D0F28082176)

foreach(var MSI ROOT VERSION WORK)
    if(NOT ${var})
        message(FATAL_ERROR "msi.cmake: ${var} is not set")
    endif()
endforeach()
find_program(MSIINFO msiinfo REQUIRED)
get_filename_component(build_msi "${CMAKE_CURRENT_LIST_DIR}/../../cmake/msi/BuildMsi.cmake"
    ABSOLUTE)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(old_version 0.9.0)
set(OLD_MSI "${WORK}/VOQ-Guide-${old_version}-x64.msi")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DVERSION=${old_version}
        -DUPGRADE_CODE=${UPGRADE_CODE} -DOUTPUT=${OLD_MSI} -P ${build_msi}
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not build the ${old_version} MSI (${result})")
endif()

# ---- The tables --------------------------------------------------------------------------------

# table(out msi name): the rows of a table, one per line, columns split by tabs, without the
# three header lines of msiinfo's export.
function(table out msi name)
    # Binary columns (the icon) come out as files in the working directory.
    execute_process(COMMAND ${MSIINFO} export "${msi}" ${name}
        WORKING_DIRECTORY "${WORK}"
        OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${msi}: no table ${name}: ${error}")
    endif()
    string(REPLACE "\r\n" "\n" text "${text}")
    foreach(header 1 2 3)
        string(FIND "${text}" "\n" end)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${text}" ${end} -1 text)
    endforeach()
    set(${out} "\n${text}" PARENT_SCOPE)
endfunction()

# require_row(msi table row-regex what): a row of the table matches the whole regex.
function(require_row msi name row what)
    table(rows "${msi}" ${name})
    if(NOT rows MATCHES "\n${row}\n")
        message(FATAL_ERROR "${msi}: ${what}: no row of ${name} matches \"${row}\":${rows}")
    endif()
endfunction()

function(property out msi name)
    table(rows "${msi}" Property)
    if(NOT rows MATCHES "\n${name}\t([^\n]*)\n")
        message(FATAL_ERROR "${msi}: no property ${name}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(check_tables msi version)
    # Per machine: ALLUSERS=1 makes the folders the machine's (Program Files, the Start menu of
    # all users) and HKCR the machine's classes. A 64-bit package, or ProgramFiles64Folder would
    # be the 32-bit folder.
    require_row("${msi}" Property "ALLUSERS\t1" "per-machine scope")
    execute_process(COMMAND ${MSIINFO} suminfo "${msi}" OUTPUT_VARIABLE suminfo)
    if(NOT suminfo MATCHES "Template: x64;1033")
        message(FATAL_ERROR "${msi}: not a 64-bit English package:\n${suminfo}")
    endif()
    require_row("${msi}" Property "UpgradeCode\t{${UPGRADE_CODE}}" "the stable upgrade code")
    require_row("${msi}" Property "ProductVersion\t${version}" "the version")
    require_row("${msi}" Property "ProductName\tVOQ Guide" "the name")
    require_row("${msi}" Property "Manufacturer\tVOQ" "the publisher")
    # Apps & features: the icon and no Modify button.
    require_row("${msi}" Property "ARPPRODUCTICON\tvoq.ico" "the icon in Apps & features")
    require_row("${msi}" Icon "voq.ico\t[^\n]*" "the icon itself")
    require_row("${msi}" Property "ARPNOMODIFY\t1" "no Modify")
    require_row("${msi}" CustomAction "SetInstallLocation\t51\tARPINSTALLLOCATION\t\\[INSTALLDIR\\]\t?"
        "the install location, set by an immediate action")
    require_row("${msi}" InstallExecuteSequence "CostFinalize\t\t1000" "the folders resolved")
    require_row("${msi}" InstallExecuteSequence "SetInstallLocation\t\t1001"
        "the install location set once the folders are known")
    # A major upgrade: older versions of this UpgradeCode are found and removed first; a newer
    # one stops the install.
    string(REPLACE "." "\\." v "${version}")
    require_row("${msi}" Upgrade "{${UPGRADE_CODE}}\t\t${v}\t\t1\t\tWIX_UPGRADE_DETECTED"
        "older versions upgraded")
    require_row("${msi}" Upgrade "{${UPGRADE_CODE}}\t${v}\t\t\t2\t\tWIX_DOWNGRADE_DETECTED"
        "newer versions detected")
    require_row("${msi}" LaunchCondition "NOT WIX_DOWNGRADE_DETECTED\t[^\n]+" "no downgrade")
    require_row("${msi}" InstallExecuteSequence "RemoveExistingProducts\t\t[0-9]+" "the old removed")
    # Where the files and the entry go.
    require_row("${msi}" Directory "INSTALLDIR\tProgramFiles64Folder\tVOQ Guide" "Program Files")
    require_row("${msi}" File "voq.exe\tvoq.exe\tvoq.exe\t[^\n]*" "voq.exe")
    require_row("${msi}" Shortcut
        "StartMenuShortcut\tProgramMenuFolder\tVOQ Guide\tvoq.exe\t\\[#voq.exe\\]\t[^\n]*\tvoq.ico\t0\t[^\n]*"
        "a plain Start menu link with the icon")
    # The project type: root 0 is HKCR, the machine's classes in a per-machine install; every
    # row belongs to voq.exe's component, so it goes when the program goes.
    set(reg "reg[0-9A-F]+\t0")
    require_row("${msi}" Registry "${reg}\t\\.voq\t\tVOQGuide\\.Project\tvoq\\.exe" ".voq")
    require_row("${msi}" Registry "${reg}\tVOQGuide\\.Project\\\\DefaultIcon\t\t\\[#voq\\.exe\\],0\tvoq\\.exe"
        "the type's icon")
    require_row("${msi}" Registry "${reg}\tVOQGuide\\.Project\\\\shell\\\\open\t\tOpen with VOQ Guide\tvoq\\.exe"
        "Open with VOQ Guide")
    require_row("${msi}" Registry
        "${reg}\tVOQGuide\\.Project\\\\shell\\\\open\\\\command\t\t\"\\[#voq\\.exe\\]\" \"%1\"\tvoq\\.exe"
        "the open command")
endfunction()

check_tables("${MSI}" "${VERSION}")
check_tables("${OLD_MSI}" "${old_version}")
property(product_code "${MSI}" ProductCode)
property(old_product_code "${OLD_MSI}" ProductCode)
if(product_code STREQUAL old_product_code)
    message(FATAL_ERROR "both versions have the ProductCode ${product_code}")
endif()
message(STATUS "MSI tables: per machine, UpgradeCode {${UPGRADE_CODE}}, ProductCode "
    "${product_code} (${old_version}: ${old_product_code}), .voq registered")

if(NOT WINE)
    return()
endif()

# ---- Under wine ---------------------------------------------------------------------------------

set(PREFIX "${WORK}/prefix")
include(${CMAKE_CURRENT_LIST_DIR}/WineSession.cmake)
boot_wine()

set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
set(installed "${PREFIX}/drive_c/Program Files/VOQ Guide")
set(classes "HKLM\\Software\\Classes")
# Windows Installer puts a per-machine ProgramMenuFolder in the Start menu of all users; wine's
# msi keeps the installing user's one. Either is the entry this package makes.
set(menus "${PREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
    "${PREFIX}/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")

function(find_shortcut out)
    set(found)
    foreach(menu ${menus})
        file(GLOB more "${menu}/VOQ Guide.lnk")
        list(APPEND found ${more})
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The driver and Qt6Test.dll beside the installed program, for the test only.
set(test_only "${installed}/generic" "${installed}/Qt6Test.dll")
macro(add_driver)
    file(COPY "${DRIVER_DIR}/generic" "${DRIVER_DIR}/Qt6Test.dll" DESTINATION "${installed}")
endmacro()

# 1. The older version, silently, and notes saved with it from the installed voq.exe.
run_wine(result msiexec /i "Z:${OLD_MSI}" /qn)
if(NOT result EQUAL 0)
    fail("msiexec /i ${old_version} /qn failed (${result})")
endif()
require_value("${uninstall_key}\\${old_product_code}" DisplayVersion "${old_version}")
message(STATUS "installed ${old_version}")
add_driver()
run_app(save "${installed}/voq.exe")
file(GLOB stores "${PREFIX}/drive_c/users/*/AppData/Roaming/VOQ/VOQ Guide/preferences.json")
if(NOT stores)
    fail("no notes under AppData/Roaming/VOQ/VOQ Guide")
endif()

# 2. The upgrade: the new MSI over it replaces it, silently, and only one VOQ Guide is left.
run_wine(result msiexec /i "Z:${MSI}" /qn)
if(NOT result EQUAL 0)
    fail("msiexec /i ${VERSION} /qn over ${old_version} failed (${result})")
endif()
reg_value(old_left "${uninstall_key}\\${old_product_code}" DisplayName)
if(old_left)
    fail("after the upgrade, ${old_version} is still installed")
endif()
require_value("${uninstall_key}\\${product_code}" DisplayName "VOQ Guide")
require_value("${uninstall_key}\\${product_code}" DisplayVersion "${VERSION}")
require_value("${uninstall_key}\\${product_code}" Publisher "VOQ")
require_value("${uninstall_key}\\${product_code}" InstallLocation "C:\\Program Files\\VOQ Guide\\")
message(STATUS "upgraded to ${VERSION}: Apps & features shows VOQ Guide ${VERSION} by VOQ")

# A downgrade is refused and changes nothing.
run_wine(result msiexec /i "Z:${OLD_MSI}" /qn)
if(result EQUAL 0)
    fail("msiexec /i ${old_version} /qn over ${VERSION} was accepted")
endif()
reg_value(old_left "${uninstall_key}\\${old_product_code}" DisplayName)
if(old_left)
    fail("a refused downgrade installed ${old_version}")
endif()
require_value("${uninstall_key}\\${product_code}" DisplayVersion "${VERSION}")
message(STATUS "a downgrade to ${old_version} is refused (${result})")

# 3. What it installed: the program with its DLLs and plugins, the Start menu entry, the type.
foreach(file voq.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll)
    if(NOT EXISTS "${installed}/${file}")
        fail("no ${file} in ${installed}")
    endif()
endforeach()
find_shortcut(shortcut)
if(NOT shortcut)
    fail("no Start menu entry \"VOQ Guide\"")
endif()
require_value("${classes}\\.voq" "" "VOQGuide.Project")
require_value("${classes}\\VOQGuide.Project\\shell\\open" "" "Open with VOQ Guide")
require_value("${classes}\\VOQGuide.Project\\shell\\open\\command" ""
    "\"C:\\Program Files\\VOQ Guide\\voq.exe\" \"%1\"")
require_value("${classes}\\VOQGuide.Project\\DefaultIcon" ""
    "C:\\Program Files\\VOQ Guide\\voq.exe,0")
message(STATUS "installed into ${installed}, Start menu entry ${shortcut}, .voq registered")

# 4. The upgraded program, started from where it lies, shows the notes saved before.
add_driver()
run_app(check "${installed}/voq.exe")

# 5. A project file opened the way Explorer opens it: through the registered command, found by
# the shell from the file's extension (start.exe asks ShellExecuteEx, as Explorer does).
write_project(project "Clinic intake")
run_app(open start /wait /unix "${project}")

# 6. Silent removal: the program, its entry and its type go; every user's notes and projects stay.
file(REMOVE_RECURSE ${test_only})
run_wine(result msiexec /x "Z:${MSI}" /qn)
if(NOT result EQUAL 0)
    fail("msiexec /x /qn failed (${result})")
endif()
find_shortcut(shortcut)
if(EXISTS "${installed}" OR shortcut)
    fail("the uninstall left ${installed} or the Start menu entry ${shortcut}")
endif()
foreach(key "${classes}\\.voq" "${classes}\\VOQGuide.Project" "${uninstall_key}\\${product_code}")
    require_no_key("${key}")
endforeach()
if(NOT EXISTS "${stores}" OR NOT EXISTS "${project}")
    fail("the uninstall removed the notes or the project")
endif()
message(STATUS "uninstalled; the notes stay in ${stores}")

stop_wine()
file(REMOVE_RECURSE "${PREFIX}" "${PREFIX}-home" "${PREFIX}-projects")
file(REMOVE "${log}")
