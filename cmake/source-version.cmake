# The commit a build is made from, and its time, written into the files that
# name them; run at every build (cmake/Java.cmake), so that they name the
# commit of the tree as it is built, not as it was configured.
#   cmake -DSOURCE_DIR=... -DVERSION=0.1.0 -DNAME=dirbridge -DOUTPUT_DIR=dir
#         -DTEMPLATES=in>out[,in>out...] -P source-version.cmake
# Writes OUTPUT_DIR/dirbridge_version.h (for the tools), OUTPUT_DIR/commit.txt,
# OUTPUT_DIR/source-date-epoch.txt, and each template configured with
# PROJECT_NAME, PROJECT_VERSION, DIRBRIDGE_COMMIT. A file whose text stays the
# same is not written, so that nothing that depends on it is rebuilt.
#
# The commit: git's short id of HEAD, with "-dirty" when a tracked file
# differs from it; "unknown" outside a git checkout. The time: the environment's
# SOURCE_DATE_EPOCH when set, else the commit's time, else 1980-01-01 (the
# first time a zip entry holds): never the time of the build.
cmake_policy(VERSION 3.25)

set(commit unknown)
set(epoch 315532800)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short HEAD
                  RESULT_VARIABLE status OUTPUT_VARIABLE head ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(commit "${head}")
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct HEAD
                    OUTPUT_VARIABLE time ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(time MATCHES "^[0-9]+$")
      set(epoch "${time}")
    endif()
    # No optional locks: a build never takes git's index lock from a git command the user runs.
    execute_process(COMMAND "${GIT}" --no-optional-locks -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    RESULT_VARIABLE status OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT changes STREQUAL "")
      string(APPEND commit -dirty)
    endif()
  endif()
endif()
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()

set(PROJECT_NAME "${NAME}")
set(PROJECT_VERSION "${VERSION}")
set(DIRBRIDGE_COMMIT "${commit}")

# Writes `text` to `file` unless it already holds it.
function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

write_if_changed("${OUTPUT_DIR}/commit.txt" "${commit}\n")
write_if_changed("${OUTPUT_DIR}/source-date-epoch.txt" "${epoch}\n")
write_if_changed("${OUTPUT_DIR}/dirbridge_version.h"
"// Written by cmake/source-version.cmake at every build.
#ifndef DIRBRIDGE_VERSION_H
#define DIRBRIDGE_VERSION_H
#define DIRBRIDGE_VERSION \"${VERSION}\"
#define DIRBRIDGE_COMMIT \"${commit}\"
// What every --version prints after the program's name: \"0.1.0, commit 1a2b3c4\".
#define DIRBRIDGE_VERSION_TEXT \"${VERSION}, commit ${commit}\"
#endif
")

string(REPLACE "," ";" templates "${TEMPLATES}")
foreach(template IN LISTS templates)
  string(REPLACE ">" ";" parts "${template}")
  list(GET parts 0 input)
  list(GET parts 1 output)
  configure_file("${input}" "${output}" @ONLY)  # writes only when the text changes
endforeach()
