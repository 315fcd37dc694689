# The files a game folder gets while it is played: the player's own and the program's run-time
# files. One list for everything that must know them:
#   - packaging leaves them all out of a game folder (cmake/windows-program.cmake), so no
#     package carries a developer's settings, logs or saves, and no upgrade overwrites a player's;
#   - the uninstaller keeps the "kept" ones and lists on its last page those it finds, with the
#     words given here, and removes the "removed" ones, which are only the program's own;
#   - the setup and the uninstaller never remove a name on this list through their record of
#     installed files.
# The "installation" ones are what an installation itself holds besides the package (the
# program, which is built, not taken from a game folder, and the uninstaller and its record,
# which the setup writes): a game folder copied from an installed game carries them, and no
# package may. The setup knows those by name.
# An entry is NAME|kept, removed or installation|what the uninstaller's last page calls it. A NAME ending in
# / is a folder (a backslash would not survive a CMake list); *.EXT is every file of that
# extension. The kept ones lie at the top of the game folder, where the program and the game
# put them; the removed ones are left out of a package at any depth.
set(VELMORA_RUN_TIME_FILES
  "olm.ini|kept|tus ajustes"
  "game_last_run.log|kept|el registro de la última partida"
  "game_previous_run.log|kept|el registro de la partida anterior"
  "game_previous_run.log.tmp|kept|una copia del registro de una partida anterior"
  "game_runs.txt|kept|el registro de cómo terminaron las últimas partidas"
  ".game_runs.tmp|removed|"
  "olm_launcher_error.log|kept|el informe del último error de la ventana"
  "user/|kept|tus partidas guardadas y las cachés del juego"
  "crash/|kept|los volcados de las partidas que fallaron"
  "__pycache__/|removed|"
  "*.pyc|removed|"
  "Velmora.exe|installation|"
  "VelmoraAjustes.exe|installation|"
  "Desinstalar.exe|installation|"
  "Desinstalar.dat|installation|"
)
# Where a run writes when the last log's own name is held: game_last_run-2.log to -9.log.
foreach(number RANGE 2 9)
  list(APPEND VELMORA_RUN_TIME_FILES "game_last_run-${number}.log|kept|el registro de una partida escrito al lado")
endforeach()

# The parts of one entry of the list: its name without the trailing / of a folder, its shape
# (file, folder or extension; an extension's name is its suffix, ".pyc"), whether it is kept,
# and the words for it.
function(velmora_run_time_file entry name_var shape_var kind_var words_var)
  if(NOT entry MATCHES "^([^|]+)\\|(kept|removed|installation)\\|(.*)$")
    message(FATAL_ERROR "Not an entry of the run-time files: ${entry}")
  endif()
  set(${kind_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${words_var} "${CMAKE_MATCH_3}" PARENT_SCOPE)
  set(name "${CMAKE_MATCH_1}")
  if(name MATCHES "^\\*(\\..+)$")
    set(${name_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${shape_var} extension PARENT_SCOPE)
  elseif(name MATCHES "^(.+)/$")
    set(${name_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${shape_var} folder PARENT_SCOPE)
  else()
    set(${name_var} "${name}" PARENT_SCOPE)
    set(${shape_var} file PARENT_SCOPE)
  endif()
endfunction()
