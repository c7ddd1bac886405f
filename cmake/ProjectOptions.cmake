# Warnings as errors for our own code; sanitizers for the native test build, and with them the fuzzers'
# coverage for the fuzz build.
function(qv590_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
  # GCC 12 at -O3 (the native benchmarks' build) reports overlaps inside libstdc++'s own string code that cannot
  # happen (GCC bug 105329): kept a warning there, not an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-error=restrict>)
  endif()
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
