# What `cmake --install` puts under any prefix on Linux, by the GNU layout: the program, its menu
# entry, the type of its project files, its icon in the hicolor theme at every drawn size, its
# AppStream metadata and its manual page. The Debian package (cmake/DebianPackage.cmake) is made of the same files under /usr.
include(GNUInstallDirs)

# The day of this version's release, in the metadata, the manual page and the Debian changelog.
set(VOQ_RELEASE_DATE 2026-12-16)
set(VOQ_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 12:00:00 +0000")
# Where the project's web site serves the gallery of docs/screenshots/.
set(VOQ_SCREENSHOT_URL ${PROJECT_HOMEPAGE_URL}/screenshots)
set(VOQ_LINUX_DIR ${PROJECT_SOURCE_DIR}/src/linux)
set(VOQ_LINUX_BUILD_DIR ${PROJECT_BINARY_DIR}/linux)

# Packages want 0755 directories whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Qt it links is the system's, found by the loader: no search path of our own (Debian's
# policy forbids one in /usr/bin).
set_target_properties(voq PROPERTIES INSTALL_RPATH "")
# Every symbol bound at start, so the tables the loader fills can be made read-only.
target_link_options(voq PRIVATE LINKER:-z,now)
install(TARGETS voq RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry opens files of this type, which shared-mime-info learns from the package.
set(VOQ_PROJECT_MIME_TYPE application/x-voq-project)
configure_file(${VOQ_LINUX_DIR}/voq-mime.xml.in ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.xml @ONLY)
install(FILES ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

configure_file(${VOQ_LINUX_DIR}/voq.desktop.in ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.desktop @ONLY)
install(FILES ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${VOQ_LINUX_DIR}/voq.metainfo.xml.in
    ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.metainfo.xml @ONLY)
install(FILES ${VOQ_LINUX_BUILD_DIR}/${VOQ_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size ${VOQ_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/voq-${size}.png
        DESTINATION ${icon_theme}/${size}x${size}/apps RENAME ${VOQ_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/voq.svg
    DESTINATION ${icon_theme}/scalable/apps RENAME ${VOQ_APP_ID}.svg)

# Manual pages and Debian changelogs are installed compressed, without a time stamp in the gzip
# header, so the same sources give the same package.
find_program(VOQ_GZIP gzip REQUIRED)
# voq_gzip(source output): output.gz from source, rebuilt when the source changes.
function(voq_gzip source output)
    add_custom_command(OUTPUT ${output}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        COMMAND ${VOQ_GZIP} -9nf ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${output}"
        VERBATIM)
endfunction()

configure_file(${VOQ_LINUX_DIR}/voq.1.in ${VOQ_LINUX_BUILD_DIR}/voq.1.source @ONLY)
voq_gzip(${VOQ_LINUX_BUILD_DIR}/voq.1.source ${VOQ_LINUX_BUILD_DIR}/voq.1)
add_custom_target(voq_manual ALL DEPENDS ${VOQ_LINUX_BUILD_DIR}/voq.1.gz)
install(FILES ${VOQ_LINUX_BUILD_DIR}/voq.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
