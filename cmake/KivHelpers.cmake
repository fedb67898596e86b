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

# kiv_library(<name> <sources>...): a static library, or an empty interface library while its
# folders hold no sources yet, so that dependents link either way.
function(kiv_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    set(${name}_SCOPE PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()
