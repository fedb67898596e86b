#include "pixel/kernels/Avx2Kernels.h"

#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/Sse2Kernels.h"

#if defined(KIV_AVX2_FORMS)

namespace KivLib {

namespace {

using namespace PixelKernels;

#define KIV_AVX2_STEP [[gnu::always_inline]] inline KIV_TARGET_AVX2

KIV_AVX2_STEP __m256i Load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
KIV_AVX2_STEP void Store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
constexpr int32_t kAllLanes8 = -1;

// A translucent colour over eight destinations whose alphas share one level of the source-over
// table: the SSE2 form's per-level mix, one weight per byte lane, on eight pixels at once.
struct XLEVELMIX8 {
  __m256i keep, add;

  KIV_AVX2_STEP void Set(int32_t level, uint32_t colour) {
    const XOVERENTRY& e = IPIX_SOURCE_OVER_TABLE[level * 64 + (colour >> 26)];
    const int h = static_cast<int>(Weight(e.factor));
    const auto lane = [&](int32_t shift) { return static_cast<short>(((colour >> shift) & 0xFFu) * h); };
    const short k = static_cast<short>(256 - h), a = static_cast<short>(e.alpha << 8);
    keep = _mm256_setr_epi16(k, k, k, 0, k, k, k, 0, k, k, k, 0, k, k, k, 0);
    add = _mm256_setr_epi16(lane(0), lane(8), lane(16), a, lane(0), lane(8), lane(16), a, lane(0), lane(8),
                            lane(16), a, lane(0), lane(8), lane(16), a);
  }
  KIV_AVX2_STEP __m256i Half(__m256i d16) const {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, keep), add), 8);
  }
  KIV_AVX2_STEP __m256i Apply(__m256i d) const {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(Half(_mm256_unpacklo_epi8(d, zero)), Half(_mm256_unpackhi_epi8(d, zero)));
  }
};

// Without coverage: an opaque colour is stored into every pixel, from the first 32-byte boundary
// on with aligned stores; a translucent one mixes by the level of eight destinations at a time, and
// eight whose levels differ go to the SSE2 form. Coverage rows and
// spans shorter than eight go to the SSE2 form whole.
template <int32_t Id>
KIV_AVX2_ENTRY void FillOverAvx2(uint8_t* row, int32_t x, int32_t count, uint32_t colour,
                                 const uint8_t* coverage, const XPALETTE* palette) {
  static_assert(Id == IPIX_FMT_A8R8G8B8);
  const uint32_t alpha = colour >> 24;
  if (coverage != nullptr || alpha == 0 || count < 8) {
    IPIX_FILL_OVER_SSE2_A8R8G8B8(row, x, count, colour, coverage, palette);
    return;
  }
  uint8_t* first = row + static_cast<size_t>(x) * 4;
  const __m256i s = _mm256_set1_epi32(static_cast<int>(colour));
  int32_t i = 0;
  if (alpha == 255) {
    // One unaligned store covers the pixels before the boundary; a destination that is not
    // pixel-aligned is stored unaligned throughout.
    Store8(first, s);
    const uintptr_t address = reinterpret_cast<uintptr_t>(first);
    i = (address & 3) != 0 ? 8 : static_cast<int32_t>(((32 - (address & 31)) & 31) / 4);
    for (; i + 32 <= count; i += 32) {
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      for (int32_t k = 0; k < 128; k += 32) Store8(at + k, s);
    }
    for (; i + 8 <= count; i += 8) Store8(first + static_cast<size_t>(i) * 4, s);
  } else {
    XLEVELMIX8 mix{};
    __m256i level = _mm256_set1_epi32(-1);
    for (; i + 8 <= count; i += 8) {
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      const __m256i d = Load8(at);
      const __m256i here = _mm256_srli_epi32(d, 27);
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(here, level)) != kAllLanes8) {
        const __m256i one = _mm256_permutevar8x32_epi32(here, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(here, one)) != kAllLanes8) {
          IPIX_FILL_OVER_SSE2_A8R8G8B8(row, x + i, 8, colour, nullptr, palette);
          continue;
        }
        level = one;
        mix.Set(_mm256_cvtsi256_si32(here), colour);
      }
      Store8(at, mix.Apply(d));
    }
  }
  if (i < count) IPIX_FILL_OVER_SSE2_A8R8G8B8(row, x + i, count - i, colour, nullptr, palette);
}

}  // namespace

constinit const IPIX_FILL IPIX_FILL_OVER_AVX2_A8R8G8B8 = &FillOverAvx2<IPIX_FMT_A8R8G8B8>;

}  // namespace KivLib

#endif
