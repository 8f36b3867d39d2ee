# The 32-bit Windows build (cmake --preset windows-x86): what differs from the
# Linux one. Included by the top-level CMakeLists.txt when the target is Windows.

# The calling convention of DirectoryClient.dll's operations. The closed client
# fixes it; __stdcall is the usual one for a Windows client DLL.
set(DIRBRIDGE_CLIENT_CALLING_CONVENTION __stdcall CACHE STRING
    "Calling convention of the DirectoryClient operations: __stdcall or __cdecl")
set_property(CACHE DIRBRIDGE_CLIENT_CALLING_CONVENTION PROPERTY STRINGS __stdcall __cdecl)
if(NOT DIRBRIDGE_CLIENT_CALLING_CONVENTION MATCHES "^(__stdcall|__cdecl)$")
  message(FATAL_ERROR "DIRBRIDGE_CLIENT_CALLING_CONVENTION is __stdcall or __cdecl, not "
                      "'${DIRBRIDGE_CLIENT_CALLING_CONVENTION}'")
endif()
# Everything that links dirbridge_client_api (client/CMakeLists.txt) declares
# the operations with it.

# Version resources (cmake/VersionResources.cmake), compiled with windres; enabled
# here, before the folders of the targets that carry them.
enable_language(RC)

# No time of the link in the binaries (the PE header's and the export
# table's time stamps stay 0): the same sources link to the same bytes, as a
# reproducible release needs.
add_link_options(-Wl,--no-insert-timestamp)

# dirbridge.dll, the name System.loadLibrary("dirbridge") looks for, and DirectoryClient.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# Packages the build takes from the host, answered from find_package's
# redirect folder so that the calls in the tree stay as they are on Linux.
set(_redirects "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}")

# JNI: the JDK's jni.h with the project's own Windows x86 jni_md.h before it.
# jni.h includes "jni_md.h" from its own folder first, so that folder must have none.
find_path(DIRBRIDGE_JDK_INCLUDE_DIR jni.h PATHS "$ENV{JAVA_HOME}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT DIRBRIDGE_JDK_INCLUDE_DIR)
  message(FATAL_ERROR "no jni.h in the JDK at '$ENV{JAVA_HOME}'")
endif()
if(EXISTS "${DIRBRIDGE_JDK_INCLUDE_DIR}/jni_md.h")
  message(FATAL_ERROR "${DIRBRIDGE_JDK_INCLUDE_DIR}/jni_md.h would take the place of the Windows one")
endif()
file(CONFIGURE OUTPUT "${_redirects}/jni-config.cmake" @ONLY CONTENT
  "set(JNI_INCLUDE_DIRS \"${PROJECT_SOURCE_DIR}/native/jni-windows-x86;${DIRBRIDGE_JDK_INCLUDE_DIR}\")\n")

# nlohmann-json is header-only: its folder alone, never the host's /usr/include
# with the host's C library headers in it.
find_path(DIRBRIDGE_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT DIRBRIDGE_NLOHMANN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "no nlohmann/json.hpp on the host (package nlohmann-json3-dev)")
endif()
set(_json_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_json_headers}")
file(CREATE_LINK "${DIRBRIDGE_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann" "${_json_headers}/nlohmann" SYMBOLIC)
file(READ "${DIRBRIDGE_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann/detail/abi_macros.hpp" _json_macros)
set(_json_version "")
foreach(_part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define NLOHMANN_JSON_VERSION_${_part} ([0-9]+)" _ "${_json_macros}")
  list(APPEND _json_version "${CMAKE_MATCH_1}")
endforeach()
list(JOIN _json_version "." _json_version)
include(CMakePackageConfigHelpers)
write_basic_package_version_file("${_redirects}/nlohmann_json-config-version.cmake"
  VERSION ${_json_version} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
file(CONFIGURE OUTPUT "${_redirects}/nlohmann_json-config.cmake" @ONLY CONTENT [=[
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "@_json_headers@")
endif()
]=])

# GoogleTest, built for the target from the sources Debian ships (package googletest).
set(DIRBRIDGE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
include(FetchContent)
FetchContent_Declare(GTest SOURCE_DIR "${DIRBRIDGE_GOOGLETEST_SOURCE_DIR}" OVERRIDE_FIND_PACKAGE)

# Tests run under wine, in a wine prefix of the build's own. Tests are listed
# when CTest runs, not at build time, so that building needs no wine.
set(DIRBRIDGE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine-run;${DIRBRIDGE_WINE_PREFIX}")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# A DLL whose stdcall exports carry no @N (linked with --kill-at, as Windows
# client DLLs usually are) needs an import library that dlltool makes from a
# .def naming the exports with their @N, as callers' objects name them: ld's
# own import library names them without, and a stdcall caller cannot link it.
set(_import_library_script "${PROJECT_SOURCE_DIR}/cmake/import-library.cmake")

# The stand-in's DLL target: exports without @N, and such an import library.
function(dirbridge_client_dll target)
  set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.def")
  target_link_options(${target} PRIVATE -Wl,--kill-at "-Wl,--output-def,${def}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${CMAKE_DLLTOOL} -DDEF=${def} -DDLL_NAME=$<TARGET_FILE_NAME:${target}>
            -DIMPORT_LIBRARY=$<TARGET_LINKER_FILE:${target}> -P ${_import_library_script}
    VERBATIM)
endfunction()

# The real client named by a .def: the library links the import library made from it.
if(DIRBRIDGE_CLIENT_LIBRARY MATCHES "\\.def$")
  set(_client_import_library "${CMAKE_BINARY_DIR}/client/libDirectoryClient.dll.a")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${CMAKE_DLLTOOL} -DDEF=${DIRBRIDGE_CLIENT_LIBRARY} -DDLL_NAME=DirectoryClient.dll
            -DIMPORT_LIBRARY=${_client_import_library} -P ${_import_library_script}
    COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DIRBRIDGE_CLIENT_LIBRARY}")
  set(DIRBRIDGE_CLIENT_LIBRARY "${_client_import_library}")
endif()
