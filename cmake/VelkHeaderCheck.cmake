# Every public header compiles on its own and reaches nothing outside include/velk/. Run with
#   cmake -DCOMPILER=<c++ compiler> -DINCLUDE_DIR=<tree>/include -DSTAMP=<file> -P VelkHeaderCheck.cmake
# once per compiler; the build (VelkHeaderChecks in CMakeLists.txt) runs it whenever a public header
# changes. A header is compiled as the only include of a translation unit, with nothing but
# include/ on the include path and every warning an error, so that a header which leans on what
# another one happened to include, or on a folder of the tree users do not have, fails the build
# here rather than in a user's project. Its dependencies are written out too: the only ones allowed
# are the system's and include/velk/'s (a path such as "../../runner/x.h" would compile).
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE headers RELATIVE "${INCLUDE_DIR}" "${INCLUDE_DIR}/velk/*.h")
list(SORT headers)
get_filename_component(stamp_dir "${STAMP}" DIRECTORY)
set(unit "${stamp_dir}/header_check.cpp")
set(flags -std=c++20 -Wall -Wextra -Wpedantic -Werror -I "${INCLUDE_DIR}")
get_filename_component(include_real "${INCLUDE_DIR}/velk" REALPATH)
get_filename_component(unit_real "${unit}" REALPATH)
set(failures "")
foreach(header IN LISTS headers)
  file(WRITE "${unit}" "#include <${header}>\n")
  set(depfile "${stamp_dir}/header_check.d")
  file(REMOVE "${depfile}")
  execute_process(COMMAND "${COMPILER}" ${flags} -fsyntax-only -MMD -MF "${depfile}" "${unit}"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(APPEND failures "${header}: ${errors}")
    continue()
  endif()
  # -MMD leaves the system headers out: what remains is the unit and the headers it reached.
  file(READ "${depfile}" deps)
  string(REGEX REPLACE "\\\\\n" " " deps "${deps}")
  string(REGEX REPLACE "^[^:]*:" "" deps "${deps}")
  separate_arguments(deps UNIX_COMMAND "${deps}")
  foreach(dep IN LISTS deps)
    get_filename_component(dep "${dep}" REALPATH)
    string(FIND "${dep}" "${include_real}/" at)
    if(NOT dep STREQUAL unit_real AND NOT at EQUAL 0)
      list(APPEND failures "${header}: reaches ${dep}, outside include/velk/")
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "public headers that do not stand alone under ${COMPILER}:\n${text}")
endif()
file(WRITE "${STAMP}" "")
