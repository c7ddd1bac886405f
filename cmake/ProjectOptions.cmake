# Warnings as errors for our own code; sanitizers for the native test build, and with them the fuzzers'
# coverage for the fuzz build.
function(qv590_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  endif()
endfunction()

if(QV590_SANITIZE OR QV590_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build instruments every target for libFuzzer's coverage (clang); the fuzz targets add its driver
# (fuzz/CMakeLists.txt).
if(QV590_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Windows release files: -O2 rather than -O3 (its unrolling and inlining grow the files, and the event path
# is bound by the window system's messages, not by our loops); one section per function and per object, so
# the linker drops what nothing uses; no symbol table in the shipped files.
if(WIN32)
  string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
  string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections> $<$<CONFIG:Release>:-s>)
endif()

# Code that runs once per start or per user action (windows, dialogs, our Win32 layer, the caller logger's
# work once per call) is compiled for size; the console's logic on the event path keeps -O2. Called from the top level once every target exists.
function(qv590_size_optimised)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
  endforeach()
endfunction()

# The window programs and their code without run-time type information: nothing there asks an object for its
# type (no dynamic_cast, no typeid), and without it the vtables of classes with several bases stop pulling in
# the runtime's class-hierarchy walker (6.5 KB of Ringbook.exe). Exceptions still carry and match their
# types. Not the device library and the box: measured, the library grew by 2.5 KB without it, the box lost
# 0.5 KB.
function(qv590_without_type_information)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-fno-rtti>)
  endforeach()
endfunction()
