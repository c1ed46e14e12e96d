# Authenticode signing of the Windows program, set up at configure time. With both cache variables
# set, morvale_sign_after_link(TARGET) makes every link of TARGET end with cmake/sign_program.cmake
# (strip, then sign with osslsigncode: SHA-256, the product name), so the program in the build
# folder and in the zip is the signed one. The certificate and its password are checked here, so a
# certificate that cannot be read or a wrong password stops the configure with one line instead of
# giving a zip that is silently unsigned. Without the variables the program is unsigned, and the
# configure and each link say so in one line.
#
# The password is only ever read from its file, by openssl (-passin file:) and osslsigncode
# (-readpass): it is on no command line and in no log. A timestamp (osslsigncode's -t URL) needs a
# network, which this build does not assume, so the signature carries none.
set(MORVALE_SIGN_PKCS12 "" CACHE FILEPATH
  "Windows: the publisher's code-signing certificate and key (PKCS#12) that Morvale.exe is signed with")
set(MORVALE_SIGN_PASSWORD_FILE "" CACHE FILEPATH
  "Windows: a file holding only the password of MORVALE_SIGN_PKCS12, on one line")

# Stops the configure with TEXT on one line (a leading space keeps CMake from wrapping it).
function(morvale_signing_stop text)
  message(FATAL_ERROR " ${text}")
endfunction()

set(MORVALE_SIGNED OFF)
if(MORVALE_SIGN_PKCS12 OR MORVALE_SIGN_PASSWORD_FILE)
  if(NOT MORVALE_SIGN_PKCS12 OR NOT MORVALE_SIGN_PASSWORD_FILE)
    morvale_signing_stop("Signing needs both MORVALE_SIGN_PKCS12 and MORVALE_SIGN_PASSWORD_FILE")
  endif()
  foreach(file IN ITEMS "${MORVALE_SIGN_PKCS12}" "${MORVALE_SIGN_PASSWORD_FILE}")
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
      morvale_signing_stop("Signing: cannot read ${file}")
    endif()
  endforeach()
  # osslsigncode takes the whole file as the password (less a last line end), openssl its first
  # line: only a file of one line means the same to both.
  file(STRINGS "${MORVALE_SIGN_PASSWORD_FILE}" password_lines)
  list(LENGTH password_lines password_line_count)
  unset(password_lines)
  if(password_line_count GREATER 1)
    morvale_signing_stop("Signing: ${MORVALE_SIGN_PASSWORD_FILE} must hold the password alone, on one line")
  endif()
  find_program(MORVALE_OSSLSIGNCODE osslsigncode)
  find_program(MORVALE_OPENSSL openssl)
  if(NOT MORVALE_OSSLSIGNCODE OR NOT MORVALE_OPENSSL OR NOT CMAKE_STRIP)
    morvale_signing_stop("Signing needs osslsigncode, openssl and ${MORVALE_MINGW_TRIPLET}-strip (scripts/install-deps installs them)")
  endif()
  # The file opened with its password as osslsigncode opens it (the legacy algorithms of older
  # PKCS#12 files allowed), then its key, then the certificate of that key, whose subject is the
  # publisher Windows shows.
  set(open_pkcs12 ${MORVALE_OPENSSL} pkcs12 -legacy -in "${MORVALE_SIGN_PKCS12}"
      -passin "file:${MORVALE_SIGN_PASSWORD_FILE}")
  execute_process(COMMAND ${open_pkcs12} -noout
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    if(errors MATCHES "mac verify|invalid password")
      morvale_signing_stop("Signing: the password in ${MORVALE_SIGN_PASSWORD_FILE} does not open ${MORVALE_SIGN_PKCS12}")
    endif()
    morvale_signing_stop("Signing: ${MORVALE_SIGN_PKCS12} is not a PKCS#12 certificate openssl can read")
  endif()
  execute_process(COMMAND ${open_pkcs12} -nocerts -nodes COMMAND ${MORVALE_OPENSSL} pkey -noout
    RESULTS_VARIABLE results OUTPUT_QUIET ERROR_QUIET)
  if(NOT results STREQUAL "0;0")
    morvale_signing_stop("Signing: ${MORVALE_SIGN_PKCS12} holds no private key")
  endif()
  execute_process(COMMAND ${open_pkcs12} -nokeys -clcerts
    COMMAND ${MORVALE_OPENSSL} x509 -noout -subject -nameopt RFC2253
    RESULTS_VARIABLE results OUTPUT_VARIABLE subject ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT results STREQUAL "0;0")
    morvale_signing_stop("Signing: ${MORVALE_SIGN_PKCS12} holds no certificate for its key")
  endif()
  string(REGEX REPLACE "^subject=" "" subject "${subject}")
  message(STATUS "Morvale.exe is signed after each link, publisher ${subject}")
  set(MORVALE_SIGNED ON)
else()
  message(STATUS "Morvale.exe is unsigned (set MORVALE_SIGN_PKCS12 and MORVALE_SIGN_PASSWORD_FILE to sign it)")
endif()

# morvale_sign_after_link(TARGET): signs TARGET's file after each link when signing is set up;
# otherwise each link says in one line that the program is unsigned.
function(morvale_sign_after_link target)
  if(MORVALE_SIGNED)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
              -DPKCS12=${MORVALE_SIGN_PKCS12} -DPASSWORD_FILE=${MORVALE_SIGN_PASSWORD_FILE}
              -DOSSLSIGNCODE=${MORVALE_OSSLSIGNCODE} -DSTRIP=${CMAKE_STRIP}
              -DNAME=${PROJECT_NAME} -P ${PROJECT_SOURCE_DIR}/cmake/sign_program.cmake
      VERBATIM)
  else()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E echo "$<TARGET_FILE_NAME:${target}> is unsigned"
      VERBATIM)
  endif()
endfunction()
