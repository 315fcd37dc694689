# Run by CPack once a package's folder is staged and signed, last of the scripts before the package
# is made from it (CPACK_PRE_BUILD_SCRIPTS): writes the list of the game's files, olm_files.sha256,
# at the top of the staged installation, from exactly what the package will hold. It is what
# sha256sum writes and reads ("<sha256>  <path>", UTF-8, paths relative to the folder with "/"),
# each entry after a comment line with the file's size ("# <bytes> <path>"), which sha256sum passes
# over and Velmora.exe reads to name a missing or changed file without reading any. The player's
# own files (the settings, which a setup writes only where there are none) are not in it.

include("${CMAKE_CURRENT_LIST_DIR}/file-list-rules.cmake")

velmora_staged_top(top)
velmora_listed_files("${top}" listed)
set(text "# Los archivos de ${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}: en su carpeta, sha256sum -c ${VELMORA_FILE_LIST} los comprueba.\n")
foreach(relative IN LISTS listed)
  file(SHA256 "${top}/${relative}" digest)
  file(SIZE "${top}/${relative}" size)
  string(APPEND text "# ${size} ${relative}\n${digest}  ${relative}\n")
endforeach()
file(WRITE "${top}/${VELMORA_FILE_LIST}" "${text}")
velmora_check_file_list("${top}")
