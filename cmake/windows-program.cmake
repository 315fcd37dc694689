# Velmora.exe and the small Windows programs its end-to-end tests drive it with.

if(MINGW)
  # Fully static: the program imports nothing but system DLLs.
  set(VELMORA_WINDOWS_LINK_OPTIONS -municode -static -s -Wl,--no-insert-timestamp
      -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  target_compile_options(velmora_core PRIVATE -ffunction-sections -fdata-sections)
  list(APPEND VELMORA_WINDOWS_LINK_OPTIONS -Wl,--gc-sections)
else()
  set(VELMORA_WINDOWS_LINK_OPTIONS)
endif()

# Resources: version numbers and the manifest come from the project version.
set(VELMORA_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
set(VELMORA_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(VELMORA_MANIFEST_FILE "${VELMORA_GENERATED_DIR}/Velmora.exe.manifest")
configure_file(src/resources/velmora.manifest "${VELMORA_MANIFEST_FILE}" @ONLY)
configure_file(src/resources/version.h.in "${VELMORA_GENERATED_DIR}/velmora_version.h" @ONLY)
set_property(SOURCE src/resources/velmora.rc APPEND PROPERTY OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/resources/velmora.ico" "${VELMORA_MANIFEST_FILE}")

add_executable(Velmora WIN32
  src/app/main.cpp
  src/host/win32_host_services.cpp
  src/resources/velmora.rc
)
target_include_directories(Velmora PRIVATE "${VELMORA_GENERATED_DIR}" src/resources)
target_link_libraries(Velmora PRIVATE velmora_core)
target_compile_options(Velmora PRIVATE ${VELMORA_WARNINGS})
target_link_options(Velmora PRIVATE ${VELMORA_WINDOWS_LINK_OPTIONS})
if(MSVC)
  target_compile_definitions(Velmora PRIVATE UNICODE _UNICODE)
  # The manifest is in the resources; the linker must not add a second one.
  target_link_options(Velmora PRIVATE /MANIFEST:NO)
  set_property(TARGET Velmora PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded")
endif()

option(VELMORA_TEST_PROGRAMS "Build the stand-in programs of the end-to-end tests" ON)
if(VELMORA_TEST_PROGRAMS)
  add_subdirectory(tests/probes)
endif()

# The installation folder a player gets, packed as a ZIP by the "package" target.
install(TARGETS Velmora RUNTIME DESTINATION .)
install(FILES packaging/olm.ini DESTINATION .)
install(FILES gui/olm_launcher.pyw gui/olm_launcher.py gui/olm_settings.py DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_FILE_NAME "Velmora-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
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
