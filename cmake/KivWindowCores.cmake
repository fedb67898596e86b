# The Windows-free cores of image decoding and of the GIF player also build natively, so that the
# sanitizers watch them run the robustness corpus and the fuzzers feed them.
add_library(kivwindow_cores STATIC
  ${PROJECT_SOURCE_DIR}/kivlib/window/StbImage.c
  ${PROJECT_SOURCE_DIR}/kivlib/window/ImageDecode.cpp
  ${PROJECT_SOURCE_DIR}/kivlib/window/GifDecoder.cpp)
target_include_directories(kivwindow_cores PUBLIC ${PROJECT_SOURCE_DIR})
# stb_image.h is our patched copy of Debian's header.
target_link_libraries(kivwindow_cores PRIVATE kiv_stb)
