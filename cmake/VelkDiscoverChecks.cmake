# velk_discover_checks(TARGET <target>
#                      [EXTRA_ARGS <arg>...]          arguments added to every check's command
#                      [TIMEOUT <seconds>]            CTest timeout of each test
#                      [BATCH_SIZE <n>]               checks per CTest test (default 1)
#                      [TEST_PREFIX <prefix>]         put before every test name
#                      [LABELS <label>...]            CTest labels added to every test
#                      [DISCOVERY_MODE POST_BUILD|PRE_TEST]
#                      [DISCOVERY_TIMEOUT <seconds>]  how long the listing may take (default 30)
#                      [WORKING_DIRECTORY <dir>])
#
# Adds one CTest test per check of a runner executable, so that ctest -R, -L, -j and IDE test
# explorers work per check. The checks are read from the executable's JSON listing, after each
# build (POST_BUILD, the default) or when ctest starts (PRE_TEST, for executables that cannot run
# on the build machine at build time). Each test runs the executable with EXTRA_ARGS, then
# --exact -- and the check's name (after "--", a name that looks like an option is still a name);
# ignored checks are added disabled; a check that skips itself at run time (velk::skip) is reported
# skipped by CTest; labels say the kind: unit, doc_example or benchmark.
# With BATCH_SIZE n, n checks share one test (one process), named after its first and last check.

function(velk_discover_checks)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
    "TARGET;TIMEOUT;BATCH_SIZE;TEST_PREFIX;DISCOVERY_MODE;DISCOVERY_TIMEOUT;WORKING_DIRECTORY"
    "EXTRA_ARGS;LABELS")
  if(NOT arg_TARGET)
    message(FATAL_ERROR "velk_discover_checks: TARGET is required")
  endif()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "velk_discover_checks: ${arg_TARGET} is not a target")
  endif()
  if(NOT arg_BATCH_SIZE)
    set(arg_BATCH_SIZE 1)
  endif()
  if(NOT arg_BATCH_SIZE MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "velk_discover_checks: BATCH_SIZE must be a positive number")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 30)
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE POST_BUILD)
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "velk_discover_checks: DISCOVERY_MODE is POST_BUILD or PRE_TEST")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}")
  set(include_file "${base}_velk_include.cmake")
  set(checks_file "${base}_velk_checks.cmake")
  # Lists reach the script through one -D argument each, with their separators protected.
  string(REPLACE ";" "<VELK_SEMICOLON>" extra_args "${arg_EXTRA_ARGS}")
  string(REPLACE ";" "<VELK_SEMICOLON>" labels "${arg_LABELS}")
  set(script_args
    "-DTEST_EXECUTABLE=$<TARGET_FILE:${arg_TARGET}>"
    "-DTEST_EXTRA_ARGS=${extra_args}"
    "-DTEST_LABELS=${labels}"
    "-DTEST_TIMEOUT=${arg_TIMEOUT}"
    "-DTEST_BATCH_SIZE=${arg_BATCH_SIZE}"
    "-DTEST_PREFIX=${arg_TEST_PREFIX}"
    "-DTEST_WORKING_DIRECTORY=${arg_WORKING_DIRECTORY}"
    "-DDISCOVERY_TIMEOUT=${arg_DISCOVERY_TIMEOUT}"
    "-DCTEST_FILE=${checks_file}"
    -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VelkAddChecks.cmake")

  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${arg_TARGET} POST_BUILD
      BYPRODUCTS "${checks_file}"
      COMMAND "${CMAKE_COMMAND}" ${script_args}
      VERBATIM)
    file(WRITE "${include_file}"
      "if(EXISTS \"${checks_file}\")\n"
      "  include(\"${checks_file}\")\n"
      "else()\n"
      "  add_test(${arg_TARGET}_NOT_BUILT ${arg_TARGET}_NOT_BUILT)\n"
      "endif()\n")
  else()
    set(quoted "")
    foreach(argument IN LISTS script_args)
      string(APPEND quoted " [==[${argument}]==]")
    endforeach()
    string(CONCAT content
      "if(EXISTS \"$<TARGET_FILE:${arg_TARGET}>\")\n"
      "  if(NOT EXISTS \"${checks_file}\" OR\n"
      "     \"$<TARGET_FILE:${arg_TARGET}>\" IS_NEWER_THAN \"${checks_file}\")\n"
      "    execute_process(COMMAND \"${CMAKE_COMMAND}\"${quoted} RESULT_VARIABLE result)\n"
      "    if(result)\n"
      "      message(FATAL_ERROR \"discovering the checks of ${arg_TARGET} failed\")\n"
      "    endif()\n"
      "  endif()\n"
      "  include(\"${checks_file}\")\n"
      "else()\n"
      "  add_test(${arg_TARGET}_NOT_BUILT ${arg_TARGET}_NOT_BUILT)\n"
      "endif()\n")
    file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
