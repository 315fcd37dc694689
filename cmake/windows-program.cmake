# Velmora.exe and the small Windows programs its end-to-end tests drive it with.

if(MINGW)
  # Fully static: the program imports nothing but system DLLs.
  set(VELMORA_WINDOWS_LINK_OPTIONS -municode -static -s -Wl,--no-insert-timestamp
      -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  target_compile_options(velmora_core PRIVATE -ffunction-sections -fdata-sections)
  list(APPEND VELMORA_WINDOWS_LINK_OPTIONS -Wl,--gc-sections)
  # The programs throw nothing and catch nothing: a runtime error ends them at once
  # (terse_terminate.cpp). Without the tables that would run destructors on the way to a handler
  # there is none, each program is a tenth smaller.
  # Nor do they carry unwind tables, a tenth of each program more: nothing is thrown through
  # their frames, and a failure ends them where it happens. (Only a dump of a crash of their
  # own shows their stacks with less: Windows takes each of their functions for a leaf.)
  # Nor type information: nothing asks a type at run time. And no copies of a function made for
  # one caller's constants or with its arguments split up (IPA-CP clones, IPA-SRA): measured, they
  # cost the settings window 10 KB and buy a start nothing.
  set(VELMORA_NO_EXCEPTIONS -fno-exceptions -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-rtti -fno-ipa-cp-clone -fno-ipa-sra)
  target_compile_options(velmora_core PRIVATE ${VELMORA_NO_EXCEPTIONS})
  # What runs only after the game crashed or failed to start, for a box, or for a support report:
  # as small as the compiler makes it, at no cost to a start.
  set_source_files_properties(src/engine/crash_box.cpp src/engine/crash_report.cpp src/engine/installation_check.cpp
                              src/engine/missing_dlls.cpp src/engine/pe_image.cpp src/engine/prerequisites.cpp
                              src/engine/run_record.cpp src/engine/windows_lacks.cpp src/engine/leftover_files.cpp
                              src/launcher/app_execution_link.cpp src/window/report_files.cpp
                              src/window/report_privacy.cpp src/window/support_report.cpp
                              src/engine/full_check.cpp src/engine/run_record_words.cpp src/settings/file_failure.cpp
                              src/settings/ini_edit_words.cpp src/settings/setting_choices.cpp
                              src/window/run_log_view.cpp src/window/settings_file.cpp src/window/settings_window_model.cpp
                              TARGET_DIRECTORY velmora_core PROPERTIES COMPILE_OPTIONS "-Oz")
  # The same of the hosts' and the window's parts that serve only a box or a report.
  set_source_files_properties(src/host/win32_host_folders.cpp src/host/win32_host_machine.cpp
                              src/host/win32_host_permission.cpp src/window/win32_window_report.cpp
                              PROPERTIES COMPILE_OPTIONS "-Oz")
else()
  set(VELMORA_NO_EXCEPTIONS)
  set(VELMORA_WINDOWS_LINK_OPTIONS)
endif()

# Resources: version numbers and the manifest come from the project version.
set(VELMORA_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
set(VELMORA_VERSION_BUILD 0)
if(NOT PROJECT_VERSION_TWEAK STREQUAL "")
  set(VELMORA_VERSION_BUILD ${PROJECT_VERSION_TWEAK})
endif()
set(VELMORA_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${VELMORA_VERSION_BUILD}")
set(VELMORA_MANIFEST_FILE "${VELMORA_GENERATED_DIR}/Velmora.exe.manifest")
include(cmake/game-folder-checks.cmake)
# The game's icon where the studio gives one, checked here rather than found wanting by players.
if(VELMORA_GAME_ICON)
  velmora_check_icon("${VELMORA_GAME_ICON}")
  set(VELMORA_ICON_FILE "${VELMORA_GAME_ICON}")
else()
  set(VELMORA_ICON_FILE "${PROJECT_SOURCE_DIR}/src/resources/velmora.ico")
endif()
# The setup's pictures, beside the welcome and last pages and in the other pages' header: a
# studio's own (both, checked here), else for a game with its own icon plain ones on which the setup
# draws that icon, else Velmora's.
set(VELMORA_SETUP_WIZARD_IMAGE "" CACHE FILEPATH "The setup's side picture: a 24-bit BMP of 164 x 314 pixels")
set(VELMORA_SETUP_HEADER_IMAGE "" CACHE FILEPATH "The setup's header picture: a 24-bit BMP of 150 x 57 pixels")
set(VELMORA_ARTWORK_DIR "${PROJECT_SOURCE_DIR}/packaging/installer/artwork")
set(VELMORA_DRAW_GAME_ICON OFF)
if(VELMORA_SETUP_WIZARD_IMAGE OR VELMORA_SETUP_HEADER_IMAGE)
  if(NOT VELMORA_SETUP_WIZARD_IMAGE OR NOT VELMORA_SETUP_HEADER_IMAGE)
    message(FATAL_ERROR "The setup's pictures go together: give both VELMORA_SETUP_WIZARD_IMAGE (164 x 314) and "
                        "VELMORA_SETUP_HEADER_IMAGE (150 x 57), or neither.")
  endif()
  velmora_check_setup_picture(VELMORA_SETUP_WIZARD_IMAGE "${VELMORA_SETUP_WIZARD_IMAGE}" 164 314)
  velmora_check_setup_picture(VELMORA_SETUP_HEADER_IMAGE "${VELMORA_SETUP_HEADER_IMAGE}" 150 57)
  set(VELMORA_SETUP_WIZARD_PICTURE "${VELMORA_SETUP_WIZARD_IMAGE}")
  set(VELMORA_SETUP_HEADER_PICTURE "${VELMORA_SETUP_HEADER_IMAGE}")
elseif(VELMORA_GAME_ICON)
  set(VELMORA_SETUP_WIZARD_PICTURE "${VELMORA_ARTWORK_DIR}/wizard-plain.bmp")
  set(VELMORA_SETUP_HEADER_PICTURE "${VELMORA_ARTWORK_DIR}/header-plain.bmp")
  set(VELMORA_DRAW_GAME_ICON ON)
else()
  set(VELMORA_SETUP_WIZARD_PICTURE "${VELMORA_ARTWORK_DIR}/wizard.bmp")
  set(VELMORA_SETUP_HEADER_PICTURE "${VELMORA_ARTWORK_DIR}/header.bmp")
endif()
configure_file(src/resources/velmora.manifest "${VELMORA_MANIFEST_FILE}" @ONLY)
# Which Velmora a game ships, for its support: the commit it was built from (a "-dirty" one with
# changes of its own), read at configure; the configure runs again after every commit.
set(VELMORA_LAUNCHER_BUILD "desconocida")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --abbrev=12 WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE result)
  if(result EQUAL 0 AND described MATCHES "^[0-9A-Za-z._-]+$")
    set(VELMORA_LAUNCHER_BUILD "${described}")
  endif()
  foreach(ref IN ITEMS HEAD index)
    if(EXISTS "${PROJECT_SOURCE_DIR}/.git/${ref}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/.git/${ref}")
    endif()
  endforeach()
endif()
configure_file(src/resources/version.h.in "${VELMORA_GENERATED_DIR}/velmora_version.h" @ONLY)
# The resource compiler's own dependencies are not tracked: the generated header (version,
# publisher) and the icon are named here, so a change to either rebuilds the resources.
set_property(SOURCE src/resources/velmora.rc src/resources/settings_window.rc APPEND PROPERTY OBJECT_DEPENDS
  "${VELMORA_ICON_FILE}" "${VELMORA_MANIFEST_FILE}" "${VELMORA_GENERATED_DIR}/velmora_version.h")

# The Win32 host, a file a concern: the process's own state, files, processes, windows and boxes.
set(VELMORA_WIN32_HOST_SOURCES
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_services.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_files.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_disk.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_folders.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_processes.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_windows.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_permission.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_debugger.cpp
  ${PROJECT_SOURCE_DIR}/src/host/win32_host_machine.cpp
)

# The settings window starts Velmora.exe, never the engine: it has no use for the debugger.
set(VELMORA_WIN32_HOST_SOURCES_WITHOUT_DEBUGGER ${VELMORA_WIN32_HOST_SOURCES})
list(REMOVE_ITEM VELMORA_WIN32_HOST_SOURCES_WITHOUT_DEBUGGER ${PROJECT_SOURCE_DIR}/src/host/win32_host_debugger.cpp)

# What every program of ours shares: the core, static, our warnings, no exceptions, and the
# runtime linked in.
function(velmora_windows_program target)
  if(MINGW)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/host/terse_terminate.cpp)
  endif()
  target_include_directories(${target} PRIVATE "${VELMORA_GENERATED_DIR}" ${PROJECT_SOURCE_DIR}/src/resources)
  target_link_libraries(${target} PRIVATE velmora_core)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS} ${VELMORA_NO_EXCEPTIONS})
  target_link_options(${target} PRIVATE ${VELMORA_WINDOWS_LINK_OPTIONS})
  if(MSVC)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded")
  endif()
