# What keeps the build cheap: unity batches for the libraries and the test
# programs, one precompiled header shared by the test programs, and the list
# of the files that cannot join a batch.
#
# Unity batches: CMake compiles N .cc files of a target as one translation
# unit, so the headers they share are parsed once per batch rather than once
# per file. A batch size of 0 makes every target ONE batch: the way to find
# the files that clash (two file-local helpers of the same name, a
# `using namespace` that makes another file's name ambiguous):
#   cmake -S . -B build-clash -G Ninja -DVARMOLT_UNITY_BATCH_LIBRARIES=0 -DVARMOLT_UNITY_BATCH_TESTS=0
#   cmake --build build-clash -j 4 -k 0
# then rename the clashing helper or add the file to VARMOLT_UNITY_EXCLUDED.
# Measured on a clean tree (8 jobs, no compiler cache): batches of 16 library
# files and 32 test files against 8 and 16 cost 1,287 CPU-seconds against
# 1,470 for the release build and 1,246 against 1,417 for the sanitizer one.
# Batches of 32 library files and 64 test files cost less again: the formula
# library in 2 batches, 58 CPU-seconds, against 75 in 4 (Release).
# A cheaper check of one library: a file that includes every .cc of its
# folder, compiled with -fsyntax-only (errors "redefinition of", "ambiguous").

option(VARMOLT_UNITY_BUILD "Compile the libraries and the test programs in unity batches" ON)
set(VARMOLT_UNITY_BATCH_LIBRARIES 32 CACHE STRING
    "Source files per unity batch in the libraries (0: the whole library one batch)")
set(VARMOLT_UNITY_BATCH_TESTS 64 CACHE STRING
    "Source files per unity batch in the test programs (0: the whole program one batch)")
option(VARMOLT_TEST_PCH "One precompiled header (the test framework and the standard headers) for the test programs" ON)
# The test programs' own code is two thirds of the compile work and gains
# little from optimisation: it compiles at this level, while the libraries
# under test keep the build type's (-O0 in the Release build, where the
# libraries have -O2: a unity batch of tests compiles in 8.6 CPU-seconds at
# -O0 against 16.8 at -O1; CI's sanitizer build asks -O0 too).
# Empty: the build type's own flags.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(varmolt_test_optimize_default "-O0")
else()
  set(varmolt_test_optimize_default "")
endif()
set(VARMOLT_TEST_OPTIMIZE "${varmolt_test_optimize_default}" CACHE STRING
    "Optimisation of the test programs' own code (the last -O given wins)")

# The programs are linked by lld where the compiler can use it, on one
# thread: a third of the CPU time of the default linker (a sanitized test
# program: 4 CPU-seconds against 13).
option(VARMOLT_LLD "Link with lld when the compiler can use it" ON)
if(VARMOLT_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" VARMOLT_HAS_LLD)
  if(VARMOLT_HAS_LLD)
    add_link_options(-fuse-ld=lld -Wl,--threads=1)
  endif()
endif()

# CTest runs each case of a unit-test program as its own process, so that a
# developer can run one case by name; CI's sanitizer stage runs each unit
# program as this many processes (gtest's shards) instead. 0: one per case.
set(VARMOLT_TEST_SHARDS 0 CACHE STRING
    "Register each unit-test program as this many gtest shards rather than one test per case (0: one per case)")

# Files compiled on their own, outside any batch, relative to the top of the
# source tree. Each clashes with another file of its target when both sit in
# one translation unit.
set(VARMOLT_UNITY_EXCLUDED
  src/framework/ui/browse/file_window.cc
  src/framework/ui/browse/filter_help.cc
  src/framework/ui/browse/pick_list.cc
  src/framework/ui/browse/value_lists.cc
  src/framework/ui/get_param.cc
  src/framework/ui/key_help.cc
  src/framework/ui/list_window.cc
  src/framework/ui/memo_window.cc
  src/framework/ui/menu_bar.cc
  src/framework/ui/message_window.cc
  src/framework/ui/mouse.cc
  src/framework/ui/options.cc
  src/framework/ui/pull_down.cc
  src/framework/ui/question.cc
  src/framework/ui/window.cc
  src/print/print_object.cc
  tests/framework/ui/browse/filtered_set_test.cc
  tests/framework/ui/browse/repaint_test.cc
  tests/framework/ui/form/month_pick_test.cc
  tests/print/viewer/print_text_test.cc
  tests/print/viewer/text_window_test.cc
  tests/print/viewer/view_commands_test.cc
  tests/xbase/table/key_plan_test.cc
  tests/xbase/table/ntx_update_test.cc
  tests/xbase/table/rebuild_crash_slowtest.cc
  tests/xbase/table/sharing_test.cc
  tests/xbase/term/terminal_session_test.cc
)

# varmolt_unity(TARGET BATCH): TARGET's sources in unity batches of BATCH
# files, but for the excluded ones.
function(varmolt_unity target batch)
  if(NOT VARMOLT_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${batch})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST VARMOLT_UNITY_EXCLUDED)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# varmolt_test_pch(TARGET): TARGET compiles with the precompiled header of the
# test programs. The header is built once, by varmolt_test_pch, with the same
# definitions as the programs (those of the libraries' dependencies), so that
# the compiler accepts it for each of them.
function(varmolt_test_pch target)
  if(NOT VARMOLT_TEST_PCH)
    return()
  endif()
  if(NOT TARGET varmolt_test_pch)
    add_library(varmolt_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
    target_link_libraries(varmolt_test_pch PRIVATE xbase GTest::gtest)
    varmolt_test_optimize(varmolt_test_pch)
    target_precompile_headers(varmolt_test_pch PRIVATE
      <gtest/gtest.h>
      <algorithm> <chrono> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <map>
      <memory> <mutex> <optional> <random> <set> <sstream> <string> <string_view> <thread>
      <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM varmolt_test_pch)
endfunction()

# varmolt_test_optimize(TARGET): TARGET's own code at VARMOLT_TEST_OPTIMIZE.
# Under VARMOLT_SANITIZE the test programs' own code is built with
# AddressSanitizer only: the libraries under test keep both sanitizers, and
# every memory access of the tests themselves is still checked, but the
# undefined-behaviour checks of the test code (expectation macros, fixtures)
# cost a third of a test batch's compile time and guard nothing that ships
# (a unity batch of tests: 35 CPU-seconds with both, 25 with
# AddressSanitizer alone, 19 with neither; three runs each).
function(varmolt_test_optimize target)
  if(VARMOLT_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${VARMOLT_TEST_OPTIMIZE})
  endif()
  if(VARMOLT_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()
