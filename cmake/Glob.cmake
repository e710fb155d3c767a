# Each folder's sources are found by globbing, so adding a unit means adding its two files.
function(rvdesk_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Automoc does not notice a header that a glob brought in after the first build, and leaves
# its moc file out (a missing vtable at link time). The glob change re-runs CMake; when a
# target's source list differs from the last one, its automoc time stamp is removed here, so
# automoc runs again over every header.
function(rvdesk_autogen_tracks_sources target)
  get_target_property(srcs ${target} SOURCES)
  list(SORT srcs)
  string(REPLACE ";" "\n" text "${srcs}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL "${text}\n")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${list_file}" "${text}\n")
  endif()
endfunction()
