/*
 * Runs a bilinear span through one of up to three forms and holds the weight table for the vector
 * ones. Each call picks its form afresh from the span length, so long and short spans may take
 * different routes.
 */
#include "pixel/kernels/SampleKernels.h"

namespace KivLib {

alignas(16) constinit const std::array<std::array<uint32_t, 4>, 256> IPIX_BILINEAR_WEIGHT_PAIRS = [] {
  std::array<std::array<uint32_t, 4>, 256> pairs{};
  // Fraction 64 gives 0x004000C0 in all four lanes: 64 for the right tap and 192 for the left.
  for (uint32_t f = 0; f < 256; ++f)
    for (uint32_t& lane : pairs[f]) lane = f << 16 | (256 - f);
  return pairs;
}();

namespace {

struct XBILINEARFORMS {
  IPIX_SCALE_BILINEAR scale;
  IPIX_AFFINE_BILINEAR affine;
};

// The forms a span of `count` pixels runs through.
XBILINEARFORMS ChooseForms(int32_t count) {
#if defined(KIV_AVX2_FORMS)
  // The widest form is tried first, since a span long enough for it could also satisfy the SSE2
  // test.
  if (PixelKernels::UseAvx2Form(count)) return {IPIX_BILINEAR_SCALE_AVX2, IPIX_BILINEAR_AFFINE_AVX2};
#endif
#if defined(KIV_SSE2_FORMS)
  if (PixelKernels::UseSse2Form(count)) return {IPIX_BILINEAR_SCALE_SSE2, IPIX_BILINEAR_AFFINE_SSE2};
#endif
  return {&PixelKernels::BilinearScalePortable, &PixelKernels::BilinearAffinePortable};
}

}  // namespace

void BilinearScaleSpan(uint32_t* out, int32_t count, const uint8_t* upper, const uint8_t* lower, uint32_t fy,
                       uint32_t u, int32_t du, uint32_t opaque) {
  ChooseForms(count).scale(out, count, upper, lower, fy, u, du, opaque);
}

void BilinearAffineSpan(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u, uint32_t v,
                        int32_t du, int32_t dv, uint32_t opaque) {
  ChooseForms(count).affine(out, count, rows, u, v, du, dv, opaque);
}

}  // namespace KivLib
