# The lower floors of the library never reach up: nothing under the folders named in FOLDERS
# includes from src/screens/ or src/app/, so a model, a table view or a widget can be built and
# tested without the screens above it. Fails with every offending include listed.
#   cmake -DROOT=<the src folder> -DFOLDERS=core,net,... [-DSTAMP=<file>] -P CheckLayering.cmake
# FOLDERS is comma-separated: a semicolon would split the argument inside a build rule.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "CheckLayering: ROOT and FOLDERS are required")
endif()
string(REPLACE "," ";" folders "${FOLDERS}")

# Quoted or angled, with or without a leading src/ or ../ steps.
set(upward "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\.?/)*(src/)?(screens|app)/")
set(offences)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp")
  foreach(path IN LISTS files)
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${upward}")
        file(RELATIVE_PATH shown "${ROOT}" "${path}")
        string(STRIP "${line}" line)
        list(APPEND offences "  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" listed)
  message(FATAL_ERROR "Lower folders (${FOLDERS}) include from src/screens/ or src/app/; move what "
                      "they need down to where both can reach it:\n${listed}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
