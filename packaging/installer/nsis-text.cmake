# A text as it may stand between double quotation marks in an NSIS script, read as written: "$"
# and a quotation mark in the script's own escapes. For the setup's list of files
# (make-setup.cmake) and its prerequisites (cmake/prerequisites.cmake).
include_guard(GLOBAL)

function(nsis_string out text)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE "\"" "$\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
