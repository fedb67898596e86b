#include "pixel/kernels/Avx2Kernels.h"

#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/SampleKernels.h"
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
    const XLEVELLANES lanes = LevelLanes(level, colour);
    keep = _mm256_set1_epi64x(static_cast<int64_t>(lanes.keep));
    add = _mm256_set1_epi64x(static_cast<int64_t>(lanes.add));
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
  if (alpha == 255 && count >= kStringStoreSpan) {
    StoreWords(first, colour, static_cast<size_t>(count));
    return;
  }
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
      _mm_prefetch(PrefetchAddress(at, 512), _MM_HINT_T0);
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

// Eight source pixels as source-over reads them: the colours, their effective alphas S, which are
// left alone (skip key 0) and which are stored as they stand (opaque key 255). With coverage c the
// effective alpha is (A x c^) >> 8, a product below 65536 and so the low 16 bits of each lane.
struct XEIGHTREAD {
  __m256i s, S, skip, opaque;
};

template <bool Covered>
KIV_AVX2_STEP XEIGHTREAD ReadEight(const uint32_t* source, const uint8_t* coverage) {
  const __m256i s = Load8(source);
  const __m256i alpha = _mm256_srli_epi32(s, 24), zero = _mm256_setzero_si256(),
                full = _mm256_set1_epi32(255);
  if constexpr (Covered) {
    const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage)));
    const __m256i weight = _mm256_add_epi32(c, _mm256_srli_epi32(c, 7));
    return {s, _mm256_srli_epi32(_mm256_mullo_epi16(alpha, weight), 8), _mm256_cmpeq_epi32(c, zero),
            _mm256_cmpeq_epi32(_mm256_and_si256(alpha, c), full)};
  } else {
    return {s, alpha, _mm256_cmpeq_epi32(alpha, zero), _mm256_cmpeq_epi32(alpha, full)};
  }
}

// (d x (256 - h) + s x h) >> 8 on the byte lanes of eight pixels, with twice each pixel's weight h
// in the low half of its 32-bit lane: the SSE2 form's mix, d + floor((s - d) x h / 256) as the high
// half of ((s - d) x 128) x 2h. Unpacking works within each 128-bit half, so the weights are spread
// to the same pixels by a byte shuffle.
KIV_AVX2_STEP __m256i MixEight(__m256i d, __m256i s, __m256i twice) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low_pixels = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                              1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i high_pixels = _mm256_add_epi8(low_pixels, _mm256_set1_epi8(8));
  const auto half = [&](__m256i d16, __m256i s16, __m256i h) KIV_TARGET_AVX2 {
    return _mm256_add_epi16(d16, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(s16, d16), 7), h));
  };
  return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero),
                                  _mm256_shuffle_epi8(twice, low_pixels)),
                             half(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero),
                                  _mm256_shuffle_epi8(twice, high_pixels)));
}

// Twice the weights w + (w >> 7) of up to 256.
KIV_AVX2_STEP __m256i TwiceWeights(__m256i w) {
  return _mm256_slli_epi32(_mm256_add_epi32(w, _mm256_srli_epi32(w, 7)), 1);
}

