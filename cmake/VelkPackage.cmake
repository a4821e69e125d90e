# The runner as a package. Projects use the same targets whether they find the installed package
# (find_package(velk CONFIG REQUIRED)) or add this source tree (add_subdirectory, FetchContent):
#   velk::runner  the runner library: C++20, the include path, Threads, and the link option that
#                 lets threads a check starts join its output capture
#   velk::main    velk::runner plus a `main` that runs every declared check
#   velk::ci      the velk-ci supervisor (when built: VELK_BUILD_CI)
# An installed prefix holds include/velk/ (the public headers, copied from this tree's include/velk/,
# internals under velk/detail/), two archives, the velk-ci executable and the CMake files, all
# found relative to each other: the prefix can be moved or copied to another machine.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The runner's libraries are kept apart inside this tree (one per concern) but reach users as one
# archive, so that a user links one target and the package exports nothing internal. Its objects
# are those of every static library velk_entry links, followed through their link libraries.
function(velk_static_parts target out)
  set(parts "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST parts)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND parts ${current})
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

add_library(velk_runner STATIC)
velk_static_parts(velk_entry runner_parts)
foreach(part IN LISTS runner_parts)
  target_sources(velk_runner PRIVATE $<TARGET_OBJECTS:${part}>)
endforeach()

# libbacktrace's objects go into the archive too: the exported targets then name no file outside
# the prefix (the compiler's own copy lives at a path of its version), and a user's compiler need
# not ship one. Its licence notice is installed with the package.
if(VELK_LIBBACKTRACE)
  set(objects_dir ${PROJECT_BINARY_DIR}/libbacktrace_objects)
  set(stamp ${objects_dir}/extracted_from)
  set(extracted "")
  if(EXISTS ${stamp})
    file(READ ${stamp} extracted)
  endif()
  if(NOT extracted STREQUAL VELK_LIBBACKTRACE)
    file(REMOVE_RECURSE ${objects_dir})
    file(MAKE_DIRECTORY ${objects_dir})
    execute_process(COMMAND ${CMAKE_AR} x ${VELK_LIBBACKTRACE} WORKING_DIRECTORY ${objects_dir}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not unpack ${VELK_LIBBACKTRACE} (${status})")
    endif()
    file(WRITE ${stamp} ${VELK_LIBBACKTRACE})
  endif()
  file(GLOB libbacktrace_objects ${objects_dir}/*.o)
  target_sources(velk_runner PRIVATE ${libbacktrace_objects})
endif()

target_include_directories(velk_runner INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(velk_runner INTERFACE cxx_std_20)
target_link_libraries(velk_runner INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
# Threads started by a check join its context through the runner's pthread_create; shared
# libraries (libstdc++'s std::thread) must bind to it too.
target_link_options(velk_runner INTERFACE "LINKER:--export-dynamic-symbol=pthread_create")
set_target_properties(velk_runner PROPERTIES EXPORT_NAME runner)
add_library(velk::runner ALIAS velk_runner)

add_library(velk_main STATIC ${PROJECT_SOURCE_DIR}/runner/entry/declared_main.cpp)
target_link_libraries(velk_main PUBLIC velk_runner)
set_target_properties(velk_main PROPERTIES EXPORT_NAME main)
add_library(velk::main ALIAS velk_main)

set(VELK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/velk)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/velk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS velk_runner velk_main EXPORT velkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSES/libbacktrace.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velk/licences)

# The export set is complete when the build is generated: velk-ci (ci/) joins it when it is built.
install(EXPORT velkTargets NAMESPACE velk:: DESTINATION ${VELK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velkConfig.cmake INSTALL_DESTINATION ${VELK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velkConfig.cmake ${PROJECT_BINARY_DIR}/velkConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VelkDiscoverChecks.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VelkAddChecks.cmake
        DESTINATION ${VELK_INSTALL_CMAKEDIR})
