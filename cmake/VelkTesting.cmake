# velk_unit_tests(NAME SOURCES ... LIBS ...): one GoogleTest executable registered with CTest,
# each of its tests labelled `unit` and given a timeout, so that a deadlock ends the run. Nothing at
# all when the tests are not built.
function(velk_unit_tests name)
  if(NOT VELK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "VELK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                  LABELS unit TIMEOUT 120)
endfunction()
