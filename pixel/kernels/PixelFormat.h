// The 64 pixel formats of the engine: their ids, the descriptor table every kernel and converter
// takes its masks and shifts from, the lookup-table index, and the palette record.
#pragma once

#include <cstdint>

namespace KivLib {

inline constexpr int32_t IPIX_CLASS_ARGB = 0;
inline constexpr int32_t IPIX_CLASS_RGB = 1;
inline constexpr int32_t IPIX_CLASS_C = 2;
inline constexpr int32_t IPIX_CLASS_G = 3;
inline constexpr int32_t IPIX_CLASS_A = 4;
inline constexpr int32_t IPIX_CLASS_P = 5;

inline constexpr int32_t IPIX_FORMAT_COUNT = 64;

// X(name, id, bpp, class, has_alpha, bytes), in id order. The list is cut where the lookup-table
// formats begin and end, so that their kernels can be generated from the same names.
#define IPIX_FORMATS_WIDE(X)     \
  X(A8R8G8B8, 0, 32, ARGB, 1, 4) \
  X(A8B8G8R8, 1, 32, ARGB, 1, 4) \
  X(R8G8B8A8, 2, 32, ARGB, 1, 4) \
  X(B8G8R8A8, 3, 32, ARGB, 1, 4) \
  X(X8R8G8B8, 4, 32, RGB, 0, 4)  \
  X(X8B8G8R8, 5, 32, RGB, 0, 4)  \
  X(R8G8B8X8, 6, 32, RGB, 0, 4)  \
  X(B8G8R8X8, 7, 32, RGB, 0, 4)  \
  X(P8R8G8B8, 8, 32, P, 1, 4)    \
  X(R8G8B8, 9, 24, RGB, 0, 3)    \
  X(B8G8R8, 10, 24, RGB, 0, 3)

#define IPIX_FORMATS_LUT16(X)     \
  X(R5G6B5, 11, 16, RGB, 0, 2)    \
  X(B5G6R5, 12, 16, RGB, 0, 2)    \
  X(X1R5G5B5, 13, 16, RGB, 0, 2)  \
  X(X1B5G5R5, 14, 16, RGB, 0, 2)  \
  X(R5G5B5X1, 15, 16, RGB, 0, 2)  \
  X(B5G5R5X1, 16, 16, RGB, 0, 2)  \
  X(A1R5G5B5, 17, 16, ARGB, 1, 2) \
  X(A1B5G5R5, 18, 16, ARGB, 1, 2) \
  X(R5G5B5A1, 19, 16, ARGB, 1, 2) \
  X(B5G5R5A1, 20, 16, ARGB, 1, 2) \
  X(X4R4G4B4, 21, 16, RGB, 0, 2)  \
  X(X4B4G4R4, 22, 16, RGB, 0, 2)  \
  X(R4G4B4X4, 23, 16, RGB, 0, 2)  \
  X(B4G4R4X4, 24, 16, RGB, 0, 2)  \
  X(A4R4G4B4, 25, 16, ARGB, 1, 2) \
  X(A4B4G4R4, 26, 16, ARGB, 1, 2) \
  X(R4G4B4A4, 27, 16, ARGB, 1, 2) \
  X(B4G4R4A4, 28, 16, ARGB, 1, 2)

#define IPIX_FORMATS_BYTE(X) \
  X(C8, 29, 8, C, 0, 1)      \
  X(G8, 30, 8, G, 0, 1)      \
  X(A8, 31, 8, A, 1, 1)

#define IPIX_FORMATS_LUT8(X)     \
  X(R3G3B2, 32, 8, RGB, 0, 1)    \
  X(B2G3R3, 33, 8, RGB, 0, 1)    \
  X(X2R2G2B2, 34, 8, RGB, 0, 1)  \
  X(X2B2G2R2, 35, 8, RGB, 0, 1)  \
  X(R2G2B2X2, 36, 8, RGB, 0, 1)  \
  X(B2G2R2X2, 37, 8, RGB, 0, 1)  \
  X(A2R2G2B2, 38, 8, ARGB, 1, 1) \
  X(A2B2G2R2, 39, 8, ARGB, 1, 1) \
  X(R2G2B2A2, 40, 8, ARGB, 1, 1) \
  X(B2G2R2A2, 41, 8, ARGB, 1, 1)

// Byte pixels with one nibble in use.
#define IPIX_FORMATS_NIBBLE(X) \
  X(X4C4, 42, 8, C, 0, 1)      \
  X(X4G4, 43, 8, G, 0, 1)      \
  X(X4A4, 44, 8, A, 1, 1)      \
  X(C4X4, 45, 8, C, 0, 1)      \
  X(G4X4, 46, 8, G, 0, 1)      \
  X(A4X4, 47, 8, A, 1, 1)

// Several pixels to a byte.
#define IPIX_FORMATS_PACKED(X)   \
  X(C4, 48, 4, C, 0, 0)          \
  X(G4, 49, 4, G, 0, 0)          \
  X(A4, 50, 4, A, 1, 0)          \
  X(R1G2B1, 51, 4, RGB, 0, 0)    \
  X(B1G2R1, 52, 4, RGB, 0, 0)    \
  X(A1R1G1B1, 53, 4, ARGB, 1, 0) \
  X(A1B1G1R1, 54, 4, ARGB, 1, 0) \
  X(R1G1B1A1, 55, 4, ARGB, 1, 0) \
  X(B1G1R1A1, 56, 4, ARGB, 1, 0) \
  X(X1R1G1B1, 57, 4, RGB, 0, 0)  \
  X(X1B1G1R1, 58, 4, RGB, 0, 0)  \
  X(R1G1B1X1, 59, 4, RGB, 0, 0)  \
  X(B1G1R1X1, 60, 4, RGB, 0, 0)  \
  X(C1, 61, 1, C, 0, 0)          \
  X(G1, 62, 1, G, 0, 0)          \
  X(A1, 63, 1, A, 1, 0)

// The 48 formats of whole bytes per pixel, and all 64.
#define IPIX_FORMATS_BYTE_SIZED(X) \
  IPIX_FORMATS_WIDE(X) IPIX_FORMATS_LUT16(X) IPIX_FORMATS_BYTE(X) IPIX_FORMATS_LUT8(X) IPIX_FORMATS_NIBBLE(X)
#define IPIX_FORMAT_LIST(X) IPIX_FORMATS_BYTE_SIZED(X) IPIX_FORMATS_PACKED(X)

#define KIV_PIXEL_FORMAT_ID(name, id, ...) inline constexpr int32_t IPIX_FMT_##name = id;
IPIX_FORMAT_LIST(KIV_PIXEL_FORMAT_ID)
#undef KIV_PIXEL_FORMAT_ID

struct XPIXELFORMAT {
  int32_t id;
  int32_t bpp;
  int32_t has_alpha;
  int32_t class_id;
  int32_t bytes;
  const char* name;
  uint32_t rmask, gmask, bmask, amask;
  int32_t rshift, gshift, bshift, ashift;
  int32_t rloss, gloss, bloss, aloss;
};
#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(XPIXELFORMAT) == 72);
#endif

// One field of a format name such as "IPIX_FMT_R5G6B5": its mask, lowest bit and width in bits.
// A letter the name does not contain gives width 0 and mask 0.
struct XFORMATFIELD {
  uint32_t mask;
  int32_t shift;
  int32_t width;
};

// The name lists the fields from the most significant bit down, each letter followed by its width.
constexpr XFORMATFIELD FindFormatField(const char* name, char letter) {
  const char* fields = name + 9;  // past "IPIX_FMT_"
  int32_t total = 0;
  for (const char* p = fields; *p != 0;) {
    ++p;
    int32_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    total += width;
  }
  int32_t top = total;
  for (const char* p = fields; *p != 0;) {
    const char found = *p++;
    int32_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    top -= width;
    if (found == letter) return {((1u << width) - 1u) << top, top, width};
  }
  return {0, 0, 0};
}

namespace PixelFormatDetail {

// X, C and P fields give no channel column: palette rows keep every mask 0, and the premultiplied
// format's kernels take alpha from bits 24-31 themselves.
constexpr XPIXELFORMAT DescribeFormat(int32_t id, const char* name, int32_t bpp, int32_t class_id,
                                      int32_t has_alpha, int32_t bytes) {
  const XFORMATFIELD r = FindFormatField(name, 'R');
  const XFORMATFIELD g = FindFormatField(name, 'G');
  const XFORMATFIELD b = FindFormatField(name, 'B');
  const XFORMATFIELD a = FindFormatField(name, 'A');
  return {id,     bpp,     has_alpha, class_id, bytes,   name,        r.mask,      g.mask,      b.mask,
          a.mask, r.shift, g.shift,   b.shift,  a.shift, 8 - r.width, 8 - g.width, 8 - b.width, 8 - a.width};
}

}  // namespace PixelFormatDetail

#define KIV_PIXEL_FORMAT_ROW(name, id, bpp, cls, alpha, bytes) \
  PixelFormatDetail::DescribeFormat(id, "IPIX_FMT_" #name, bpp, IPIX_CLASS_##cls, alpha, bytes),
inline constexpr XPIXELFORMAT IPIX_FORMAT_TABLE[IPIX_FORMAT_COUNT] = {IPIX_FORMAT_LIST(KIV_PIXEL_FORMAT_ROW)};
#undef KIV_PIXEL_FORMAT_ROW

inline constexpr int32_t IPIX_LUT16_COUNT = 18;
inline constexpr int32_t IPIX_LUT8_COUNT = 10;
inline constexpr int32_t IPIX_LUT_ROWS = IPIX_LUT16_COUNT + IPIX_LUT8_COUNT;

namespace PixelFormatDetail {

struct LutIndex {
  int32_t row[IPIX_FORMAT_COUNT];
};

constexpr LutIndex MakeLutIndex() {
  LutIndex index{};
  for (int32_t id = 0; id < IPIX_FORMAT_COUNT; ++id) {
    if (id >= IPIX_FMT_R5G6B5 && id <= IPIX_FMT_B4G4R4A4) {
      index.row[id] = id - IPIX_FMT_R5G6B5;
    } else if (id >= IPIX_FMT_R3G3B2 && id <= IPIX_FMT_B2G2R2A2) {
      index.row[id] = IPIX_LUT16_COUNT + id - IPIX_FMT_R3G3B2;
    } else {
      index.row[id] = -1;
    }
  }
  return index;
}

inline constexpr LutIndex kLutIndex = MakeLutIndex();

}  // namespace PixelFormatDetail

inline constexpr const int32_t (&IPIX_LUT_INDEX)[IPIX_FORMAT_COUNT] = PixelFormatDetail::kLutIndex.row;

struct XPALETTE {
  uint32_t reserved;
  uint32_t colors[256];
  uint8_t inverse[32768];
};
static_assert(sizeof(XPALETTE) == 33796);

// The palettes an operation substitutes for a null `extra`: zeroed and never written, so a palette
// pixel decodes to 0 and every colour encodes to index 0.
inline constexpr int32_t IPIX_PALETTE_SOURCE = 0;
inline constexpr int32_t IPIX_PALETTE_DESTINATION = 1;
extern const XPALETTE IPIX_DEFAULT_PALETTE[2];

}  // namespace KivLib