endfunction()

add_executable(Velmora WIN32
  src/app/main.cpp
  ${VELMORA_WIN32_HOST_SOURCES}
  src/resources/velmora.rc
)
velmora_windows_program(Velmora)
if(MSVC)
  # The manifest is in the resources; the linker must not add a second one.
  target_link_options(Velmora PRIVATE /MANIFEST:NO)
endif()

# The patch program's helper, which the patch program carries and runs from its own temporary
# folder: never installed.
add_executable(olm_patch WIN32
  src/patch/patch_main.cpp
  ${VELMORA_WIN32_HOST_SOURCES_WITHOUT_DEBUGGER}
  src/host/win32_host_no_debugger.cpp
)
velmora_windows_program(olm_patch)

# The settings window that needs no Python: Win32 and the common controls, nothing else.
add_executable(VelmoraAjustes WIN32
  src/window/settings_window_main.cpp
  src/window/win32_settings_window.cpp
  src/window/win32_window_boxes.cpp
  src/window/win32_window_check.cpp
  src/window/win32_window_controls.cpp
  src/window/win32_window_game.cpp
  src/window/win32_window_report.cpp
  src/window/win32_window_prerequisite.cpp
  src/window/win32_window_settings.cpp
  src/window/win32_window_threads.cpp
  ${VELMORA_WIN32_HOST_SOURCES_WITHOUT_DEBUGGER}
  src/host/win32_host_no_debugger.cpp
  src/resources/settings_window.rc
)
velmora_windows_program(VelmoraAjustes)
if(MINGW)
  target_compile_options(VelmoraAjustes PRIVATE -ffunction-sections -fdata-sections)
