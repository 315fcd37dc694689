# Run by CPack once a package's folder is staged (CPACK_PRE_BUILD_SCRIPTS). The ZIP carries no
# olm.ini: unpacked over an earlier version it would replace the player's settings. Without one
# the game takes the defaults the file would have said, and a settings window writes the file,
# with its comments, on its first save. The setup keeps it: it writes it only where there is none.
if(CPACK_GENERATOR STREQUAL "ZIP")
  file(GLOB settings LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/olm.ini"
       "${CPACK_TEMPORARY_DIRECTORY}/olm.ini")
  if(settings)
    file(REMOVE ${settings})
  endif()
endif()
