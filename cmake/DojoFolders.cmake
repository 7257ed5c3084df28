# One static library per code folder, made of every source file in it (subfolders included).
# A folder with no sources yet still gets a library (from an empty generated file), so the
# others can link it all the same. Subfolders named after EXCLUDE are left out (they make
# libraries of their own).
function(dojo_folder_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(sub IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${sub}/")
  endforeach()
  if(NOT sources)
    set(placeholder "${CMAKE_BINARY_DIR}/empty/${folder}.cpp")
    # Written only when its text changes: a new time on it would rebuild and relink everything
    # at every configure.
    file(CONFIGURE OUTPUT "${placeholder}" CONTENT "// no sources in ${folder}/ yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(dojo_${folder} STATIC ${sources})
  target_include_directories(dojo_${folder} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()
