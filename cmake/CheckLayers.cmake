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

set(failures "")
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
      list(APPEND failures "${shown} includes ${target}/, which is above ${folder}/")
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layers:\n  ${text}")
endif()
message(STATUS "Layers: every include goes down")
