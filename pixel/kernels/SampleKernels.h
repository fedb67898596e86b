// Bilinear sampling of 32-bit rows: the weighting of four taps that every sampler shares, and the
// span kernels that run it over a line whose taps all lie inside the source, for an axis-aligned
// scale (both rows fixed) and for an affine line (rows chosen per pixel from a row table).
//
// Positions are 16.16 with half a pixel taken off, so that for a position u the left tap is
// column u >> 16 and its 8-bit fraction (u >> 8) & 255; they advance by wrapping 32-bit additions.
// The caller guarantees that columns x0 and x0 + 1 (and rows y0 and y0 + 1 of an affine line) of
// every pixel exist; nothing here checks a bound. `opaque` is ORed into every result (0xFF000000
// for X8R8G8B8 sources, else 0).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pixel/kernels/Avx2Kernels.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/Sse2Kernels.h"

namespace KivLib {

using IPIX_SCALE_BILINEAR = void (*)(uint32_t* out, int32_t count, const uint8_t* upper, const uint8_t* lower,
                                     uint32_t fy, uint32_t u, int32_t du, uint32_t opaque);
using IPIX_AFFINE_BILINEAR = void (*)(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u,
                                      uint32_t v, int32_t du, int32_t dv, uint32_t opaque);

// The vector forms' weights, one 16-byte entry per fraction f: f << 16 | (256 - f) in each
// 32-bit lane, the two words a multiply-add of a pair of taps takes.
alignas(16) extern const std::array<std::array<uint32_t, 4>, 256> IPIX_BILINEAR_WEIGHT_PAIRS;

// The vector forms, written with the portable version's arithmetic eight (AVX2) or four (SSE2)
// pixels at a time; each hands its last pixels to the next narrower form.
#if defined(KIV_SSE2_FORMS)
extern const IPIX_SCALE_BILINEAR IPIX_BILINEAR_SCALE_SSE2;
extern const IPIX_AFFINE_BILINEAR IPIX_BILINEAR_AFFINE_SSE2;
#endif
#if defined(KIV_AVX2_FORMS)
extern const IPIX_SCALE_BILINEAR IPIX_BILINEAR_SCALE_AVX2;
extern const IPIX_AFFINE_BILINEAR IPIX_BILINEAR_AFFINE_AVX2;
#endif

namespace PixelKernels {

// The bilinear weighting of four taps (fx, fy are 8-bit fractions): each channel is the integer
// part of the weighted sum over 65536.
KIV_PIXEL_STEP uint32_t MixTaps(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                                uint32_t fy) {
  const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((p00 >> shift) & 0xFFu) * w00 + ((p10 >> shift) & 0xFFu) * w10 +
                         ((p01 >> shift) & 0xFFu) * w01 + ((p11 >> shift) & 0xFFu) * w11;
    out |= (sum >> 16) << shift;
  }
  return out;
}

// The taps of one pixel: the left one of its upper and lower rows, and the two fractions.
struct XBILINEARTAPS {
  const uint8_t* upper;
  const uint8_t* lower;
  uint32_t fx, fy;
};

// A position p advanced by n steps d, wrapping as the walks' own additions do.
KIV_PIXEL_STEP uint32_t Advanced(uint32_t p, int32_t d, int32_t n) {
  return p + static_cast<uint32_t>(d) * static_cast<uint32_t>(n);
}

// The two lines a kernel walks pixel by pixel, each a type of its own so that a kernel is compiled
// once for each with no test per pixel. Each forms tap pointers only from the row pointers it
// holds: the affine line has no fixed rows at all.

// A line of an axis-aligned scale: both rows and the row fraction are fixed.
struct XSCALEWALK {
  static constexpr bool kAffine = false;
  const uint8_t* upper;
  const uint8_t* lower;
  uint32_t u, fy;
  int32_t du;

  KIV_PIXEL_STEP XBILINEARTAPS Next() {
    const size_t x = static_cast<size_t>(u >> 16) * 4;
    const XBILINEARTAPS taps{upper + x, lower + x, (u >> 8) & 255u, fy};
    u += static_cast<uint32_t>(du);
    return taps;
  }
  // The same line from `n` pixels further on.
  XSCALEWALK After(int32_t n) const { return {upper, lower, Advanced(u, du, n), fy, du}; }
};

// A line of an affine map: the two rows of each pixel come from the row table.
struct XAFFINEWALK {
  static constexpr bool kAffine = true;
  const uint8_t* const* rows;
  uint32_t u, v;
  int32_t du, dv;

  KIV_PIXEL_STEP XBILINEARTAPS Next() {
    const size_t x = static_cast<size_t>(u >> 16) * 4;
    const uint32_t y0 = v >> 16;
    const XBILINEARTAPS taps{rows[y0] + x, rows[y0 + 1] + x, (u >> 8) & 255u, (v >> 8) & 255u};
    u += static_cast<uint32_t>(du);
    v += static_cast<uint32_t>(dv);
    return taps;
  }
  XAFFINEWALK After(int32_t n) const { return {rows, Advanced(u, du, n), Advanced(v, dv, n), du, dv}; }
};

KIV_PIXEL_STEP uint32_t TapWord(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

template <typename Walk>
void BilinearPortable(uint32_t* out, int32_t count, Walk walk, uint32_t opaque) {
  for (int32_t i = 0; i < count; ++i) {
    const XBILINEARTAPS t = walk.Next();
    out[i] =
        MixTaps(TapWord(t.upper), TapWord(t.upper + 4), TapWord(t.lower), TapWord(t.lower + 4), t.fx, t.fy) |
        opaque;
  }
}

// The portable versions of the two kernels.
inline void BilinearScalePortable(uint32_t* out, int32_t count, const uint8_t* upper, const uint8_t* lower,
                                  uint32_t fy, uint32_t u, int32_t du, uint32_t opaque) {
  BilinearPortable(out, count, XSCALEWALK{upper, lower, u, fy, du}, opaque);
}
inline void BilinearAffinePortable(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u,
                                   uint32_t v, int32_t du, int32_t dv, uint32_t opaque) {
  BilinearPortable(out, count, XAFFINEWALK{rows, u, v, du, dv}, opaque);
}

}  // namespace PixelKernels

// The members: the AVX2 form, else the SSE2 form, else the portable version, as the processor
// allows and the span is long enough.
void BilinearScaleSpan(uint32_t* out, int32_t count, const uint8_t* upper, const uint8_t* lower, uint32_t fy,
                       uint32_t u, int32_t du, uint32_t opaque);
void BilinearAffineSpan(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u, uint32_t v,
                        int32_t du, int32_t dv, uint32_t opaque);

}  // namespace KivLib
