# The views' include order, checked as a test:
#   cmake -DSOURCE_DIR=<source> -DFOLDERS=<folders> -P this file
# FOLDERS: the folders the build compiles the views and the application's windows from, relative
# to SOURCE_DIR and separated by commas (source/CMakeLists.txt passes its libraries' lists).
#
# The views and the program's screens lie in layers: the shared view layers, then the features
# (those of views/ and the program's own screens, app/welcome and app/options), then the
# assembly (app/assembly, the program's composition), then the application's windows (app/ui).
# A file may include headers of its own folder (and of its logic/ folder), of the layers below
# its own and of everything under the views (platform, app core, Modbus, device). A feature
# never includes another feature's header: what two features share moves down into a shared
# layer, and a feature that needs another's window gets it from the assembly. Whatever the
# layers say, nothing under views/ includes a header that lives under app/: the views sit below
# the program. Headers are found by name (the include folders are flat), so a header's folder
# is where its name lives, and `#include <name.h>` reaches it as surely as `#include "name.h"`:
# both spellings are checked.
#
# Every folder under views/ and app/, whether the build compiles it or it only lies on disk, has
# to have a layer in the order set out here: a folder without one would escape the check.
#
# Prints one line per fault and fails when there is any.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT FOLDERS)
  message(FATAL_ERROR "FOLDERS is not set: pass the folders the build compiles the views from")
endif()

# The order: each unit (a folder without its trailing /logic) and its layer: 0 shared,
# 1 feature, 2 assembly, 3 the application's windows.
set(shared views/core views/host views/list views/movies views/widgets)
set(features views/instrument views/pages views/logs views/wizard views/regedit app/welcome
             app/options)
foreach(d IN LISTS shared)
  set(layer_${d} 0)
endforeach()
foreach(d IN LISTS features)
  set(layer_${d} 1)
endforeach()
set(layer_app/assembly 2)
set(layer_app/ui 3)
set(roots views app)

# The unit a folder belongs to: the folder without a trailing /logic.
function(unit_of dir out)
  string(REGEX REPLACE "/logic$" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# The folders to check: the build's, the roots and every folder on disk under them.
string(REPLACE "," ";" folders "${FOLDERS}")
list(APPEND folders ${roots})
foreach(root IN LISTS roots)
  file(GLOB_RECURSE below LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${root}/*")
  foreach(d IN LISTS below)
    if(IS_DIRECTORY "${SOURCE_DIR}/${d}")
      list(APPEND folders "${d}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)

set(faults 0)
set(files)
foreach(dir IN LISTS folders)
  file(GLOB found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  unit_of("${dir}" unit)
  if(NOT DEFINED layer_${unit})
    # A root only gathers the folders below it; a source file directly in it has no layer.
    if(dir IN_LIST roots AND NOT found)
      continue()
    endif()
    message("${dir}: a folder with no layer in the views' include order; add it to the order "
            "in cmake/CheckIncludeOrder.cmake (a shared layer, a feature or the assembly)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  # Where each header name lives.
  foreach(f IN LISTS found)
    get_filename_component(name "${f}" NAME)
    if(name MATCHES "\\.h$")
      if(DEFINED folder_${name})
        message("${f}: ${name} lives in two folders, ${folder_${name}} and ${dir}")
        math(EXPR faults "${faults} + 1")
      endif()
      set(folder_${name} "${dir}")
      set(home_${name} "${unit}")
    endif()
  endforeach()
  list(APPEND files ${found})
endforeach()

foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  unit_of("${dir}" unit)
  set(layer ${layer_${unit}})
  if(layer EQUAL 3)
    continue() # the application's windows may include any view
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]+)\"|<([^>]+)>)")
      continue()
    endif()
    set(spelled "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    get_filename_component(name "${header}" NAME)
    if(NOT DEFINED home_${name})
      continue() # a header below the views, or Qt's or the standard library's
    endif()
    set(target_unit "${home_${name}}")
    set(target_layer ${layer_${target_unit}})
    if(target_unit STREQUAL unit)
      continue()
    endif()
    if(unit MATCHES "^views/" AND target_unit MATCHES "^app/")
      message("${f}: includes ${spelled} of ${target_unit}; the views never include the "
              "program's headers (app/)")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    # A file includes only layers below its own; the shared layers also include each other.
    if(target_layer LESS layer OR (layer EQUAL 0 AND target_layer EQUAL 0))
      continue()
    endif()
    message("${f}: includes ${spelled} of ${target_unit}, which is not below ${unit}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} fault(s) against the views' include order")
endif()
message("The views' includes keep their order")
