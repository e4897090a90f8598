# The Windows installer (CPack's NSIS generator, makensis) and the ZIP, from the cross-build:
# voq.exe and what it needs beside it, deployed by scripts/windows-deploy.sh into the install tree.
# Installs for the current user, without administrator rights, into %LOCALAPPDATA%\Programs, with
# a Start menu entry "VOQ Guide". The notes live outside the program's folder
# (%APPDATA%\VOQ\VOQ Guide), so uninstalling leaves them.

install(TARGETS voq RUNTIME DESTINATION .)
voq_windows_deploy_command(deploy_install "\${CMAKE_INSTALL_PREFIX}")
list(JOIN deploy_install "\" \"" deploy_install)
install(CODE "execute_process(COMMAND \"${deploy_install}\" COMMAND_ERROR_IS_FATAL ANY)")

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

set(CPACK_GENERATOR NSIS ZIP)
include(CPack)
