# Run by CPack before it makes the first of the packages: an earlier run's packages go, so that a
# run that fails leaves none that looks like its own.
if(CPACK_GENERATOR STREQUAL "ZIP")
  # Whatever the game's name was then: the folder holds this build's packages only.
  file(GLOB earlier LIST_DIRECTORIES false "${CPACK_PACKAGE_DIRECTORY}/*-win64.zip"
       "${CPACK_PACKAGE_DIRECTORY}/*-win64-setup.exe" "${CPACK_PACKAGE_DIRECTORY}/*-win64.json")
  if(earlier)
    file(REMOVE ${earlier})
    # Said, so that a studio never wonders where an earlier build's packages went.
    set(names "")
    foreach(package IN LISTS earlier)
      get_filename_component(package "${package}" NAME)
      string(APPEND names "\n  ${package}")
    endforeach()
    message(STATUS "Removed the earlier build's packages from ${CPACK_PACKAGE_DIRECTORY}:${names}")
  endif()
endif()
