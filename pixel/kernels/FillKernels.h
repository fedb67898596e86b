// Solid-span fillers of every format: one colour laid along a run of pixels by source-over or by
// saturating addition, optionally weighted by a coverage row. One template per operator over the
// format traits, and the named members of each family.
#pragma once

#include <cstring>

#include "pixel/kernels/Avx2Kernels.h"
#include "pixel/kernels/BlendKernels.h"

namespace KivLib {

namespace PixelKernels {

// Writes the finished pixel value into count pixels from x, touching no byte outside the span.
template <int32_t Id>
void StoreRun(uint8_t* row, int32_t x, int32_t count, uint32_t value) {
  constexpr int32_t kBpp = FormatTraits<Id>::kRow.bpp;
  uint8_t* first = row + static_cast<size_t>(x) * (kBpp / 8);
  if constexpr (kBpp == 32 || kBpp == 16) {
    // Sixteen bytes of the value at a time, then the rest pixel by pixel.
    constexpr int32_t kBytes = kBpp / 8, kPerBlock = 16 / kBytes;
    uint8_t block[16];
    for (int32_t b = 0; b < 16; ++b) block[b] = static_cast<uint8_t>(value >> (8 * (b % kBytes)));
    int32_t i = 0;
    for (; i + kPerBlock <= count; i += kPerBlock)
      std::memcpy(first + static_cast<size_t>(i) * kBytes, block, 16);
    for (; i < count; ++i) std::memcpy(first + static_cast<size_t>(i) * kBytes, block, kBytes);
  } else if constexpr (kBpp == 24) {
    const uint8_t four[12] = {
        static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(first + static_cast<size_t>(i) * 3, four, 12);
    if (i < count) std::memcpy(first + static_cast<size_t>(i) * 3, four, static_cast<size_t>(count - i) * 3);
  } else if constexpr (kBpp == 8) {
    std::memset(first, static_cast<int>(value & 0xFFu), static_cast<size_t>(count));
  } else {
    for (int32_t i = 0; i < count; ++i) FormatTraits<Id>::Access::Save(row, x + i, value);
  }
}

// Whether a source-over fill leaves a covered pixel alone when its effective alpha comes out 0:
// the palette formats and the formats of 4 and 1 bits per pixel do, the others combine it.
template <int32_t Id>
inline constexpr bool kFillSkipsEmptyAlpha =
    FormatTraits<Id>::kClass == IPIX_CLASS_C || FormatTraits<Id>::kRow.bpp < 8;

// A translucent colour over a span of a byte-field format: four pixels whose alphas share one
// level of the source-over table (all of them, in formats without alpha) take one lane mix.
template <int32_t Id>
void FillOverByLanes(uint8_t* row, int32_t x, int32_t count, uint32_t colour, const XPALETTE* palette) {
  using T = FormatTraits<Id>;
  const uint32_t alpha = colour >> 24;
  uint8_t* first = row + static_cast<size_t>(x) * 4;
  XLANEMIX mix{};
  uint32_t level = 32;
  if constexpr (!kOverByTable<Id>) mix.Set(Encode<Id>(colour, palette), Weight(alpha), ChannelLanes<Id>());
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    uint8_t* four = first + static_cast<size_t>(i) * 4;
    if constexpr (kOverByTable<Id>) {
      // The table level is the alpha field's top five bits.
      constexpr uint32_t kLevelBits = T::kAlpha.mask & ~(7u << T::kAlpha.shift);
      uint32_t words[4];
      std::memcpy(words, four, 16);
      if (((words[0] ^ words[1]) | (words[0] ^ words[2]) | (words[0] ^ words[3])) & kLevelBits) {
        for (int32_t k = 0; k < 4; ++k) BlendOverPixel<Id>(row, x + i + k, colour, alpha, palette);
        continue;
      }
      if (const uint32_t here = (words[0] & kLevelBits) >> (T::kAlpha.shift + 3); here != level) {
        level = here;
        const XOVERENTRY entry = IPIX_SOURCE_OVER_TABLE[level * 64 + (alpha >> 2)];
        mix.Set(Encode<Id>(uint32_t{entry.alpha} << 24 | (colour & 0xFFFFFFu), palette), Weight(entry.factor),
                ChannelLanes<Id>());
      }
    }
    mix.Apply(four);
  }
  for (; i < count; ++i) BlendOverPixel<Id>(row, x + i, colour, alpha, palette);
}

// With coverage an opaque colour takes the coverage as its alpha, a translucent one (c x A^) >> 8.
template <int32_t Id>
void FillOverPortable(uint8_t* row, int32_t x, int32_t count, uint32_t colour, const uint8_t* coverage,
                      const XPALETTE* palette) {
  const uint32_t alpha = colour >> 24;
  if (alpha == 0 || count <= 0) return;
  const uint32_t value = Encode<Id>(colour, palette);
  if (coverage == nullptr) {
    if (alpha == 255) {
      StoreRun<Id>(row, x, count, value);
      return;
    }
    if constexpr (kByteFields<Id>) {
      FillOverByLanes<Id>(row, x, count, colour, palette);
    } else {
      for (int32_t i = 0; i < count; ++i) BlendOverPixel<Id>(row, x + i, colour, alpha, palette);
    }
    return;
  }
  const uint32_t weight = Weight(alpha);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = coverage[i];
    if (c == 0) continue;
    if (alpha == 255) {
      if (c == 255)
        FormatTraits<Id>::Access::Save(row, x + i, value);
      else
        BlendOverPixel<Id>(row, x + i, colour, c, palette);
      continue;
    }
    const uint32_t S = (c * weight) >> 8;
    if (kFillSkipsEmptyAlpha<Id> && S == 0) continue;
    BlendOverPixel<Id>(row, x + i, colour, S, palette);
  }
}

// The member: the AVX2 or SSE2 form where the format has one and the processor allows it, else
// the twin.
template <int32_t Id>
void FillOver(uint8_t* row, int32_t x, int32_t count, uint32_t colour, const uint8_t* coverage,
              const XPALETTE* palette) {
  if constexpr (kAvx2FillOver<Id>) {
    if (UseAvx2Form(count)) {
      Avx2FillOver<Id>()(row, x, count, colour, coverage, palette);
      return;
    }
  }
  if constexpr (kSse2FillOver<Id>) {
    if (UseSse2Form(count)) {
      Sse2FillOver<Id>()(row, x, count, colour, coverage, palette);
      return;
    }
  }
  FillOverPortable<Id>(row, x, count, colour, coverage, palette);
}

// There is no opaque shortcut: an opaque colour is added with alpha 255 like any other.
template <int32_t Id>
void FillAdd(uint8_t* row, int32_t x, int32_t count, uint32_t colour, const uint8_t* coverage,
             const XPALETTE* palette) {
  const uint32_t alpha = colour >> 24;
  if (alpha == 0 || count <= 0) return;
  if (coverage == nullptr) {
    for (int32_t i = 0; i < count; ++i) BlendAddPixel<Id>(row, x + i, colour, alpha, palette);
    return;
  }
  const uint32_t weight = Weight(alpha);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = coverage[i];
    if (c == 0) continue;
    BlendAddPixel<Id>(row, x + i, colour, alpha == 255 ? c : (c * weight) >> 8, palette);
  }
}

}  // namespace PixelKernels

#define KIV_FILL_MEMBERS(name, id, ...)                                           \
  inline constexpr IPIX_FILL IPIX_FILL_OVER_##name = &PixelKernels::FillOver<id>; \
  inline constexpr IPIX_FILL IPIX_FILL_ADD_##name = &PixelKernels::FillAdd<id>;
IPIX_FORMAT_LIST(KIV_FILL_MEMBERS)
#undef KIV_FILL_MEMBERS

}  // namespace KivLib
