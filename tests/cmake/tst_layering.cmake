# Counts the include arrows that run from a lower folder up into a higher one and fails when
# there are more than kMostUpward. Run as `cmake -DSOURCE_DIR=<top of the sources> -P <this>`.
#
# The floors of the source folders, from the ground up. A folder may include its own folder's
# headers and those of any folder on a lower floor; folders on one floor use each other only
# along the arrows of the library picture in docs/ARCHITECTURE.md. A subfolder stands on its
# folder's floor (platform/db on platform's, records/cipher on records').
set(floors
  "platform"                    # our stand-ins for the platform: errors, prompts, record engine
  "shell"                       # program-wide services: settings, program-wide values
  "records"                     # the record shown, its cipher, editing, navigation, toolbar
  "search passgen users"        # search panel, password generator, user-name list
  "security"                    # login and password windows, master-password hash
  "maintenance"                 # maintenance window, file operations, backup schedule
  "history health transfer sync" # record history, password health, CSV import and export, merging copies
  "help about credits browser"  # help book, About, the two plug-ins
  "app"                         # the program: start-up and the main window's wiring
)
# Arrows that may run up: none. A call into a higher floor goes through a small interface in a
# lower place instead.
set(kMostUpward 0)
# Top-level folders of the build that hold no program sources.
set(not_sources tests bench fuzz tools packaging)

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "run with -DSOURCE_DIR=<the top of the sources>")
endif()

set(floor 0)
set(known "")
foreach(names IN LISTS floors)
  string(REPLACE " " ";" names "${names}")
  foreach(name IN LISTS names)
    set(floor_of_${name} ${floor})
    list(APPEND known ${name})
  endforeach()
  math(EXPR floor "${floor} + 1")
endforeach()

# Every source folder the build adds stands on a floor.
file(STRINGS ${SOURCE_DIR}/CMakeLists.txt added REGEX "^add_subdirectory\\(")
foreach(line IN LISTS added)
  string(REGEX REPLACE "^add_subdirectory\\(([^/)]+).*" "\\1" top "${line}")
  if(NOT top IN_LIST known AND NOT top IN_LIST not_sources)
    message(FATAL_ERROR "the source folder ${top}/ stands on no floor: give it one in ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()

set(arrows "")
foreach(top IN LISTS known)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${top})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  foreach(file IN LISTS files)
    get_filename_component(from ${file} DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" to_top "${header}")
      if(NOT to_top IN_LIST known)
        continue()
      endif()
      get_filename_component(to ${header} DIRECTORY)
      if(floor_of_${top} LESS floor_of_${to_top})
        set(arrow "${from} -> ${to}")
        if(NOT arrow IN_LIST arrows)
          list(APPEND arrows "${arrow}")
          set(example_${from}_${to} "${file} includes ${header}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH arrows count)
foreach(arrow IN LISTS arrows)
  string(REPLACE " -> " ";" ends "${arrow}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  message(STATUS "upward: ${arrow} (${example_${from}_${to}})")
endforeach()
if(count GREATER kMostUpward)
  message(FATAL_ERROR "${count} include arrows run up from a lower folder into a higher one; at most ${kMostUpward} may")
endif()
message(STATUS "${count} include arrows run upward (at most ${kMostUpward})")
