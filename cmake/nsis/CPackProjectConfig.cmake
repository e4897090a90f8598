# Read by CPack once per generator.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
    # With a certificate in the environment, makensis signs the uninstaller it writes into the
    # installer and then the installer itself (scripts/windows-sign.sh); "= 0" fails the build
    # when a signing fails. Read when packaging, so the secret is never stored in the build tree.
    set(CPACK_NSIS_VOQ_SIGN_CODE "")
    if(NOT "$ENV{VOQ_SIGN_CERT}$ENV{VOQ_SIGN_KEY}" STREQUAL "")
        set(sign "'\"${CPACK_VOQ_SIGN_SCRIPT}\" \"%1\"' = 0")
        set(CPACK_NSIS_VOQ_SIGN_CODE "!finalize ${sign}\n!uninstfinalize ${sign}")
    endif()
endif()
