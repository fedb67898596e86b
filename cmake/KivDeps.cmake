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
# The headers are enough to configure and to compile: tools/build builds the libraries beside the
# compiles and needs them only for the links.
if(NOT EXISTS ${KIV_DEPS_PREFIX}/include/curl/curl.h)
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
  set(_kiv_curl_system_libs ws2_32 advapi32)
  set(_kiv_curl_delayed_dlls crypt32)
  # The posix thread runtime built for XP; gcc's own -lpthread must find it before the
  # toolchain's, which calls GetTickCount64. Without it the links would take the toolchain's
  # silently, so this target is configured only once its libraries are built.
  if(NOT EXISTS ${KIV_DEPS_PREFIX}/lib/winpthread/libpthread.a)
    message(FATAL_ERROR "No XP build of winpthreads in ${KIV_DEPS_PREFIX}: run tools/deps first")
  endif()
  add_link_options(-L${KIV_DEPS_PREFIX}/lib/winpthread)
else()
  set(_kiv_curl_system_libs ws2_32 advapi32 wldap32 normaliz)
  set(_kiv_curl_delayed_dlls crypt32 bcrypt)
endif()

# Delay-load import libraries, made from the toolchain's own: the programs load such a DLL on the
# first call into it, from the system folder by its full path (kivlib/core/SystemLibrary.h). A DLL
# that is no known DLL of the system would otherwise be looked for beside the program before its
# first instruction, and setup runs elevated from the user's downloads. kiv_delay_imports(<var>
# <dll> [STATIC_LIBRARY...]) sets var to the library holding the functions the static libraries
# call in dll, or every function of dll when none is named.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(_kiv_delay_dir ${CMAKE_BINARY_DIR}/delay-imports)
file(MAKE_DIRECTORY ${_kiv_delay_dir})
function(kiv_delay_imports var dll)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${dll}.a
    OUTPUT_VARIABLE _import_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_delay_lib ${_kiv_delay_dir}/lib${dll}_delay.a)
  add_custom_command(OUTPUT ${_delay_lib}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/delay-import-lib ${CMAKE_NM} ${CMAKE_DLLTOOL}
      ${_import_lib} ${dll}.dll ${_delay_lib} ${ARGN}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/delay-import-lib ${_import_lib} ${ARGN}
    COMMENT "Delay-load import library for ${dll}.dll"
    VERBATIM)
  set(${var} ${_delay_lib} PARENT_SCOPE)
endfunction()

# libcurl needs crypt32 (and bcrypt) only to check certificates and draw random bytes for a
# transfer. Loaded at start they would also weigh on every program for the whole run (under Wine
# bcrypt brings GnuTLS and its libraries). ws2_32, a known DLL, stays an ordinary import: the
# control server listens from start.
set(_kiv_curl_delay_libs)
foreach(dll ${_kiv_curl_delayed_dlls})
  kiv_delay_imports(_kiv_delay_lib ${dll} ${KIV_DEPS_PREFIX}/lib/libcurl.a)
  list(APPEND _kiv_curl_delay_libs ${_kiv_delay_lib})
endforeach()
# The library's own: no known DLL either, each called long after start.
set(KIV_DELAYED_SYSTEM_LIBS)
foreach(dll comctl32 winmm version)
  kiv_delay_imports(_kiv_delay_lib ${dll})
  list(APPEND KIV_DELAYED_SYSTEM_LIBS ${_kiv_delay_lib})
endforeach()
# The libraries are inputs of each link that names them, so the links alone wait for them; a
# target-level dependency would hold every compile of the library back until libcurl is built.
add_custom_target(kivdep_delay_imports DEPENDS ${_kiv_curl_delay_libs} ${KIV_DELAYED_SYSTEM_LIBS})
add_library(kivdep_curl_delayed INTERFACE)
target_link_libraries(kivdep_curl_delayed INTERFACE ${_kiv_curl_delay_libs})

set_target_properties(kivdep_curl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "kivdep_curl_delayed;${_kiv_curl_system_libs}")
set_target_properties(kivdep_minizip PROPERTIES INTERFACE_LINK_LIBRARIES kivdep_z)

add_library(kivdeps INTERFACE)
target_link_libraries(kivdeps INTERFACE kivdep_curl kivdep_cjson kivdep_minizip kivdep_z kiv_stb)
target_include_directories(kivdeps SYSTEM INTERFACE ${KIV_DEPS_PREFIX}/include)
