# One static library per code folder, made of every source file in it (subfolders included).
# A folder with no sources yet still gets a library (from an empty generated file), so the
# others can link it all the same.
function(dojo_folder_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    set(placeholder "${CMAKE_BINARY_DIR}/empty/${folder}.cpp")
    file(WRITE "${placeholder}" "// no sources in ${folder}/ yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(dojo_${folder} STATIC ${sources})
  target_include_directories(dojo_${folder} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()
