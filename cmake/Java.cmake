# The JDK: javac and jar for the Java class, JNI headers for the native code.
# FindJNI looks for the JDK through JAVA_HOME, so derive it from javac when the
# environment does not give it.
find_package(Java 1.8 REQUIRED COMPONENTS Development)
include(UseJava)
if(NOT DEFINED ENV{JAVA_HOME} OR "$ENV{JAVA_HOME}" STREQUAL "")
  get_filename_component(_javac_real "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_java_bin "${_javac_real}" DIRECTORY)
  get_filename_component(_java_home "${_java_bin}" DIRECTORY)
  set(ENV{JAVA_HOME} "${_java_home}")
endif()
set(DIRBRIDGE_JAVA_RELEASE 8 CACHE STRING "Java release the class is compiled for")
