# Checks that each code folder includes only itself and the folders cmake/FolderGraph.cmake says
# it builds on, so a wrong-way include fails a test even where the linker would not notice (a
# header-only use). The build links the same edges. Also checks that the graph has no cycle and
# that every code folder is in it.
# Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake
include("${ROOT}/cmake/FolderGraph.cmake")

set(failures "")

# Every folder's dependencies come before it in DOJO_FOLDERS, which rules out cycles.
set(seen "")
foreach(folder IN LISTS DOJO_FOLDERS)
  foreach(dependency IN LISTS DOJO_DEPENDS_${folder})
    list(FIND DOJO_FOLDERS "${dependency}" known)
    if(known EQUAL -1)
      list(APPEND failures "${folder}/ builds on ${dependency}/, which is not a code folder")
    else()
      list(FIND seen "${dependency}" before)
      if(before EQUAL -1)
        list(APPEND failures "${folder}/ builds on ${dependency}/, which is not listed before it (a cycle?)")
      endif()
    endif()
  endforeach()
  list(APPEND seen "${folder}")
endforeach()

# Any folder holding code must be in the graph.
file(GLOB top LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(folder IN LISTS top)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}" OR folder MATCHES "^(tests|bench|build|cmake|assets|scripts)$" OR
     folder MATCHES "^\\.")
    continue()
  endif()
  file(GLOB_RECURSE code "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(FIND DOJO_FOLDERS "${folder}" known)
  if(code AND known EQUAL -1)
    list(APPEND failures "${folder}/ holds code but is not in cmake/FolderGraph.cmake")
  endif()
endforeach()

foreach(folder IN LISTS DOJO_FOLDERS)
  set(allowed "${folder}" ${DOJO_DEPENDS_${folder}})
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND DOJO_FOLDERS "${target}" target_known)
      list(FIND allowed "${target}" target_allowed)
      if(target_known EQUAL -1 OR NOT target_allowed EQUAL -1)
        continue()
      endif()
      list(APPEND failures "${shown} includes ${target}/, which ${folder}/ does not build on")
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layers:\n  ${text}")
endif()
message(STATUS "Layers: every include follows the folder graph")
