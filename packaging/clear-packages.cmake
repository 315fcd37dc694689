# Run by CPack before it makes the first of the packages: an earlier run's packages go, so that a
# run that fails leaves none that looks like its own.
if(CPACK_GENERATOR STREQUAL "ZIP")
  file(GLOB earlier LIST_DIRECTORIES false "${CPACK_PACKAGE_DIRECTORY}/Velmora-*")
  if(earlier)
    file(REMOVE ${earlier})
  endif()
endif()
