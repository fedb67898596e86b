# stb's image decoder as Debian ships it (libstb-dev), with a patch of our own on top that mends
# what hostile files reach in it (patches/stb_image.patch says what). The patched copy is made in
# the build folder at build time; the target kiv_stb puts it before Debian's folder, which still
# provides stb_image_write.h. A Debian header the patch no longer fits stops the build.
set(KIV_STB_DEBIAN_DIR /usr/include/stb)
set(KIV_STB_PATCH ${CMAKE_CURRENT_LIST_DIR}/patches/stb_image.patch)
set(KIV_STB_PATCHED_DIR ${CMAKE_BINARY_DIR}/stb-patched)

add_custom_command(
  OUTPUT ${KIV_STB_PATCHED_DIR}/stb_image.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIV_STB_PATCHED_DIR}
  COMMAND patch --quiet --fuzz=0 --reject-file=- --output=${KIV_STB_PATCHED_DIR}/stb_image.h
          ${KIV_STB_DEBIAN_DIR}/stb_image.h ${KIV_STB_PATCH}
  DEPENDS ${KIV_STB_DEBIAN_DIR}/stb_image.h ${KIV_STB_PATCH}
  COMMENT "Patching Debian's stb_image.h"
  VERBATIM)
add_custom_target(kiv_stb_patched DEPENDS ${KIV_STB_PATCHED_DIR}/stb_image.h)

add_library(kiv_stb INTERFACE)
target_include_directories(kiv_stb SYSTEM INTERFACE ${KIV_STB_PATCHED_DIR} ${KIV_STB_DEBIAN_DIR})
# Followed through to every target that links kiv_stb, so the copy exists before they compile.
add_dependencies(kiv_stb kiv_stb_patched)
