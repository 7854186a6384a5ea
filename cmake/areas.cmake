# One library per area: every .cpp of src/<area>/ (not below it) goes into morvane_<area>. The
# areas each one links (DEPS) are also the only ones whose headers it may include; the layering
# test (tests/layering) checks that against the graph written here.
set_property(GLOBAL PROPERTY MORVANE_AREA_GRAPH "")

# Records that the sources in src/<folder> belong to an area that links `deps`.
function(morvane_record_area folder)
  set(areas "")
  foreach(dep ${ARGN})
    if(dep MATCHES "^morvane_(.+)$")
      list(APPEND areas "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REPLACE ";" "," areas "${areas}")
  set_property(GLOBAL APPEND PROPERTY MORVANE_AREA_GRAPH "${folder}:${areas}")
endfunction()

function(morvane_area name)
  cmake_parse_arguments(AREA "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(sources)
    add_library(morvane_${name} STATIC ${sources})
    target_include_directories(morvane_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(morvane_${name} PRIVATE ${MORVANE_WARNINGS})
    target_link_libraries(morvane_${name} PUBLIC ${AREA_DEPS})
  else()
    add_library(morvane_${name} INTERFACE)
    target_include_directories(morvane_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(morvane_${name} INTERFACE ${AREA_DEPS})
  endif()
  morvane_record_area(${name} ${AREA_DEPS})
endfunction()

# Writes the recorded graph, one "folder:dep,dep" line per area, for the layering test.
function(morvane_write_area_graph file)
  get_property(graph GLOBAL PROPERTY MORVANE_AREA_GRAPH)
  string(REPLACE ";" "\n" graph "${graph}")
  file(WRITE "${file}" "${graph}\n")
endfunction()

# How many processes each test program's cases share in a sanitizer build.
set(MORVANE_SANITIZE_TEST_SHARDS 8)

# One test program per folder of tests/: tests/<folder>/*_test.cpp (and the helpers beside them)
# into morvane_<folder>_tests, a folder below another named with "_" for "/".
function(morvane_tests folder)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  add_executable(morvane_${name}_tests ${sources})
  # A program's files compile eight to a unit: each test file includes the test framework, and
  # most include the JSON library, whose parsing and code took three quarters of the time when
  # each file compiled alone. So the names a test file keeps to itself (in its anonymous namespace) differ
  # from those of the other files of its folder, and a fixture's namespace is testing_<what>,
  # never `testing`, which would hide the framework's.
  set_target_properties(morvane_${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(morvane_${name}_tests PRIVATE ${MORVANE_WARNINGS})
  target_include_directories(morvane_${name}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(morvane_${name}_tests PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  if(MORVANE_SANITIZE)
    # A program's start under the sanitizers costs a third of a second of CPU, more than most
    # cases take: the cases run in a few processes of each program (the test framework's shards)
    # instead of one process per case.
    math(EXPR last_shard "${MORVANE_SANITIZE_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${name}.shard${shard} COMMAND morvane_${name}_tests)
      set_tests_properties(${name}.shard${shard} PROPERTIES ENVIRONMENT
        "MORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;GTEST_TOTAL_SHARDS=${MORVANE_SANITIZE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(morvane_${name}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "MORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  endif()
endfunction()
