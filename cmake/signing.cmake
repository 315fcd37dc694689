# Optional Authenticode signing of the release: Velmora.exe as it is built, and the
# setup program and its uninstaller as makensis writes them. With none of these
# set, nothing is signed and the build stays as it always was.

set(VELMORA_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the code-signing key and its certificate chain")
set(VELMORA_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File whose first line is the PKCS#12 file's password")
set(VELMORA_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server (optional)")
set(VELMORA_SIGN_TIME "" CACHE STRING "Unix time to sign at, for byte-identical signed builds (optional)")

set(VELMORA_SIGNING OFF)
if(VELMORA_SIGN_PKCS12 OR VELMORA_SIGN_PASSWORD_FILE)
  if(NOT VELMORA_SIGN_PKCS12 OR NOT VELMORA_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "Signing needs both VELMORA_SIGN_PKCS12 (the key) and VELMORA_SIGN_PASSWORD_FILE "
                        "(the file holding its password); only one is set. Set both, or clear both to build "
                        "unsigned.")
  endif()
  foreach(input VELMORA_SIGN_PKCS12 VELMORA_SIGN_PASSWORD_FILE)
    if(NOT EXISTS "${${input}}" OR IS_DIRECTORY "${${input}}")
      message(FATAL_ERROR "${input} names no file: ${${input}}")
    endif()
  endforeach()
  if(NOT VELMORA_SIGN_TIME STREQUAL "" AND NOT VELMORA_SIGN_TIME MATCHES "^[0-9]+$")
    message(FATAL_ERROR "VELMORA_SIGN_TIME is a Unix time in seconds, not: ${VELMORA_SIGN_TIME}")
  endif()
  if(VELMORA_SIGN_TIMESTAMP_URL STREQUAL "")
    # A build for tests may do without one; a release players download should not.
    message(WARNING "Signing without VELMORA_SIGN_TIMESTAMP_URL: the signatures carry no timestamp, so they stop "
                    "being valid when the certificate expires (or is revoked), and Windows then shows every "
                    "program of this release as unsigned. Give an RFC 3161 timestamp server for every release "
                    "players get.")
  endif()
  find_program(VELMORA_OSSLSIGNCODE osslsigncode)
  if(NOT VELMORA_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (apt-get install osslsigncode)")
  endif()
  set(VELMORA_SIGNING ON)
  # The signer as one command; the file to sign goes last.
  # The description, the game's name as written, goes in a file: no command line reads it.
  set(description_file "${PROJECT_BINARY_DIR}/generated/signature-description.txt")
  file(CONFIGURE OUTPUT "${description_file}" CONTENT "@VELMORA_GAME_NAME@" @ONLY)
  set(VELMORA_SIGN_COMMAND "${CMAKE_COMMAND}" "-DOSSLSIGNCODE=${VELMORA_OSSLSIGNCODE}"
      "-DPKCS12=${VELMORA_SIGN_PKCS12}" "-DPASSWORD_FILE=${VELMORA_SIGN_PASSWORD_FILE}"
      "-DDESCRIPTION_FILE=${description_file}"
      "-DTIMESTAMP_URL=${VELMORA_SIGN_TIMESTAMP_URL}" "-DSIGN_TIME=${VELMORA_SIGN_TIME}"
      -P "${PROJECT_SOURCE_DIR}/packaging/signing/sign-file.cmake")
  message(STATUS "Signing Velmora.exe, the setup and its uninstaller, and every program and DLL of the game "
                 "that carries no signature yet, with ${VELMORA_SIGN_PKCS12}")
elseif(VELMORA_SIGN_TIMESTAMP_URL OR NOT VELMORA_SIGN_TIME STREQUAL "")
  message(FATAL_ERROR "VELMORA_SIGN_TIMESTAMP_URL and VELMORA_SIGN_TIME belong to signing: set "
                      "VELMORA_SIGN_PKCS12 and VELMORA_SIGN_PASSWORD_FILE too, or clear them.")
endif()
