# cmake -DOBJDUMP=... -DLIBRARY=dirbridge.dll -DHEADER=library_client_imports.h -P library-client-imports.cmake
# Writes the names that LIBRARY imports from DirectoryClient.dll, as its
# import table has them, into a header that dirclient-check compiles in to
# compare with the names the DLL it finds exports. HEADER is rewritten only
# when they change.
include(${CMAKE_CURRENT_LIST_DIR}/pe-tables.cmake)
read_table("${LIBRARY}" table)
imported_names("${table}" DirectoryClient.dll names)
if(NOT names)
  message(FATAL_ERROR "${LIBRARY} imports nothing from DirectoryClient.dll")
endif()
list(TRANSFORM names PREPEND "\"")
list(TRANSFORM names APPEND "\"")
list(JOIN names ", " names)
get_filename_component(library_name "${LIBRARY}" NAME)
file(WRITE "${HEADER}.new"
  "// Written by the build: the names ${library_name} imports from DirectoryClient.dll.\n"
  "#define DIRBRIDGE_LIBRARY_CLIENT_IMPORTS ${names}\n")
file(COPY_FILE "${HEADER}.new" "${HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${HEADER}.new")
