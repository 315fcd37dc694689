# What the player's Windows will lack, said to the studio before the player meets it: the DLLs the
# game's programs import (their import tables, as the cross binutils' objdump prints them) that
# are neither in the game's folder nor Windows' own (packaging/windows-dlls.txt), each with the
# program that imports it and the package that brings it (src/engine/runtime_packages.txt, the
# table the box of a game that could not start names it from).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/runtime-packages.cmake)

# The DLLs `program` imports (at its start and delay-loaded), as it names them; empty for a file
# objdump cannot read as a Windows program.
function(velmora_imports_of objdump program out)
  execute_process(COMMAND "${objdump}" -p "${program}" OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE result)
  set(names "")
  if(result EQUAL 0)
    string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${listing}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^DLL Name: " "" name "${line}")
      string(STRIP "${name}" name)
      list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The package of `dll` (lower case) as its maker names it, for a 64-bit game, or "", and its key.
function(velmora_package_of dll packages dlls out key_out)
  velmora_package_key_of("${dll}" "${dlls}" key)
  set(${key_out} "${key}" PARENT_SCOPE)
  foreach(package IN LISTS packages)
    if(NOT key STREQUAL "" AND package MATCHES "^${key} (.*)$")
      string(REPLACE "{arch}" "x64" named "${CMAKE_MATCH_1}")
      set(${out} "${named}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Warns once for each DLL the programs and DLLs of `folder` (its files `files`, relative) import
# that the player's Windows will lack, unless a prerequisite the setup installs brings it (its
# package's key among `covered_keys`, or the DLL among `covered_dlls`: cmake/prerequisites.cmake).
# `out` gets those DLLs, lower case, covered or not.
function(velmora_warn_of_missing_dlls objdump folder files covered_keys covered_dlls out)
  set(${out} "" PARENT_SCOPE)
  if(NOT objdump)
    message(STATUS "No objdump: the game's programs are not checked for DLLs Windows lacks")
    return()
  endif()
  file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/windows-dlls.txt" windows_dlls REGEX "^[^#]")
  velmora_read_runtime_packages("${PROJECT_SOURCE_DIR}/src/engine/runtime_packages.txt" packages dlls)
  set(shipped "")
  set(programs "")
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    string(TOLOWER "${name}" folded)
    list(APPEND shipped "${folded}")
    if(folded MATCHES "\\.(exe|dll)$")
      list(APPEND programs "${file}")
    endif()
  endforeach()
  set(warned "")
  foreach(program IN LISTS programs)
    velmora_imports_of("${objdump}" "${folder}/${program}" imports)
    foreach(dll IN LISTS imports)
      string(TOLOWER "${dll}" folded)
      if(folded MATCHES "^(api|ext)-ms-" OR folded IN_LIST windows_dlls OR folded IN_LIST shipped
         OR folded IN_LIST warned)
        continue()
      endif()
      list(APPEND warned "${folded}")
      velmora_package_of("${folded}" "${packages}" "${dlls}" package key)
      if((NOT key STREQUAL "" AND key IN_LIST covered_keys) OR folded IN_LIST covered_dlls)
        message(STATUS "VELMORA_GAME_DIR: ${program} imports ${dll}, which the setup installs where the "
                       "player's Windows lacks it (VELMORA_PREREQUISITES)")
        continue()
      endif()
      if(package MATCHES "driver")
        set(how "It comes with the graphics card's driver: say in the game's requirements which driver "
                "version it needs")
      elseif(package MATCHES "^Microsoft Visual C\\+\\+")
        set(how "It comes with ${package}: ship Microsoft's installer as a prerequisite (VELMORA_PREREQUISITES, docs/studios.md), or "
                "put the runtime's DLLs beside the program that imports them, as Microsoft's deployment rules "
                "allow")
      elseif(NOT package STREQUAL "")
        set(how "It comes with ${package}: ship its installer as a prerequisite (VELMORA_PREREQUISITES, docs/studios.md)")
      else()
        set(how "No known package brings it: put it in the game folder, beside the program that imports it")
      endif()
      string(JOIN "" how ${how})
      message(WARNING "VELMORA_GAME_DIR: ${program} imports ${dll}, which is neither in the game folder nor part of "
                      "every Windows 10 and 11 (packaging/windows-dlls.txt): a player's Windows may lack it, and "
                      "then the game does not start. ${how}.")
    endforeach()
  endforeach()
  set(${out} "${warned}" PARENT_SCOPE)
endfunction()
