# varmolt_library(NAME DIRS... DEPS...): one library made of every .cc file
# under the given folders, so that adding a file needs no edit here.
function(varmolt_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cc)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  varmolt_unity(${name} ${VARMOLT_UNITY_BATCH_LIBRARIES})
endfunction()

# varmolt_tests(NAME DIRS... LABEL PATTERN EXCLUDE... DEPS...): one test
# program of every file under DIRS that matches PATTERN (default *_test.cc),
# each test case registered with CTest under the given label (with
# VARMOLT_TEST_SHARDS, the unit programs as that many shards instead). Files named
# *_support.cc under DIRS are shared fixtures linked into the program.
function(varmolt_tests name)
  cmake_parse_arguments(ARG "" "LABEL;PATTERN" "DIRS;DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cc")
  endif()
  set(sources)
  set(support)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/${ARG_PATTERN})
    list(APPEND sources ${found})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_support.cc)
    list(APPEND support ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
    list(FILTER support EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${support})
  if(ARG_LABEL STREQUAL "unit")
    set_property(GLOBAL APPEND PROPERTY VARMOLT_SANITIZED_PROGRAMS ${name})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  varmolt_unity(${name} ${VARMOLT_UNITY_BATCH_TESTS})
  varmolt_test_pch(${name})
  varmolt_test_optimize(${name})
  if(ARG_LABEL STREQUAL "unit" AND VARMOLT_TEST_SHARDS GREATER 0)
    # The whole program in a few processes, each running every Nth case
    # (gtest's own sharding): a sanitized program costs a third of a
    # CPU-second to start and end, more than most of its cases.
    math(EXPR last "${VARMOLT_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_shard_${shard} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
      set_tests_properties(${name}_shard_${shard} PROPERTIES LABELS ${ARG_LABEL}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${VARMOLT_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES LABELS ${ARG_LABEL}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
