#include "pixel/kernels/Sse2Kernels.h"

#include <algorithm>

#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/FillKernels.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/SampleKernels.h"
#include "pixel/kernels/Sse2Steps.h"

#if defined(KIV_SSE2_FORMS)

namespace KivLib {

namespace {

using namespace PixelKernels;

// (d x (256 - h) + s x h) >> 8 for the eight byte lanes of two pixels widened to 16 bits, with
// twice each pixel's weight h spread over its lanes. That is d + floor((s - d) x h / 256), and the
// high half of the signed product ((s - d) x 128) x 2h is exactly that floored quotient.
KIV_SSE2_STEP __m128i MixHalf(__m128i d16, __m128i s16, __m128i twice_h16) {
  return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s16, d16), 7), twice_h16));
}

// Twice the weights of four pixels, given as the low or high four of eight 16-bit lanes, spread
// over the byte lanes of their two registers: pixels 0 and 1 in the first, 2 and 3 in the second.
template <bool High>
KIV_SSE2_STEP void Spread(__m128i twice, __m128i& first, __m128i& second) {
  const __m128i pairs = High ? _mm_unpackhi_epi16(twice, twice) : _mm_unpacklo_epi16(twice, twice);
  first = _mm_unpacklo_epi32(pairs, pairs);
  second = _mm_unpackhi_epi32(pairs, pairs);
}

// Every byte of four pixels moved from d towards s by its pixel's weight h/256, given as twice the
// weights of the eight 16-bit lanes: MixColour of the twin, on all four bytes.
template <bool High>
KIV_SSE2_STEP __m128i MixSpread(__m128i d, __m128i s, __m128i twice) {
  const __m128i zero = _mm_setzero_si128();
  __m128i first, second;
  Spread<High>(twice, first, second);
  return _mm_packus_epi16(MixHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), first),
                          MixHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), second));
}

// Weights w + (w >> 7) of up to 256 for eight 16-bit lanes, doubled.
KIV_SSE2_STEP __m128i TwiceWeights(__m128i w) {
  return _mm_slli_epi16(_mm_add_epi16(w, _mm_srli_epi16(w, 7)), 1);
}

// The same for four pixels whose weights h are 32-bit lanes.
KIV_SSE2_STEP __m128i MixFour(__m128i d, __m128i s, __m128i h) {
  const __m128i twice = _mm_slli_epi32(h, 1);
  return MixSpread<false>(d, s, _mm_packs_epi32(twice, twice));
}

// The source-over table entries of four destination alphas under four effective source alphas S,
// each as factor | result alpha << 8.
KIV_SSE2_STEP __m128i OverEntries(__m128i d, __m128i S) {
  const __m128i index = _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(d, 27), 6), _mm_srli_epi32(S, 2));
  const auto entry = [](int32_t at) {
    uint16_t both;
    std::memcpy(&both, &IPIX_SOURCE_OVER_TABLE[at], 2);
    return both;
  };
  __m128i entries = _mm_cvtsi32_si128(entry(_mm_cvtsi128_si32(index)));
  entries = _mm_insert_epi16(entries, entry(_mm_extract_epi16(index, 2)), 2);
  entries = _mm_insert_epi16(entries, entry(_mm_extract_epi16(index, 4)), 4);
  return _mm_insert_epi16(entries, entry(_mm_extract_epi16(index, 6)), 6);
}

// On the table's top destination level (alpha 248-255) every entry has result alpha 255 and the
// source's 6-bit level as its factor: floor(v x 255 / 63) for v = S >> 2, which is the high half of
// (v << 6) x 4145. A test holds this equal to the table's 64 entries. Eight effective alphas in
// 16-bit lanes give twice the weights of the factors.
KIV_SSE2_STEP __m128i TopLevelTwiceWeights(__m128i S8) {
  const __m128i v64 = _mm_slli_epi16(_mm_and_si128(S8, _mm_set1_epi16(0xFC)), 4);
  return TwiceWeights(_mm_mulhi_epu16(v64, _mm_set1_epi16(4145)));
}

// Whether all four destination alphas lie on the table's top level.
KIV_SSE2_STEP bool AtTopLevel(__m128i d) {
  return Bits(_mm_cmpeq_epi32(_mm_srli_epi32(d, 27), Splat(31))) == kAllLanes;
}