endif()
target_link_libraries(VelmoraAjustes PRIVATE comctl32)
# Windows 7's API: the task dialog of the common controls.
target_compile_definitions(VelmoraAjustes PRIVATE _WIN32_WINNT=0x0601 WINVER=0x0601)
set_property(SOURCE src/resources/settings_window.rc APPEND PROPERTY OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/resources/settings_window_ids.h")
if(MSVC)
  target_link_options(VelmoraAjustes PRIVATE /MANIFEST:NO)
endif()

# The rulebook's DLL, as static as the programs: it imports nothing but system DLLs either.
if(MINGW)
  target_sources(olm_rules PRIVATE src/host/terse_terminate.cpp)
  # Nothing of it throws or catches, as in the programs, but for the ledger's making, which says
  # NULL rather than end the Python window where a list's count asks more memory than there is.
  target_compile_options(olm_rules PRIVATE -ffunction-sections -fdata-sections ${VELMORA_NO_EXCEPTIONS})
  set_source_files_properties(src/rulebook/olm_rules_check.cpp PROPERTIES COMPILE_OPTIONS
                              "-fexceptions;-fasynchronous-unwind-tables;-funwind-tables")
  target_link_options(olm_rules PRIVATE -static -s -Wl,--no-insert-timestamp -Wl,--dynamicbase -Wl,--high-entropy-va
                      -Wl,--nxcompat -Wl,--gc-sections)
endif()
if(MSVC)
  set_property(TARGET olm_rules PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded")
endif()

# A new program makes the packages of the one before stale: they go before it is linked, so a
# build that fails from here on (a signing with the wrong password) leaves none that looks like its own.
add_custom_command(TARGET Velmora PRE_LINK
  COMMAND "${CMAKE_COMMAND}" -DCPACK_GENERATOR=ZIP "-DCPACK_PACKAGE_DIRECTORY=${PROJECT_BINARY_DIR}/package"
          -P "${PROJECT_SOURCE_DIR}/packaging/clear-packages.cmake"
  VERBATIM)

include(cmake/signing.cmake)
if(VELMORA_SIGNING)
  # Signed as soon as it is linked, so everything made from it (the ZIP, the setup) carries the signature.
  add_custom_command(TARGET Velmora POST_BUILD COMMAND ${VELMORA_SIGN_COMMAND} "$<TARGET_FILE:Velmora>" VERBATIM)
  add_custom_command(TARGET VelmoraAjustes POST_BUILD COMMAND ${VELMORA_SIGN_COMMAND} "$<TARGET_FILE:VelmoraAjustes>"
                     VERBATIM)
  add_custom_command(TARGET olm_rules POST_BUILD COMMAND ${VELMORA_SIGN_COMMAND} "$<TARGET_FILE:olm_rules>" VERBATIM)
endif()

option(VELMORA_TEST_PROGRAMS "Build the stand-in programs of the end-to-end tests" ON)
if(VELMORA_TEST_PROGRAMS)
  add_subdirectory(tests/probes)
endif()

# The installation folder a player gets, packed by the "package" target as a ZIP
# and, where makensis is found, as a per-user setup program.
install(TARGETS Velmora VelmoraAjustes RUNTIME DESTINATION .)
install(TARGETS olm_rules LIBRARY DESTINATION .)
install(FILES "${VELMORA_GENERATED_DIR}/olm.ini" DESTINATION .)
# The window's scripts: its two entry points and a module for each of its concerns.
file(GLOB VELMORA_GUI_SCRIPTS RELATIVE "${PROJECT_SOURCE_DIR}/gui" CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/gui/olm_*.py" "${PROJECT_SOURCE_DIR}/gui/olm_*.pyw")
list(SORT VELMORA_GUI_SCRIPTS)
list(TRANSFORM VELMORA_GUI_SCRIPTS PREPEND "gui/" OUTPUT_VARIABLE gui_script_paths)
install(FILES ${gui_script_paths} DESTINATION .)

# A game to ship with the program: the folder's whole tree (bin\olm_engine.exe and
# its DLLs, out\, the data folders) goes into the installation. What a game folder gets
# while it is played (the player's settings, logs and saves, the program's own leftovers;
# packaging/run-time-files.cmake) and Velmora.exe are left out, so no package carries them.
include(packaging/run-time-files.cmake)
set(VELMORA_GAME_DIR "" CACHE PATH "A game folder whose whole tree is packaged with Velmora.exe")
# What the setup installs for the whole machine where the player's Windows lacks it.
set(VELMORA_PREREQUISITES "" CACHE STRING
    "Installers the setup runs where the player's Windows lacks what they bring: vc_redist.x64.exe, DirectX's redistributable folder, .prerequisite files (docs/studios.md)")
include(cmake/prerequisites.cmake)
set(VELMORA_PREREQUISITE_KEYS "")
set(VELMORA_PREREQUISITE_DLLS "")
set(game_lacking_dlls "")
if(VELMORA_PREREQUISITES)
  find_program(VELMORA_PYTHON python3)
  velmora_read_prerequisites("${VELMORA_PREREQUISITES}" "${VELMORA_PYTHON}")
endif()
if(VELMORA_GAME_DIR)
  if(NOT IS_DIRECTORY "${VELMORA_GAME_DIR}")
    message(FATAL_ERROR "VELMORA_GAME_DIR is not a folder: ${VELMORA_GAME_DIR}")
  endif()
  # A game that cannot start never becomes a release.
  velmora_find_engine("${VELMORA_GAME_DIR}" engine)
  if(engine STREQUAL "")
    message(FATAL_ERROR "VELMORA_GAME_DIR holds no engine: Velmora.exe starts bin/olm_engine.exe, else olm.exe, "
                        "and neither is there. Looked for:\n  ${VELMORA_GAME_DIR}/bin/olm_engine.exe\n"
                        "  ${VELMORA_GAME_DIR}/olm.exe")
  endif()
  # What the engine's command line names (docs/engine.md), when the engine is started without
  # arguments of its own: an engine may do without them, so only a warning.
  foreach(named IN ITEMS out/olm_test/boot-linked.bin WKZD58301)
    if(NOT EXISTS "${VELMORA_GAME_DIR}/${named}")
      message(WARNING "VELMORA_GAME_DIR has no ${named}, which the engine's command line names "
                      "(docs/engine.md): ${VELMORA_GAME_DIR}/${named}")
    endif()
  endforeach()
  # Names at the top of the folder (lower case, as Windows compares them), and patterns for every depth.
  set(top_names)
  foreach(script IN LISTS VELMORA_GUI_SCRIPTS)
    string(TOLOWER "${script}" lower_script)
    list(APPEND top_names "${lower_script}")
  endforeach()
  set(top_patterns)
  set(deep_excludes)
  foreach(entry IN LISTS VELMORA_RUN_TIME_FILES)
    velmora_run_time_file("${entry}" name shape kind words)
    if(shape STREQUAL "extension")
      string(REPLACE "." "\\." suffix "${name}")
      list(APPEND top_patterns "${suffix}$")
      set(name "*${name}")
    else()
      string(TOLOWER "${name}" lower_name)
      list(APPEND top_names "${lower_name}")
    endif()
    if(kind STREQUAL "removed")
      list(APPEND deep_excludes PATTERN "${name}" EXCLUDE)
    endif()
  endforeach()
  # A version control's or a desktop's own files are the studio's machine's, never the game's.
  foreach(name IN LISTS VELMORA_NEVER_SHIPPED)
    velmora_any_case_pattern("${name}" pattern)
    list(APPEND deep_excludes REGEX "/${pattern}$" EXCLUDE)
  endforeach()
  file(GLOB game_entries RELATIVE "${VELMORA_GAME_DIR}" "${VELMORA_GAME_DIR}/*")
  set(left_out_entries)
  foreach(entry IN LISTS game_entries)
    string(TOLOWER "${entry}" lower_entry)
    set(left_out OFF)
    if(lower_entry IN_LIST top_names)
      set(left_out ON)
    endif()
    foreach(pattern IN LISTS top_patterns)
      if(lower_entry MATCHES "${pattern}")
        set(left_out ON)
      endif()
    endforeach()
    velmora_never_shipped("${entry}" never_shipped)
    if(never_shipped)
      list(APPEND left_out_entries "${entry}")
      message(WARNING "VELMORA_GAME_DIR: ${entry} is not packaged: ${never_shipped}")
    elseif(left_out AND lower_entry STREQUAL "olm.ini")
      list(APPEND left_out_entries "${entry}")
      message(WARNING "VELMORA_GAME_DIR: ${entry} is not packaged: it is the player's settings file. The "
                      "packages ship the default settings instead (every setting at its default, the comments "
                      "naming the game), so the values in this folder's own olm.ini reach no player.")
    elseif(left_out)
      list(APPEND left_out_entries "${entry}")
      # A warning, so that a release's build log shows it: the studio may have meant to ship it.
      if(IS_DIRECTORY "${VELMORA_GAME_DIR}/${entry}")
        set(kind "a folder")
      else()
        set(kind "a file")
      endif()
      message(WARNING "VELMORA_GAME_DIR: ${entry} is not packaged: it is ${kind} a game gets while it is "
                      "played or installed (packaging/run-time-files.cmake), or the program's own")
    elseif(IS_DIRECTORY "${VELMORA_GAME_DIR}/${entry}")
      install(DIRECTORY "${VELMORA_GAME_DIR}/${entry}" DESTINATION . ${deep_excludes})
    else()
      install(FILES "${VELMORA_GAME_DIR}/${entry}" DESTINATION .)
    endif()
  endforeach()
  # Below the top, what is left out at any depth (Python's bytecode) is named one by one too: a
  # game that ships modules of its own as bytecode must not install broken with a clean log.
  file(GLOB_RECURSE deep_entries LIST_DIRECTORIES true RELATIVE "${VELMORA_GAME_DIR}" "${VELMORA_GAME_DIR}/*/*")
  list(SORT deep_entries)
  foreach(relative IN LISTS deep_entries)
    string(REGEX REPLACE "/.*$" "" top "${relative}")
    get_filename_component(last "${relative}" NAME)
    get_filename_component(parent "${relative}" DIRECTORY)
    get_filename_component(parent_name "${parent}" NAME)
    if(top IN_LIST left_out_entries OR parent_name STREQUAL "__pycache__")
      continue()
    endif()
    velmora_never_shipped("${last}" never_shipped)
    if(never_shipped)
      message(WARNING "VELMORA_GAME_DIR: ${relative} is not packaged: ${never_shipped}")
      continue()
    endif()
    if(last STREQUAL "__pycache__" OR last MATCHES "\\.pyc$")
      message(WARNING "VELMORA_GAME_DIR: ${relative} is not packaged: Python's bytecode, which a game folder "
                      "gets when it is played (packaging/run-time-files.cmake). Ship the .py source instead.")
    endif()
  endforeach()
  velmora_check_game_names("${VELMORA_GAME_DIR}" "${left_out_entries}")
  # The DLLs the game's programs import that the player's Windows may lack, each named.
  file(GLOB_RECURSE game_files LIST_DIRECTORIES false RELATIVE "${VELMORA_GAME_DIR}" "${VELMORA_GAME_DIR}/*")
  set(packaged_files "")
  foreach(relative IN LISTS game_files)
    string(REGEX REPLACE "/.*$" "" top "${relative}")
    if(NOT top IN_LIST left_out_entries)
      list(APPEND packaged_files "${relative}")
    endif()
  endforeach()
  list(SORT packaged_files)
  include(cmake/game-imports.cmake)
  if(VELMORA_PREREQUISITES AND EXISTS "${VELMORA_GAME_DIR}/${VELMORA_PREREQUISITES_FOLDER}")
    message(FATAL_ERROR "VELMORA_GAME_DIR has a ${VELMORA_PREREQUISITES_FOLDER} of its own, where the release "
                        "puts VELMORA_PREREQUISITES: rename it, or ship those installers through VELMORA_PREREQUISITES")
  endif()
  velmora_warn_of_missing_dlls("${CMAKE_OBJDUMP}" "${VELMORA_GAME_DIR}" "${packaged_files}"
                               "${VELMORA_PREREQUISITE_KEYS}" "${VELMORA_PREREQUISITE_DLLS}" game_lacking_dlls)
  # A change inside the game folder changes the package.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELMORA_GAME_DIR}")
endif()

# Each prerequisite goes into the game's prerequisites folder; the setup gets its checks.
velmora_write_prerequisites("${PROJECT_BINARY_DIR}/generated" "${game_lacking_dlls}")

set(CPACK_GENERATOR ZIP)
# CPack writes its settings into CPackConfig.cmake as they are, between quotation marks: a name
# holding one, a backslash or a dollar sign goes in with the escapes that read it back as written.
function(velmora_cpack_value variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
velmora_cpack_value(CPACK_PACKAGE_NAME "${VELMORA_GAME_NAME}")
set(CPACK_PACKAGE_VENDOR "${VELMORA_PUBLISHER}")
# The version as the studio gave it, in the file names, the setup's entry and its welcome; the
# game's name in the file names with dashes for its spaces, as downloads are named.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
velmora_package_stem("${VELMORA_GAME_FILE_NAME}" "${VELMORA_GAME_ID}" "${VELMORA_PACKAGE_NAME}" package_name)
# What players will see, as the studio can check it before shipping.
message(STATUS "The game's name, as players read it: ${VELMORA_GAME_NAME}")
message(STATUS "Its folder (the setup's and the ZIP's, for every version): ${VELMORA_GAME_FOLDER}")
message(STATUS "Its Start-menu shortcuts: ${VELMORA_GAME_FILE_NAME}.lnk and ${VELMORA_GAME_FILE_NAME} - Jugar.lnk")
message(STATUS "The packages: ${package_name}-${PROJECT_VERSION}-win64-setup.exe and .zip")
set(CPACK_PACKAGE_FILE_NAME "${package_name}-${PROJECT_VERSION}-win64")
velmora_cpack_value(CPACK_VELMORA_GAME_ID "${VELMORA_GAME_ID_EFFECTIVE}")
set(CPACK_VELMORA_SUPPORT_URL "${VELMORA_SUPPORT_URL}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
# The ZIP's top folder: the game's folder, as the setup names it, without the version, so that
# the next version unpacks over the last one.
velmora_cpack_value(CPACK_VELMORA_ZIP_FOLDER "${VELMORA_GAME_FOLDER}")
velmora_cpack_value(CPACK_VELMORA_GAME_FOLDER "${VELMORA_GAME_FOLDER}")
velmora_cpack_value(CPACK_VELMORA_SHORTCUT_NAME "${VELMORA_GAME_FILE_NAME}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/zip-layout.cmake")

find_program(VELMORA_MAKENSIS makensis)
if(VELMORA_MAKENSIS)
  list(APPEND CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/installer/make-setup.cmake")
  set(CPACK_VELMORA_MAKENSIS "${VELMORA_MAKENSIS}")
  # Writes the uninstaller's own version information (packaging/installer/uninstaller_version.py).
  find_program(VELMORA_PYTHON python3)
  if(NOT VELMORA_PYTHON)
    message(FATAL_ERROR "The setup needs python3 to give its uninstaller version information of its own "
                        "(apt-get install python3)")
  endif()
  set(CPACK_VELMORA_PYTHON "${VELMORA_PYTHON}")
  set(CPACK_VELMORA_NSIS_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/installer/velmora.nsi")
  set(CPACK_VELMORA_ICON "${VELMORA_ICON_FILE}")
  set(CPACK_VELMORA_WIZARD_IMAGE "${VELMORA_SETUP_WIZARD_PICTURE}")
  set(CPACK_VELMORA_HEADER_IMAGE "${VELMORA_SETUP_HEADER_PICTURE}")
  set(CPACK_VELMORA_DRAW_GAME_ICON "${VELMORA_DRAW_GAME_ICON}")
  set(CPACK_VELMORA_RUN_TIME_FILES "${PROJECT_SOURCE_DIR}/packaging/run-time-files.cmake")
  set(CPACK_VELMORA_VERSION_QUAD "${VELMORA_VERSION_QUAD}")
  set(CPACK_VELMORA_PREREQUISITES "${PROJECT_BINARY_DIR}/generated/setup-prerequisites-list.nsh")
else()
  message(STATUS "makensis not found: the package target makes the ZIP only")
endif()
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/clear-packages.cmake"
                            "${PROJECT_SOURCE_DIR}/packaging/zip-without-settings.cmake")
if(VELMORA_SIGNING)
  # Every program and DLL of the staged tree that is not signed yet is signed before the ZIP
  # and the setup are made from it; the setup signs its uninstaller and itself.
  set(CPACK_VELMORA_SIGN_COMMAND "${VELMORA_SIGN_COMMAND}")
  list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/signing/sign-staged.cmake")
endif()
# Last: the list of the game's files is made from the files as they are packed, signatures included.
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/file-list.cmake")
include(CPack)

# The unit tests once more as a Windows program, run under Wine by the
# end-to-end tests: the same logic with Windows' 16-bit wchar_t and C runtime.
option(VELMORA_WINDOWS_UNIT_TESTS "Build the unit tests for Windows too (needs /usr/src/googletest)" ON)
if(VELMORA_WINDOWS_UNIT_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  add_subdirectory(tests/unit)
endif()
