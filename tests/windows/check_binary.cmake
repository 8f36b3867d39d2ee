# Checks a Windows binary's export and import tables, as objdump -p shows them.
#   cmake -DOBJDUMP=... -DBINARY=x.dll
#         [-DEXPORTS=HEADER[|HEADER...]|REGEX]
#           the binary exports exactly the names that REGEX's first group finds in the headers
#         [-DIMPORTS=DLL|HEADER[|HEADER...]|REGEX]
#           it imports from DLL exactly the names so found
#         -P check_binary.cmake
#   cmake -DOBJDUMP=... -DBINARIES_IN=DIR -P check_binary.cmake
#     every .exe and .dll in DIR imports from no DLL but the system's and DirectoryClient.dll

set(system_dlls "^(kernel32|msvcrt|ucrtbase|ntdll|advapi32|user32|shell32|ole32|ws2_32|version|api-ms-win-[a-z0-9-]+)\\.dll$")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/pe-tables.cmake)

# The names REGEX's first group finds in the files, sorted.
function(declared_names declared out)
  string(REPLACE "|" ";" parts "${declared}")
  list(POP_BACK parts pattern)
  set(names "")
  foreach(file IN LISTS parts)
    file(READ "${file}" text)
    string(REGEX MATCHALL "${pattern}" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "${pattern}" "\\1" name "${match}")
      list(APPEND names "${name}")
    endforeach()
  endforeach()
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The DLLs a binary imports from, lower case.
function(imported_dlls table out)
  string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${table}")
  string(REPLACE "DLL Name: " "" dlls "${lines}")
  string(TOLOWER "${dlls}" dlls)
  set(${out} "${dlls}" PARENT_SCOPE)
endfunction()

function(expect_names what actual expected)
  if(NOT expected)
    message(FATAL_ERROR "${what}: the headers declare no name")
  endif()
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  found    ${actual}\n  expected ${expected}")
  endif()
  list(LENGTH actual count)
  message(STATUS "${what}: the ${count} expected names: ${actual}")
endfunction()

if(DEFINED BINARY)
  get_filename_component(binary_name "${BINARY}" NAME)
  read_table("${BINARY}" table)
  if(DEFINED EXPORTS)
    exported_names("${table}" actual)
    declared_names("${EXPORTS}" expected)
    expect_names("${binary_name} exports" "${actual}" "${expected}")
  endif()
  if(DEFINED IMPORTS)
    string(REPLACE "|" ";" parts "${IMPORTS}")
    list(POP_FRONT parts dll)
    list(JOIN parts "|" declared)
    imported_names("${table}" "${dll}" actual)
    declared_names("${declared}" expected)
    expect_names("${binary_name} imports from ${dll}" "${actual}" "${expected}")
  endif()
endif()

if(DEFINED BINARIES_IN)
  file(GLOB binaries "${BINARIES_IN}/*.exe" "${BINARIES_IN}/*.dll")
  if(NOT binaries)
    message(FATAL_ERROR "no .exe or .dll in ${BINARIES_IN}")
  endif()
  foreach(binary IN LISTS binaries)
    read_table("${binary}" table)
    imported_dlls("${table}" dlls)
    foreach(dll IN LISTS dlls)
      if(NOT dll MATCHES "${system_dlls}" AND NOT dll STREQUAL "directoryclient.dll")
        message(FATAL_ERROR "${binary} needs ${dll}, which is not a system DLL")
      endif()
    endforeach()
    get_filename_component(name "${binary}" NAME)
    message(STATUS "${name} needs ${dlls}")
  endforeach()
endif()
