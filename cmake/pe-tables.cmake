# Reading a Windows binary's export and import tables as objdump -p lists them.
# Included by the scripts that need them.

function(read_table binary out)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${binary} failed")
  endif()
  set(${out} "${table}" PARENT_SCOPE)
endfunction()

# The names of one table of objdump's listing: in the section that
# section_regex matches, the text after line_prefix on each line, sorted.
function(names_in_table table section_regex line_prefix out)
  string(REGEX MATCH "${section_regex}" section "${table}")
  string(REGEX MATCHALL "${line_prefix}[^\n]+" lines "${section}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^${line_prefix}" "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The export table: lines "[   n] Name" after its heading, up to the blank line that ends it.
function(exported_names table out)
  names_in_table("${table}" "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" "\\[ *[0-9]+\\] " names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The names imported from one DLL: lines "vma hint name" after its "DLL Name:" line.
function(imported_names table dll out)
  names_in_table("${table}" "DLL Name: ${dll}\n[^\n]*\n([^\n]+\n)*" "\n\t[0-9a-f]+\t +[0-9]+  " names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

