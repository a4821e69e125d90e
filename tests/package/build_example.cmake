# Builds EXAMPLE_DIR the way a user would and runs its tests, then checks what discovery made of
# its checks. MODE install: installs the runner from BUILD_DIR into WORK_DIR/prefix and finds it
# there. MODE subdirectory: adds the runner's source tree (SOURCE_DIR) with add_subdirectory.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(compiler_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
                  "-DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER}")
if(MODE STREQUAL "subdirectory")
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/package/subdirectory" -B "${WORK_DIR}/example"
      -G "${GENERATOR}" "-DVELK_SOURCE_DIR=${SOURCE_DIR}" "-DEXAMPLE_DIR=${EXAMPLE_DIR}"
      ${compiler_args})
else()
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
  run("${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${WORK_DIR}/example" -G "${GENERATOR}"
      "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" ${compiler_args})
endif()
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/example" -j2)
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/example" -j2 --output-on-failure)
message(STATUS "${output}")

# One test per check, the ignored one disabled, labels by kind.
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/example" -N -L benchmark)
if(NOT output MATCHES "geometry::circle::bench_circumference" OR
   NOT output MATCHES "Total Tests: 1\n")
  message(FATAL_ERROR "the benchmark label does not select exactly the benchmark:\n${output}")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/example" -N -L unit)
if(NOT output MATCHES "Total Tests: 5\n")
  message(FATAL_ERROR "expected five unit checks:\n${output}")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/example" -R huge_radius)
if(NOT output MATCHES "Not Run \\(Disabled\\)")
  message(FATAL_ERROR "the ignored check is not disabled:\n${output}")
endif()
