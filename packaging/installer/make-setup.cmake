# Run by CPack's External generator once the installation folder is staged:
# lists the staged files for the setup script and builds the setup with makensis.
# The staged top-level olm.ini is the default settings file, installed only
# where the player has none and removed only while it is unchanged, so it stays
# out of the lists. The run-time files (packaging/run-time-files.cmake) give the
# uninstaller what it keeps, what it removes and what names it never removes.

set(staging "${CPACK_TEMPORARY_DIRECTORY}")
if(IS_DIRECTORY "${staging}/${CPACK_PACKAGE_FILE_NAME}")
  set(staging "${staging}/${CPACK_PACKAGE_FILE_NAME}")
endif()
if(NOT EXISTS "${staging}/Velmora.exe")
  message(FATAL_ERROR "No Velmora.exe in the staged installation ${staging}")
endif()
# The setup packs exactly what its list of the game's files names.
include("${CMAKE_CURRENT_LIST_DIR}/../file-list-rules.cmake")
velmora_check_file_list("${staging}")

include("${CMAKE_CURRENT_LIST_DIR}/nsis-text.cmake")

# A path of the staging folder as the script names it: a string, with Windows' backslashes.
function(nsis_escape out text)
  nsis_string(text "${text}")
  string(REPLACE "/" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${staging}" "${staging}/*")
list(SORT entries)
set(files)
set(folders)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${staging}/${entry}")
    list(APPEND folders "${entry}")
  elseif(NOT entry STREQUAL "olm.ini")
    list(APPEND files "${entry}")
  endif()
endforeach()

set(install_lines)
set(remove_lines)
set(each_lines)
set(record_lines)
set(size_bytes 0)
set(current_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    set(current_folder "${folder}")
    nsis_escape(relative "${folder}")
    if(folder STREQUAL "")
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${relative}\"\n")
    endif()
  endif()
  # makensis reads the source with forward slashes; only $ and quotation marks need escaping there.
  string(REPLACE "$" "$$" source "${staging}/${file}")
  nsis_escape(relative "${file}")
  string(APPEND install_lines "  File \"${source}\"\n")
  string(APPEND remove_lines "  StrCpy $R0 \"${relative}\"\n  Call un.RemoveListed\n")
  string(APPEND each_lines "  !insertmacro \${DO} \"$INSTDIR\\${relative}\"\n")
  string(APPEND record_lines "  FileWriteUTF16LE \${HANDLE} \"${relative}$\\r$\\n\"\n")
  file(SIZE "${staging}/${file}" size)
  math(EXPR size_bytes "${size_bytes} + ${size}")
endforeach()

# Empty folders of the game are made too. On removal folders go deepest first,
# and only when empty: the player's files keep theirs.
foreach(folder IN LISTS folders)
  nsis_escape(relative "${folder}")
  string(APPEND install_lines "  CreateDirectory \"$INSTDIR\\${relative}\"\n")
endforeach()
list(REVERSE folders)
foreach(folder IN LISTS folders)
  nsis_escape(relative "${folder}")
  string(APPEND remove_lines "  StrCpy $R0 \"${relative}\\\"\n  Call un.RemoveListed\n")
  string(APPEND record_lines "  FileWriteUTF16LE \${HANDLE} \"${relative}\\$\\r$\\n\"\n")
endforeach()

# The run-time files: what the uninstaller's last page lists, what it removes of the
# program's own, and the names ForEachRecorded ($R1 the first part of a recorded name,
# $R0 the whole) passes over.
include("${CPACK_VELMORA_RUN_TIME_FILES}")
set(kept_lines)
set(leftover_lines)
set(skip_lines)
foreach(entry IN LISTS VELMORA_RUN_TIME_FILES)
  velmora_run_time_file("${entry}" name shape kind words)
  if(kind STREQUAL "installation")
    continue()  # the program is the setup's to replace and remove; the setup knows its own two files
  endif()
  if(shape STREQUAL "extension")
    string(LENGTH "${name}" length)
    string(APPEND skip_lines "  StrCpy $R2 $R0 ${length} -${length}\n  StrCmp $R2 \"${name}\" \${SKIP}\n")
    set(path "$INSTDIR\\*${name}")
  else()
    string(APPEND skip_lines "  StrCmp $R1 \"${name}\" \${SKIP}\n")
    set(path "$INSTDIR\\${name}")
  endif()
  if(kind STREQUAL "removed")
    if(shape STREQUAL "folder")
      string(APPEND leftover_lines "  Push \"${path}\"\n  Call un.RemoveTreeUnlessLink\n")
    else()
      string(APPEND leftover_lines "  Delete \"${path}\"\n")
    endif()
  elseif(shape STREQUAL "folder")
    string(APPEND kept_lines "  IfFileExists \"${path}\\*.*\" 0 +2\n"
                             "  StrCpy $KeptFiles \"$KeptFiles$\\r$\\n- ${name}\\: ${words}\"\n")
  else()
    string(APPEND kept_lines "  IfFileExists \"${path}\" 0 +2\n"
                             "  StrCpy $KeptFiles \"$KeptFiles$\\r$\\n- ${name}: ${words}\"\n")
  endif()
endforeach()
math(EXPR size_kb "(${size_bytes} + 1023) / 1024")

set(work "${CPACK_TOPLEVEL_DIRECTORY}/setup")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/files.nsh"
  "; Generated from the staged installation folder.\n"
  "!macro VELMORA_INSTALL_FILES\n${install_lines}!macroend\n\n"
  "!macro VELMORA_REMOVE_FILES\n${remove_lines}!macroend\n\n"
  "!macro VELMORA_EACH_FILE DO\n${each_lines}!macroend\n\n"
  "!macro VELMORA_WRITE_RECORD HANDLE\n${record_lines}!macroend\n\n"
  "!macro VELMORA_DESCRIBE_KEPT_FILES\n${kept_lines}!macroend\n\n"
  "!macro VELMORA_REMOVE_LEFTOVERS\n${leftover_lines}!macroend\n\n"
  "!macro VELMORA_SKIP_RUN_TIME_NAME SKIP\n${skip_lines}!macroend\n")

set(setup "${work}/${CPACK_PACKAGE_FILE_NAME}-setup.exe")
# When the release is signed, makensis signs the uninstaller before packing it and the setup once written.
set(sign_define)
if(CPACK_VELMORA_SIGN_COMMAND)
  set(sign_command "")
  foreach(word IN LISTS CPACK_VELMORA_SIGN_COMMAND)
    string(APPEND sign_command "\"${word}\" ")
  endforeach()
  set(sign_define "-DSIGN_COMMAND=${sign_command}")
endif()
# Where players get support, for the uninstall entry (checked at configure).
set(support_define)
if(CPACK_VELMORA_SUPPORT_URL)
  set(support_define "-DSUPPORT_URL=${CPACK_VELMORA_SUPPORT_URL}")
endif()
# A game's own icon on plain pictures: the setup draws it as its pages show.
set(draw_icon_define)
if(CPACK_VELMORA_DRAW_GAME_ICON)
  set(draw_icon_define "-DDRAW_GAME_ICON")
endif()
# The game's name, its folder and its shortcuts' name, as written; on a button, with "&&" for "&".
string(REPLACE "&" "&&" CPACK_VELMORA_GAME_LABEL "${CPACK_PACKAGE_NAME}")
foreach(text IN ITEMS PACKAGE_NAME VELMORA_GAME_LABEL VELMORA_GAME_FOLDER VELMORA_SHORTCUT_NAME)
  nsis_string(nsis_${text} "${CPACK_${text}}")
endforeach()
# The uninstaller's own version information, written into it as it is built.
file(WRITE "${work}/uninstaller-strings.txt"
     "FileDescription=Desinstalador de ${CPACK_PACKAGE_NAME}\nOriginalFilename=Desinstalar.exe\nInternalName=Desinstalar\n")
set(uninstaller_version "\"${CPACK_VELMORA_PYTHON}\" \"${CMAKE_CURRENT_LIST_DIR}/uninstaller_version.py\" \"${work}/uninstaller-strings.txt\" ")
execute_process(
  COMMAND "${CPACK_VELMORA_MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8
          "-DVERSION=${CPACK_PACKAGE_VERSION}"
          "-DVERSION_QUAD=${CPACK_VELMORA_VERSION_QUAD}"
          "-DPUBLISHER=${CPACK_PACKAGE_VENDOR}"
          "-DGAME_NAME=${nsis_PACKAGE_NAME}"
          "-DUNINSTALLER_VERSION=${uninstaller_version}"
          "-DGAME_LABEL=${nsis_VELMORA_GAME_LABEL}"
          "-DGAME_FOLDER=${nsis_VELMORA_GAME_FOLDER}"
          "-DSHORTCUT_NAME=${nsis_VELMORA_SHORTCUT_NAME}"
          "-DGAME_ID=${CPACK_VELMORA_GAME_ID}"
          "-DSETUP_FILE_NAME=${CPACK_PACKAGE_FILE_NAME}-setup.exe"
          "-DICON=${CPACK_VELMORA_ICON}"
          "-DWIZARD_IMAGE=${CPACK_VELMORA_WIZARD_IMAGE}"
          "-DHEADER_IMAGE=${CPACK_VELMORA_HEADER_IMAGE}"
          ${draw_icon_define}
          ${support_define}
          "-DOUTFILE=${setup}"
          "-DFILE_LIST=${work}/files.nsh"
          "-DPREREQUISITES=${CPACK_VELMORA_PREREQUISITES}"
          "-DDEFAULT_SETTINGS=${staging}/olm.ini"
          "-DESTIMATED_SIZE_KB=${size_kb}"
          ${sign_define}
          "${CPACK_VELMORA_NSIS_SCRIPT}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "makensis failed (${result}):\n${output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${setup}")
