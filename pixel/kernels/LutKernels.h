// Span fetch and single-pixel read through the 256-entry tables of the 28 lookup-table formats
// (16-bit ids 11-28, 8-bit ids 32-41). A 16-bit pixel reads as the OR of its two bytes' entries.
#pragma once

#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/Sse2Kernels.h"

namespace KivLib {

namespace PixelKernels {

template <int32_t Id>
uint32_t LutRead(const uint8_t* row, int32_t x) {
  constexpr int32_t kSlot = IPIX_LUT_INDEX[Id];
  static_assert(kSlot >= 0, "the format has no lookup tables");
  if constexpr (kSlot < IPIX_LUT16_COUNT) {
    const uint32_t* table = IPIX_LUT16_DATA[kSlot];
    const uint8_t* p = row + static_cast<size_t>(x) * 2;
    return table[p[0]] | table[256 + p[1]];
  } else {
    return IPIX_LUT8_DATA[kSlot - IPIX_LUT16_COUNT][row[x]];
  }
}

template <int32_t Id>
void FetchLutPortable(const uint8_t* row, int32_t x, int32_t count, uint32_t* out, const XPALETTE*) {
  InGroupsOfFour(count, [&](int32_t i) { out[i] = LutRead<Id>(row, x + i); });
}

// The member: the SSE2 form where the format has one and the processor allows it, else the twin.
template <int32_t Id>
void FetchLut(const uint8_t* row, int32_t x, int32_t count, uint32_t* out, const XPALETTE* palette) {
  if constexpr (kSse2FetchLut<Id>) {
    if (UseSse2Form(count)) {
      Sse2FetchLut<Id>()(row, x, count, out, palette);
      return;
    }
  }
  FetchLutPortable<Id>(row, x, count, out, palette);
}

template <int32_t Id>
uint32_t PixelLut(const uint8_t* row, int32_t x, const XPALETTE*) {
  return LutRead<Id>(row, x);
}

}  // namespace PixelKernels

#define KIV_LUT_MEMBERS(name, id, ...)                                             \
  inline constexpr IPIX_FETCH IPIX_FETCH_LUT_##name = &PixelKernels::FetchLut<id>; \
  inline constexpr IPIX_PIXEL IPIX_PIXEL_LUT_##name = &PixelKernels::PixelLut<id>;
IPIX_FORMATS_LUT16(KIV_LUT_MEMBERS)
IPIX_FORMATS_LUT8(KIV_LUT_MEMBERS)
#undef KIV_LUT_MEMBERS

}  // namespace KivLib
