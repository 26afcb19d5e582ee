# Sources are gathered per folder so that adding a file needs no CMake edit.
# pool_glob(<out-var> <dir>...) collects *.cpp below each dir.
function(pool_glob out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
