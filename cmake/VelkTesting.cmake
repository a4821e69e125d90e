# The tests of a folder carry its path as a CTest label (`runner/report`, `ci`; a folder's label
# reaches the folders inside it too): what scripts/quick selects by.
function(velk_label_folder)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(labels DIRECTORY PROPERTY LABELS)
  if(NOT folder IN_LIST labels)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${folder})
  endif()
endfunction()

# velk_unit_tests(NAME SOURCES ... LIBS ...): one GoogleTest executable registered with CTest,
# each of its tests labelled `unit` and with its folder, and given a timeout, so that a deadlock
# ends the run. Nothing at all when the tests are not built.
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
  velk_label_folder()
endfunction()

# velk_self_checks(NAME SOURCES ... LIBS ...): one executable of velk's own checks (VELK_CHECK,
# VELK_CHECK_CASES, velk::expect_*), for the modules that do not run checks themselves: report
# writers and their text, the command line, the terminal, velk-ci's readers, model and reports.
# The runner that runs them is built from this tree, so the core that runs checks keeps its
# GoogleTest tests (velk_unit_tests): there velk cannot be its own judge. Each check becomes a CTest
# test labelled `unit` (and with its folder) through velk_discover_checks, with the same timeout as
# the GoogleTest ones.
function(velk_self_checks name)
  if(NOT VELK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/runner/entry/declared_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velk_entry)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # Under a sanitizer a process takes a third of a second to start, more than most of these checks
  # take to run: there they run fifty to a process (a test named after its first and last check;
  # its output names the one that failed), one after another, since a few change what the whole
  # process shares (the umask, descriptor 0) and put it back.
  if(VELK_SANITIZE)
    velk_discover_checks(TARGET ${name} TIMEOUT 600 BATCH_SIZE 50 EXTRA_ARGS --test-threads 1)
  else()
    velk_discover_checks(TARGET ${name} TIMEOUT 120)
  endif()
  velk_label_folder()
endfunction()
