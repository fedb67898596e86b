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

# kiv_unity(<target> [ALONE <source>...]): compiles the target's C++ sources in unity batches of
# about KIV_UNITY_BATCH files, each batch one translation unit that includes its files in order.
# The headers and the inline code they bring are then parsed and optimised once a batch instead of
# once a file. The batch files name their sources relative to the tree's root, so that a compiler
# cache whose base_dir is the root keys them alike in every clone (CMake's own unity files name them
# by absolute path). Sources named after ALONE (relative to the target's folder) compile on their
# own: file-local names of theirs clash with those of a neighbour. The lists hold for the default
# size; another size puts other files together, and may need more of them.
set(KIV_UNITY_BATCH 8 CACHE STRING "C++ sources per unity translation unit of the library, the programs' cores and the test programs (0: none)")
function(kiv_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALONE")
  if(NOT KIV_UNITY_BATCH GREATER 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(alone)
  foreach(source IN LISTS arg_ALONE)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND alone ${path})
  endforeach()
  set(members)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    if(path MATCHES "\\.cpp$" AND NOT path IN_LIST alone)
      list(APPEND members ${path})
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  # As many batches as the size asks for, the files shared out evenly among them.
  math(EXPR batches "(${count} + ${KIV_UNITY_BATCH} - 1) / ${KIV_UNITY_BATCH}")
  set(unity_sources)
  set(taken 0)
  foreach(index RANGE 1 ${batches})
    math(EXPR until "${count} * ${index} / ${batches}")
    set(content "// Sources of ${target} compiled as one unit, written by kiv_unity (cmake/KivHelpers.cmake).\n")
    while(taken LESS until)
      list(GET members ${taken} path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      string(APPEND content "#include \"${relative}\"\n")
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR taken "${taken} + 1")
    endwhile()
    # In the build tree's root: a program's build folder holds only what tools/pack-setup knows.
    set(file ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
    list(APPEND unity_sources ${file})
  endforeach()
  target_sources(${target} PRIVATE ${unity_sources})
endfunction()
