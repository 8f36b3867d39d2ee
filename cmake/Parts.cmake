# The library, the stand-in and the tools are built from parts: a static
# library of one folder each, which states its own include folder and what it
# needs. A part keeps its sources and needs beside it, so that a copy of a
# binary built another way (the Windows tests' copies with the other calling
# convention of the client) compiles the same parts anew from one list.

# dirbridge_add_part(NAME SOURCES file... [NEEDS target...] [TYPE STATIC|OBJECT]
#                    [OPTIONS library|compile])
#   NEEDS: the targets the part's code uses (PUBLIC); parts among them are
#   copied with it. TYPE: OBJECT for code whose every object a binary must hold
#   (exported functions), STATIC (the default) otherwise. OPTIONS:
#   dirbridge_library_options (the default: no exceptions, no RTTI) or
#   dirbridge_compile_options.
function(dirbridge_add_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TYPE;OPTIONS" "SOURCES;NEEDS")
  if(NOT arg_TYPE)
    set(arg_TYPE STATIC)
  endif()
  if(NOT arg_OPTIONS)
    set(arg_OPTIONS library)
  endif()
  list(TRANSFORM arg_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  set_property(GLOBAL PROPERTY DIRBRIDGE_PART_${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY DIRBRIDGE_PART_${name}_SOURCES ${arg_SOURCES})
  set_property(GLOBAL PROPERTY DIRBRIDGE_PART_${name}_NEEDS ${arg_NEEDS})
  set_property(GLOBAL PROPERTY DIRBRIDGE_PART_${name}_TYPE ${arg_TYPE})
  set_property(GLOBAL PROPERTY DIRBRIDGE_PART_${name}_OPTIONS ${arg_OPTIONS})
  _dirbridge_make_part(${name} ${arg_TYPE} "${arg_SOURCES}" "${arg_NEEDS}" "${CMAKE_CURRENT_SOURCE_DIR}" ${arg_OPTIONS})
endfunction()

function(_dirbridge_make_part name type sources needs folder options)
  add_library(${name} ${type} ${sources})
  target_include_directories(${name} PUBLIC ${folder})
  target_link_libraries(${name} PUBLIC ${needs})
  cmake_language(CALL dirbridge_${options}_options ${name})
endfunction()

# dirbridge_part_copy(PART CONVENTION OUT): OUT is PART built for the client's
# calling convention CONVENTION (__stdcall or __cdecl), with copies of the
# parts it needs; made once per part and convention.
function(dirbridge_part_copy part convention out)
  get_property(folder GLOBAL PROPERTY DIRBRIDGE_PART_${part})
  if(NOT folder)  # not a part: the target itself serves every copy
    set(${out} ${part} PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "_" "" suffix "${convention}")
  set(copy ${part}_${suffix})
  if(NOT TARGET ${copy})
    get_property(sources GLOBAL PROPERTY DIRBRIDGE_PART_${part}_SOURCES)
    get_property(needs GLOBAL PROPERTY DIRBRIDGE_PART_${part}_NEEDS)
    get_property(type GLOBAL PROPERTY DIRBRIDGE_PART_${part}_TYPE)
    get_property(options GLOBAL PROPERTY DIRBRIDGE_PART_${part}_OPTIONS)
    set(copied_needs "")
    foreach(need IN LISTS needs)
      dirbridge_part_copy(${need} ${convention} copied)
      list(APPEND copied_needs ${copied})
    endforeach()
    _dirbridge_make_part(${copy} ${type} "${sources}" "${copied_needs}" "${folder}" ${options})
    set_target_properties(${copy} PROPERTIES DIRBRIDGE_CLIENT_CALLING_CONVENTION ${convention})
  endif()
  set(${out} ${copy} PARENT_SCOPE)
endfunction()
