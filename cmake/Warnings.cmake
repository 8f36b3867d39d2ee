# Compile options of the project's own C++ code.
function(dirbridge_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

# The library code throws nothing and needs no run-time type information.
function(dirbridge_library_options target)
  dirbridge_compile_options(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()
