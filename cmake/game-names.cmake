# The game's name as a player reads it, and its file form: the name as a folder or a file can
# hold it, for the installation folder, the ZIP's top folder and the Start-menu shortcuts.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/game-folder-checks.cmake)

# The name a player reads: any character a title holds, but no control character (a tab or a
# line break would break the pages' lines and the uninstall entry), not blanks alone, and at
# most 60 characters as Windows counts them, so that the folder and shortcuts made of it fit.
function(velmora_check_game_name name)
  string(STRIP "${name}" stripped)
  if(stripped STREQUAL "")
    message(FATAL_ERROR "VELMORA_GAME_NAME is empty: give the game's name, for example \"La Sombra del Ñandú\".")
  endif()
  velmora_has_control_character("${name}" control)
  string(ASCII 127 delete)
  string(FIND "${name}" "${delete}" deleted)
  if(control OR NOT deleted EQUAL -1)
    message(FATAL_ERROR "VELMORA_GAME_NAME holds a control character (a tab, a line break): give the name as players "
                        "read it, without one.")
  endif()
  velmora_utf16_length("${name}" length)
  if(length GREATER 60)
    message(FATAL_ERROR "VELMORA_GAME_NAME is ${length} characters long: at most 60, as it names the "
                        "installation folder and the shortcuts.")
  endif()
endfunction()

# The file form of `name`, by one rule that docs/studios.md states: each ":" becomes " - " (with
# the blanks around it, "Tom & Ana: El Regreso" → "Tom & Ana - El Regreso"; none at the end),
# "/", "\" and "|" become "-", ";" a comma, a quotation mark an apostrophe, "*", "?", "<" and ">" go,
# and no blank or dot is left at either end. A name Windows takes as it is stays as it is.
function(velmora_game_file_form name out)
  string(REGEX REPLACE " *:[ :]*$" "" text "${name}")
  string(REGEX REPLACE " *: *" " - " text "${text}")
  string(REGEX REPLACE "[/\\\\|]" "-" text "${text}")
  string(REPLACE "\"" "'" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX REPLACE "[*?<>]" "" text "${text}")
  string(REGEX REPLACE "^[ .]+|[ .]+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# What keeps `folder` from being a Windows folder's name, in words, or "".
function(velmora_file_form_problem folder out)
  set(problem "")
  if(folder STREQUAL "")
    set(problem "it would be empty")
  elseif(folder MATCHES "[\"\\\\/:*?<>|;]")
    set(problem "it holds one of the characters \" \\ / : * ? < > | ;")
  elseif(folder MATCHES "^[ .]|[ .]$")
    set(problem "it starts or ends with a space or a dot")
  else()
    velmora_has_control_character("${folder}" control)
    velmora_device_name("${folder}" device)
    if(control)
      set(problem "it holds a control character")
    elseif(NOT device STREQUAL "")
      set(problem "it is the name of a Windows device (${device}), which no folder or file can have")
    endif()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# A folder name the studio gives (VELMORA_GAME_FOLDER_NAME, VELMORA_GAME_ID) as Windows and the
# setup take it; `variable` names it in the refusal.
function(velmora_check_folder_name variable folder)
  velmora_file_form_problem("${folder}" problem)
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "${variable} is \"${folder}\": ${problem}. Give a name without quotation marks, slashes, "
                        "backslashes or the characters : * ? < > | ;, that neither starts nor ends "
                        "with a space or a dot, for example \"La Sombra del Ñandú\".")
  endif()
  velmora_utf16_length("${folder}" length)
  if(length GREATER 60)
    message(FATAL_ERROR "${variable} is ${length} characters long: at most 60.")
  endif()
endfunction()

# The name's file form as the folder: refused, naming VELMORA_GAME_FOLDER_NAME, where it cannot be one.
function(velmora_check_file_form variable name folder)
  velmora_file_form_problem("${folder}" problem)
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "${variable} is \"${name}\": as a folder's name (\"${folder}\") ${problem}. Name the game's "
                        "folder yourself with VELMORA_GAME_FOLDER_NAME, for example "
                        "VELMORA_GAME_FOLDER_NAME=\"La Sombra del Ñandú\".")
  endif()
endfunction()