// Eight pixels per step, rows streamed as in the SSE2 form. X8R8G8B8 counts as opaque and mixes by S itself,
// writing its X byte 0. A8R8G8B8 mixes here only when all eight destinations lie on the source-over table's
// top level (alphas 248-255), where every entry has result alpha 255 and the factor floor(v x 255 / 63) of
// the source's level v = S >> 2, the high half of (v << 6) x 4145; other groups go to the SSE2 form. An
// effective alpha of 255 mixes to exactly the colour an opaque store writes, so only the pixels left alone
// are put back.
template <int32_t Id, bool Covered>
KIV_AVX2_ENTRY void BlendOverAvx2(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                                  const uint8_t* coverage, const XPALETTE* palette) {
  constexpr bool kAlpha = Id == IPIX_FMT_A8R8G8B8;
  static_assert(kAlpha || Id == IPIX_FMT_X8R8G8B8);
  const IPIX_BLEND sse2 = kAlpha ? IPIX_BLEND_OVER_SSE2_A8R8G8B8 : IPIX_BLEND_OVER_SSE2_X8R8G8B8;
  uint8_t* first = row + static_cast<size_t>(x) * 4;
  const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm_prefetch(PrefetchAddress(source + i, 512), _MM_HINT_T0);
    const XEIGHTREAD eight = ReadEight<Covered>(source + i, Covered ? coverage + i : nullptr);
    const int32_t skipped = _mm256_movemask_epi8(eight.skip);
    if (skipped == kAllLanes8) continue;
    uint8_t* at = first + static_cast<size_t>(i) * 4;
    // Runs left alone ask for no destination lines.
    _mm_prefetch(PrefetchAddress(at, 512), _MM_HINT_T0);
    if (_mm256_movemask_epi8(eight.opaque) == kAllLanes8) {
      Store8(at, kAlpha ? eight.s : _mm256_and_si256(eight.s, colour));
      continue;
    }
    const __m256i d = Load8(at);
    __m256i mixed;
    if constexpr (kAlpha) {
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(d, 27), _mm256_set1_epi32(31))) !=
          kAllLanes8) {
        sse2(row, x + i, 8, source + i, Covered ? coverage + i : nullptr, palette);
        continue;
      }
      const __m256i v64 = _mm256_slli_epi32(_mm256_and_si256(eight.S, _mm256_set1_epi32(0xFC)), 4);
      const __m256i factor = _mm256_mulhi_epu16(v64, _mm256_set1_epi32(4145));
      mixed = _mm256_or_si256(MixEight(d, eight.s, TwiceWeights(factor)), _mm256_set1_epi32(-16777216));
    } else {
      mixed = _mm256_and_si256(MixEight(d, eight.s, TwiceWeights(eight.S)), colour);
    }
    Store8(at, skipped == 0 ? mixed : _mm256_blendv_epi8(mixed, d, eight.skip));
  }
  if (i < count) sse2(row, x + i, count - i, source + i, Covered ? coverage + i : nullptr, palette);
}

// The X8R8G8B8 compositor that processor detection installs, with its own mix: each channel
// (s x a + d x (255 - a)) x 257 >> 16, the high half of the product by 257; alpha 0 leaves a pixel
// alone, alpha 255 stores it, and the X byte is written 0.
KIV_AVX2_STEP __m256i OwnMixHalf(__m256i s16, __m256i d16) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s16, a),
                                     _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

}  // namespace

KIV_AVX2_ENTRY int32_t BlendOverOwnMixAvx2X8R8G8B8(uint8_t* first, int32_t count, const uint32_t* source) {
  const __m256i zero = _mm256_setzero_si256(), colour = _mm256_set1_epi32(0xFFFFFF);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm_prefetch(PrefetchAddress(source + i, 512), _MM_HINT_T0);
    const __m256i s = Load8(source + i);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i skip = _mm256_cmpeq_epi32(alpha, zero);
    const int32_t skipped = _mm256_movemask_epi8(skip);
    if (skipped == kAllLanes8) continue;
    uint8_t* at = first + static_cast<size_t>(i) * 4;
    _mm_prefetch(PrefetchAddress(at, 512), _MM_HINT_T0);
    const __m256i opaque = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
    const __m256i stored = _mm256_and_si256(s, colour);
    if (_mm256_movemask_epi8(opaque) == kAllLanes8) {
      Store8(at, stored);
      continue;
    }
    const __m256i d = Load8(at);
    const __m256i mixed = _mm256_and_si256(
        _mm256_packus_epi16(OwnMixHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                            OwnMixHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero))),
        colour);
    Store8(at, _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, stored, opaque), d, skip));
  }
  return i;
}

