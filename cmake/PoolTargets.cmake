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

# pool_precompile(<target> <header>...): the standard headers nearly every source of the target
# parses, and the given ones, parsed once per target instead of once per source. Only headers from
# outside the project: a project header would hide a missing include.
set(POOL_COMMON_HEADERS <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <set> <string>
    <thread> <unordered_map> <vector>)
function(pool_precompile target)
  set(headers)
  foreach(header IN LISTS POOL_COMMON_HEADERS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
# The test suites' own: GoogleTest and GoogleMock weigh most in each of their sources; a suite with
# small HTTP peers or clients adds cpp-httplib (<support/HttpLib.h>, without its DELETE macro).
function(pool_precompile_tests target)
  pool_precompile(${target} <gtest/gtest.h> <gmock/gmock.h> ${ARGN})
endfunction()

# pool_tests_need(<label> <target>...): the targets a label's tests run, gathered in the target
# tests-<label>, so that a build for one label's tests (the thread checker's) builds nothing else.
function(pool_tests_need label)
  if(NOT TARGET tests-${label})
    add_custom_target(tests-${label})
  endif()
  add_dependencies(tests-${label} ${ARGN})
endfunction()
