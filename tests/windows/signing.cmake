# Signing with a certificate made here for the test (openssl): voq.exe, the MSI and the NSIS
# installer, each checked by osslsigncode verify against that certificate. Also: without a
# certificate the build says in one line that it is unsigned; half a configuration is refused;
# the password never shows in what the signing prints.
#
# cmake -DBUILD=<build/windows> -DMSI=<the MSI> -DWORK=<scratch folder> -P signing.cmake

foreach(var BUILD MSI WORK)
    if(NOT ${var})
        message(FATAL_ERROR "signing.cmake: ${var} is not set")
    endif()
endforeach()
find_program(OPENSSL openssl REQUIRED)
find_program(OSSLSIGNCODE osslsigncode REQUIRED)
get_filename_component(sign "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows-sign.sh" ABSOLUTE)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{VOQ_SIGN_CERT} "")
set(ENV{VOQ_SIGN_KEY} "")
set(ENV{VOQ_SIGN_KEY_PASSWORD} "")
set(ENV{VOQ_SIGN_TIMESTAMP_URL} "")

# A password with the characters a careless script would split or expand.
string(RANDOM LENGTH 12 random)
set(password "pass word'\$HOME;${random}")

function(run out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    string(FIND "${output}" "${random}" leaked)
    if(NOT leaked EQUAL -1)
        message(FATAL_ERROR "the password shows in the output of ${ARGN}:\n${output}")
    endif()
    set(${out} "${result}" PARENT_SCOPE)
    set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

function(require_signed file)
    run(result ${OSSLSIGNCODE} verify -CAfile "${WORK}/cert.pem" -in "${file}")
    if(NOT result EQUAL 0 OR NOT result_output MATCHES "Signature verification: ok")
        message(FATAL_ERROR "${file} does not verify:\n${result_output}")
    endif()
    message(STATUS "signed and verified: ${file}")
endfunction()

function(require_not_verified file what)
    run(result ${OSSLSIGNCODE} verify -CAfile "${WORK}/cert.pem" -in "${file}")
    if(result EQUAL 0)
        message(FATAL_ERROR "${what} verifies:\n${result_output}")
    endif()
endfunction()

# The throwaway certificate: self-signed, for code signing, valid for a day; as PEM files and as
# a PKCS#12 file with the password.
set(ENV{VOQ_TEST_PASSWORD} "${password}")
run(result ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=VOQ Guide test signing"
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning"
    -keyout "${WORK}/key.pem" -out "${WORK}/cert.pem")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl could not make the certificate:\n${result_output}")
endif()
run(result ${OPENSSL} pkcs12 -export -in "${WORK}/cert.pem" -inkey "${WORK}/key.pem"
    -out "${WORK}/cert.p12" -passout env:VOQ_TEST_PASSWORD)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl could not make the PKCS#12 file:\n${result_output}")
endif()
set(ENV{VOQ_TEST_PASSWORD} "")

# Without a certificate: one line, and nothing signed.
run(result "${sign}" --status)
string(STRIP "${result_output}" status)
if(NOT result EQUAL 0 OR NOT status MATCHES "^[^\n]*unsigned[^\n]*$")
    message(FATAL_ERROR "without a certificate, not one line saying unsigned: ${result_output}")
endif()
file(COPY_FILE "${BUILD}/bin/voq.exe" "${WORK}/unsigned.exe")
run(result "${sign}" "${WORK}/unsigned.exe")
require_not_verified("${WORK}/unsigned.exe" "an unsigned voq.exe")

# Half a configuration is an error, never an unsigned build passed off as signed.
set(ENV{VOQ_SIGN_CERT} "${WORK}/cert.p12")
run(result "${sign}" "${WORK}/unsigned.exe")
if(result EQUAL 0)
    message(FATAL_ERROR "VOQ_SIGN_CERT without VOQ_SIGN_KEY was accepted")
endif()

# A PKCS#12 file and its password: the program and the MSI.
set(ENV{VOQ_SIGN_KEY} "${password}")
file(COPY_FILE "${BUILD}/bin/voq.exe" "${WORK}/voq.exe")
file(COPY_FILE "${MSI}" "${WORK}/voq.msi")
run(result "${sign}" "${WORK}/voq.exe" "${WORK}/voq.msi")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "signing with the PKCS#12 file failed:\n${result_output}")
endif()
require_signed("${WORK}/voq.exe")
require_signed("${WORK}/voq.msi")

# A signature covers the bytes: a file changed after signing no longer verifies.
file(COPY_FILE "${WORK}/voq.exe" "${WORK}/changed.exe")
file(SIZE "${WORK}/changed.exe" size)
math(EXPR middle "${size} / 2")
file(READ "${WORK}/changed.exe" byte OFFSET ${middle} LIMIT 1 HEX)
set(other "\\001")
if(byte STREQUAL "01")
    set(other "\\002")
endif()
execute_process(COMMAND sh -c "printf '${other}' | dd of=\"$0\" bs=1 seek=$1 conv=notrunc status=none"
        "${WORK}/changed.exe" ${middle}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not change a byte of ${WORK}/changed.exe")
endif()
require_not_verified("${WORK}/changed.exe" "voq.exe changed after signing")

# A certificate and its key file: the program again.
set(ENV{VOQ_SIGN_CERT} "${WORK}/cert.pem")
set(ENV{VOQ_SIGN_KEY} "${WORK}/key.pem")
file(COPY_FILE "${BUILD}/bin/voq.exe" "${WORK}/voq-pem.exe")
run(result "${sign}" "${WORK}/voq-pem.exe")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "signing with the certificate and key failed:\n${result_output}")
endif()
require_signed("${WORK}/voq-pem.exe")

# The NSIS installer as CPack makes it with a certificate in the environment: makensis signs the
# uninstaller and the installer, and the voq.exe inside was signed when it was installed.
set(ENV{VOQ_SIGN_CERT} "${WORK}/cert.p12")
set(ENV{VOQ_SIGN_KEY} "${password}")
run(result cpack -G NSIS --config "${BUILD}/CPackConfig.cmake" -B "${WORK}/nsis")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack with signing failed:\n${result_output}")
endif()
file(GLOB installer "${WORK}/nsis/VOQ-Guide-*-win64-setup.exe")
if(NOT installer)
    message(FATAL_ERROR "cpack made no installer:\n${result_output}")
endif()
require_signed("${installer}")
file(GLOB_RECURSE packaged "${WORK}/nsis/_CPack_Packages/*/voq.exe")
list(SUBLIST packaged 0 1 packaged)
if(NOT packaged)
    message(FATAL_ERROR "no voq.exe in CPack's install tree")
endif()
require_signed("${packaged}")
if(NOT result_output MATCHES "windows-sign: signed")
    message(FATAL_ERROR "makensis did not sign:\n${result_output}")
endif()

set(ENV{VOQ_SIGN_CERT} "")
set(ENV{VOQ_SIGN_KEY} "")
file(REMOVE_RECURSE "${WORK}")
