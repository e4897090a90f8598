# The Debian package, CPack's DEB generator (`./voq.sh package`): the files of
# cmake/LinuxInstall.cmake under /usr, stripped, with the copyright file and the changelog that
# Debian's policy asks for. The dependencies are read off the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voq)
set(CPACK_PACKAGE_VENDOR "VOQ")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guide to the six steps of the VOQ research framework")
# Below the summary, in lines of at most 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The VOQ is a six-step framework that helps research teams work
from an unmet need to an implemented intervention. VOQ Guide shows the
framework as a clickable diagram, explains each of its two states and six
steps on a page of its own, keeps free-text notes for every step from one run
to the next, and gathers all the notes in one report.")

# The first package of this version; a new package of the same version raises it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_VERSION_FULL ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The VOQ Guide developers <maintainers@voqguide.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${debian_dir}/changelog.source @ONLY)
voq_gzip(${debian_dir}/changelog.source ${debian_dir}/changelog.Debian)
add_custom_target(voq_debian_changelog ALL DEPENDS ${debian_dir}/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${debian_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME voq)

include(CPack)
