# Signs a Windows program in place with its publisher's certificate: strips it (stripping after
# signing would break the signature, so the package step strips nothing of a signed build), then
# signs it with osslsigncode, Authenticode with SHA-256 and the product name, the password read from
# its file (-readpass). Run after each link by cmake/windows_signing.cmake, and by the signing test
# on a copy of the built program:
#   cmake -DPROGRAM=EXE -DPKCS12=FILE -DPASSWORD_FILE=FILE -DOSSLSIGNCODE=osslsigncode
#         -DSTRIP=strip -DNAME=Morvale -P sign_program.cmake
# On failure the program is removed, so no unsigned program is left where a signed one belongs (the
# next build links it again), and the error is one line.
foreach(variable PROGRAM PKCS12 PASSWORD_FILE OSSLSIGNCODE STRIP NAME)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "sign_program.cmake: -D${variable}= is missing")
  endif()
endforeach()
get_filename_component(program_name "${PROGRAM}" NAME)
set(stripped "${PROGRAM}.stripped")
set(signed "${PROGRAM}.signed")
file(REMOVE "${stripped}" "${signed}")

function(give_up reason)
  file(REMOVE "${PROGRAM}" "${stripped}" "${signed}")
  # A leading space keeps CMake from wrapping the line.
  message(FATAL_ERROR " ${program_name} could not be signed: ${reason}")
endfunction()

execute_process(COMMAND "${STRIP}" -o "${stripped}" "${PROGRAM}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(REGEX REPLACE "\n.*" "" output "${output}")
  give_up("${STRIP}: ${output}")
endif()

execute_process(
  COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256
          -n "${NAME}" -in "${stripped}" -out "${signed}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${signed}")
  # osslsigncode's first line that says what failed (a wrong password: "Failed to parse PKCS#12
  # file: ... (Wrong password?)").
  string(REGEX MATCH "Failed to [^\n]*" reason "${errors}")
  if(reason STREQUAL "")
    string(REGEX REPLACE "\n.*" "" reason "${errors}${output}")
  endif()
  give_up("osslsigncode: ${reason}")
endif()
file(RENAME "${signed}" "${PROGRAM}")
file(REMOVE "${stripped}")
message(STATUS "${program_name} signed (SHA-256)")
