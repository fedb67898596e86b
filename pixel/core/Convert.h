// Moving rectangles of pixels between rows of any two formats, row by row through a span of
// A8R8G8B8 working colours, and the plain and keyed row copies of one pixel size. The routines
// work on raw rows (first row, pitch in bytes, first pixel) so that callers can convert parts of
// bitmaps; the span lives in the caller's buffer of width x 4 bytes.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

inline constexpr uint32_t IPIX_COLOR_NONE = 0xFFFFFFFFu;

inline constexpr int32_t IPIX_CONVERT_STORE = 0;
inline constexpr int32_t IPIX_CONVERT_OVER = 1;
inline constexpr int32_t IPIX_CONVERT_ADD = 2;

inline constexpr int32_t IPIX_CONVERT_MIRROR_X = 1;
inline constexpr int32_t IPIX_CONVERT_MIRROR_Y = 2;
// ConvertRect only: convert pixel by pixel, leaving the destination under zero source values.
inline constexpr int32_t IPIX_CONVERT_EXACT = 4;

// A copy between rows of one pixel size; the plain copies ignore the key. Returns 0.
using IPIX_ROWCOPY = int32_t (*)(uint8_t* dest, int32_t dest_pitch, int32_t dest_x, const uint8_t* source,
                                 int32_t source_pitch, int32_t source_x, int32_t width, int32_t height,
                                 uint32_t key, int32_t flags);

struct XROWCOPYSLOT {
  IPIX_ROWCOPY copy;
  IPIX_ROWCOPY copy_default;
  IPIX_ROWCOPY keyed;
  IPIX_ROWCOPY keyed_default;
};

// Slots by pixel size: 32, 24, 16 (and 15), 8, 4 and 1 bits.
extern const std::array<XROWCOPYSLOT, 6> IPIX_ROWCOPY_TABLE;
// The slot of each bits-per-pixel value 0-32, -1 for sizes without one.
extern const std::array<int32_t, 33> IPIX_ROWCOPY_SLOT;

// The members, by pixel size: IPIX_ROWCOPY_32 ... IPIX_ROWCOPY_1 and IPIX_ROWCOPY_KEY_32 ...
// IPIX_ROWCOPY_KEY_1. The keyed copies leave the destination where the source equals the key: its
// low 32, 16 or 8 bits for those sizes, the whole key word for 24-, 4- and 1-bit pixels.
#define IPIX_ROWCOPY_SIZES(X) X(32) X(24) X(16) X(8) X(4) X(1)
#define KIV_ROWCOPY_MEMBERS(bits)                \
  extern const IPIX_ROWCOPY IPIX_ROWCOPY_##bits; \
  extern const IPIX_ROWCOPY IPIX_ROWCOPY_KEY_##bits;
IPIX_ROWCOPY_SIZES(KIV_ROWCOPY_MEMBERS)
#undef KIV_ROWCOPY_MEMBERS

// Converts width x height pixels: fetch each source row into the buffer, mirror it (flags 1; flags
// 2 walks the source bottom-up), multiply it by `colour` unless that is IPIX_COLOR_NONE, then store
// it (mode 0) or composite it (mode 1 source-over, 2 addition). Destination format -1 with mode 1
// or 2 composites premultiplied pixels through IPIX_HOOK_BLEND. Returns 0, or width x 4 when the
// buffer is null. A null palette stands for the engine's default one of its side.
int32_t ConvertRows(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                    int32_t source_format, const uint8_t* source, int32_t source_pitch, int32_t source_x,
                    int32_t width, int32_t height, uint32_t colour, int32_t mode, int32_t flags,
                    const XPALETTE* dest_palette, const XPALETTE* source_palette, void* buffer);

// A plain conversion: equal formats other than palette formats copy rows, flags 4 converts pixel by
// pixel, everything else goes through ConvertRows. Returns 0, or width x 4 for a null buffer.
int32_t ConvertRect(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                    int32_t source_format, const uint8_t* source, int32_t source_pitch, int32_t source_x,
                    int32_t width, int32_t height, int32_t flags, const XPALETTE* dest_palette,
                    const XPALETTE* source_palette, void* buffer);

// Copies rows of one format through its pixel size's current row copy. Flags 1 and 2 mirror.
void CopyRowsBySize(int32_t bpp, uint8_t* dest, int32_t dest_pitch, int32_t dest_x, const uint8_t* source,
                    int32_t source_pitch, int32_t source_x, int32_t width, int32_t height, int32_t flags);

// Reads each pixel exactly as the source format's pixel read does and writes it exactly as the
// destination format's store does; flags 4 skips source pixels whose raw value is 0. Returns 0.
int32_t ConvertRectPerPixel(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                            int32_t source_format, const uint8_t* source, int32_t source_pitch,
                            int32_t source_x, int32_t width, int32_t height, int32_t flags,
                            const XPALETTE* dest_palette, const XPALETTE* source_palette);

}  // namespace KivLib
