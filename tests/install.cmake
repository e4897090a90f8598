# The installation and the Debian package, checked by the desktop's and Debian's own tools
# (tests/install/check-install.sh); a check whose tool is missing shows the test as skipped.
set(VOQ_INSTALL_CHECK ${CMAKE_CURRENT_SOURCE_DIR}/install/check-install.sh)
list(JOIN VOQ_ICON_SIZES " " icon_sizes)
add_test(NAME tst_install_tree
    COMMAND bash ${VOQ_INSTALL_CHECK} tree ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
        ${PROJECT_SOURCE_DIR} ${VOQ_APP_ID} "${icon_sizes}")
add_test(NAME tst_install_package
    COMMAND bash ${VOQ_INSTALL_CHECK} package ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
        ${PROJECT_SOURCE_DIR} ${VOQ_APP_ID} "${icon_sizes}")
set_tests_properties(tst_install_tree tst_install_package PROPERTIES SKIP_RETURN_CODE 77)
