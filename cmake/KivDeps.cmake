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
if(_kiv_arch STREQUAL i686)
  # Built for XP, libcurl draws its random bytes from advapi32 rather than bcrypt.
  set(_kiv_curl_system_libs ws2_32 crypt32 advapi32 secur32)
  # The posix thread runtime built for XP; gcc's own -lpthread must find it before the
  # toolchain's, which calls GetTickCount64.
  if(NOT EXISTS ${KIV_DEPS_PREFIX}/lib/winpthread/libpthread.a)
    message(FATAL_ERROR "No XP build of winpthreads in ${KIV_DEPS_PREFIX}: run tools/deps first")
  endif()
  add_link_options(-L${KIV_DEPS_PREFIX}/lib/winpthread)
else()
  set(_kiv_curl_system_libs ws2_32 crypt32 bcrypt advapi32 secur32 wldap32 normaliz)
endif()
set_target_properties(kivdep_curl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "${_kiv_curl_system_libs}")
set_target_properties(kivdep_minizip PROPERTIES INTERFACE_LINK_LIBRARIES kivdep_z)

add_library(kivdeps INTERFACE)
target_link_libraries(kivdeps INTERFACE kivdep_curl kivdep_cjson kivdep_minizip kivdep_z kiv_stb)
target_include_directories(kivdeps SYSTEM INTERFACE ${KIV_DEPS_PREFIX}/include)