namespace {

template <int32_t Id>
void BlendOverAvx2Entry(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                        const uint8_t* coverage, const XPALETTE* palette) {
  if (coverage != nullptr)
    BlendOverAvx2<Id, true>(row, x, count, source, coverage, palette);
  else
    BlendOverAvx2<Id, false>(row, x, count, source, nullptr, palette);
}

// Four tap pairs of one row as 64-bit lanes [a b | c d]. Broadcast loads and blends keep the
// shuffle unit free for the spreading that follows.
KIV_AVX2_STEP __m256i PairEverywhere(const uint8_t* p) {
  int64_t pair;
  std::memcpy(&pair, p, 8);
  return _mm256_set1_epi64x(pair);
}
KIV_AVX2_STEP __m256i PairLanes(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
  __m256i lanes = _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
  lanes = _mm256_blend_epi32(lanes, PairEverywhere(b), 0x0C);
  lanes = _mm256_blend_epi32(lanes, PairEverywhere(c), 0x30);
  return _mm256_blend_epi32(lanes, PairEverywhere(d), 0xC0);
}

// The first (Second false) or second tap pair of each 128-bit lane as eight words, the left and
// the right tap of each channel side by side: B left, B right, G left, and so on to A.
template <bool Second>
KIV_AVX2_STEP __m256i SpreadPair(__m256i lanes) {
  constexpr char o = Second ? 8 : 0;
  const __m256i order =
      _mm256_setr_epi8(o, -1, o + 4, -1, o + 1, -1, o + 5, -1, o + 2, -1, o + 6, -1, o + 3, -1, o + 7, -1, o,
                       -1, o + 4, -1, o + 1, -1, o + 5, -1, o + 2, -1, o + 6, -1, o + 3, -1, o + 7, -1);
  return _mm256_shuffle_epi8(lanes, order);
}

// MixTaps of two pixels, each channel less 128 in a 32-bit lane, from their taps as pair words
// (left and right tap of each channel side by side). The rows first: V = upper x (256 - fy) +
// lower x fy lies below 65536, so 16-bit lanes hold it exactly; V - 32768 is a signed word, and a
// multiply-add with (256 - fx, fx) gives the four taps' weighted sum less 2^23, whose bits 16 and
// up, taken signed, are the channel less 128.
KIV_AVX2_STEP __m256i MixPairWords8(__m256i upper, __m256i lower, __m256i keep, __m256i take,
                                    __m256i columns) {
  const __m256i v =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(upper, keep), _mm256_mullo_epi16(lower, take)),
                       _mm256_set1_epi16(-32768));
  return _mm256_srai_epi32(_mm256_madd_epi16(v, columns), 16);
}

// Positions p + i d of eight pixels, wrapping as the line's own do.
KIV_AVX2_STEP __m256i Positions8(uint32_t p, int32_t d) {
  const auto at = [p, d](uint32_t i) { return static_cast<int>(p + i * static_cast<uint32_t>(d)); };
  return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// The fractions of eight positions, one to each 32-bit lane.
KIV_AVX2_STEP __m256i Fractions8(__m256i p) {
  return _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(255));
}

// Pixels K and K + 4 of eight: their two spread rows mixed by their own weights, which are the
// 32-bit lanes K of `takes` (row fraction in both words) and `columns`. A scale line has one row
// fraction for all, so `takes` and `keeps` are used as they stand: the shuffles would only copy
// them, on the unit the spreading already keeps busy.
template <int32_t K, bool Affine>
KIV_AVX2_STEP __m256i MixLanes(const __m256i (&upper)[2], const __m256i (&lower)[2], __m256i takes,
                               __m256i keeps, __m256i columns) {
  constexpr int32_t kLane = K * 0x55;
  __m256i take = takes, keep = keeps;
  if constexpr (Affine) {
    take = _mm256_shuffle_epi32(takes, kLane);
    keep = _mm256_sub_epi16(_mm256_set1_epi16(256), take);
  }
  return MixPairWords8(SpreadPair<K % 2 == 1>(upper[K / 2]), SpreadPair<K % 2 == 1>(lower[K / 2]), keep, take,
                       _mm256_shuffle_epi32(columns, kLane));
}

