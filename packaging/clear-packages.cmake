# Run by CPack before it makes the first of the packages: an earlier run's packages go, so that a
# run that fails leaves none that looks like its own.
if(CPACK_GENERATOR STREQUAL "ZIP")
  # Whatever the game's name was then: the folder holds this build's packages only.
  file(GLOB earlier LIST_DIRECTORIES false "${CPACK_PACKAGE_DIRECTORY}/*-win64.zip"
       "${CPACK_PACKAGE_DIRECTORY}/*-win64-setup.exe" "${CPACK_PACKAGE_DIRECTORY}/*-win64.json")
  if(earlier)
    file(REMOVE ${earlier})
  endif()
endif()
