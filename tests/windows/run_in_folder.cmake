# Runs a Windows program under wine in a folder of its own, beside the DLLs
# given, as a user runs it beside a DirectoryClient.dll, and checks its exit
# status and what it printed.
#   cmake -DWINE_RUN=cmake/wine-run -DWINE_PREFIX=... -DFOLDER=dir
#         -DFILES=source>name[,source>name...]    copied into the new FOLDER as name
#         [-DX86_64_MACHINE=name]                 that DLL's PE header then names x86-64
#         -DPROGRAM=name [-DARGUMENTS=a,b]  -DEXPECTED_STATUS=n
#         [-DEXPECTED_START=file]   the output begins with these lines, the
#                                   folder's path written as <folder>
#         [-DEXPECTED_WHOLE=ON]     and holds nothing after them
#         [-DEXPECTED_DEF=file]     the lines indented by 4 after them, unindented, are this file
#         [-DEXPECTED_LAST=regex]   its last line matches this
#         -P run_in_folder.cmake
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
string(REPLACE "," ";" files "${FILES}")
foreach(file IN LISTS files)
  string(REPLACE ">" ";" parts "${file}")
  list(GET parts 0 source)
  list(GET parts 1 name)
  file(COPY_FILE "${source}" "${FOLDER}/${name}")
endforeach()

if(DEFINED X86_64_MACHINE)
  # The machine field follows the "PE\0\0" at the offset that bytes 60 to 63 hold.
  set(dll "${FOLDER}/${X86_64_MACHINE}")
  file(READ "${dll}" offset_bytes OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" offset "${offset_bytes}")
  math(EXPR machine_offset "${offset} + 4")
  execute_process(COMMAND printf "\\144\\206" COMMAND dd "of=${dll}" bs=1 seek=${machine_offset} conv=notrunc status=none
                  RESULT_VARIABLE status)
  file(READ "${dll}" machine OFFSET ${machine_offset} LIMIT 2 HEX)
  if(NOT status EQUAL 0 OR NOT machine STREQUAL "6486")
    message(FATAL_ERROR "could not make ${dll} name x86-64: machine bytes ${machine}")
  endif()
endif()

string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${WINE_RUN}" "${WINE_PREFIX}" "${FOLDER}/${PROGRAM}" ${arguments}
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "${PROGRAM} exited with ${status}, not ${EXPECTED_STATUS}")
endif()

# The output as lines, without wine's CR, the folder as wine names it made <folder>.
string(REPLACE "\r" "" output "${output}")
string(REPLACE "/" "\\" wine_folder "Z:${FOLDER}")
string(REPLACE "${wine_folder}" "<folder>" output "${output}")
string(REGEX REPLACE "\n$" "" output "${output}")
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
list(LENGTH lines line_count)

set(next 0)
if(DEFINED EXPECTED_START)
  file(STRINGS "${EXPECTED_START}" expected)
  foreach(line IN LISTS expected)
    if(next GREATER_EQUAL line_count)
      message(FATAL_ERROR "the output ends before the expected line\n  ${line}")
    endif()
    list(GET lines ${next} actual)
    if(NOT actual STREQUAL line)
      math(EXPR number "${next} + 1")
      message(FATAL_ERROR "line ${number}:\n  found    ${actual}\n  expected ${line}")
    endif()
    math(EXPR next "${next} + 1")
  endforeach()
endif()

if(DEFINED EXPECTED_DEF)
  file(STRINGS "${EXPECTED_DEF}" expected)
  set(printed "")
  while(next LESS line_count)
    list(GET lines ${next} actual)
    if(NOT actual MATCHES "^    (.*)")
      break()
    endif()
    list(APPEND printed "${CMAKE_MATCH_1}")
    math(EXPR next "${next} + 1")
  endwhile()
  if(NOT printed STREQUAL expected)
    message(FATAL_ERROR "the .def printed:\n  ${printed}\nis not ${EXPECTED_DEF}:\n  ${expected}")
  endif()
endif()

if(EXPECTED_WHOLE AND next LESS line_count)
  list(GET lines ${next} actual)
  message(FATAL_ERROR "a line after the expected ones:\n  ${actual}")
endif()

if(DEFINED EXPECTED_LAST)
  list(GET lines -1 last)
  if(NOT last MATCHES "${EXPECTED_LAST}")
    message(FATAL_ERROR "the last line\n  ${last}\ndoes not match ${EXPECTED_LAST}")
  endif()
endif()
