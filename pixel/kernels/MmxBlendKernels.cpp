#include "pixel/kernels/MmxBlendKernels.h"

#include "pixel/kernels/Avx2Kernels.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/CoverageTable.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/SimdTarget.h"
#include "pixel/kernels/Sse2Steps.h"

namespace KivLib {

namespace {

using PixelKernels::SaveColour;

// The colour s at alpha a over the colour d. Two channels share a product: each 16-bit lane stays
// below 65280, so no lane carries into the next.
KIV_PIXEL_STEP uint32_t MixColour(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t k = 255 - a;
  uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * k;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * k;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return ag | rb;
}

// 16-bit destinations read through their byte tables, the others by their read rule.
template <int32_t Id>
KIV_PIXEL_STEP uint32_t ReadDestination(const uint8_t* row, int32_t x) {
  if constexpr (IPIX_LUT_INDEX[Id] >= 0)
    return PixelKernels::LutRead<Id>(row, x);
  else
    return PixelKernels::LoadColour<Id>(row, x, nullptr);
}

// The source colour with its alpha replaced by the table's product of alpha and coverage.
KIV_PIXEL_STEP uint32_t CoveredSource(const uint32_t* source, const uint8_t* coverage, int32_t i) {
  const uint32_t s = source[i];
  if (coverage == nullptr) return s;
  return (s & 0xFFFFFFu) | uint32_t{IPIX_COVERAGE_TABLE[(s >> 26) * 64 + (coverage[i] >> 2)]} << 24;
}

template <int32_t Id>
KIV_PIXEL_STEP void BlendPixel(uint8_t* row, int32_t x, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255)
    SaveColour<Id>(row, x, s, nullptr);
  else if (a != 0)
    SaveColour<Id>(row, x, MixColour(s, ReadDestination<Id>(row, x), a), nullptr);
}

template <int32_t Id>
void BlendOverTwin(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
                   const XPALETTE*) {
  for (int32_t i = 0; i < count; ++i) BlendPixel<Id>(row, x + i, CoveredSource(source, coverage, i));
}

#if defined(KIV_SSE2_FORMS)

using PixelKernels::Bits;
using PixelKernels::kAllLanes;
using PixelKernels::Load;
using PixelKernels::Select;
using PixelKernels::Splat;
using PixelKernels::Store;
using PixelKernels::XFOURREAD;
using PixelKernels::XFOURSOURCE;

// Four pixels s over d, two to a register in 16-bit lanes; each pixel's alpha is spread over its
// lanes. (t + (t >> 8)) >> 8 is floor(t x 257 / 65536), the high half of t x 257.
KIV_SSE2_STEP __m128i MixHalf(__m128i s16, __m128i d16) {
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m128i t =
      _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(255), a)));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

KIV_SSE2_STEP __m128i MixFour(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(MixHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                          MixHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}

// 32-bit destinations whose channels are whole bytes convert four pixels at once, by the shifts
// of their traits; their X byte reads as 255 and is written as 0.
template <int32_t Id>
inline constexpr bool kWordFields = PixelKernels::kByteFields<Id>;

// Channels already where the working colour keeps them: only the X byte changes.
template <int32_t Id>
inline constexpr bool kWorkingLayout =
    PixelKernels::FormatTraits<Id>::kRed.shift == 16 && PixelKernels::FormatTraits<Id>::kGreen.shift == 8 &&
    PixelKernels::FormatTraits<Id>::kBlue.shift == 0;

template <int32_t Id>
KIV_SSE2_STEP __m128i DecodeFour(__m128i v) {
  using T = PixelKernels::FormatTraits<Id>;
  if constexpr (kWorkingLayout<Id>) return _mm_or_si128(v, Splat(0xFF000000u));
  const __m128i byte = Splat(0xFF);
  return _mm_or_si128(
      _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, T::kRed.shift), byte), 16),
                   _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, T::kGreen.shift), byte), 8)),
      _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, T::kBlue.shift), byte), Splat(0xFF000000u)));
}

