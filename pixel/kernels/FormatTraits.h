// Per-format traits from which every format kernel is generated: where a pixel lies in its row, and
// how a pixel value of each format class turns into the A8R8G8B8 working colour and back. All of it
// comes from the format's row of IPIX_FORMAT_TABLE at compile time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pixel/kernels/PixelFormat.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib::PixelKernels {

// The per-pixel steps below run once per pixel of every span; they must melt into the loops.
#define KIV_PIXEL_STEP [[gnu::always_inline]] inline

// A channel column of a descriptor row as a field; width 0 when the format has no such channel.
constexpr XFORMATFIELD ColumnField(uint32_t mask, int32_t shift, int32_t loss) {
  return {mask, shift, 8 - loss};
}

// Pixels of whole bytes are little-endian values at any alignment. On a little-endian host they
// are copied whole; elsewhere they are put together byte by byte.
template <int32_t Bytes>
struct ByteAccess {
  KIV_PIXEL_STEP static uint32_t Load(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + static_cast<size_t>(x) * Bytes;
    uint32_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, p, Bytes);
    } else {
      for (int32_t b = 0; b < Bytes; ++b) value |= uint32_t{p[b]} << (8 * b);
    }
    return value;
  }
  KIV_PIXEL_STEP static void Save(uint8_t* row, int32_t x, uint32_t value) {
    uint8_t* p = row + static_cast<size_t>(x) * Bytes;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &value, Bytes);
    } else {
      for (int32_t b = 0; b < Bytes; ++b) p[b] = static_cast<uint8_t>(value >> (8 * b));
    }
  }
};

// Sub-byte pixels fill a byte from its least significant end; a store keeps the byte's other pixels.
template <int32_t Bits>
struct PackedAccess {
  static constexpr int32_t kPerByte = 8 / Bits;
  static constexpr uint32_t kMask = (1u << Bits) - 1u;
  static int32_t ShiftOf(int32_t x) { return (x % kPerByte) * Bits; }
  KIV_PIXEL_STEP static uint32_t Load(const uint8_t* row, int32_t x) {
    return (row[x / kPerByte] >> ShiftOf(x)) & kMask;
  }
  KIV_PIXEL_STEP static void Save(uint8_t* row, int32_t x, uint32_t value) {
    uint8_t& byte = row[x / kPerByte];
    const int32_t shift = ShiftOf(x);
    byte = static_cast<uint8_t>((byte & ~(kMask << shift)) | ((value & kMask) << shift));
  }
};

// Where pixel x of a row lies, by bits per pixel.
template <int32_t Bpp>
using PixelAccess = std::conditional_t<(Bpp >= 8), ByteAccess<Bpp / 8>, PackedAccess<Bpp>>;

template <int32_t Id>
struct FormatTraits {
  static constexpr const XPIXELFORMAT& kRow = IPIX_FORMAT_TABLE[Id];
  static constexpr int32_t kClass = kRow.class_id;
  static constexpr XFORMATFIELD kRed = ColumnField(kRow.rmask, kRow.rshift, kRow.rloss);
  static constexpr XFORMATFIELD kGreen = ColumnField(kRow.gmask, kRow.gshift, kRow.gloss);
  static constexpr XFORMATFIELD kBlue = ColumnField(kRow.bmask, kRow.bshift, kRow.bloss);
  static constexpr XFORMATFIELD kAlpha = ColumnField(kRow.amask, kRow.ashift, kRow.aloss);
  // Palette rows carry no masks; the index field is where the name puts its C.
  static constexpr XFORMATFIELD kIndex = FindFormatField(kRow.name, 'C');
  using Access = PixelAccess<kRow.bpp>;
};

// An n-bit field widened to 8 bits through its expansion table; an 8-bit field is the level itself.
template <XFORMATFIELD F>
KIV_PIXEL_STEP uint32_t ReadField(uint32_t value) {
  const uint32_t v = (value & F.mask) >> F.shift;
  if constexpr (F.width == 8) {
    return v;
  } else {
    static_assert(F.width >= 1 && F.width <= 6);
    return static_cast<uint32_t>(ExpansionTable(F.width)[v]);
  }
}

// The top bits of an 8-bit level, placed in the field.
template <XFORMATFIELD F>
KIV_PIXEL_STEP uint32_t WriteField(uint32_t level) {
  return ((level & 0xFFu) >> (8 - F.width)) << F.shift;
}

KIV_PIXEL_STEP uint32_t Level(uint32_t colour, int32_t shift) { return (colour >> shift) & 0xFFu; }

