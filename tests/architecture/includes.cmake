# The include check of docs/architecture.md: every quoted include of the program's folders must stay inside
# its folder's layer and inside its library.
#
#   cmake -DSOURCE_DIR=<checkout> -DLIBRARIES=<file> -P includes.cmake
#
# LIBRARIES is a CMake file that sets FW_LIBRARIES (the library names) and FW_LIBRARY_<name> (its files,
# absolute paths), written by tests/architecture/CMakeLists.txt from the targets themselves. Exit status 1
# with one line per broken include.
cmake_minimum_required(VERSION 3.25)

# What each folder may include, from the bottom layer up. Tests and benchmarks may include anything.
set(allowed_base base)
set(allowed_platform base platform)
# The course-choice, personal-data and summary pages read each other's controls, so those three folders
# may include each other.
set(allowed_choice base platform choice pages output)
set(allowed_pages base platform choice pages output)
set(allowed_output base platform choice pages output)
set(allowed_app base platform choice pages output app)
# The coordinator's program stands on the planning, the planning on the evaluation (its collection, its
# exports' writer and PDF painter), the evaluation on the core: no folder includes one above it.
set(allowed_evaluation base platform choice output evaluation)
set(allowed_planning base platform choice output evaluation planning)
set(allowed_coordinator base platform choice output evaluation planning coordinator)
set(allowed_tools base platform choice pages output app tools)
set(folders base platform choice pages output app evaluation planning coordinator tools)
# A library may include its own files and those of the libraries it is built on.
set(below_faecherwahl_core faecherwahl_core)
set(below_faecherwahl_gui faecherwahl_core faecherwahl_gui)
set(below_faecherwahl_evaluation faecherwahl_core faecherwahl_evaluation)
set(below_faecherwahl_planning faecherwahl_core faecherwahl_planning)
set(below_faecherwahl_planning_export faecherwahl_core faecherwahl_evaluation faecherwahl_planning
  faecherwahl_planning_export)
set(below_faecherwahl_coordinator faecherwahl_core faecherwahl_evaluation faecherwahl_planning
  faecherwahl_planning_export faecherwahl_coordinator)

include(${LIBRARIES})
foreach(library ${FW_LIBRARIES})
  foreach(file ${FW_LIBRARY_${library}})
    set(library_of_${file} ${library})
  endforeach()
endforeach()

set(broken 0)
foreach(folder ${folders})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    set(library ${library_of_${SOURCE_DIR}/${file}})
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
      # Headers that Qt makes from the forms (ui_*.h) have no folder of ours.
      if(NOT included MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" target_folder "${included}")
      if(NOT target_folder IN_LIST folders)
        continue()
      endif()
      if(NOT target_folder IN_LIST allowed_${folder})
        list(JOIN allowed_${folder} "/, " allowed)
        message("${file}: includes ${included}: ${folder}/ may include only ${allowed}/")
        math(EXPR broken "${broken} + 1")
        continue()
      endif()
      set(included_library ${library_of_${SOURCE_DIR}/${included}})
      if(library AND included_library AND NOT included_library IN_LIST below_${library})
        message("${file}: includes ${included}: ${library} must not include a file of ${included_library}")
        math(EXPR broken "${broken} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) against docs/architecture.md")
endif()
message("every include keeps to docs/architecture.md")
