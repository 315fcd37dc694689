# Read by CPack for each generator (CPACK_PROJECT_CONFIG_FILE). The ZIP unpacks into the game's
# folder (as the setup names it) without the version, so the next version's ZIP unpacks over the last one: the
# player's settings, logs and saves, which no package carries, stay where the game finds them.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/${CPACK_VELMORA_ZIP_FOLDER}")
endif()