// A colour byte above its alpha is no valid premultiplied pixel; clamping keeps its quotient out of
// the next channel.
KIV_PIXEL_STEP uint32_t Unpremultiply(uint32_t level, uint32_t alpha) {
  const uint32_t straight = level * 255 / alpha;
  return straight > 255 ? 255 : straight;
}

KIV_PIXEL_STEP uint32_t Premultiply(uint32_t level, uint32_t weight) { return (level * weight) >> 8; }

KIV_PIXEL_STEP uint32_t GreyLevel(uint32_t colour) {
  return (19595 * Level(colour, 16) + 38469 * Level(colour, 8) + 7472 * Level(colour, 0)) >> 16;
}

// The read rule: a pixel value of format Id as a working colour.
template <int32_t Id>
KIV_PIXEL_STEP uint32_t Decode(uint32_t value, const XPALETTE* palette) {
  using T = FormatTraits<Id>;
  if constexpr (T::kClass == IPIX_CLASS_ARGB || T::kClass == IPIX_CLASS_RGB) {
    uint32_t alpha = 255;
    if constexpr (T::kAlpha.width > 0) alpha = ReadField<T::kAlpha>(value);
    return alpha << 24 | ReadField<T::kRed>(value) << 16 | ReadField<T::kGreen>(value) << 8 |
           ReadField<T::kBlue>(value);
  } else if constexpr (T::kClass == IPIX_CLASS_P) {
    const uint32_t alpha = value >> 24;
    if (alpha == 0) return 0;
    return alpha << 24 | Unpremultiply(Level(value, 16), alpha) << 16 |
           Unpremultiply(Level(value, 8), alpha) << 8 | Unpremultiply(Level(value, 0), alpha);
  } else if constexpr (T::kClass == IPIX_CLASS_C) {
    return palette->colors[(value & T::kIndex.mask) >> T::kIndex.shift];
  } else if constexpr (T::kClass == IPIX_CLASS_G) {
    const uint32_t grey = ReadField<T::kGreen>(value);
    // An 8-bit grey keeps its level in all four bytes, alpha included.
    if constexpr (T::kGreen.width == 8) return grey * 0x01010101u;
    return 0xFF000000u | grey * 0x010101u;
  } else {
    static_assert(T::kClass == IPIX_CLASS_A);
    return ReadField<T::kAlpha>(value) << 24;
  }
}

// The write rule: a working colour as a pixel value of format Id, bits without a channel 0.
template <int32_t Id>
KIV_PIXEL_STEP uint32_t Encode(uint32_t colour, const XPALETTE* palette) {
  using T = FormatTraits<Id>;
  if constexpr (T::kClass == IPIX_CLASS_ARGB || T::kClass == IPIX_CLASS_RGB) {
    uint32_t value = WriteField<T::kRed>(Level(colour, 16)) | WriteField<T::kGreen>(Level(colour, 8)) |
                     WriteField<T::kBlue>(Level(colour, 0));
    if constexpr (T::kAlpha.width > 0) value |= WriteField<T::kAlpha>(Level(colour, 24));
    return value;
  } else if constexpr (T::kClass == IPIX_CLASS_P) {
    const uint32_t alpha = colour >> 24;
    const uint32_t weight = alpha + (alpha >> 7);
    return alpha << 24 | Premultiply(Level(colour, 16), weight) << 16 |
           Premultiply(Level(colour, 8), weight) << 8 | Premultiply(Level(colour, 0), weight);
  } else if constexpr (T::kClass == IPIX_CLASS_C) {
    const uint32_t index = palette->inverse[(Level(colour, 16) >> 3) << 10 | (Level(colour, 8) >> 3) << 5 |
                                            (Level(colour, 0) >> 3)];
    return (index << T::kIndex.shift) & T::kIndex.mask;
  } else if constexpr (T::kClass == IPIX_CLASS_G) {
    return WriteField<T::kGreen>(GreyLevel(colour));
  } else {
    static_assert(T::kClass == IPIX_CLASS_A);
    return WriteField<T::kAlpha>(Level(colour, 24));
  }
}

// X4C4 reads through C8's kernels, so its X nibble takes part in the palette index; it stores with
// its own.
constexpr int32_t ReadFormatOf(int32_t format) { return format == IPIX_FMT_X4C4 ? IPIX_FMT_C8 : format; }

