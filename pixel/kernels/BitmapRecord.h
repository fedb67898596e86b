// The engine's bitmap record as every layer of the engine sees it: rows of pixels in one of the 64
// formats, reached through a table of row pointers, and the fields of its flag word. The kernels
// read and write records; making and releasing them is pixel/core's (Bitmap.h).
#pragma once

#include <cstdint>

namespace KivLib {

struct XBITMAP {
  int32_t width;
  int32_t height;
  int32_t bpp;
  int32_t pitch;
  uint32_t mask;
  uint32_t flags;
  uint32_t reserved;
  uint8_t* pixels;
  void* extra;
  uint8_t** rows;
};
#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(XBITMAP) == 40);
#endif

// Flag word fields.
inline constexpr int32_t IPIX_FLAG_FORMAT_SHIFT = 16;
inline constexpr uint32_t IPIX_FLAG_FORMAT_MASK = 0x3Fu << IPIX_FLAG_FORMAT_SHIFT;
inline constexpr uint32_t IPIX_FLAG_FORMAT_SET = 1u << 22;
inline constexpr uint32_t IPIX_FLAG_NOT_OWNED = 1u << 28;

// Wrap field (bits 24-25) and filter field (bits 26-27): how samplers treat positions outside the
// source window and between pixel centres.
inline constexpr int32_t IPIX_FLAG_WRAP_SHIFT = 24;
inline constexpr uint32_t IPIX_FLAG_WRAP_MASK = 3u << IPIX_FLAG_WRAP_SHIFT;
inline constexpr int32_t IPIX_FLAG_FILTER_SHIFT = 26;
inline constexpr uint32_t IPIX_FLAG_FILTER_MASK = 3u << IPIX_FLAG_FILTER_SHIFT;

inline constexpr int32_t IPIX_WRAP_NONE = 0;
inline constexpr int32_t IPIX_WRAP_CLAMP = 1;
inline constexpr int32_t IPIX_WRAP_REPEAT = 2;
inline constexpr int32_t IPIX_WRAP_MIRROR = 3;
inline constexpr int32_t IPIX_FILTER_BILINEAR = 0;
inline constexpr int32_t IPIX_FILTER_NEAREST = 1;
inline constexpr int32_t IPIX_AA_FINE = 0;
inline constexpr int32_t IPIX_AA_COARSE = 1;
inline constexpr int32_t IPIX_AA_OFF = 2;

}  // namespace KivLib