// Source-over onto four A8R8G8B8 pixels of the top level, High choosing the four of eight weights.
template <bool High>
KIV_SSE2_STEP __m128i OverTopLevel(__m128i d, __m128i s, __m128i twice) {
  return _mm_or_si128(MixSpread<High>(d, s, twice), Splat(0xFF000000u));
}

// Source-over of four straight colours s with effective alphas S onto four pixels d of format Id.
// A8R8G8B8 mixes by the table's factor and takes the table's alpha; X8R8G8B8 counts as opaque,
// mixes by S itself and writes its X byte 0.
template <int32_t Id>
KIV_SSE2_STEP __m128i OverFour(__m128i d, __m128i s, __m128i S) {
  const __m128i colour = Splat(0xFFFFFFu);
  if constexpr (Id == IPIX_FMT_A8R8G8B8) {
    if (AtTopLevel(d)) return OverTopLevel<false>(d, s, TopLevelTwiceWeights(_mm_packs_epi32(S, S)));
    const __m128i entries = OverEntries(d, S);
    const __m128i factor = _mm_and_si128(entries, Splat(0xFFu));
    const __m128i alpha = _mm_slli_epi32(_mm_srli_epi32(entries, 8), 24);
    return _mm_or_si128(_mm_and_si128(MixFour(d, s, WeightFour(factor)), colour), alpha);
  } else {
    static_assert(Id == IPIX_FMT_X8R8G8B8);
    return _mm_and_si128(MixFour(d, s, WeightFour(S)), colour);
  }
}

// An opaque colour as written: itself, or with the X byte 0.
template <int32_t Id>
KIV_SSE2_STEP __m128i OpaqueFour(__m128i s) {
  if constexpr (Id == IPIX_FMT_A8R8G8B8) return s;
  return _mm_and_si128(s, Splat(0xFFFFFFu));
}

// The mix of four pixels of format Id under their effective alphas, for the shared block loop.
template <int32_t Id>
struct XOVERFORM {
  template <bool Covered>
  KIV_SSE2_STEP static XFOURREAD Read(const uint32_t* source, const uint8_t* coverage) {
    return ReadFour<Covered>(source, coverage);
  }
  KIV_SSE2_STEP static __m128i Opaque(__m128i s) { return OpaqueFour<Id>(s); }
  // An effective alpha of 255 mixes to exactly the colour an opaque store writes: it weighs 256,
  // and every table entry for it has factor 255 and result alpha 255. So only the pixels left alone
  // need keeping.
  KIV_SSE2_STEP static __m128i Mix(__m128i d, const XFOURSOURCE& four) {
    return KeepSkipped(d, four, OverFour<Id>(d, four.s, four.S));
  }
  // Eight translucent pixels share the weights' arithmetic in 16-bit lanes, and over opaque
  // destinations, the common case, one test of the destination level.
  KIV_SSE2_STEP static void MixEight(uint8_t* at, const XFOURREAD& low, const XFOURREAD& high) {
    const __m128i d_low = Load(at), d_high = Load(at + 16);
    const __m128i S8 = _mm_packs_epi32(low.S, high.S);
    if constexpr (Id == IPIX_FMT_A8R8G8B8) {
      if (!AtTopLevel(_mm_and_si128(d_low, d_high))) {
        Store(at, OverFour<Id>(d_low, low.s, low.S));
        Store(at + 16, OverFour<Id>(d_high, high.s, high.S));
        return;
      }
      const __m128i twice = TopLevelTwiceWeights(S8);
      Store(at, OverTopLevel<false>(d_low, low.s, twice));
      Store(at + 16, OverTopLevel<true>(d_high, high.s, twice));
    } else {
      const __m128i twice = TwiceWeights(S8), colour = Splat(0xFFFFFFu);
      Store(at, _mm_and_si128(MixSpread<false>(d_low, low.s, twice), colour));
      Store(at + 16, _mm_and_si128(MixSpread<true>(d_high, high.s, twice), colour));
    }
  }
};

// The last count mod 4 pixels go to the twin.
template <int32_t Id>
KIV_SSE2_ENTRY void BlendOverSse2(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                                  const uint8_t* coverage, const XPALETTE* palette) {
  uint8_t* first = row + static_cast<size_t>(x) * 4;
  const int32_t done = coverage != nullptr
                           ? OverInEights<XOVERFORM<Id>, true>(first, count, source, coverage)
                           : OverInEights<XOVERFORM<Id>, false>(first, count, source, nullptr);
  if (done < count)
    BlendOverPortable<Id>(row, x + done, count - done, source + done,
                          coverage != nullptr ? coverage + done : nullptr, palette);
}

