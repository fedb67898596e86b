// AVX2 forms of the busiest kernels: source-over onto A8R8G8B8 and X8R8G8B8 rows, with and
// without coverage, and the source-over filler of A8R8G8B8 rows without coverage. Each writes
// exactly the bytes of the SSE2 form and so of the portable twin, and hands the SSE2 form what it
// does not do itself (coverage fills, destinations off the opaque level, the last pixels). The member runs it
// in place of the SSE2 form for spans of eight pixels or more when the processor probe reports AVX2
// (CpuHasAvx2). Only the x86 builds have them.
#pragma once

#include "pixel/kernels/CpuFeatures.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/SimdTarget.h"

namespace KivLib {

#if defined(KIV_AVX2_FORMS)
extern const IPIX_BLEND IPIX_BLEND_OVER_AVX2_A8R8G8B8;
extern const IPIX_BLEND IPIX_BLEND_OVER_AVX2_X8R8G8B8;
extern const IPIX_FILL IPIX_FILL_OVER_AVX2_A8R8G8B8;
// The whole eights of an X8R8G8B8 span without coverage by the own mix of the compositor that
// processor detection installs (MmxBlendKernels.h); returns how many pixels it did.
int32_t BlendOverOwnMixAvx2X8R8G8B8(uint8_t* first, int32_t count, const uint32_t* source);
#endif

namespace PixelKernels {

#if defined(KIV_AVX2_FORMS)
inline constexpr bool kAvx2Built = true;
#else
inline constexpr bool kAvx2Built = false;
#endif

template <int32_t Id>
inline constexpr bool kAvx2BlendOver = kAvx2Built && (Id == IPIX_FMT_A8R8G8B8 || Id == IPIX_FMT_X8R8G8B8);
template <int32_t Id>
inline constexpr bool kAvx2FillOver = kAvx2Built&& Id == IPIX_FMT_A8R8G8B8;

template <int32_t Id>
IPIX_BLEND Avx2BlendOver();
template <int32_t Id>
IPIX_FILL Avx2FillOver();

#if defined(KIV_AVX2_FORMS)
template <>
inline IPIX_BLEND Avx2BlendOver<IPIX_FMT_A8R8G8B8>() {
  return IPIX_BLEND_OVER_AVX2_A8R8G8B8;
}
template <>
inline IPIX_BLEND Avx2BlendOver<IPIX_FMT_X8R8G8B8>() {
  return IPIX_BLEND_OVER_AVX2_X8R8G8B8;
}
template <>
inline IPIX_FILL Avx2FillOver<IPIX_FMT_A8R8G8B8>() {
  return IPIX_FILL_OVER_AVX2_A8R8G8B8;
}
#endif

inline constexpr int32_t kAvx2MinimumSpan = 8;

// Whether a member hands a span of count pixels to its AVX2 form.
inline bool UseAvx2Form(int32_t count) { return count >= kAvx2MinimumSpan && CpuHasAvx2(); }

}  // namespace PixelKernels

}  // namespace KivLib
