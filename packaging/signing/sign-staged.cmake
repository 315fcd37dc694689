# Run by CPack once the installation folder is staged, before the ZIP and the setup are made
# from it (CPACK_PRE_BUILD_SCRIPTS), in a signed release only: signs every .exe and .dll of the
# staged tree that carries no signature yet, so no program of the release is blocked for want of
# one. A file signed already (by the studio that made the engine, say) keeps its signature.

include("${CMAKE_CURRENT_LIST_DIR}/pe-signature.cmake")

if(NOT CPACK_VELMORA_SIGN_COMMAND)
  message(FATAL_ERROR "sign-staged.cmake runs only in a signed release")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
foreach(file IN LISTS staged)
  string(TOLOWER "${file}" lower)
  if(NOT lower MATCHES "\\.(exe|dll)$" OR IS_SYMLINK "${file}")
    continue()
  endif()
  velmora_pe_signature_size("${file}" size)
  if(size STREQUAL "not-pe")
    message(STATUS "Not a Windows program, left unsigned: ${file}")
  elseif(size EQUAL 0)
    execute_process(COMMAND ${CPACK_VELMORA_SIGN_COMMAND} "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Could not sign ${file}")
    endif()
  endif()
endforeach()