// A translucent colour without coverage over destinations whose four alphas share one level of the
// source-over table: one weight per byte lane, kept until the level changes; the alpha lanes keep
// nothing of the destination and add the table's alpha.
struct XLEVELMIX {
  __m128i keep, add;

  KIV_SSE2_STEP void Set(int32_t level, uint32_t colour) {
    const XLEVELLANES lanes = LevelLanes(level, colour);
    keep = _mm_set1_epi64x(static_cast<int64_t>(lanes.keep));
    add = _mm_set1_epi64x(static_cast<int64_t>(lanes.add));
  }
  KIV_SSE2_STEP __m128i Half(__m128i d16) const {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, keep), add), 8);
  }
  KIV_SSE2_STEP __m128i Apply(__m128i d) const {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero)), Half(_mm_unpackhi_epi8(d, zero)));
  }
};

// The filler's frames: without coverage an opaque colour is stored into every pixel and a
// translucent one mixes with S = A; with coverage, c = 0 leaves a pixel alone, an opaque colour
// takes S = c and is stored where c = 255, a translucent one takes S = (c x A^) >> 8.
template <int32_t Id>
KIV_SSE2_ENTRY void FillOverSse2(uint8_t* row, int32_t x, int32_t count, uint32_t colour,
                                 const uint8_t* coverage, const XPALETTE* palette) {
  static_assert(Id == IPIX_FMT_A8R8G8B8);
  const uint32_t alpha = colour >> 24;
  if (alpha == 0 || count <= 0) return;
  uint8_t* first = row + static_cast<size_t>(x) * 4;
  const __m128i zero = _mm_setzero_si128(), full = Splat(255), s = Splat(colour);
  int32_t i = 0;
  if (coverage == nullptr && alpha == 255) {
    if (count >= kStringStoreSpan) {
      StoreWords(first, colour, static_cast<size_t>(count));
      return;
    }
    // The colour itself in every pixel, thirty-two at a time.
    for (; i + 32 <= count; i += 32) {
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      for (int32_t k = 0; k < 128; k += 16) Store(at + k, s);
    }
    for (; i + 4 <= count; i += 4) Store(first + static_cast<size_t>(i) * 4, s);
  } else if (coverage == nullptr) {
    const __m128i S = Splat(alpha);
    XLEVELMIX mix{};
    __m128i level = Splat(0xFFFFFFFFu);
    // Four pixels at a time; a group whose level is not the one set up takes its own, or when its
    // pixels differ, the table for each.
    const auto four = [&](uint8_t* at, __m128i d) KIV_TARGET_SSE2 {
      const __m128i here = _mm_srli_epi32(d, 27);
      if (Bits(_mm_cmpeq_epi32(here, level)) != kAllLanes) {
        if (Bits(_mm_cmpeq_epi32(here, _mm_shuffle_epi32(here, 0))) != kAllLanes) {
          Store(at, OverFour<Id>(d, s, S));
          return;
        }
        level = _mm_shuffle_epi32(here, 0);
        mix.Set(_mm_cvtsi128_si32(here), colour);
      }
      Store(at, mix.Apply(d));
    };
    for (; i + 8 <= count; i += 8) {
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      Prefetch(at);
      const __m128i d_low = Load(at), d_high = Load(at + 16);
      const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_srli_epi32(d_low, 27), level),
                                         _mm_cmpeq_epi32(_mm_srli_epi32(d_high, 27), level));
      if (Bits(same) == kAllLanes) {
        Store(at, mix.Apply(d_low));
        Store(at + 16, mix.Apply(d_high));
        continue;
      }
      four(at, d_low);
      four(at + 16, d_high);
    }
    if (i + 4 <= count) {
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      four(at, Load(at));
      i += 4;
    }
  } else {
    // In 16-bit lanes, so that it scales eight coverage values or four 32-bit ones alike.
    const __m128i weight = _mm_set1_epi16(static_cast<short>(Weight(alpha)));
    const auto covered_four = [&](uint8_t* at, const uint8_t* c_at) KIV_TARGET_SSE2 {
      const __m128i c = CoverageFour(c_at);
      const __m128i skip = _mm_cmpeq_epi32(c, zero);
      const int32_t opaque = alpha == 255 ? Bits(_mm_cmpeq_epi32(c, full)) : 0;
      OverFourPixels<XOVERFORM<Id>>(at,
                                    {s, alpha == 255 ? c : ScaleFour(c, weight), skip, Bits(skip), opaque});
    };
    // Eight pixels at a time, as text asks: a group without coverage is passed over, one fully
    // covered by an opaque colour stored, and one over opaque destinations mixed with the weights
    // of all eight worked out together. The mix of S = 255 is the colour as it stands, so only
    // the pixels left alone are put back.
    for (; i + 8 <= count; i += 8) {
      const __m128i c8 =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)), zero);
      const __m128i skip8 = _mm_cmpeq_epi16(c8, zero);
      if (Bits(skip8) == kAllLanes) continue;
      uint8_t* at = first + static_cast<size_t>(i) * 4;
      if (alpha == 255 && Bits(_mm_cmpeq_epi16(c8, _mm_set1_epi16(255))) == kAllLanes) {
        Store(at, s);
        Store(at + 16, s);
        continue;
      }
      const __m128i d_low = Load(at), d_high = Load(at + 16);
      if (AtTopLevel(_mm_and_si128(d_low, d_high))) {
        const __m128i S8 = alpha == 255 ? c8 : _mm_srli_epi16(_mm_mullo_epi16(c8, weight), 8);
        const __m128i twice = TopLevelTwiceWeights(S8);
        Store(at, Select(_mm_unpacklo_epi16(skip8, skip8), d_low, OverTopLevel<false>(d_low, s, twice)));
        Store(at + 16,
              Select(_mm_unpackhi_epi16(skip8, skip8), d_high, OverTopLevel<true>(d_high, s, twice)));
        continue;
      }
      covered_four(at, coverage + i);
      covered_four(at + 16, coverage + i + 4);
    }
    if (i + 4 <= count) {
      covered_four(first + static_cast<size_t>(i) * 4, coverage + i);
      i += 4;
    }
  }
  if (i < count)
    FillOverPortable<Id>(row, x + i, count - i, colour, coverage != nullptr ? coverage + i : nullptr,
                         palette);
}

