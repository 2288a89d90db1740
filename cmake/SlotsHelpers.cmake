# slots_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# One GoogleTest executable; every TEST in it becomes a CTest case, each allowed TIMEOUT seconds
# (300 unless given). Parameterised cases are named by
# their suite's name generator: NO_PRETTY_VALUES keeps CMake from pasting the raw parameter bytes
# (addresses included, different on every build) into the CTest name.
function(slots_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    SLOTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SLOTS_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
    SLOTS_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# slots_add_benchmark(NAME <name> SOURCES <files...> LIBS <targets...>)
function(slots_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${B_NAME} PRIVATE SLOTS_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
endfunction()
