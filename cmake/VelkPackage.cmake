# The runner as a package. Projects use the same two targets whether they find the installed
# package (find_package(velk CONFIG REQUIRED)) or add this source tree (add_subdirectory,
# FetchContent):
#   velk::runner  the runner library: C++20, the include paths, Threads, and the link option that
#                 lets threads a check starts join its output capture
#   velk::main    velk::runner plus a `main` that runs every declared check
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(velk_runner INTERFACE)
target_link_libraries(velk_runner INTERFACE velk_entry)
target_include_directories(velk_runner INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(velk_runner INTERFACE cxx_std_20)
set_target_properties(velk_runner PROPERTIES EXPORT_NAME runner)
add_library(velk::runner ALIAS velk_runner)

add_library(velk_main STATIC ${PROJECT_SOURCE_DIR}/runner/entry/declared_main.cpp)
target_link_libraries(velk_main PUBLIC velk_runner)
set_target_properties(velk_main PROPERTIES EXPORT_NAME main)
add_library(velk::main ALIAS velk_main)

set(VELK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/velk)

# The runner's headers keep their paths under the include directory, so that the includes between
# them resolve as they do in this tree; <velk/velk.h> is the one users name.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/velk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/runner DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "tests" EXCLUDE)
install(TARGETS velk_runner velk_main velk_entry velk_cli velk_report velk_run velk_term
                velk_registry velk_support velk_platform velk_options
        EXPORT velkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT velkTargets NAMESPACE velk:: DESTINATION ${VELK_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velkConfig.cmake INSTALL_DESTINATION ${VELK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velkConfig.cmake ${PROJECT_BINARY_DIR}/velkConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VelkDiscoverChecks.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VelkAddChecks.cmake
        DESTINATION ${VELK_INSTALL_CMAKEDIR})
