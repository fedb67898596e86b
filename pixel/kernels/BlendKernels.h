// Span compositors of every destination format: a span of straight A8R8G8B8 colours laid over a
// run of pixels by source-over or by saturating addition, optionally weighted by a coverage row.
// One template per operator over the format traits, and the named members of each family.
#pragma once

#include <cstring>

#include "pixel/kernels/Avx2Kernels.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/Sse2Kernels.h"

namespace KivLib {

namespace PixelKernels {

// Coverage c turns the source alpha A into (A x c^) >> 8.
KIV_PIXEL_STEP uint32_t CoveredAlpha(uint32_t alpha, uint32_t coverage) {
  return (alpha * Weight(coverage)) >> 8;
}

template <int32_t Id>
KIV_PIXEL_STEP void BlendOverPixel(uint8_t* row, int32_t x, uint32_t s, uint32_t S, const XPALETTE* palette) {
  SaveColour<Id>(row, x, OverColour<Id>(LoadColour<Id>(row, x, palette), s, S), palette);
}

template <int32_t Id>
KIV_PIXEL_STEP void BlendAddPixel(uint8_t* row, int32_t x, uint32_t s, uint32_t S, const XPALETTE* palette) {
  SaveColour<Id>(row, x, AddColour(LoadColour<Id>(row, x, palette), ScaleColour(s, Weight(S)), S), palette);
}

// 32-bit formats whose fields are whole bytes: every byte of a pixel is a channel, alpha or X.
template <int32_t Id>
inline constexpr bool kByteFields = FormatTraits<Id>::kRow.bpp == 32 &&
                                    (FormatTraits<Id>::kClass == IPIX_CLASS_ARGB ||
                                     FormatTraits<Id>::kClass == IPIX_CLASS_RGB) &&
                                    FormatTraits<Id>::kRed.width == 8 &&
                                    FormatTraits<Id>::kGreen.width == 8 && FormatTraits<Id>::kBlue.width == 8;

// Source-over of one colour onto four pixels of such a format, byte lane by byte lane:
// (d x (256 - h) + v x h) >> 8 with h the colour weight on channel lanes and 256 on the alpha and
// X lanes, where v holds the result alpha and 0. It is MixColour per lane, and it stays below
// 65536, so the compiler can run the sixteen lanes side by side.
// GCC's generic vectors: SIMD registers where the target has them, plain code where it has not.
using XBYTES16 = uint8_t __attribute__((vector_size(16)));
using XWORDS16 = uint16_t __attribute__((vector_size(32)));

struct XLANEMIX {
  XWORDS16 keep;
  XWORDS16 add;

