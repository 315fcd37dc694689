# Signs one Windows program in place with osslsigncode: Authenticode, SHA-256,
# the game's name as the signature's description (what Windows' prompts show).
#
#   cmake -DOSSLSIGNCODE=... -DPKCS12=... -DPASSWORD_FILE=... -DDESCRIPTION_FILE=...
#         [-DTIMESTAMP_URL=...] [-DSIGN_TIME=...] -P sign-file.cmake FILE
#
# The password stays in its file: osslsigncode reads it there (-readpass), so it
# is on no command line and in no output. A signer that fails fails the caller.
# The description comes in a file (UTF-8): a title may hold what a command line would split or
# read ("Tom & Ana: El Regreso; \"2\"").

math(EXPR last "${CMAKE_ARGC} - 1")
set(file "${CMAKE_ARGV${last}}")
if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
  message(FATAL_ERROR "Nothing to sign: ${file} is not a file")
endif()
foreach(required OSSLSIGNCODE PKCS12 PASSWORD_FILE DESCRIPTION_FILE)
  if(NOT ${required})
    message(FATAL_ERROR "sign-file.cmake needs -D${required}=")
  endif()
endforeach()

file(READ "${DESCRIPTION_FILE}" description)

set(signed "${file}.signed")
set(arguments -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256)
if(TIMESTAMP_URL)
  list(APPEND arguments -ts "${TIMESTAMP_URL}")
endif()
if(NOT SIGN_TIME STREQUAL "")
  list(APPEND arguments -time "${SIGN_TIME}")
endif()
list(APPEND arguments -in "${file}" -out "${signed}")

file(REMOVE "${signed}")
execute_process(COMMAND "${OSSLSIGNCODE}" sign -n "${description}" ${arguments}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE "${signed}")
  message(FATAL_ERROR "Could not sign ${file} with the key in ${PKCS12} and the password in ${PASSWORD_FILE} "
                      "(a wrong password, a key without a code-signing certificate, or no timestamp server?). "
                      "osslsigncode said:\n${output}")
endif()
file(RENAME "${signed}" "${file}")
