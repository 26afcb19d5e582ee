# The folders of src/ are floors stacked in one order: each includes only its own floor and the
# floors below it, so that a floor can be read, built and tested without anything above it. The
# table below is the whole rule; the check fails with every include that breaks it listed.
#   cmake -DROOT=<the src folder> [-DSTAMP=<file>] -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT is required")
endif()

# floor|the floors below it that it may include
set(floors
  "physics|"
  "core|physics"
  "net|core,physics"
  "model|core,net,physics"
  "ui|core,net,model,physics"
  "table|core,net,model,ui,physics"
  "screens|core,net,model,ui,table,physics"
  "app|core,net,model,ui,table,screens,physics")

set(names)
foreach(entry IN LISTS floors)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 floor)
  list(APPEND names ${floor})
endforeach()
list(JOIN names "|" alternatives)
# Quoted or angled, with or without a leading src/ or ../ steps.
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\.?/)*(src/)?(${alternatives})/")

set(offences)
foreach(entry IN LISTS floors)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 floor)
  list(LENGTH fields count)
  set(allowed ${floor})
  if(count GREATER 1)
    list(GET fields 1 below)
    string(REPLACE "," ";" below "${below}")
    list(APPEND allowed ${below})
  endif()
  file(GLOB_RECURSE files "${ROOT}/${floor}/*.h" "${ROOT}/${floor}/*.hpp" "${ROOT}/${floor}/*.cpp")
  foreach(path IN LISTS files)
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${pattern}")
        set(target "${CMAKE_MATCH_3}")
        if(NOT target IN_LIST allowed)
          file(RELATIVE_PATH shown "${ROOT}" "${path}")
          string(STRIP "${line}" line)
          list(APPEND offences "  ${shown}: ${line} (${floor} may not include ${target})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" listed)
  message(FATAL_ERROR "Includes that reach up a floor (the order is physics, core, net, model, ui, "
                      "table, screens, app); move what they need down to where both can reach it, or "
                      "hand it in from above:\n${listed}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