template <int32_t Id>
KIV_SSE2_STEP __m128i EncodeFour(__m128i c) {
  using T = PixelKernels::FormatTraits<Id>;
  if constexpr (kWorkingLayout<Id>) return _mm_and_si128(c, Splat(0xFFFFFF));
  const __m128i byte = Splat(0xFF);
  return _mm_or_si128(
      _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(c, 16), byte), T::kRed.shift),
                   _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(c, 8), byte), T::kGreen.shift)),
      _mm_slli_epi32(_mm_and_si128(c, byte), T::kBlue.shift));
}

// The source colours with, under a coverage row, their alphas replaced by the table's products;
// an alpha of 0 leaves a pixel alone and 255 stores it.
template <bool Covered>
KIV_SSE2_STEP XFOURREAD ReadCovered(const uint32_t* source, const uint8_t* coverage) {
  if constexpr (Covered) {
    uint32_t s[4];
    for (int32_t k = 0; k < 4; ++k) s[k] = CoveredSource(source, coverage, k);
    return PixelKernels::ReadFour<false>(s, nullptr);
  } else {
    return PixelKernels::ReadFour<false>(source, nullptr);
  }
}

// The own mix of these kernels on byte-field destinations, for the shared block loop. Their mix
// of alpha 0 or 255 is not the pixel or the colour itself, so both kinds are put back.
template <int32_t Id>
struct XMMXFORM {
  template <bool Covered>
  KIV_SSE2_STEP static XFOURREAD Read(const uint32_t* source, const uint8_t* coverage) {
    return ReadCovered<Covered>(source, coverage);
  }
  KIV_SSE2_STEP static __m128i Opaque(__m128i s) { return EncodeFour<Id>(s); }
  KIV_SSE2_STEP static __m128i Mix(__m128i d, const XFOURSOURCE& four) {
    __m128i mixed = EncodeFour<Id>(MixFour(four.s, DecodeFour<Id>(d)));
    if (four.opaque != 0)
      mixed = Select(_mm_cmpeq_epi32(_mm_srli_epi32(four.s, 24), Splat(255)), Opaque(four.s), mixed);
    return PixelKernels::KeepSkipped(d, four, mixed);
  }
  KIV_SSE2_STEP static void MixEight(uint8_t* at, const XFOURREAD& low, const XFOURREAD& high) {
    Store(at, EncodeFour<Id>(MixFour(low.s, DecodeFour<Id>(Load(at)))));
    Store(at + 16, EncodeFour<Id>(MixFour(high.s, DecodeFour<Id>(Load(at + 16)))));
  }
};

// Byte-field destinations are read, mixed and written four at a time, eight source pixels decided
// per step; the others are converted pixel by pixel around the mix of four.
template <int32_t Id>
KIV_SSE2_ENTRY void BlendOverInBlocks(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                                      const uint8_t* coverage) {
  int32_t i = 0;
  if constexpr (kWordFields<Id>) {
    uint8_t* first = row + static_cast<size_t>(x) * 4;
    i = coverage != nullptr ? PixelKernels::OverInEights<XMMXFORM<Id>, true>(first, count, source, coverage)
                            : PixelKernels::OverInEights<XMMXFORM<Id>, false>(first, count, source, nullptr);
  } else {
    for (; i + 4 <= count; i += 4) {
      const XFOURSOURCE four =
          PixelKernels::Classify(coverage != nullptr ? ReadCovered<true>(source + i, coverage + i)
                                                     : ReadCovered<false>(source + i, nullptr));
      if (four.skipped == kAllLanes) continue;
      uint32_t words[4], d[4], r[4];
      Store(words, four.s);
      if (four.opaque == kAllLanes) {
        for (int32_t k = 0; k < 4; ++k) SaveColour<Id>(row, x + i + k, words[k], nullptr);
        continue;
      }
      for (int32_t k = 0; k < 4; ++k) d[k] = ReadDestination<Id>(row, x + i + k);
      Store(r, MixFour(four.s, Load(d)));
      for (int32_t k = 0; k < 4; ++k) {
        const uint32_t a = words[k] >> 24;
        if (a == 255)
          SaveColour<Id>(row, x + i + k, words[k], nullptr);
        else if (a != 0)
          SaveColour<Id>(row, x + i + k, r[k], nullptr);
      }
    }
  }
  for (; i < count; ++i) BlendPixel<Id>(row, x + i, CoveredSource(source, coverage, i));
}

