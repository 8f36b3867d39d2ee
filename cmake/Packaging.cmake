# Install rules (cmake --install) and the release archive (cpack), the same
# folder for both: the library, the tools, the jar, the stand-in with a sample
# directory file, the deployment README, the Javadoc and the Maven files.
# Included by the top-level CMakeLists.txt after the targets exist.
#
#   dirbridge-VERSION/
#     bin/        dirclient-check, dirclient-dump; on Windows also dirbridge.dll
#     lib/        dirbridge.jar; on Linux also libdirbridge.so
#     standin/    the stand-in DirectoryClient and sample-directory.json
#     javadoc/    the Java API as HTML
#     maven/      dirbridge-VERSION.jar, -sources.jar, -javadoc.jar, pom.xml
#     README.txt  what goes where, and how to check a deployment
#     check-deployment.cmd (Windows)
#
# The installed run paths are relative to $ORIGIN and never name standin/: a
# library that found the stand-in by itself would answer from it whenever the
# real client is missing. The stand-in is tried by copying it where the real
# client goes (README.txt says where).

if(WIN32)
  set(platform windows)
  set(library_destination bin)  # beside the tools; Windows finds a DLL's DLLs on the search path only
else()
  set(platform linux)
  set(library_destination lib)
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(architecture x86_64)
else()
  set(architecture x86)
endif()

# A DLL's import library is of no use to a Java VM: left out.
install(TARGETS dirbridge
  RUNTIME DESTINATION ${library_destination}
  LIBRARY DESTINATION ${library_destination}
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(TARGETS dirclient-check dirclient-dump RUNTIME DESTINATION bin)
install(TARGETS DirectoryClient
  RUNTIME DESTINATION standin
  LIBRARY DESTINATION standin
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
get_target_property(_jar_file dirbridge_jar JAR_FILE)
install(FILES ${_jar_file} DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/data/sample-directory.json DESTINATION standin)
install(DIRECTORY ${DIRBRIDGE_JAVADOC_DIR}/ DESTINATION javadoc)
install(DIRECTORY ${DIRBRIDGE_MAVEN_DIR}/ DESTINATION maven)

# The deployment README of the platform, and on Windows the check script,
# with Windows line ends for cmd.
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${_packaging}/${platform}/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
if(WIN32)
  configure_file(${_packaging}/windows/check-deployment.cmd.in ${CMAKE_BINARY_DIR}/packaging/check-deployment.cmd
    @ONLY NEWLINE_STYLE CRLF)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/check-deployment.cmd DESTINATION .)
endif()

# One archive with one top folder, dirbridge-VERSION/, named for its platform:
# dirbridge-VERSION-linux-x86_64.tar.gz, dirbridge-VERSION-windows-x86.zip.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${platform}-${architecture})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
