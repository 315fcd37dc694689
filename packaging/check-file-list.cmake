# The check of a staged installation against its list, on its own: cmake -DTOP=<folder> -P this.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/file-list-rules.cmake")
velmora_check_file_list("${TOP}")
