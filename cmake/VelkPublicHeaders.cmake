# velk_stage_public_headers(<out_dir>): writes the headers a user of the runner compiles into
# <out_dir>, as they are installed: the public headers of include/velk/ (<velk/velk.h>,
# <velk/registry.h>) and, under velk/detail/, every runner header they reach through includes, with those includes pointing there. A user's include path then holds
# only velk/, in this build tree (add_subdirectory, FetchContent) as in an installed prefix, and the
# internal headers cannot clash with another package's runner/ or support/.
#
# The set is found by following the quoted includes from the public headers, so a header the public one starts
# to need is staged without a list to keep. Editing a staged header re-runs the configure step.
function(velk_stage_public_headers out_dir)
  file(GLOB public RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/include/velk/*.h")
  set(pending ${public})
  set(seen "")
  set(written "")
  while(pending)
    list(POP_FRONT pending relative)
    if(relative IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${relative}")
    set(source "${PROJECT_SOURCE_DIR}/${relative}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${source}")
    file(STRINGS "${source}" includes REGEX "^#include \"runner/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"(runner/[^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending "${included}")
    endforeach()

    file(READ "${source}" text)
    string(REPLACE "#include \"runner/" "#include \"velk/detail/runner/" text "${text}")
    if(relative MATCHES "^include/(velk/[^/]+)$")
      set(target "${out_dir}/${CMAKE_MATCH_1}")
    else()
      set(target "${out_dir}/velk/detail/${relative}")
    endif()
    list(APPEND written "${target}")
    # Rewritten only when it changed, so that a configure step does not rebuild every user.
    set(old "")
    if(EXISTS "${target}")
      file(READ "${target}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${target}" "${text}")
    endif()
  endwhile()
  # A header that is no longer reached leaves the staged set too.
  file(GLOB_RECURSE staged "${out_dir}/*")
  foreach(file IN LISTS staged)
    if(NOT file IN_LIST written)
      file(REMOVE "${file}")
    endif()
  endforeach()
endfunction()
