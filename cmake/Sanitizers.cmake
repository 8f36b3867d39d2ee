# Instrumented builds of every target configured after this file.
# DIRBRIDGE_SANITIZE: AddressSanitizer (LeakSanitizer included) and
# UndefinedBehaviorSanitizer; the first report stops the program.
# DIRBRIDGE_FUZZ: the same with clang, plus libFuzzer's coverage
# instrumentation; the fuzz targets link libFuzzer itself.
if(DIRBRIDGE_SANITIZE OR DIRBRIDGE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DIRBRIDGE_SANITIZE)
  # -O1, as AddressSanitizer's own advice has it, and line tables only (enough
  # for a report's stack): the build takes half the time of -O2 -g.
  add_compile_options(-O1 -g1)
endif()
if(DIRBRIDGE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DIRBRIDGE_FUZZ needs clang (libFuzzer); configure with the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