// The working colour of pixel x, by the read rule of the format that reads it.
template <int32_t Id>
KIV_PIXEL_STEP uint32_t LoadColour(const uint8_t* row, int32_t x, const XPALETTE* palette) {
  return Decode<ReadFormatOf(Id)>(FormatTraits<Id>::Access::Load(row, x), palette);
}

template <int32_t Id>
KIV_PIXEL_STEP void SaveColour(uint8_t* row, int32_t x, uint32_t colour, const XPALETTE* palette) {
  FormatTraits<Id>::Access::Save(row, x, Encode<Id>(colour, palette));
}

// Compositing arithmetic on working colours, shared by the compositors, the fillers and the
// plotters. Reading a destination into a working colour and writing it back are the read and
// write rules above, so each kind of format differs only in which alpha steers the mix.

// A weight w of 0-255 as it enters a product: 255 weighs 256.
KIV_PIXEL_STEP uint32_t Weight(uint32_t w) { return w + (w >> 7); }

// Each colour channel d moved towards s by h/256, d + floor((s - d) * h / 256). That equals
// (d * (256 - h) + s * h) >> 8, which stays below 65536 and so lets red and blue share a product.
KIV_PIXEL_STEP uint32_t MixColour(uint32_t d, uint32_t s, uint32_t h) {
  const uint32_t k = 256 - h;
  const uint32_t rb = ((d & 0xFF00FFu) * k + (s & 0xFF00FFu) * h) >> 8;
  const uint32_t g = ((d & 0xFF00u) * k + (s & 0xFF00u) * h) >> 8;
  return (rb & 0xFF00FFu) | (g & 0xFF00u);
}

// (V x w) >> 8 for each colour channel V, w at most 256.
KIV_PIXEL_STEP uint32_t ScaleColour(uint32_t s, uint32_t w) {
  return ((((s & 0xFF00FFu) * w) >> 8) & 0xFF00FFu) | ((((s & 0xFF00u) * w) >> 8) & 0xFF00u);
}

// min(d + a, 255) for each colour channel: a lane that carried into its ninth bit becomes 255.
KIV_PIXEL_STEP uint32_t AddColourSaturated(uint32_t d, uint32_t a) {
  uint32_t rb = (d & 0xFF00FFu) + (a & 0xFF00FFu);
  rb = (rb | (0x1000100u - ((rb >> 8) & 0x10001u))) & 0xFF00FFu;
  const uint32_t g = (d & 0xFF00u) + (a & 0xFF00u);
  return rb | (g > 0xFF00u ? 0xFF00u : g);
}

// Formats whose alpha takes part in source-over read factor and result alpha from the source-over
// table; the others count as opaque and mix by the source alpha itself.
template <int32_t Id>
inline constexpr bool kOverByTable =
    FormatTraits<Id>::kClass == IPIX_CLASS_ARGB || FormatTraits<Id>::kClass == IPIX_CLASS_P ||
    FormatTraits<Id>::kClass == IPIX_CLASS_A;

// Source-over of the colour s with effective alpha S onto the destination colour d. Where the
// format has no alpha the result's alpha byte is whatever; its write rule does not look at it.
template <int32_t Id>
KIV_PIXEL_STEP uint32_t OverColour(uint32_t d, uint32_t s, uint32_t S) {
  if constexpr (kOverByTable<Id>) {
    const XOVERENTRY entry = IPIX_SOURCE_OVER_TABLE[(d >> 27) * 64 + (S >> 2)];
    const uint32_t alpha = uint32_t{entry.alpha} << 24;
    if constexpr (FormatTraits<Id>::kClass == IPIX_CLASS_A) return alpha;
    return alpha | MixColour(d, s, Weight(entry.factor));
  } else {
    return MixColour(d, s, Weight(S));
  }
}

// Saturating addition of the colour addends and the alpha addend S onto the destination colour d.
KIV_PIXEL_STEP uint32_t AddColour(uint32_t d, uint32_t addend, uint32_t S) {
  const uint32_t alpha = (d >> 24) + S;
  return (alpha > 255 ? 255u : alpha) << 24 | AddColourSaturated(d, addend);
}

// The span loops take four pixels per step, then two, then one.
template <typename Step>
inline void InGroupsOfFour(int32_t count, Step step) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    step(i);
    step(i + 1);
    step(i + 2);
    step(i + 3);
  }
  if ((count & 2) != 0) {
    step(i);
    step(i + 1);
    i += 2;
  }
  if ((count & 1) != 0) step(i);
}

}  // namespace KivLib::PixelKernels
