# Builds EXAMPLE_DIR the way a user would and runs its tests, then checks what discovery made of
# its checks. MODE is one of:
#   install       installs the runner from BUILD_DIR into WORK_DIR/prefix, moves the prefix
#                 elsewhere (a package is copied between machines and paths) and finds it there;
#                 velk-ci comes with it
#   subdirectory  adds the runner's source tree (SOURCE_DIR) with add_subdirectory, asking for
#                 velk-ci
#   fetch         fetches the source tree with FetchContent, without velk-ci (not asked for)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
# The user's warnings are errors, as in a strict project: the runner's headers must not warn.
set(user_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
              "-DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER}"
              "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
set(example "${WORK_DIR}/example")
if(MODE STREQUAL "install")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
  file(RENAME "${WORK_DIR}/prefix" "${WORK_DIR}/moved")
  run("${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${example}" -G "${GENERATOR}"
      "-DCMAKE_PREFIX_PATH=${WORK_DIR}/moved" ${user_args})
else()
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/package/${MODE}" -B "${example}"
      -G "${GENERATOR}" "-DVELK_SOURCE_DIR=${SOURCE_DIR}" "-DEXAMPLE_DIR=${EXAMPLE_DIR}"
      ${user_args})
endif()
run("${CMAKE_COMMAND}" --build "${example}" -j2)
run("${CMAKE_CTEST_COMMAND}" --test-dir "${example}" -j2 --output-on-failure)
message(STATUS "${output}")

# One test per check, the ignored one disabled, labels by kind.
run("${CMAKE_CTEST_COMMAND}" --test-dir "${example}" -N -L benchmark)
if(NOT output MATCHES "geometry::circle::bench_circumference" OR
   NOT output MATCHES "Total Tests: 1\n")
  message(FATAL_ERROR "the benchmark label does not select exactly the benchmark:\n${output}")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${example}" -N -L unit)
if(NOT output MATCHES "Total Tests: 11\n")
  message(FATAL_ERROR "expected eleven unit checks:\n${output}")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${example}" -R huge_radius)
if(NOT output MATCHES "Not Run \\(Disabled\\)")
  message(FATAL_ERROR "the ignored check is not disabled:\n${output}")
endif()

# velk::ci runs the suite where it was built or installed (its JUnit document written), and is not
# built where nobody asked for it.
run("${CMAKE_COMMAND}" --build "${example}" --target help)
set(targets "${output}")
run("${CMAKE_CTEST_COMMAND}" --test-dir "${example}" -N -L ci)
if(MODE STREQUAL "fetch")
  if(NOT output MATCHES "Total Tests: 0\n" OR targets MATCHES "velk-ci")
    message(FATAL_ERROR "velk-ci was built although nobody asked for it:\n${output}")
  endif()
elseif(NOT output MATCHES "Total Tests: 1\n" OR
       NOT EXISTS "${example}/example/geometry_checks.xml" AND
       NOT EXISTS "${example}/geometry_checks.xml")
  message(FATAL_ERROR "velk::ci did not run the suite:\n${output}")
endif()