#endif

#if defined(KIV_SIMD_MMX)

// One pixel per register, its four channels in 16-bit lanes.
KIV_TARGET_MMX uint32_t MixOne(uint32_t s, uint32_t d, uint32_t a) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 s16 = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(s)), zero);
  const __m64 d16 = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(d)), zero);
  const __m64 t = _mm_add_pi16(_mm_mullo_pi16(s16, _mm_set1_pi16(static_cast<short>(a))),
                               _mm_mullo_pi16(d16, _mm_set1_pi16(static_cast<short>(255 - a))));
  const __m64 r = _mm_srli_pi16(_mm_add_pi16(t, _mm_srli_pi16(t, 8)), 8);
  return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(r, zero)));
}

template <int32_t Id>
KIV_TARGET_MMX void BlendOverOneByOne(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                                      const uint8_t* coverage) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = CoveredSource(source, coverage, i);
    const uint32_t a = s >> 24;
    if (a == 255)
      SaveColour<Id>(row, x + i, s, nullptr);
    else if (a != 0)
      SaveColour<Id>(row, x + i, MixOne(s, ReadDestination<Id>(row, x + i), a), nullptr);
  }
  _mm_empty();
}

#endif

// X8R8G8B8 spans without coverage take eight pixels per step where the probe reports AVX2.
// x86_64 always has SSE2 and works in blocks. The 32-bit build does so only where the probe
// reports SSE2, and otherwise mixes one pixel at a time in MMX registers.
template <int32_t Id>
void BlendOverSimd(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
                   const XPALETTE* palette) {
#if defined(KIV_AVX2_FORMS)
  if constexpr (Id == IPIX_FMT_X8R8G8B8) {
    if (coverage == nullptr && PixelKernels::UseAvx2Form(count)) {
      const int32_t done = BlendOverOwnMixAvx2X8R8G8B8(row + static_cast<size_t>(x) * 4, count, source);
      if (done < count) BlendOverInBlocks<Id>(row, x + done, count - done, source + done, nullptr);
      return;
    }
  }
#endif
#if defined(KIV_SIMD_SSE2)
  (void)palette;
  BlendOverInBlocks<Id>(row, x, count, source, coverage);
#elif defined(KIV_SIMD_MMX)
  (void)palette;
  if (CpuHasSse2())
    BlendOverInBlocks<Id>(row, x, count, source, coverage);
  else
    BlendOverOneByOne<Id>(row, x, count, source, coverage);
#else
  BlendOverTwin<Id>(row, x, count, source, coverage, palette);
#endif
}

}  // namespace

#define KIV_MMX_BLEND_MEMBER(name) \
  constinit const IPIX_BLEND IPIX_BLEND_OVER_MMX_##name = &BlendOverSimd<IPIX_FMT_##name>;
IPIX_MMX_BLEND_FORMATS(KIV_MMX_BLEND_MEMBER)
#undef KIV_MMX_BLEND_MEMBER

#define KIV_MMX_BLEND_ROW(name) \
  {IPIX_FMT_##name, &BlendOverSimd<IPIX_FMT_##name>, &BlendOverTwin<IPIX_FMT_##name>},
constinit const std::array<XMMXBLENDROW, 12> IPIX_MMX_BLEND_ROWS = {
    {IPIX_MMX_BLEND_FORMATS(KIV_MMX_BLEND_ROW)}};
#undef KIV_MMX_BLEND_ROW

}  // namespace KivLib
