# Install rules (cmake --install): the folder that tools/package turns into a
# release archive, the same on every machine for one commit (the archive's
# times, order, modes and owners are tools/package's). The library, the
# tools, the jar, the stand-in with a sample directory file, the deployment
# README, the licence, the Javadoc and the Maven files. Included by the
# top-level CMakeLists.txt after the targets exist.
#
#   dirbridge-VERSION/
#     bin/        dirclient-check, dirclient-dump; on Windows also dirbridge.dll
#     lib/        dirbridge.jar; on Linux also libdirbridge.so
#     standin/    the stand-in DirectoryClient and sample-directory.json
#     javadoc/    the Java API as HTML
#     maven/      dirbridge-VERSION.jar, -sources.jar, -javadoc.jar, pom.xml
#     README.txt  what goes where, and how to check a deployment
#     LICENSE, NOTICE (Windows: LICENSE.txt, NOTICE.txt)
#     check-deployment.cmd (Windows)
#
# The installed run paths are relative to $ORIGIN and never name standin/: a
# library that found the stand-in by itself would answer from it whenever the
# real client is missing. The stand-in is tried by copying it where the real
# client goes (README.txt says where).

if(WIN32)
  set(platform windows)
  set(library_destination bin)  # beside the tools and the client they load
else()
  set(platform linux)
  set(library_destination lib)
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

# The deployment README of the platform, the licence and the notices; on
# Windows as .txt files with Windows line ends, as Notepad shows them, and the
# check script, with Windows line ends for cmd.
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
if(WIN32)
  configure_file(${_packaging}/windows/README.txt.in ${_out}/README.txt @ONLY NEWLINE_STYLE CRLF)
  # The texts hold no @VARIABLE@: configured only for their line ends.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${_out}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/NOTICE ${_out}/NOTICE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${_packaging}/windows/check-deployment.cmd.in ${_out}/check-deployment.cmd @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${_out}/README.txt ${_out}/LICENSE.txt ${_out}/NOTICE.txt DESTINATION .)
  install(PROGRAMS ${_out}/check-deployment.cmd DESTINATION .)
else()
  configure_file(${_packaging}/linux/README.txt.in ${_out}/README.txt @ONLY)
  install(FILES ${_out}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE DESTINATION .)
endif()