// An R5G6B5 pixel by the closed form of its two byte tables. Red and blue are the 5-bit levels
// floor(v x 255 / 31) = (v x 1053) >> 7. Green is the OR of the levels of its low three bits,
// floor(v x 255 / 63) = 4v there, and of its high three bits in place, (v x 259) >> 6 for the
// multiples of 8; a test holds both forms equal over all 65536 values.
KIV_SSE2_STEP __m128i Level5(__m128i v) {
  return _mm_srli_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(1053)), 7);
}

template <int32_t Id>
KIV_SSE2_ENTRY void FetchLutSse2(const uint8_t* row, int32_t x, int32_t count, uint32_t* out,
                                 const XPALETTE* palette) {
  static_assert(Id == IPIX_FMT_R5G6B5);
  const uint8_t* first = row + static_cast<size_t>(x) * 2;
  const __m128i five = _mm_set1_epi16(31);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = Load(first + static_cast<size_t>(i) * 2);
    const __m128i red = Level5(_mm_srli_epi16(v, 11));
    const __m128i blue = Level5(_mm_and_si128(v, five));
    const __m128i g = _mm_srli_epi16(v, 5);
    const __m128i green_low = _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(7)), 2);
    const __m128i green_high =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(g, _mm_set1_epi16(56)), _mm_set1_epi16(259)), 6);
    const __m128i green_blue = _mm_or_si128(blue, _mm_slli_epi16(_mm_or_si128(green_low, green_high), 8));
    const __m128i alpha_red = _mm_or_si128(red, _mm_set1_epi16(static_cast<short>(0xFF00)));
    Store(out + i, _mm_unpacklo_epi16(green_blue, alpha_red));
    Store(out + i + 4, _mm_unpackhi_epi16(green_blue, alpha_red));
  }
  if (i < count) FetchLutPortable<Id>(row, x + i, count - i, out + i, palette);
}

// The taps of one pixel as two registers of eight words, the upper and the lower tap of each
// channel side by side: B upper, B lower, G upper, and so on; the left taps in `left`, the right
// ones in `right`.
KIV_SSE2_STEP void TapColumns(const uint8_t* upper, const uint8_t* lower, __m128i& left, __m128i& right) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i both = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower)));
  left = _mm_unpacklo_epi8(both, zero);
  right = _mm_unpackhi_epi8(both, zero);
}

