#include "pixel/kernels/SampleKernels.h"

namespace KivLib {

namespace {

constexpr XBILINEARWEIGHTS MakeWeights() {
  XBILINEARWEIGHTS weights{};
  for (uint32_t f = 0; f < 256; ++f) {
    for (uint32_t& lane : weights.columns[f]) lane = f << 16 | (256 - f);
    for (uint16_t& lane : weights.rows[f]) lane = static_cast<uint16_t>(f);
  }
  return weights;
}

}  // namespace

constinit const XBILINEARWEIGHTS IPIX_BILINEAR_WEIGHTS = MakeWeights();

void BilinearScaleSpan(uint32_t* out, int32_t count, const uint8_t* upper, const uint8_t* lower, uint32_t fy,
                       uint32_t u, int32_t du, uint32_t opaque) {
#if defined(KIV_AVX2_FORMS)
  if (PixelKernels::UseAvx2Form(count))
    return IPIX_BILINEAR_SCALE_AVX2(out, count, upper, lower, fy, u, du, opaque);
#endif
#if defined(KIV_SSE2_FORMS)
  if (PixelKernels::UseSse2Form(count))
    return IPIX_BILINEAR_SCALE_SSE2(out, count, upper, lower, fy, u, du, opaque);
#endif
  PixelKernels::BilinearScalePortable(out, count, upper, lower, fy, u, du, opaque);
}

void BilinearAffineSpan(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u, uint32_t v,
                        int32_t du, int32_t dv, uint32_t opaque) {
#if defined(KIV_AVX2_FORMS)
  if (PixelKernels::UseAvx2Form(count))
    return IPIX_BILINEAR_AFFINE_AVX2(out, count, rows, u, v, du, dv, opaque);
#endif
#if defined(KIV_SSE2_FORMS)
  if (PixelKernels::UseSse2Form(count))
    return IPIX_BILINEAR_AFFINE_SSE2(out, count, rows, u, v, du, dv, opaque);
#endif
  PixelKernels::BilinearAffinePortable(out, count, rows, u, v, du, dv, opaque);
}

}  // namespace KivLib
