# kiv_glob_sources(<var> <dir>...): the C and C++ sources directly inside each folder, kept in
# step with the tree so that adding a file needs no build edit.
function(kiv_glob_sources out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND found ${files})
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kiv_layer(<name> <folder> [BELOW <layer>...] [EXCLUDE <regex>]): the sources directly inside one
# folder as an object library that is compiled against the layers named below it and nothing else.
# A folder without sources yet makes no target, and a lower layer without one is passed over, so
# that the order of layers is written once even before every folder has code.
function(kiv_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDE" "BELOW")
  kiv_glob_sources(sources ${folder})
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(below IN LISTS arg_BELOW)
    if(TARGET ${below})
      target_link_libraries(${name} PUBLIC ${below})
    endif()
  endforeach()
endfunction()

# kiv_union(<name> <layer>...): one static library holding the object files of every layer that
# exists, so that programs and tests link one library however the folders are cut.
function(kiv_union name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(layer IN LISTS ARGN)
    if(TARGET ${layer})
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:${layer}>)
    endif()
  endforeach()
endfunction()
