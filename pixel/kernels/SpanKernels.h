// Span fetch, span store and single-pixel read of every format: one template per family over the
// format traits, and the named members of each family.
#pragma once

#include <cstring>

#include "pixel/kernels/FormatTraits.h"

namespace KivLib {

namespace PixelKernels {

template <int32_t Id>
void FetchSpan(const uint8_t* row, int32_t x, int32_t count, uint32_t* out, const XPALETTE* palette) {
  // A8R8G8B8 pixels are already the output words, so the span is copied whole and the palette goes
  // unused.
  if constexpr (Id == IPIX_FMT_A8R8G8B8) {
    // A negative count cast to size_t would become a huge length, so it is tested before the copy.
    if (count > 0) std::memcpy(out, row + static_cast<size_t>(x) * 4, static_cast<size_t>(count) * 4);
  } else {
    using Access = typename FormatTraits<Id>::Access;
    // The row is indexed from x but out from 0: with x = 5, i = 2 decodes pixel 7 into out[2].
    InGroupsOfFour(count, [&](int32_t i) { out[i] = Decode<Id>(Access::Load(row, x + i), palette); });
  }
}

template <int32_t Id>
void StoreSpan(uint8_t* row, const uint32_t* in, int32_t x, int32_t count, const XPALETTE* palette) {
  if constexpr (Id == IPIX_FMT_A8R8G8B8) {
    // Being a memcpy, this needs in and the written part of the row not to overlap.
    if (count > 0) std::memcpy(row + static_cast<size_t>(x) * 4, in, static_cast<size_t>(count) * 4);
  } else {
    using Access = typename FormatTraits<Id>::Access;
    InGroupsOfFour(count, [&](int32_t i) { Access::Save(row, x + i, Encode<Id>(in[i], palette)); });
  }
}

template <int32_t Id>
uint32_t ReadPixel(const uint8_t* row, int32_t x, const XPALETTE* palette) {
  return Decode<Id>(FormatTraits<Id>::Access::Load(row, x), palette);
}

}  // namespace PixelKernels

// Fetch and pixel read go through ReadFormatOf(id) while the store takes id itself, so ids with
// the same read format share those two instances.
#define KIV_SPAN_MEMBERS(name, id, ...)                                                                     \
  inline constexpr IPIX_FETCH IPIX_FETCH_##name = &PixelKernels::FetchSpan<PixelKernels::ReadFormatOf(id)>; \
  inline constexpr IPIX_STORE IPIX_STORE_##name = &PixelKernels::StoreSpan<id>;                             \
  inline constexpr IPIX_PIXEL IPIX_PIXEL_##name = &PixelKernels::ReadPixel<PixelKernels::ReadFormatOf(id)>;
IPIX_FORMAT_LIST(KIV_SPAN_MEMBERS)
#undef KIV_SPAN_MEMBERS

}  // namespace KivLib