KIV_SSE2_STEP __m128i WeightPairs(uint32_t fraction) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(IPIX_BILINEAR_WEIGHT_PAIRS[fraction].data()));
}

// MixTaps of one pixel, each channel less 128 in a 32-bit lane. The columns first: a multiply-add
// with (256 - fy, fy) gives V = upper x (256 - fy) + lower x fy below 65536, the left column's in
// the low word of each lane and the right one's moved to the high word. Less 32768 each is a
// signed word, and a multiply-add with (256 - fx, fx) gives the weighted sum of the four taps
// less 2^23, so that bits 16 and up, taken signed, are the channel less 128.
KIV_SSE2_STEP __m128i MixTapColumns(__m128i left, __m128i right, __m128i rows, __m128i columns) {
  const __m128i v = _mm_or_si128(_mm_madd_epi16(left, rows), _mm_slli_epi32(_mm_madd_epi16(right, rows), 16));
  return _mm_srai_epi32(_mm_madd_epi16(_mm_xor_si128(v, Splat(0x80008000u)), columns), 16);
}

// Four pixels at a time, the last ones by the portable version.
template <typename Walk>
KIV_SSE2_STEP void BilinearSse2(uint32_t* out, int32_t count, Walk walk, uint32_t opaque) {
  const __m128i or_bits = Splat(opaque);
  __m128i fixed_rows = _mm_setzero_si128();
  if constexpr (!Walk::kAffine) fixed_rows = WeightPairs(walk.fy);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i mixed[4];
    for (__m128i& pixel : mixed) {
      const XBILINEARTAPS t = walk.Next();
      __m128i left, right;
      TapColumns(t.upper, t.lower, left, right);
      pixel = MixTapColumns(left, right, Walk::kAffine ? WeightPairs(t.fy) : fixed_rows, WeightPairs(t.fx));
    }
    // The channels less 128 pack as signed bytes; flipping their top bits adds the 128 back.
    const __m128i packed =
        _mm_packs_epi16(_mm_packs_epi32(mixed[0], mixed[1]), _mm_packs_epi32(mixed[2], mixed[3]));
    Store(out + i, _mm_or_si128(_mm_xor_si128(packed, Splat(0x80808080u)), or_bits));
  }
  if (i < count) BilinearPortable(out + i, count - i, walk, opaque);
}

// An enlarging scale line (a step of at most one column) mixes its columns once each; a shrinking
// one would mix more columns than it has pixels, so it mixes per pixel.
constexpr int32_t kColumnStepLimit = 65536;
// Pixels per chunk of such a line; its entries then number at most as many, plus one.
constexpr int32_t kColumnChunk = 64;

// The row mix of one tap column, V - 32768 per channel in the low word of each 32-bit lane.
KIV_SSE2_STEP __m128i MixedColumn(__m128i taps, __m128i rows) {
  return _mm_xor_si128(_mm_madd_epi16(taps, rows), Splat(0x8000u));
}

