# kiv_precompile_platform_header(): the test programs (test_*, but not the pixel engine's, and their
# support libraries) compile with a precompiled copy of kivlib/core/Platform.h, which brings in
# windows.h and the shell and socket headers, and of GoogleTest's header. Parsing them took most of
# each test file's compile time; one copy is over 100 MB.
#
# The library and the programs use none: they compile in unity batches (kiv_unity), which parse the
# headers once a batch, and a compiler cache finds their objects again in another build or clone.
# It never would with a precompiled header: GCC writes other bytes into each copy it makes, even
# from the same command, and the cache keys every file that uses one on those bytes.
#
# The copy is compiled with the flags and definitions every target shares. GCC checks each use: a
# macro the header reads (the Windows version macros above all) that a target defines otherwise, or
# another option that matters, makes it refuse the copy, and -Winvalid-pch turns that refusal into
# a failed build instead of a silent parse with other declarations. Definitions the header never
# reads (CURL_STATICLIB, a program's own switches) leave it valid.
#
# The test programs compile unoptimised, the pixel engine's too, though they use no copy: at -O3
# a test file spent most of its eight to ten seconds optimising the code GoogleTest's macros expand
# to, and parsing that header took most of the rest; now it takes about four. The library they link keeps its own optimised
# build, so what the tests exercise is what ships. -O0 must be the same on the copy and its users
# (GCC refuses a copy made at another level, and -Winvalid-pch fails the build). GCC 12 also loses
# the standard library's own warning pragmas when they come from a precompiled header, which at
# -O3 raised false -Warray-bounds errors in its string code; unoptimised, that analysis never runs.
function(kiv_precompile_platform_header)
  if(NOT TARGET gtest)
    return()
  endif()
  set(pending ${PROJECT_SOURCE_DIR})
  set(targets)
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND pending ${subdirs})
    list(APPEND targets ${found})
  endwhile()

  set(empty ${CMAKE_BINARY_DIR}/kiv_test_pch.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// The tests' precompiled header's own translation unit.\n")
  add_library(kiv_test_pch OBJECT ${empty})
  # gtest gives the include folders and definitions its users compile with.
  target_link_libraries(kiv_test_pch PRIVATE gtest)
  target_precompile_headers(kiv_test_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/kivlib/core/Platform.h>"
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  target_compile_options(kiv_test_pch PRIVATE -Winvalid-pch -O0)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR NOT source_dir MATCHES "^${PROJECT_SOURCE_DIR}(/|$)"
       OR source_dir MATCHES "^${PROJECT_SOURCE_DIR}/pixel(/|$)"
       OR NOT target MATCHES "^(test_|kivtest_support)")
      continue()
    endif()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
    # The pixel engine's tests are portable and never include the platform header.
    if(target MATCHES "^test_pixel_")
      continue()
    endif()
    # C sources have no copy to use.
    get_target_property(sources ${target} SOURCES)
    set(c_sources ${sources})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    if(c_sources)
      set_source_files_properties(${c_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM kiv_test_pch)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  endforeach()
endfunction()
