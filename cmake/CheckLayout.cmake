# Checks the dependency rules of the source layout (run by ctest as "layout_rules"):
#  - nothing in src/core includes src/gui;
#  - src/core/common includes nothing of ours above it;
#  - src/core/store includes only src/core/common besides itself.
# cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayout.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# check_folder(<folder below src/> <allowed include prefixes...>): every quoted include of our own
# (one with a folder in front) must start with one of the allowed prefixes.
function(check_folder folder)
  set(allowed ${ARGN})
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" inc "${line}")
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${inc}" "${prefix}" pos)
        if(pos EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        set_property(GLOBAL APPEND_STRING PROPERTY layout_violations "\n  ${rel} includes \"${inc}\"")
      endif()
    endforeach()
  endforeach()
endfunction()

check_folder(core "core/")
check_folder(core/common "core/common/")
check_folder(core/store "core/common/" "core/store/")

get_property(violations GLOBAL PROPERTY layout_violations)
if(violations)
  message(FATAL_ERROR "Layout rules broken:${violations}")
endif()
message(STATUS "Layout rules hold.")
