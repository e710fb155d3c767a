# The views' include order, checked as a test (cmake -DSOURCE_DIR=<source> -P this file).
#
# The views lie in three layers: the shared view layers, then the features, then the assembly.
# A file may include headers of its own folder (and of its logic/ folder), of the layers below
# its own and of everything under the views (platform, app core, Modbus, device). A feature
# never includes another feature's header: what two features share moves down into a shared
# layer, and a feature that needs another's window gets it from the assembly. Headers are found
# by name (the include folders are flat), so a header's folder is where its name lives.
#
# Prints one line per include against the order and fails when there is any.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Each folder and its layer: 0 shared, 1 feature, 2 assembly, 3 the application's windows.
set(shared views/core views/host views/list views/movies views/widgets)
set(features views/instrument views/pages views/logs views/wizard views/regedit app/welcome
             app/options)
set(folders)
foreach(d IN LISTS shared)
  list(APPEND folders "${d}=0")
endforeach()
foreach(d IN LISTS features)
  list(APPEND folders "${d}=1")
endforeach()
list(APPEND folders "views/assembly=2" "app/ui=3")

# The unit a file belongs to: its folder without a trailing /logic.
function(unit_of rel out)
  get_filename_component(dir "${rel}" DIRECTORY)
  string(REGEX REPLACE "/logic$" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Where each header name lives, and the layer of that unit.
set(files)
foreach(entry IN LISTS folders)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 dir)
  list(GET pair 1 layer)
  set(layer_${dir} ${layer})
  file(GLOB found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp"
       "${SOURCE_DIR}/${dir}/logic/*.h" "${SOURCE_DIR}/${dir}/logic/*.cpp")
  foreach(f IN LISTS found)
    get_filename_component(name "${f}" NAME)
    if(name MATCHES "\\.h$")
      if(DEFINED home_${name})
        message(SEND_ERROR "${name} lives in two folders: ${home_${name}} and ${dir}")
      endif()
      set(home_${name} "${dir}")
    endif()
  endforeach()
  list(APPEND files ${found})
endforeach()

set(faults 0)
foreach(f IN LISTS files)
  unit_of("${f}" unit)
  set(layer ${layer_${unit}})
  if(layer EQUAL 3)
    continue() # the application's windows may include any view
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    get_filename_component(name "${header}" NAME)
    if(NOT DEFINED home_${name})
      continue() # a header below the views
    endif()
    set(target_unit "${home_${name}}")
    set(target_layer ${layer_${target_unit}})
    if(target_unit STREQUAL unit)
      continue()
    endif()
    # A file includes only layers below its own; the shared layers also include each other.
    if(target_layer LESS layer OR (layer EQUAL 0 AND target_layer EQUAL 0))
      continue()
    endif()
    message("${f}: includes ${name} of ${target_unit}, which is not below ${unit}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the views' include order")
endif()
message("The views' includes keep their order")
