# What the list of the game's files (olm_files.sha256) holds, for the script that writes it and the
# check that every packed file is in it.

cmake_policy(VERSION 3.25)  # if(IN_LIST) among them, in scripts CPack runs with its own policies
set(VELMORA_FILE_LIST "olm_files.sha256")

# The top of the installation CPack staged for this package: the package's own folder, or the
# ZIP's folder of the game's name.
function(velmora_staged_top out)
  set(top "${CPACK_TEMPORARY_DIRECTORY}")
  foreach(inner IN ITEMS "${CPACK_PACKAGE_FILE_NAME}" "${CPACK_VELMORA_ZIP_FOLDER}")
    if(NOT inner STREQUAL "" AND IS_DIRECTORY "${top}/${inner}" AND EXISTS "${top}/${inner}/Velmora.exe")
      set(top "${top}/${inner}")
      break()
    endif()
  endforeach()
  if(NOT EXISTS "${top}/Velmora.exe")
    message(FATAL_ERROR "No Velmora.exe in the staged installation ${top}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# Every file below `top` that the list names: all but the list itself and the player's settings.
function(velmora_listed_files top out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${top}" "${top}/*")
  list(REMOVE_ITEM files "${VELMORA_FILE_LIST}" "olm.ini")
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Stops the packaging when a file the package holds is not in the list, or the list names one it
# does not hold.
function(velmora_check_file_list top)
  if(NOT EXISTS "${top}/${VELMORA_FILE_LIST}")
    message(FATAL_ERROR "No ${VELMORA_FILE_LIST} in ${top}: the package would carry no list of its files")
  endif()
  file(STRINGS "${top}/${VELMORA_FILE_LIST}" lines ENCODING UTF-8 REGEX "^[0-9a-f]+  ")
  set(named)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+  " "" path "${line}")
    list(APPEND named "${path}")
  endforeach()
  velmora_listed_files("${top}" packed)
  foreach(path IN LISTS packed)
    if(NOT path IN_LIST named)
      message(FATAL_ERROR "${top}/${path} is packed but not in ${VELMORA_FILE_LIST}: the game's files and their list "
                          "must be the same. Package again from a clean build.")
    endif()
  endforeach()
  foreach(path IN LISTS named)
    if(NOT path IN_LIST packed)
      message(FATAL_ERROR "${VELMORA_FILE_LIST} names ${path}, which the package does not hold.")
    endif()
  endforeach()
endfunction()
