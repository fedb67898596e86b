// The SSE2 steps the vector compositors share: loads and stores at any address, lane masks, the
// reading of four source pixels with their coverage, and the block loop of source-over, which
// passes over runs of transparent pixels and stores runs of opaque ones without reading the
// destination. Each compositor brings its own mix. Only for functions built for SSE2.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/kernels/SimdTarget.h"

#if defined(KIV_SSE2_FORMS)

namespace KivLib::PixelKernels {

#define KIV_SSE2_STEP [[gnu::always_inline]] inline KIV_TARGET_SSE2

// Four 32-bit pixels (or eight 16-bit ones) per register; rows and spans may sit at any address.
KIV_SSE2_STEP __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
KIV_SSE2_STEP void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
KIV_SSE2_STEP __m128i Splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
KIV_SSE2_STEP int32_t Bits(__m128i mask) { return _mm_movemask_epi8(mask); }
inline constexpr int32_t kAllLanes = 0xFFFF;

// Rows too long for the cache are streamed: their pixels a few blocks ahead are asked for early.
KIV_SSE2_STEP void Prefetch(const void* p) { _mm_prefetch(PrefetchAddress(p, 512), _MM_HINT_T0); }

// Lane by lane: where the mask is set a, elsewhere b.
KIV_SSE2_STEP __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Four coverage bytes, one to each 32-bit lane.
KIV_SSE2_STEP __m128i CoverageFour(const uint8_t* coverage) {
  uint32_t bytes;
  std::memcpy(&bytes, coverage, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
}

// w + (w >> 7) in each 32-bit lane.
KIV_SSE2_STEP __m128i WeightFour(__m128i w) { return _mm_add_epi32(w, _mm_srli_epi32(w, 7)); }

// (a x b) >> 8 in each 32-bit lane, for products below 65536: the low 16-bit product is the whole.
KIV_SSE2_STEP __m128i ScaleFour(__m128i a, __m128i b) { return _mm_srli_epi32(_mm_mullo_epi16(a, b), 8); }

// Four source pixels as a compositor reads them: the colours, their effective alphas, and two keys
// in 32-bit lanes: a pixel whose skip key is 0 is left alone, one whose opaque key is 255 takes
// the colour as it stands.
struct XFOURREAD {
  __m128i s, S, skip_key, opaque_key;
};

// Without coverage the alpha is the effective alpha and both keys. With coverage c, c = 0 leaves a
// pixel alone, alpha and coverage 255 store it, and the effective alpha is (A x c^) >> 8.
template <bool Covered>
KIV_SSE2_STEP XFOURREAD ReadFour(const uint32_t* source, const uint8_t* coverage) {
  XFOURREAD four;
  four.s = Load(source);
  const __m128i alpha = _mm_srli_epi32(four.s, 24);
  if constexpr (Covered) {
    const __m128i c = CoverageFour(coverage);
    four.skip_key = c;
    four.opaque_key = _mm_and_si128(alpha, c);
    four.S = ScaleFour(alpha, WeightFour(c));
  } else {
    four.skip_key = four.opaque_key = four.S = alpha;
  }
  return four;
}

// Four source pixels and what they ask of the destination: which pixels are left alone, whether
// all four are stored as they stand, and the effective alphas of the rest.
struct XFOURSOURCE {
  __m128i s, S, skip;
  int32_t skipped, opaque;
};

KIV_SSE2_STEP XFOURSOURCE Classify(const XFOURREAD& four) {
  const __m128i skip = _mm_cmpeq_epi32(four.skip_key, _mm_setzero_si128());
  return {four.s, four.S, skip, Bits(skip), Bits(_mm_cmpeq_epi32(four.opaque_key, Splat(255)))};
}

// The mixed pixels, except that those left alone keep the destination's bytes.
KIV_SSE2_STEP __m128i KeepSkipped(__m128i d, const XFOURSOURCE& four, __m128i mixed) {
  return four.skipped == 0 ? mixed : Select(four.skip, d, mixed);
}

// Four destination pixels at `at` under four source pixels. Form gives Opaque(s), the pixels an
// opaque store writes, Mix(d, four), the four pixels written over d otherwise, and MixEight(at,
// low, high), which mixes eight pixels none of which is left alone or stored as it stands.
template <typename Form>
KIV_SSE2_STEP void OverFourPixels(uint8_t* at, const XFOURSOURCE& four) {
  if (four.skipped == kAllLanes) return;
  if (four.opaque == kAllLanes) {
    Store(at, Form::Opaque(four.s));
    return;
  }
  Store(at, Form::Mix(Load(at), four));
}

// Eight source pixels per step, Form::Read<Covered> reading four at a time. Their keys are
// compared as eight 16-bit lanes, so that runs of transparent or opaque pixels and runs needing
// the mix are told apart in a few steps. Returns how many pixels it has done, a multiple of 4.
template <typename Form, bool Covered>
KIV_SSE2_STEP int32_t OverInEights(uint8_t* first, int32_t count, const uint32_t* source,
                                   const uint8_t* coverage) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint8_t* at = first + static_cast<size_t>(i) * 4;
    Prefetch(source + i);
    const XFOURREAD low = Form::template Read<Covered>(source + i, Covered ? coverage + i : nullptr);
    const XFOURREAD high = Form::template Read<Covered>(source + i + 4, Covered ? coverage + i + 4 : nullptr);
    const int32_t skipped =
        Bits(_mm_cmpeq_epi16(_mm_packs_epi32(low.skip_key, high.skip_key), _mm_setzero_si128()));
    if (skipped == kAllLanes) continue;
    // Runs left alone ask for no destination lines.
    Prefetch(at);
    const int32_t opaque =
        Bits(_mm_cmpeq_epi16(_mm_packs_epi32(low.opaque_key, high.opaque_key), _mm_set1_epi16(255)));
    if (opaque == kAllLanes) {
      Store(at, Form::Opaque(low.s));
      Store(at + 16, Form::Opaque(high.s));
      continue;
    }
    if ((skipped | opaque) == 0) {
      Form::MixEight(at, low, high);
      continue;
    }
    OverFourPixels<Form>(at, Classify(low));
    OverFourPixels<Form>(at + 16, Classify(high));
  }
  if (i + 4 <= count) {
    OverFourPixels<Form>(
        first + static_cast<size_t>(i) * 4,
        Classify(Form::template Read<Covered>(source + i, Covered ? coverage + i : nullptr)));
    i += 4;
  }
  return i;
}

}  // namespace KivLib::PixelKernels

#endif