// Eight pixels at a time, the last ones by the SSE2 form. The positions of the eight are worked
// out in one register; registers hold pixels k and k + 4 in their two lanes, so that the final
// packs leave the eight in order.
template <typename Walk>
KIV_AVX2_STEP void BilinearAvx2(uint32_t* out, int32_t count, Walk walk, uint32_t opaque) {
  constexpr bool kAffine = Walk::kAffine;
  const __m256i or_bits = _mm256_set1_epi32(static_cast<int>(opaque));
  __m256i u = Positions8(walk.u, walk.du);
  const __m256i du = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(walk.du)));
  // An affine line's positions down the source and its row weights, which it works out per
  // pixel; a scale line's one row weight.
  __m256i v = _mm256_setzero_si256(), dv = _mm256_setzero_si256(), takes = _mm256_setzero_si256(),
          keeps = _mm256_setzero_si256();
  if constexpr (kAffine) {
    v = Positions8(walk.v, walk.dv);
    dv = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(walk.dv)));
  } else {
    takes = _mm256_set1_epi16(static_cast<short>(walk.fy));
    keeps = _mm256_set1_epi16(static_cast<short>(256 - walk.fy));
  }
  alignas(32) uint32_t offsets[8], lines[8];
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_slli_epi32(_mm256_srli_epi32(u, 16), 2));
    const __m256i fx = Fractions8(u);
    const __m256i weights =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(fx, 16), fx), _mm256_set1_epi32(256));
    u = _mm256_add_epi32(u, du);
    if constexpr (kAffine) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(lines), _mm256_srli_epi32(v, 16));
      const __m256i fy = Fractions8(v);
      takes = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
      v = _mm256_add_epi32(v, dv);
    }
    // Offsets and rows are read back through memory: the compiler would otherwise take them out
    // of the register lane by lane, two instructions each.
    asm volatile("" ::: "memory");
    const uint8_t* up[8];
    const uint8_t* low[8];
    if constexpr (kAffine) {
      for (int32_t k = 0; k < 8; ++k) {
        up[k] = walk.rows[lines[k]] + offsets[k];
        low[k] = walk.rows[lines[k] + 1] + offsets[k];
      }
    } else {
      for (int32_t k = 0; k < 8; ++k) {
        up[k] = walk.upper + offsets[k];
        low[k] = walk.lower + offsets[k];
      }
    }
    const __m256i upper[2] = {PairLanes(up[0], up[1], up[4], up[5]), PairLanes(up[2], up[3], up[6], up[7])};
    const __m256i lower[2] = {PairLanes(low[0], low[1], low[4], low[5]),
                              PairLanes(low[2], low[3], low[6], low[7])};
    // The channels less 128 pack as signed bytes; flipping their top bits adds the 128 back.
    const __m256i packed =
        _mm256_packs_epi16(_mm256_packs_epi32(MixLanes<0, kAffine>(upper, lower, takes, keeps, weights),
                                              MixLanes<1, kAffine>(upper, lower, takes, keeps, weights)),
                           _mm256_packs_epi32(MixLanes<2, kAffine>(upper, lower, takes, keeps, weights),
                                              MixLanes<3, kAffine>(upper, lower, takes, keeps, weights)));
    Store8(out + i, _mm256_or_si256(
                        _mm256_xor_si256(packed, _mm256_set1_epi32(static_cast<int>(0x80808080u))), or_bits));
  }
  if (i == count) return;
  walk = walk.After(i);
  if constexpr (kAffine)
    IPIX_BILINEAR_AFFINE_SSE2(out + i, count - i, walk.rows, walk.u, walk.v, walk.du, walk.dv, opaque);
  else
    IPIX_BILINEAR_SCALE_SSE2(out + i, count - i, walk.upper, walk.lower, walk.fy, walk.u, walk.du, opaque);
}

KIV_AVX2_ENTRY void BilinearScaleAvx2(uint32_t* out, int32_t count, const uint8_t* upper,
                                      const uint8_t* lower, uint32_t fy, uint32_t u, int32_t du,
                                      uint32_t opaque) {
  BilinearAvx2(out, count, XSCALEWALK{upper, lower, u, fy, du}, opaque);
}

KIV_AVX2_ENTRY void BilinearAffineAvx2(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u,
                                       uint32_t v, int32_t du, int32_t dv, uint32_t opaque) {
  BilinearAvx2(out, count, XAFFINEWALK{rows, u, v, du, dv}, opaque);
}

}  // namespace

constinit const IPIX_BLEND IPIX_BLEND_OVER_AVX2_A8R8G8B8 = &BlendOverAvx2Entry<IPIX_FMT_A8R8G8B8>;
constinit const IPIX_BLEND IPIX_BLEND_OVER_AVX2_X8R8G8B8 = &BlendOverAvx2Entry<IPIX_FMT_X8R8G8B8>;
constinit const IPIX_FILL IPIX_FILL_OVER_AVX2_A8R8G8B8 = &FillOverAvx2<IPIX_FMT_A8R8G8B8>;
constinit const IPIX_SCALE_BILINEAR IPIX_BILINEAR_SCALE_AVX2 = &BilinearScaleAvx2;
constinit const IPIX_AFFINE_BILINEAR IPIX_BILINEAR_AFFINE_AVX2 = &BilinearAffineAvx2;

}  // namespace KivLib

#endif
