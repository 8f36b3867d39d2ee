# cmake -DDLLTOOL=... -DDEF=exports.def -DDLL_NAME=X.dll -DIMPORT_LIBRARY=libX.dll.a -P import-library.cmake
# Makes the import library of a DLL whose stdcall exports carry no @N. DEF
# names each export with its @N, either alone (OpenMappingList@16) or as ld's
# --output-def writes it under --kill-at (OpenMappingList = OpenMappingList@16 @1).
file(STRINGS "${DEF}" lines)
set(text "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_@]*)")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  else()
    string(APPEND text "${line}\n")
  endif()
endforeach()
get_filename_component(work "${IMPORT_LIBRARY}" DIRECTORY)
file(MAKE_DIRECTORY "${work}")
set(decorated "${IMPORT_LIBRARY}.def")
file(WRITE "${decorated}" "${text}")
execute_process(COMMAND ${DLLTOOL} --kill-at --input-def "${decorated}" --dllname "${DLL_NAME}"
                        --output-lib "${IMPORT_LIBRARY}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dlltool could not make ${IMPORT_LIBRARY} from ${DEF}")
endif()