  void Set(uint32_t value, uint32_t weight, uint32_t channel_lanes) {
    for (int32_t b = 0; b < 16; ++b) {
      const uint32_t h = ((channel_lanes >> (b & 3)) & 1u) != 0 ? weight : 256u;
      keep[b] = static_cast<uint16_t>(256u - h);
      add[b] = static_cast<uint16_t>(((value >> (8 * (b & 3))) & 0xFFu) * h);
    }
  }
  KIV_PIXEL_STEP void Apply(uint8_t* four) const {
    XBYTES16 bytes;
    std::memcpy(&bytes, four, 16);
    const XWORDS16 mixed = (__builtin_convertvector(bytes, XWORDS16) * keep + add) >> 8;
    bytes = __builtin_convertvector(mixed, XBYTES16);
    std::memcpy(four, &bytes, 16);
  }
};

// Bit b set: byte b of a pixel of format Id carries a colour channel.
template <int32_t Id>
constexpr uint32_t ChannelLanes() {
  using T = FormatTraits<Id>;
  return 1u << (T::kRed.shift / 8) | 1u << (T::kGreen.shift / 8) | 1u << (T::kBlue.shift / 8);
}

// Transparent pixels are skipped and opaque ones stored as they are, except that under a coverage
// row only coverage 0 skips: a covered pixel is combined even when its effective alpha is 0, which
// brings a destination alpha onto the source-over table's levels.
// Pictures come in runs of transparent and of opaque pixels; four source pixels that are all
// transparent (or all opaque, and fully covered) are skipped (or stored) without a per-pixel test.
template <int32_t Id>
void BlendOverPortable(uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
                       const uint8_t* coverage, const XPALETTE* palette) {
  auto over = [&](int32_t i) {
    const uint32_t s = source[i];
    const uint32_t alpha = s >> 24;
    if (alpha == 255)
      SaveColour<Id>(row, x + i, s, palette);
    else if (alpha != 0)
      BlendOverPixel<Id>(row, x + i, s, alpha, palette);
  };
  auto covered_over = [&](int32_t i) {
    const uint32_t c = coverage[i];
    if (c == 0) return;
    const uint32_t s = source[i];
    const uint32_t alpha = s >> 24;
    if ((alpha & c) == 255)
      SaveColour<Id>(row, x + i, s, palette);
    else
      BlendOverPixel<Id>(row, x + i, s, CoveredAlpha(alpha, c), palette);
  };
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const uint32_t all = source[i] & source[i + 1] & source[i + 2] & source[i + 3];
    if (coverage == nullptr) {
      const uint32_t any = source[i] | source[i + 1] | source[i + 2] | source[i + 3];
      if ((any >> 24) == 0) continue;
    } else {
      uint32_t covers;
      std::memcpy(&covers, coverage + i, 4);
      if (covers == 0) continue;
      if (covers == 0xFFFFFFFFu && (all >> 24) == 255) {
        for (int32_t k = 0; k < 4; ++k) SaveColour<Id>(row, x + i + k, source[i + k], palette);
        continue;
      }
      for (int32_t k = 0; k < 4; ++k) covered_over(i + k);
      continue;
    }
    if ((all >> 24) == 255) {
      for (int32_t k = 0; k < 4; ++k) SaveColour<Id>(row, x + i + k, source[i + k], palette);
      continue;
    }
    for (int32_t k = 0; k < 4; ++k) over(i + k);
  }
  for (; i < count; ++i) {
    if (coverage == nullptr)
      over(i);
    else
      covered_over(i);
  }
}

// The member: the AVX2 or SSE2 form where the format has one and the processor allows it, else
// the twin.
template <int32_t Id>
void BlendOver(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
               const XPALETTE* palette) {
  if constexpr (kAvx2BlendOver<Id>) {
    if (UseAvx2Form(count)) {
      Avx2BlendOver<Id>()(row, x, count, source, coverage, palette);
      return;
    }
  }
  if constexpr (kSse2BlendOver<Id>) {
    if (UseSse2Form(count)) {
      Sse2BlendOver<Id>()(row, x, count, source, coverage, palette);
      return;
    }
  }
  BlendOverPortable<Id>(row, x, count, source, coverage, palette);
}

template <int32_t Id>
void BlendAdd(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
              const XPALETTE* palette) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = source[i];
    const uint32_t alpha = s >> 24;
    if (alpha == 0) continue;
    if (coverage == nullptr) {
      BlendAddPixel<Id>(row, x + i, s, alpha, palette);
    } else if (coverage[i] != 0) {
      BlendAddPixel<Id>(row, x + i, s, CoveredAlpha(alpha, coverage[i]), palette);
    }
  }
}

}  // namespace PixelKernels

#define KIV_BLEND_MEMBERS(name, id, ...)                                             \
  inline constexpr IPIX_BLEND IPIX_BLEND_OVER_##name = &PixelKernels::BlendOver<id>; \
  inline constexpr IPIX_BLEND IPIX_BLEND_ADD_##name = &PixelKernels::BlendAdd<id>;
IPIX_FORMAT_LIST(KIV_BLEND_MEMBERS)
#undef KIV_BLEND_MEMBERS

}  // namespace KivLib
