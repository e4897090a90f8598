# Builds the per-machine MSI from an install tree with wixl (msitools).
# cmake -DROOT=<install tree> -DVERSION=1.2.3 -DUPGRADE_CODE=<guid> -DOUTPUT=<file.msi>
#       [-DICON=voq.ico] -P BuildMsi.cmake
#
# The ProductCode is derived from the UpgradeCode and the version: every version gets a new one
# (as a major upgrade needs), and building the same version twice gives the same package identity.

foreach(var ROOT VERSION UPGRADE_CODE OUTPUT)
    if(NOT ${var})
        message(FATAL_ERROR "BuildMsi.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    # Windows Installer compares the first three fields only; a fourth would be ignored by upgrades.
    message(FATAL_ERROR "BuildMsi.cmake: VERSION must be MAJOR.MINOR.PATCH, not ${VERSION}")
endif()
if(NOT ICON)
    get_filename_component(ICON "${CMAKE_CURRENT_LIST_DIR}/../../assets/icons/voq.ico" ABSOLUTE)
endif()
if(NOT EXISTS "${ROOT}/voq.exe")
    message(FATAL_ERROR "BuildMsi.cmake: no voq.exe in ${ROOT}")
endif()

find_program(WIXL wixl)
find_program(WIXL_HEAT wixl-heat)
find_program(MSIBUILD msibuild)
if(NOT WIXL OR NOT WIXL_HEAT OR NOT MSIBUILD)
    message(FATAL_ERROR "BuildMsi.cmake: needs wixl, wixl-heat and msibuild "
        "(Debian packages wixl and msitools; scripts/install-deps.sh installs them)")
endif()

string(UUID product_code NAMESPACE "${UPGRADE_CODE}" NAME "VOQ Guide ${VERSION}" TYPE SHA1 UPPER)

# wixl of Debian 12 finds sources by relative path only: it runs in the tree's parent directory.
get_filename_component(root "${ROOT}" ABSOLUTE)
get_filename_component(work "${root}" DIRECTORY)
get_filename_component(root_name "${root}" NAME)
get_filename_component(output "${OUTPUT}" ABSOLUTE)
file(RELATIVE_PATH icon_rel "${work}" "${ICON}")
set(fragment "${output}.files.wxs")

# Every file but voq.exe, which the package names itself (shortcut, file type).
file(GLOB_RECURSE files RELATIVE "${work}" "${root}/*")
list(REMOVE_ITEM files "${root_name}/voq.exe")
list(SORT files)
list(JOIN files "\n" file_list)
file(WRITE "${fragment}.in" "${file_list}\n")
execute_process(COMMAND ${WIXL_HEAT} -p "${root_name}/" --var var.Root
        --directory-ref INSTALLDIR --component-group AppFiles --win64
    WORKING_DIRECTORY "${work}"
    INPUT_FILE "${fragment}.in" OUTPUT_FILE "${fragment}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "wixl-heat failed (${result})")
endif()

file(REMOVE "${output}")
execute_process(COMMAND ${WIXL} -a x64 -o "${output}"
        -D "Version=${VERSION}" -D "ProductCode=${product_code}" -D "UpgradeCode=${UPGRADE_CODE}"
        -D "Root=${root_name}" -D "Icon=${icon_rel}" -D Win64=yes
        "${CMAKE_CURRENT_LIST_DIR}/VOQGuide.wxs" "${fragment}"
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${output}")
    message(FATAL_ERROR "wixl failed (${result})")
endif()

# What wixl cannot say. It writes every shortcut as an advertised one (its target a feature):
# pointed at the file, the Start menu entry is a plain link, as IT expects of a per-machine
# install, and starting it never triggers a repair. And it makes every property-setting action a
# deferred one (2048 + 51) and may sequence it before the folders are known (CostFinalize), so
# that it could not set the install location for Apps & features.
execute_process(COMMAND ${MSIBUILD} "${output}"
        -q "UPDATE `Shortcut` SET `Target` = '[#voq.exe]' WHERE `Shortcut` = 'StartMenuShortcut'"
        -q "UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'SetInstallLocation'"
        -q "UPDATE `InstallExecuteSequence` SET `Sequence` = 1001 WHERE `Action` = 'SetInstallLocation'"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild could not finish the package's tables (${result})")
endif()
file(REMOVE "${fragment}" "${fragment}.in")
message(STATUS "${output}: VOQ Guide ${VERSION}, ProductCode {${product_code}}")
