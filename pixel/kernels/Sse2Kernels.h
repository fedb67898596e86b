// SSE2 forms of the busiest kernels: source-over onto A8R8G8B8 and X8R8G8B8 rows, the source-over
// filler of A8R8G8B8 rows, and the R5G6B5 lookup-table fetch. Each writes exactly the bytes of its
// portable twin for every input, with the twin's own arithmetic four or eight pixels at a time. The
// named members run them in their place for spans of four pixels or more when the processor probe
// reports SSE2 (CpuHasSse2), and the twins otherwise. Only the x86 builds have them.
#pragma once

#include "pixel/kernels/CpuFeatures.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/SimdTarget.h"

namespace KivLib {

#if defined(KIV_SSE2_FORMS)

extern const IPIX_BLEND IPIX_BLEND_OVER_SSE2_A8R8G8B8;
extern const IPIX_BLEND IPIX_BLEND_OVER_SSE2_X8R8G8B8;
extern const IPIX_FILL IPIX_FILL_OVER_SSE2_A8R8G8B8;
// Reads its pixels by the closed form of the lookup tables, so it needs no tables built.
extern const IPIX_FETCH IPIX_FETCH_LUT_SSE2_R5G6B5;

#endif

namespace PixelKernels {

#if defined(KIV_SSE2_FORMS)
inline constexpr bool kSse2Built = true;
#else
inline constexpr bool kSse2Built = false;
#endif

// Which members have an SSE2 form.
template <int32_t Id>
inline constexpr bool kSse2BlendOver = kSse2Built && (Id == IPIX_FMT_A8R8G8B8 || Id == IPIX_FMT_X8R8G8B8);
template <int32_t Id>
inline constexpr bool kSse2FillOver = kSse2Built&& Id == IPIX_FMT_A8R8G8B8;
template <int32_t Id>
inline constexpr bool kSse2FetchLut = kSse2Built&& Id == IPIX_FMT_R5G6B5;

// The SSE2 form standing in for the member of format Id, named only where the traits say it has one.
template <int32_t Id>
IPIX_BLEND Sse2BlendOver();
template <int32_t Id>
IPIX_FILL Sse2FillOver();
template <int32_t Id>
IPIX_FETCH Sse2FetchLut();

#if defined(KIV_SSE2_FORMS)
template <>
inline IPIX_BLEND Sse2BlendOver<IPIX_FMT_A8R8G8B8>() {
  return IPIX_BLEND_OVER_SSE2_A8R8G8B8;
}
template <>
inline IPIX_BLEND Sse2BlendOver<IPIX_FMT_X8R8G8B8>() {
  return IPIX_BLEND_OVER_SSE2_X8R8G8B8;
}
template <>
inline IPIX_FILL Sse2FillOver<IPIX_FMT_A8R8G8B8>() {
  return IPIX_FILL_OVER_SSE2_A8R8G8B8;
}
template <>
inline IPIX_FETCH Sse2FetchLut<IPIX_FMT_R5G6B5>() {
  return IPIX_FETCH_LUT_SSE2_R5G6B5;
}
#endif

// A translucent colour over destinations whose alphas share one level of the source-over table
// mixes every byte alike: (d x keep + add) >> 8 per 16-bit lane of a pixel's bytes B, G, R, A. The
// colour bytes keep 256 - h of the destination and add their own times h; the alpha byte keeps
// nothing and adds the table's alpha. Each four lanes packed into 64 bits for the vector forms.
struct XLEVELLANES {
  uint64_t keep, add;
};
inline XLEVELLANES LevelLanes(int32_t level, uint32_t colour) {
  const XOVERENTRY& e = IPIX_SOURCE_OVER_TABLE[level * 64 + (colour >> 26)];
  const uint64_t h = Weight(e.factor);
  const auto lane = [&](int32_t shift) { return ((colour >> shift) & 0xFFu) * h << (shift * 2); };
  return {(256 - h) * 0x000000010001'0001u, lane(0) | lane(8) | lane(16) | uint64_t{e.alpha} << 56};
}

// Shorter spans are not worth the vector set-up.
inline constexpr int32_t kSse2MinimumSpan = 4;

// Whether a member hands a span of count pixels to its SSE2 form.
inline bool UseSse2Form(int32_t count) { return count >= kSse2MinimumSpan && CpuHasSse2(); }

}  // namespace PixelKernels

}  // namespace KivLib
