# Checks of a game folder before it becomes a release: what Windows and the setup would do with
# its names is found here, at configure time, rather than by players.
include_guard(GLOBAL)

# OUT is ON when `text` holds a control character (a tab, a line break), which no Windows name holds.
function(velmora_has_control_character text out)
  foreach(code RANGE 1 31)
    string(ASCII ${code} control)
    string(FIND "${text}" "${control}" at)
    if(NOT at EQUAL -1)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# OUT is the device `part` (one part of a path) names, in upper case, or "": its name before the
# first dot, blanks at its end dropped, in any letter case, as Windows reads it.
function(velmora_device_name part out)
  string(TOUPPER "${part}" upper)
  string(REGEX REPLACE "\\..*$" "" base "${upper}")
  string(REGEX REPLACE " +$" "" base "${base}")
  if(base MATCHES "^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$")
    set(${out} "${base}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The entry of `folder` named `name` however its letters are written, as Windows finds it:
# OUT is its name as written, or "". `kind` is FILE or DIRECTORY.
function(velmora_find_entry folder name kind out)
  file(GLOB entries RELATIVE "${folder}" "${folder}/*")
  string(TOLOWER "${name}" wanted)
  set(want_directory OFF)
  if(kind STREQUAL "DIRECTORY")
    set(want_directory ON)
  endif()
  foreach(entry IN LISTS entries)
    string(TOLOWER "${entry}" lower)
    set(is_directory OFF)
    if(IS_DIRECTORY "${folder}/${entry}")
      set(is_directory ON)
    endif()
    if(lower STREQUAL wanted AND is_directory STREQUAL want_directory)
      set(${out} "${entry}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Whether a game folder holds an engine, by Windows' rule for letter case: bin\olm_engine.exe,
# else olm.exe at the top, however either is written. Sets OUT to the engine's relative path or "".
function(velmora_find_engine folder out)
  velmora_find_entry("${folder}" bin DIRECTORY bin)
  if(NOT bin STREQUAL "")
    velmora_find_entry("${folder}/${bin}" olm_engine.exe FILE engine)
    if(NOT engine STREQUAL "")
      set(${out} "${bin}/${engine}" PARENT_SCOPE)
      return()
    endif()
  endif()
  velmora_find_entry("${folder}" olm.exe FILE engine)
  set(${out} "${engine}" PARENT_SCOPE)
endfunction()

# A studio's icon: an .ico file (as Windows reads it: reserved 0, type 1) with at least the 16,
# 32 and 48 pixel images that Explorer, the taskbar and the Start menu show.
function(velmora_check_icon path)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "VELMORA_GAME_ICON is not a file: ${path}")
  endif()
  file(READ "${path}" header LIMIT 6 HEX)
  string(LENGTH "${header}" header_length)
  if(NOT header_length EQUAL 12 OR NOT header MATCHES "^00000100")
    message(FATAL_ERROR "VELMORA_GAME_ICON is not an icon (.ico) file: ${path}. Give an .ico with 16, 32 and 48 "
                        "pixel images (make-icon.sh in this repository shows one way to make one).")
  endif()
  string(SUBSTRING "${header}" 8 2 low)
  string(SUBSTRING "${header}" 10 2 high)
  math(EXPR count "0x${high} * 256 + 0x${low}")
  math(EXPR directory_length "6 + 16 * ${count}")
  file(READ "${path}" directory LIMIT ${directory_length} HEX)
  set(sizes)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      math(EXPR at "(6 + 16 * ${index}) * 2")
      string(SUBSTRING "${directory}" ${at} 2 width)
      math(EXPR width "0x${width}")
      if(width EQUAL 0)
        set(width 256)
      endif()
      list(APPEND sizes ${width})
    endforeach()
  endif()
  foreach(needed IN ITEMS 16 32 48)
    if(NOT needed IN_LIST sizes)
      message(FATAL_ERROR "VELMORA_GAME_ICON has no ${needed} x ${needed} image (it has: ${sizes}): ${path}. "
                          "An icon needs at least 16, 32 and 48 pixel images for Explorer, the taskbar and the "
                          "Start menu.")
    endif()
  endforeach()
endfunction()

# The longest name below the game folder the setup takes: the setup tool works with paths of at
# most 260 characters (MAX_PATH), and the installation folder itself,
# %LOCALAPPDATA%\Programs\<game>\, takes up to about 100 of them.
set(VELMORA_LONGEST_GAME_PATH 160)

# Why a relative path of the game folder cannot be installed on Windows, or "" when it can.
function(velmora_name_problem relative out)
  set(problem "")
  velmora_utf16_length("${relative}" length)
  if(length GREATER VELMORA_LONGEST_GAME_PATH)
    set(problem "it is ${length} characters long, and the setup takes at most ${VELMORA_LONGEST_GAME_PATH} below the game's folder")
  elseif(relative MATCHES "~")
    set(problem "it holds a ~, which the setup's record of installed files never removes (an 8.3 short name has one), so an uninstall would leave it and the folder behind")
  elseif(relative MATCHES "[:*?\"<>|]")
    set(problem "it holds a character Windows refuses in a file name (: * ? \" < > |)")
  else()
    velmora_has_control_character("${relative}" control)
    if(control)
      set(problem "it holds a control character, which Windows refuses in a file name")
    endif()
  endif()
  if(problem STREQUAL "")
    string(REPLACE "/" ";" parts "${relative}")
    foreach(part IN LISTS parts)
      velmora_device_name("${part}" device)
      if(part MATCHES "[. ]$")
        set(problem "its part \"${part}\" ends in a dot or a space, which Windows drops from a name")
        break()
      elseif(NOT device STREQUAL "")
        set(problem "its part \"${part}\" is the name of a Windows device (${device}), which no file can have")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Every name below `folder` that will be packaged is checked; `left_out` lists the top-level
# entries that are not packaged. Two names that differ only in letter case are one on Windows,
# for every letter its file system folds, not only ASCII's.
function(velmora_check_game_names folder left_out)
  # On a studio's Linux or macOS disk a backslash is a letter of a name, and CMake's globbing
  # reads it as a "/": the file would meet a folder of that name on Windows, and one of the two
  # would be lost. Asked of the file system itself, below what is packaged only.
  if(CMAKE_HOST_UNIX)
    set(pruned)
    foreach(entry IN LISTS left_out)
      list(APPEND pruned -path "${folder}/${entry}" -prune -o)
    endforeach()
    execute_process(COMMAND find "${folder}" -mindepth 1 ${pruned} -name "*\\\\*" -print -quit
                    OUTPUT_VARIABLE backslashed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
    if(found EQUAL 0 AND NOT backslashed STREQUAL "")
      message(FATAL_ERROR "VELMORA_GAME_DIR: ${backslashed} cannot be installed on Windows: its name holds a "
                          "backslash, which divides a path on Windows. Rename it.")
    endif()
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  list(SORT entries)
  set(seen)
  set(seen_as_written)
  foreach(relative IN LISTS entries)
    string(REGEX REPLACE "/.*$" "" top "${relative}")
    if(top IN_LIST left_out OR relative MATCHES "(^|/)\\.([Gg][Ii][Tt]|[Ss][Vv][Nn])/")
      continue()
    endif()
    # A link would pack what it points at, wherever that is, and a ZIP would keep the link itself.
    if(IS_SYMLINK "${folder}/${relative}")
      file(READ_SYMLINK "${folder}/${relative}" target)
      if(IS_DIRECTORY "${folder}/${relative}")
        set(kind "a folder")
      elseif(EXISTS "${folder}/${relative}")
        set(kind "a file")
      else()
        set(kind "nothing that exists")
      endif()
      message(FATAL_ERROR "VELMORA_GAME_DIR: ${folder}/${relative} is a symbolic link to ${kind} (${target}), and "
                          "a release never follows a link out of the game folder. Copy what the game needs into "
                          "the game folder in its place.")
    endif()
    velmora_name_problem("${relative}" problem)
    if(NOT problem STREQUAL "")
      message(FATAL_ERROR "VELMORA_GAME_DIR: ${folder}/${relative} cannot be installed on Windows: ${problem}. "
                          "Rename it.")
    endif()
    velmora_case_key("${relative}" lower)
    list(FIND seen "${lower}" index)
    if(NOT index EQUAL -1)
      list(GET seen_as_written ${index} other)
      message(FATAL_ERROR "VELMORA_GAME_DIR: ${folder}/${relative} and ${folder}/${other} differ only in letter "
                          "case, and Windows takes them for one file: one would be lost. Rename one of them.")
    endif()
    list(APPEND seen "${lower}")
    list(APPEND seen_as_written "${relative}")
  endforeach()
endfunction()

# What a studio's machine leaves in a game folder that is never the game's: a version control's
# folders and the files Explorer and the macOS Finder write beside what they show.
set(VELMORA_NEVER_SHIPPED .git .svn .DS_Store Thumbs.db desktop.ini)

# Why `name` (one part of a path) is never packaged, or "" when it may be: compared as Windows
# compares names, whatever its letter case.
function(velmora_never_shipped name out)
  string(TOLOWER "${name}" lower)
  set(${out} "" PARENT_SCOPE)
  if(lower STREQUAL ".git" OR lower STREQUAL ".svn")
    set(${out} "a version control's folder, which only the studio needs" PARENT_SCOPE)
  elseif(lower STREQUAL ".ds_store")
    set(${out} "what the macOS Finder writes in a folder it shows, nothing of the game" PARENT_SCOPE)
  elseif(lower STREQUAL "thumbs.db" OR lower STREQUAL "desktop.ini")
    set(${out} "what Windows' Explorer writes in a folder it shows, nothing of the game" PARENT_SCOPE)
  endif()
endfunction()

# A regular expression that matches `name` in any letter case (for install()'s REGEX, which
# compares as Linux does).
function(velmora_any_case_pattern name out)
  string(LENGTH "${name}" length)
  set(pattern "")
  math(EXPR last "${length} - 1")
  foreach(at RANGE ${last})
    string(SUBSTRING "${name}" ${at} 1 letter)
    string(TOLOWER "${letter}" lower)
    string(TOUPPER "${letter}" upper)
    if(lower STREQUAL upper)
      if(letter STREQUAL ".")
        set(letter "\\.")
      endif()
      string(APPEND pattern "${letter}")
    else()
      string(APPEND pattern "[${upper}${lower}]")
    endif()
  endforeach()
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# The packages' file name for a game's name: only letters, digits, dots and dashes, as downloads,
# mail and the web pass a name on whole. "&" reads "y"; spaces and other signs become one dash.
function(velmora_package_file_name name out)
  string(REPLACE "&" " y " text "${name}")
  foreach(sign IN ITEMS " " "!" "#" "$" "%" "'" "(" ")" "+" "," "=" "@" "[" "]" "^" "_" "`" "{" "}" "~"
                        "¡" "¿" "«" "»" "‘" "’" "“" "”" "–" "—" "·" "™" "®" "©")
    string(REPLACE "${sign}" "-" text "${text}")
  endforeach()
  string(REPLACE ";" "-" text "${text}")
  string(REGEX REPLACE "--+" "-" text "${text}")
  string(REGEX REPLACE "^[-.]+|[-.]+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The packages' file name before the version: `name`'s file form and, for a game whose
# identifier the studio gave, the identifier's last part where the name does not hold it already
# ("La-Sombra-del-Ñandú" for com.estudionandu.sombra, "La-Sombra-del-Ñandú-demo" for
# com.estudionandu.sombra.demo), so that a game and its demo of one name never make packages of one
# file name. `chosen`, a studio's VELMORA_PACKAGE_NAME, wins.
function(velmora_package_stem name identifier chosen out)
  if(NOT chosen STREQUAL "")
    set(${out} "${chosen}" PARENT_SCOPE)
    return()
  endif()
  velmora_package_file_name("${name}" stem)
  if(NOT identifier STREQUAL "")
    string(REGEX REPLACE "^.*\\." "" last "${identifier}")
    velmora_package_file_name("${last}" last)
    string(TOLOWER "${stem}" folded_stem)
    string(TOLOWER "${last}" folded_last)
    string(REPLACE "-" "" folded_stem "${folded_stem}")
    string(REPLACE "-" "" folded_last "${folded_last}")
    string(FIND "${folded_stem}" "${folded_last}" found)
    if(NOT last STREQUAL "" AND found EQUAL -1)
      set(stem "${stem}-${last}")
    endif()
  endif()
  set(${out} "${stem}" PARENT_SCOPE)
endfunction()

# A studio's own picture for the setup's pages: a 24-bit, uncompressed BMP (what the setup tool
# shows) of `wanted_width` x `wanted_height` pixels. `variable` names it in the refusal.
function(velmora_check_setup_picture variable path wanted_width wanted_height)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "${variable} is not a file: ${path}")
  endif()
  file(READ "${path}" header LIMIT 34 HEX)
  string(LENGTH "${header}" length)
  set(problem "")
  if(NOT length EQUAL 68 OR NOT header MATCHES "^424d")
    set(problem "it is not a BMP file")
  else()
    # Little-endian fields: the width (offset 18), the height (22), the bits a pixel (28), the
    # compression (30).
    foreach(field IN ITEMS "width 36 8" "height 44 8" "bits 56 4" "compression 60 8")
      string(REPLACE " " ";" field "${field}")
      list(GET field 0 name)
      list(GET field 1 at)
      list(GET field 2 digits)
      string(SUBSTRING "${header}" ${at} ${digits} little)
      set(value "")
      while(NOT little STREQUAL "")
        string(SUBSTRING "${little}" 0 2 byte)
        string(SUBSTRING "${little}" 2 -1 little)
        set(value "${byte}${value}")
      endwhile()
      math(EXPR ${name} "0x${value}")
    endforeach()
    if(NOT bits EQUAL 24 OR NOT compression EQUAL 0)
      set(problem "it is a ${bits}-bit BMP (compression ${compression}); the setup shows 24-bit, uncompressed ones")
    elseif(NOT width EQUAL wanted_width OR NOT height EQUAL wanted_height)
      set(problem "it is ${width} x ${height} pixels")
    endif()
  endif()
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "${variable} cannot be the setup's picture: ${problem}. Give a 24-bit BMP of "
                        "${wanted_width} x ${wanted_height} pixels: ${path}")
  endif()
endfunction()
