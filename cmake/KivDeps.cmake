# libcurl, cJSON and zlib with minizip, as tools/deps builds them for this target.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_kiv_arch x86_64)
else()
  set(_kiv_arch i686)
endif()
if(DEFINED ENV{QUILLMERE_DEPS_DIR})
  set(_kiv_deps_root $ENV{QUILLMERE_DEPS_DIR})
else()
  set(_kiv_deps_root $ENV{HOME}/.cache/quillmere-deps)
endif()
set(KIV_DEPS_PREFIX ${_kiv_deps_root}/${_kiv_arch} CACHE PATH "Windows builds of the dependencies")
if(NOT EXISTS ${KIV_DEPS_PREFIX}/lib/libcurl.a)
  message(FATAL_ERROR "No dependency build in ${KIV_DEPS_PREFIX}: run tools/deps first")
endif()

foreach(lib curl cjson minizip z)
  add_library(kivdep_${lib} STATIC IMPORTED)
  set_target_properties(kivdep_${lib} PROPERTIES
    IMPORTED_LOCATION ${KIV_DEPS_PREFIX}/lib/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES ${KIV_DEPS_PREFIX}/include)
endforeach()
set_target_properties(kivdep_curl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;advapi32;secur32;wldap32;normaliz")
set_target_properties(kivdep_minizip PROPERTIES INTERFACE_LINK_LIBRARIES kivdep_z)

add_library(kivdeps INTERFACE)
target_link_libraries(kivdeps INTERFACE kivdep_curl kivdep_cjson kivdep_minizip kivdep_z kiv_stb)
target_include_directories(kivdeps SYSTEM INTERFACE ${KIV_DEPS_PREFIX}/include)
