# The Windows installer (CPack's NSIS generator, makensis) and the ZIP, from the cross-build:
# voq.exe and what it needs beside it, deployed by scripts/windows-deploy.sh into the install tree.
# Installs for the current user, without administrator rights, into %LOCALAPPDATA%\Programs, with
# a Start menu entry "VOQ Guide" and the .voq project type registered for that user. The notes
# live outside the program's folder (%APPDATA%\VOQ\VOQ Guide), so uninstalling leaves them.

install(TARGETS voq RUNTIME DESTINATION .)
voq_windows_deploy_command(deploy_install "\${CMAKE_INSTALL_PREFIX}")
list(JOIN deploy_install "\" \"" deploy_install)
install(CODE "execute_process(COMMAND \"${deploy_install}\" COMMAND_ERROR_IS_FATAL ANY)")
# Signed after stripping, so that what is packaged is what was signed; without a certificate in
# the environment the script does nothing. The Qt and mingw DLLs keep their makers' signatures
# (or none): the app has no DLLs of its own.
set(VOQ_SIGN_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/windows-sign.sh)
install(CODE "execute_process(COMMAND \"${VOQ_SIGN_SCRIPT}\" \"\${CMAKE_INSTALL_PREFIX}/voq.exe\"
    COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_PACKAGE_NAME "VOQ Guide")
set(CPACK_PACKAGE_VENDOR "VOQ")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A guide to the VOQ, from an unmet need to an intervention")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "VOQ Guide")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VOQ Guide")
set(CPACK_PACKAGE_FILE_NAME "VOQ-Guide-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_EXECUTABLES voq "VOQ Guide")
set(CPACK_STRIP_FILES ON)
# The installer's name differs from the ZIP's: set per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/nsis/CPackProjectConfig.cmake)

# NSIS.template.in of our own: per-user only.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_PACKAGE_NAME "VOQ Guide")
set(CPACK_NSIS_DISPLAY_NAME "VOQ Guide")
set(CPACK_NSIS_INSTALLED_ICON_NAME voq.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN voq.exe)
# The installer's own icon, once the app has one: a .ico at this path.
set(VOQ_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/assets/icons/voq.ico)
if(EXISTS ${VOQ_WINDOWS_ICON})
    set(CPACK_NSIS_MUI_ICON ${VOQ_WINDOWS_ICON})
    set(CPACK_NSIS_MUI_UNIICON ${VOQ_WINDOWS_ICON})
endif()

# makensis signs the installer and the uninstaller it writes (cmake/nsis/CPackProjectConfig.cmake).
set(CPACK_VOQ_SIGN_SCRIPT ${VOQ_SIGN_SCRIPT})

set(CPACK_GENERATOR NSIS ZIP)
include(CPack)

# The per-machine MSI for managed machines (cmake/msi/BuildMsi.cmake): the same install tree,
# stripped and signed, packaged by wixl, then the package signed. The UpgradeCode names the
# product to Windows Installer across all its versions: it never changes, or upgrades would
# install beside the old version instead of replacing it.
set(VOQ_MSI_UPGRADE_CODE 5A6722D6-661C-4817-BC05-5D0F28082176)
set(VOQ_MSI_ROOT ${PROJECT_BINARY_DIR}/msi/VOQ-Guide)
set(VOQ_MSI ${PROJECT_BINARY_DIR}/VOQ-Guide-${PROJECT_VERSION}-x64.msi)
add_custom_target(voq_msi
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VOQ_MSI_ROOT}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${VOQ_MSI_ROOT} --strip
    COMMAND ${CMAKE_COMMAND} -DROOT=${VOQ_MSI_ROOT} -DVERSION=${PROJECT_VERSION}
        -DUPGRADE_CODE=${VOQ_MSI_UPGRADE_CODE} -DOUTPUT=${VOQ_MSI}
        -P ${PROJECT_SOURCE_DIR}/cmake/msi/BuildMsi.cmake
    COMMAND ${VOQ_SIGN_SCRIPT} ${VOQ_MSI}
    DEPENDS voq voq_windows_deploy
    COMMENT "Building ${VOQ_MSI}"
    VERBATIM)
