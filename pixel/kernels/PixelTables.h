// The kernel tables through which every per-format kernel is reached, the tables the kernels share,
// and the two routines on plain A8R8G8B8 spans. The lookups that hand kernels out to the engine's
// routines are pixel/core's (KernelLookup.h).
#pragma once

#include <array>
#include <cstdint>

#include "pixel/kernels/BitmapRecord.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

// Kernel signatures. Rows are byte pointers to row starts; x and count are in pixels; a span is
// count working colours (A8R8G8B8, straight alpha). Only palette formats read the palette.
using IPIX_FETCH = void (*)(const uint8_t* row, int32_t x, int32_t count, uint32_t* out,
                            const XPALETTE* palette);
using IPIX_STORE = void (*)(uint8_t* row, const uint32_t* in, int32_t x, int32_t count,
                            const XPALETTE* palette);
using IPIX_PIXEL = uint32_t (*)(const uint8_t* row, int32_t x, const XPALETTE* palette);
using IPIX_BLEND = void (*)(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                            const uint8_t* coverage, const XPALETTE* palette);
using IPIX_FILL = void (*)(uint8_t* row, int32_t x, int32_t count, uint32_t colour, const uint8_t* coverage,
                           const XPALETTE* palette);

// A point of a plot list: column and row in whole pixels; the row indexes the bitmap's `rows`.
struct XPLOTPOINT {
  int32_t x;
  int32_t y;
};

// A point with its own straight A8R8G8B8 colour.
struct XCOLORPOINT {
  int32_t x;
  int32_t y;
  uint32_t colour;
};

// Point plotters of the byte-sized formats. op 0 is source-over, any other value addition.
using IPIX_PLOT_SOLID = void (*)(XBITMAP* bitmap, const XPLOTPOINT* points, int32_t count, uint32_t colour,
                                 int32_t op);
using IPIX_PLOT_COLORS = void (*)(XBITMAP* bitmap, const XCOLORPOINT* points, int32_t count, int32_t op);

inline constexpr int32_t IPIX_OP_OVER = 0;
inline constexpr int32_t IPIX_OP_ADD = 1;

// Each replaceable slot keeps the portable kernel beside the current one, so that an installed
// routine can be told from it.
struct XSPANROW {
  IPIX_FETCH fetch;
  IPIX_FETCH fetch_default;
  IPIX_STORE store;
  IPIX_STORE store_default;
  IPIX_PIXEL pixel;
  IPIX_PIXEL pixel_default;
};

struct XLUTROW {
  int32_t format;
  IPIX_FETCH fetch;
  IPIX_PIXEL pixel;
};

struct XBLENDROW {
  IPIX_BLEND over;
  IPIX_BLEND add;
  IPIX_BLEND over_default;
  IPIX_BLEND add_default;
};

struct XFILLROW {
  IPIX_FILL over;
  IPIX_FILL add;
  IPIX_FILL over_default;
  IPIX_FILL add_default;
};

struct XPLOTROW {
  IPIX_PLOT_SOLID solid;
  IPIX_PLOT_SOLID solid_default;
  IPIX_PLOT_COLORS colors;
  IPIX_PLOT_COLORS colors_default;
};

extern const std::array<XSPANROW, IPIX_FORMAT_COUNT> IPIX_SPAN_TABLE;
extern const std::array<XLUTROW, IPIX_LUT_ROWS> IPIX_LUT_TABLE;
extern std::array<XBLENDROW, IPIX_FORMAT_COUNT> IPIX_BLEND_TABLE;
extern std::array<XFILLROW, IPIX_FORMAT_COUNT> IPIX_FILL_TABLE;
// Rows 48-63 are empty: sub-byte formats have no plotters. Nothing looks this table up; plotters do
// not build the shared tables, so callers build them first.
extern const std::array<XPLOTROW, IPIX_FORMAT_COUNT> IPIX_PLOT_TABLE;

namespace PixelTablesDetail {

template <int32_t Bits>
constexpr std::array<int32_t, (1 << Bits)> ExpandByScale() {
  std::array<int32_t, (1 << Bits)> table{};
  for (int32_t v = 0; v < (1 << Bits); ++v) table[v] = v * 255 / ((1 << Bits) - 1);
  return table;
}

constexpr std::array<uint8_t, 514> MakeSaturation() {
  std::array<uint8_t, 514> table{};
  for (int32_t i = 0; i < 514; ++i) table[i] = static_cast<uint8_t>(i < 255 ? i : 255);
  return table;
}

}  // namespace PixelTablesDetail

// The 8-bit level of an n-bit channel field. The 4-bit table is its own, not v x 17.
inline constexpr std::array<int32_t, 2> IPIX_EXPAND_1 = PixelTablesDetail::ExpandByScale<1>();
inline constexpr std::array<int32_t, 4> IPIX_EXPAND_2 = PixelTablesDetail::ExpandByScale<2>();
inline constexpr std::array<int32_t, 8> IPIX_EXPAND_3 = PixelTablesDetail::ExpandByScale<3>();
inline constexpr std::array<int32_t, 16> IPIX_EXPAND_4 = {0,   16,  32,  49,  65,  82,  98,  115,
                                                          139, 156, 172, 189, 205, 222, 238, 255};
inline constexpr std::array<int32_t, 32> IPIX_EXPAND_5 = PixelTablesDetail::ExpandByScale<5>();
inline constexpr std::array<int32_t, 64> IPIX_EXPAND_6 = PixelTablesDetail::ExpandByScale<6>();

// The expansion table of a field `width` bits wide (1-6); null for other widths.
constexpr const int32_t* ExpansionTable(int32_t width) {
  switch (width) {
    case 1:
      return IPIX_EXPAND_1.data();
    case 2:
      return IPIX_EXPAND_2.data();
    case 3:
      return IPIX_EXPAND_3.data();
    case 4:
      return IPIX_EXPAND_4.data();
    case 5:
      return IPIX_EXPAND_5.data();
    case 6:
      return IPIX_EXPAND_6.data();
    default:
      return nullptr;
  }
}

// min(i, 255): the sum of two bytes saturates with one load.
inline constexpr std::array<uint8_t, 514> IPIX_SATURATE = PixelTablesDetail::MakeSaturation();

// Derived tables, filled once by BuildPixelTables.
struct XOVERENTRY {
  uint8_t factor;
  uint8_t alpha;
};
static_assert(sizeof(XOVERENTRY) == 2);

// Entry (Da >> 3) * 64 + (Sa >> 2) serves destination alpha Da under source alpha Sa.
extern XOVERENTRY IPIX_SOURCE_OVER_TABLE[2048];
// Per lookup-table format, by its IPIX_LUT_INDEX row: 16-bit formats have the colours of the low
// byte in entries 0-255 and of the high byte in 256-511; 8-bit formats (rows 18-27) one per byte.
extern uint32_t IPIX_LUT16_DATA[IPIX_LUT16_COUNT][512];
extern uint32_t IPIX_LUT8_DATA[IPIX_LUT8_COUNT][256];

void BuildPixelTables();
void BuildLut16(int32_t format, uint32_t* table);
void BuildLut8(int32_t format, uint32_t* table);
// How many times the derived tables have been built: 0 before the first lookup, 1 ever after.
int32_t PixelTablesBuildCount();

// Premultiplied source-over of premultiplied A8R8G8B8 pixels; the palette is ignored.
void BlendGeneric(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
                  const XPALETTE* palette);
void ModulateSpan(uint32_t* span, int32_t count, uint32_t colour);

}  // namespace KivLib
