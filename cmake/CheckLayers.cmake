# Checks that each code folder includes only the folders below it, so a wrong-way include fails a
# test even where the linker would not notice (a header-only use).
# Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake
#
# From the bottom up. A folder may include itself and any folder before it in this list.
set(layers
  engine platform
  kit
  shell fighters statemachine combat training items progression world social tools
  hud
  server
  scene app)

# Includes that still go the wrong way, file by file. Each is to become an event or a small
# interface of the lower folder; the list only ever shrinks, and anything not on it fails.
set(known_upward
  "shell/Prefabs.h combat")

set(failures "")
set(seen_upward "")
list(LENGTH layers layer_count)
foreach(folder IN LISTS layers)
  list(FIND layers "${folder}" rank)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND layers "${target}" target_rank)
      if(target_rank EQUAL -1 OR target_rank LESS_EQUAL rank)
        continue()
      endif()
      list(FIND known_upward "${shown} ${target}" known)
      if(known EQUAL -1)
        list(APPEND failures "${shown} includes ${target}/, which is above ${folder}/")
      else()
        list(APPEND seen_upward "${shown} ${target}")
      endif()
    endforeach()
  endforeach()
endforeach()

# A mended include leaves the list too, so the list never hides a new one.
foreach(entry IN LISTS known_upward)
  list(FIND seen_upward "${entry}" found)
  if(found EQUAL -1)
    list(APPEND failures "\"${entry}\" no longer goes upward: take it off the known list")
  endif()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layers:\n  ${text}")
endif()
message(STATUS "Layers: every include goes down")
