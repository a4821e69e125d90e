# velk_link_statically(TARGET): links TARGET with the C and C++ libraries inside it. A runner
# executable then starts without the dynamic loader's work (mapping and relocating libc and libm)
# and touches about half the pages: its start-up time and peak memory are those of its own code.
# Sanitizer and fuzzer runtimes need the shared C library, so those builds stay dynamic, as do
# builds with VELK_STATIC_EXECUTABLES=OFF.
option(VELK_STATIC_EXECUTABLES "Link the runner executables statically (GCC, no sanitizers)" ON)

function(velk_link_statically target)
  if(VELK_STATIC_EXECUTABLES AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VELK_SANITIZE
     AND NOT VELK_FUZZ)
    # Each function and object in a section of its own (see the root CMakeLists.txt), so that the
    # linker drops what nothing reaches: fewer pages around the code a run touches.
    target_link_options(${target} PRIVATE -static LINKER:--gc-sections)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:velk_static_platform>)
  endif()
endfunction()