// A scale line whose step is short: its pixels share source columns, so each column of the rows
// is mixed once, into an entry that holds it and the next column as the word pairs the column
// multiply-add takes; a pixel is then one multiply-add on the entry of its left column. The same
// arithmetic as MixTapColumns, with fewer shuffles per pixel. Chunks of pixels keep the entries
// on the stack.
KIV_SSE2_STEP void ScaleByColumnsSse2(uint32_t* out, int32_t count, const uint8_t* upper,
                                      const uint8_t* lower, uint32_t fy, uint32_t u, int32_t du,
                                      uint32_t opaque) {
  const __m128i rows = WeightPairs(fy);
  const __m128i or_bits = Splat(opaque);
  alignas(16) __m128i entries[kColumnChunk + 1];
  const uint32_t step = static_cast<uint32_t>(du);
  int32_t done = 0;
  while (count - done >= 4) {
    const int32_t n = std::min(kColumnChunk, (count - done) & ~3);
    const uint32_t first = u + static_cast<uint32_t>(done) * step;
    const uint32_t last = first + static_cast<uint32_t>(n - 1) * step;
    const uint32_t lo = std::min(first, last) >> 16, hi = std::max(first, last) >> 16;
    // Entries lo .. hi, from the row mixes of columns lo .. hi + 1.
    const uint8_t* up = upper + static_cast<size_t>(lo) * 4;
    const uint8_t* down = lower + static_cast<size_t>(lo) * 4;
    const int32_t columns = static_cast<int32_t>(hi - lo) + 2;
    __m128i previous = _mm_setzero_si128();
    for (int32_t c = 0; c < columns; c += 2) {
      __m128i left, right;
      if (c + 2 <= columns) {
        TapColumns(up + c * 4, down + c * 4, left, right);
      } else {
        const __m128i both = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(TapWord(up + c * 4))),
                                               _mm_cvtsi32_si128(static_cast<int>(TapWord(down + c * 4))));
        left = _mm_unpacklo_epi8(both, _mm_setzero_si128());
        right = left;
      }
      const __m128i a = MixedColumn(left, rows), b = MixedColumn(right, rows);
      if (c > 0) entries[c - 1] = _mm_or_si128(previous, _mm_slli_epi32(a, 16));
      entries[c] = _mm_or_si128(a, _mm_slli_epi32(b, 16));
      previous = b;
    }
    // The entry of column c lies 16 c bytes past this base, kept as an integer because as a
    // pointer it would point before the array.
    const uintptr_t entry_base = reinterpret_cast<uintptr_t>(entries) - uintptr_t{lo} * 16;
    for (int32_t i = 0; i < n; i += 4) {
      __m128i mixed[4];
      for (int32_t k = 0; k < 4; ++k) {
        const uint32_t p = first + static_cast<uint32_t>(i + k) * step;
        const __m128i entry =
            _mm_load_si128(reinterpret_cast<const __m128i*>(entry_base + uintptr_t{p >> 16} * 16));
        mixed[k] = _mm_srai_epi32(_mm_madd_epi16(entry, WeightPairs((p >> 8) & 255u)), 16);
      }
      const __m128i packed =
          _mm_packs_epi16(_mm_packs_epi32(mixed[0], mixed[1]), _mm_packs_epi32(mixed[2], mixed[3]));
      Store(out + done + i, _mm_or_si128(_mm_xor_si128(packed, Splat(0x80808080u)), or_bits));
    }
    done += n;
  }
  if (done < count)
    BilinearScalePortable(out + done, count - done, upper, lower, fy, u + static_cast<uint32_t>(done) * step,
                          du, opaque);
}

KIV_SSE2_ENTRY void BilinearScaleSse2(uint32_t* out, int32_t count, const uint8_t* upper,
                                      const uint8_t* lower, uint32_t fy, uint32_t u, int32_t du,
                                      uint32_t opaque) {
  if (du >= -kColumnStepLimit && du <= kColumnStepLimit)
    ScaleByColumnsSse2(out, count, upper, lower, fy, u, du, opaque);
  else
    BilinearSse2(out, count, XSCALEWALK{upper, lower, u, fy, du}, opaque);
}

KIV_SSE2_ENTRY void BilinearAffineSse2(uint32_t* out, int32_t count, const uint8_t* const* rows, uint32_t u,
                                       uint32_t v, int32_t du, int32_t dv, uint32_t opaque) {
  BilinearSse2(out, count, XAFFINEWALK{rows, u, v, du, dv}, opaque);
}

}  // namespace

constinit const IPIX_BLEND IPIX_BLEND_OVER_SSE2_A8R8G8B8 = &BlendOverSse2<IPIX_FMT_A8R8G8B8>;
constinit const IPIX_BLEND IPIX_BLEND_OVER_SSE2_X8R8G8B8 = &BlendOverSse2<IPIX_FMT_X8R8G8B8>;
constinit const IPIX_FILL IPIX_FILL_OVER_SSE2_A8R8G8B8 = &FillOverSse2<IPIX_FMT_A8R8G8B8>;
constinit const IPIX_FETCH IPIX_FETCH_LUT_SSE2_R5G6B5 = &FetchLutSse2<IPIX_FMT_R5G6B5>;
constinit const IPIX_SCALE_BILINEAR IPIX_BILINEAR_SCALE_SSE2 = &BilinearScaleSse2;
constinit const IPIX_AFFINE_BILINEAR IPIX_BILINEAR_AFFINE_SSE2 = &BilinearAffineSse2;

}  // namespace KivLib

#endif
