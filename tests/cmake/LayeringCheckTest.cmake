# The layering check on planted trees: each case is one file with one include line; the check
# must refuse exactly the ones that reach up a floor.
#   cmake -DSCRIPT=<cmake/CheckLayering.cmake> -DWORK=<scratch folder> -P LayeringCheckTest.cmake
cmake_minimum_required(VERSION 3.20)

# file|include line|expected: "refused" or "passed"
set(cases
  "model/Bad.cpp|#include \"screens/play/PlayScreen.h\"|refused"
  "core/Bad.h|#include <app/AppDelegate.h>|refused"
  "table/deep/Bad.cpp|#  include \"../screens/menu/MainScreen.h\"|refused"
  "ui/Bad.cpp|#include \"src/app/ProcessReset.h\"|refused"
  "net/platform/Bad.h|  #include \"screens/start/FirstScreen.h\"|refused"
  "physics/Bad.cpp|#include \"core/Database.h\"|refused"
  "core/Bad.cpp|#include \"net/ServerRequest.h\"|refused"
  "net/Bad.cpp|#include \"model/Match.h\"|refused"
  "model/Bad.h|#include \"table/PoolLayer.h\"|refused"
  "model/Bad.cpp|#include \"ui/BasicScreen.h\"|refused"
  "ui/Bad.h|#include \"table/TimerUI.h\"|refused"
  "screens/play/Bad.cpp|#include \"app/AppDelegate.h\"|refused"
  "ui/Good.cpp|#include \"model/Match.h\"|passed"
  "table/Good.h|#include \"model/screens_note.h\"|passed"
  "core/Good.cpp|#include \"physics/GameConfig.h\"|passed"
  "model/Good.h|// the view lives in screens/play/PlayScreen.h|passed"
  "net/Good.cpp|#include \"engine/base/Ref.h\"|passed"
  "app/Good.cpp|#include \"screens/start/SplashScreenState.h\"|passed")

set(failures)
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  set(root "${WORK}/case${index}")
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/${file}" "#pragma once\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root}
                          -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got passed)
  else()
    set(got refused)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failures "  ${file} with '${line}': ${got}, expected ${expected}\n${err}")
  elseif(got STREQUAL refused AND NOT err MATCHES "${file}")
    list(APPEND failures "  ${file} with '${line}': refused without naming the file\n${err}")
  endif()
  file(REMOVE_RECURSE "${root}")
endforeach()

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "The layering check judged wrongly:\n${listed}")
endif()
