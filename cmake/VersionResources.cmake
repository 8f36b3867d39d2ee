# Windows version resources (VERSIONINFO) on the binaries a user deploys, from
# packaging/version.rc.in and the project's version. Included by the
# top-level CMakeLists.txt after the targets exist, when the target is Windows.
function(dirbridge_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type VFT_APP)
    set(file_name ${target}.exe)
  else()
    set(file_type VFT_DLL)
    set(file_name ${target}.dll)
  endif()
  set(resource ${CMAKE_BINARY_DIR}/version-resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

dirbridge_version_resource(dirbridge "Java native methods over DirectoryClient")
dirbridge_version_resource(DirectoryClient "DirectoryClient stand-in serving a directory file")
dirbridge_version_resource(dirclient-check "Checks what dirbridge relies on of DirectoryClient")
dirbridge_version_resource(dirclient-dump "Writes DirectoryClient's lists as a directory file")
