# The JDK: javac and jar for the Java class, JNI headers for the native code.
# FindJNI looks for the JDK through JAVA_HOME, so derive it from javac when the
# environment does not give it.
find_package(Java 1.8 REQUIRED COMPONENTS Runtime Development)
include(UseJava)
if(NOT DEFINED ENV{JAVA_HOME} OR "$ENV{JAVA_HOME}" STREQUAL "")
  get_filename_component(_javac_real "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_java_bin "${_javac_real}" DIRECTORY)
  get_filename_component(_java_home "${_java_bin}" DIRECTORY)
  set(ENV{JAVA_HOME} "${_java_home}")
endif()
set(DIRBRIDGE_JAVA_RELEASE 8 CACHE STRING "Java release the class is compiled for")

# The commit the build is made from, in the files that name it: the tools'
# dirbridge_version.h, the jar's Version.java and manifest, and the time its
# entries carry (cmake/source-version.cmake, run at every build; a file whose
# text stays the same is left as it was). Targets that include
# dirbridge_version.h depend on dirbridge_source_version.
set(DIRBRIDGE_VERSION_DIR ${CMAKE_BINARY_DIR}/source-version)
set(DIRBRIDGE_VERSION_JAVA ${CMAKE_BINARY_DIR}/java/generated/org/dirbridge/Version.java)
set(DIRBRIDGE_MANIFEST ${CMAKE_BINARY_DIR}/java/manifest.txt)
set(DIRBRIDGE_SOURCE_DATE_EPOCH_FILE ${DIRBRIDGE_VERSION_DIR}/source-date-epoch.txt)
file(MAKE_DIRECTORY ${DIRBRIDGE_VERSION_DIR} ${CMAKE_BINARY_DIR}/java/generated/org/dirbridge)
add_custom_target(dirbridge_source_version ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION} -DNAME=${PROJECT_NAME}
    -DOUTPUT_DIR=${DIRBRIDGE_VERSION_DIR}
    "-DTEMPLATES=${PROJECT_SOURCE_DIR}/java/Version.java.in>${DIRBRIDGE_VERSION_JAVA},${PROJECT_SOURCE_DIR}/java/manifest.txt.in>${DIRBRIDGE_MANIFEST}"
    -P ${PROJECT_SOURCE_DIR}/cmake/source-version.cmake
  BYPRODUCTS ${DIRBRIDGE_VERSION_DIR}/dirbridge_version.h ${DIRBRIDGE_VERSION_DIR}/commit.txt
    ${DIRBRIDGE_SOURCE_DATE_EPOCH_FILE} ${DIRBRIDGE_VERSION_JAVA} ${DIRBRIDGE_MANIFEST}
  COMMENT "The commit of the source tree"
  VERBATIM)

# packaging/ReproducibleArchive.java, the build tool that writes the jars
# (and tools/package the Windows archive) with bytes that depend only on what
# goes in: DIRBRIDGE_ARCHIVE_COMMAND runs it, after the target
# dirbridge_archive_tool.
set(DIRBRIDGE_ARCHIVE_TOOL_DIR ${CMAKE_BINARY_DIR}/archive-tool)
add_custom_command(OUTPUT ${DIRBRIDGE_ARCHIVE_TOOL_DIR}/ReproducibleArchive.class
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${DIRBRIDGE_ARCHIVE_TOOL_DIR}
    ${PROJECT_SOURCE_DIR}/packaging/ReproducibleArchive.java
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/ReproducibleArchive.java
  COMMENT "The archive tool"
  VERBATIM)
add_custom_target(dirbridge_archive_tool DEPENDS ${DIRBRIDGE_ARCHIVE_TOOL_DIR}/ReproducibleArchive.class)
set(DIRBRIDGE_ARCHIVE_COMMAND ${Java_JAVA_EXECUTABLE} -cp ${DIRBRIDGE_ARCHIVE_TOOL_DIR} ReproducibleArchive)
set(DIRBRIDGE_ARCHIVE_TOOL ${DIRBRIDGE_ARCHIVE_TOOL_DIR}/ReproducibleArchive.class)
