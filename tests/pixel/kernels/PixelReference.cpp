/*
 * Computes the expected result of pixel reads, writes and compositing one pixel at a time, driven
 * by the columns of the descriptor table. The span and plot functions load a raw value, choose
 * between a plain store, source-over and addition, and save the result. Read turns a raw value
 * into an ARGB colour with straight alpha and Write turns one back, both branching on the format's
 * class. Rounding is part of the result: shifts floor and divisions truncate at fixed places, so
 * reordering the arithmetic changes expected values. Palette formats need a non-null palette; the
 * other classes do not touch it.
 */
#include "PixelReference.h"

#include <algorithm>

using KivLib::IPIX_FORMAT_TABLE;
using KivLib::XPALETTE;
using KivLib::XPIXELFORMAT;

namespace PixelReference {

namespace {

// Stretches a level of the given width to 0..255, truncating: 16 in five bits is 16 * 255 / 31 =
// 131. Four bits use their own table, whose entry 1 is 16 where the formula would give 17. A width
// of 0 would divide by zero, so callers rule out absent channels first.
uint32_t Widen(uint32_t v, int32_t bits) {
  static const uint32_t kFourBit[16] = {0,   16,  32,  49,  65,  82,  98,  115,
                                        139, 156, 172, 189, 205, 222, 238, 255};
  if (bits == 8) return v;
  if (bits == 4) return kFourBit[v];
  return v * 255 / ((1u << bits) - 1);
}

// A channel column of a descriptor row, or -1 when the channel is absent.
int32_t ReadColumn(uint32_t value, uint32_t mask, int32_t shift, int32_t loss) {
  // -1 keeps an absent channel apart from one whose level is 0. Read uses this to make formats
  // without alpha opaque.
  if (loss == 8) return -1;
  return static_cast<int32_t>(Widen((value & mask) >> shift, 8 - loss));
}

// Drops the low bits without rounding, so reading back need not return the same level: 130 in five
// bits is stored as 16 and reads as 131. The level must not exceed 255, or it would spill into the
// next field.
uint32_t WriteColumn(uint32_t level, int32_t shift, int32_t loss) {
  if (loss == 8) return 0;
  return (level >> loss) << shift;
}

// Byte 0 is blue, 1 green, 2 red and 3 alpha.
uint32_t Byte(uint32_t colour, int32_t which) { return (colour >> (which * 8)) & 0xFF; }

// X4C4 reads and writes differently: byte 0x5A is read as index 0x5A, while Write stores just the
// low four bits of an index.
uint32_t PaletteIndexOf(int32_t format, uint32_t value) {
  switch (format) {
    case 29:  // C8
    case 42:  // X4C4 reads its whole byte, like C8
      return value;
    case 45:  // C4X4
      return value >> 4;
    default:  // C4, C1: the value is the pixel itself
      return value;
  }
}

}  // namespace

// Rounds up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2, and 0 pixels need 0.
int32_t RowBytes(int32_t bpp, int32_t pixels) { return (pixels * bpp + 7) / 8; }

uint32_t LoadPixel(const uint8_t* row, int32_t bpp, int32_t x) {
  if (bpp >= 8) {
    uint32_t value = 0;
    // Assembling byte by byte gives the same value on any host and needs no alignment. bpp must be
    // a descriptor depth, since 15 / 8 would read a single byte.
    for (int32_t b = 0; b < bpp / 8; ++b) value |= static_cast<uint32_t>(row[x * (bpp / 8) + b]) << (8 * b);
    return value;
  }
  // With 4 bits, x = 3 starts at bit 12, which is byte 1 shifted down by 4. Depths 1 and 4 divide
  // 8, so a pixel does not cross a byte boundary.
  const int32_t bit = x * bpp;
  return (row[bit / 8] >> (bit % 8)) & ((1u << bpp) - 1);
}

void SavePixel(uint8_t* row, int32_t bpp, int32_t x, uint32_t value) {
  if (bpp >= 8) {
    for (int32_t b = 0; b < bpp / 8; ++b) row[x * (bpp / 8) + b] = static_cast<uint8_t>(value >> (8 * b));
    return;
  }
  const int32_t bit = x * bpp;
  // Masking both sides keeps the neighbours and cuts surplus bits of value. Writing 5 to pixel 1
  // of a 4-bit row holding 0x21 uses mask 0xF0 and gives 0x51.
  const uint32_t mask = ((1u << bpp) - 1) << (bit % 8);
  row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << (bit % 8)) & mask));
}

uint32_t Read(int32_t format, uint32_t value, const XPALETTE* palette) {
  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[format];
  switch (f.class_id) {
    case 0:
    case 1: {
      const int32_t a = ReadColumn(value, f.amask, f.ashift, f.aloss);
      const uint32_t alpha = a < 0 ? 255 : static_cast<uint32_t>(a);
      const uint32_t r = static_cast<uint32_t>(ReadColumn(value, f.rmask, f.rshift, f.rloss));
      const uint32_t g = static_cast<uint32_t>(ReadColumn(value, f.gmask, f.gshift, f.gloss));
      const uint32_t b = static_cast<uint32_t>(ReadColumn(value, f.bmask, f.bshift, f.bloss));
      return (alpha << 24) + (r << 16) + (g << 8) + b;
    }
    case 2:
      return palette->colors[PaletteIndexOf(format, value)];
    case 3: {
      const uint32_t g = static_cast<uint32_t>(ReadColumn(value, f.gmask, f.gshift, f.gloss));
      // Full-width grey repeats its level in alpha too, so 0x80 reads as 0x80808080. Narrower grey
      // is opaque: level 8 in four bits widens to 139 and reads as 0xFF8B8B8B.
      if (f.gloss == 0) return g * 0x01010101u;
      return 0xFF000000u + g * 0x010101u;
    }
    case 4:
      return static_cast<uint32_t>(ReadColumn(value, f.amask, f.ashift, f.aloss)) << 24;
    default: {
      // Undoes the premultiplication: 0x80402010 becomes 0x807F3F1F, red being 64 * 255 / 128 =
      // 127. Alpha 0 returns early to avoid the division, and a colour byte above its alpha is cut
      // to 255 so it cannot carry into the next channel.
      const uint32_t a = value >> 24;
      if (a == 0) return 0;
      uint32_t result = a << 24;
      for (int32_t c = 0; c < 3; ++c) {
        uint32_t q = Byte(value, c) * 255 / a;
        if (q > 255) q = 255;
        result += q << (8 * c);
      }
      return result;
    }
  }
}

uint32_t Write(int32_t format, uint32_t colour, const XPALETTE* palette) {
  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[format];
  const uint32_t a = Byte(colour, 3), r = Byte(colour, 2), g = Byte(colour, 1), b = Byte(colour, 0);
  switch (f.class_id) {
    case 0:
    case 1:
      return WriteColumn(r, f.rshift, f.rloss) | WriteColumn(g, f.gshift, f.gloss) |
             WriteColumn(b, f.bshift, f.bloss) | WriteColumn(a, f.ashift, f.aloss);
    case 2: {
      // Five bits of each channel select the nearest index prepared in the palette; alpha plays no
      // part. The index is then cut to the pixel's width, so 0x5A is stored as 0xA0 in C4X4, with
      // the unused half zero.
      const uint32_t i = palette->inverse[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
      switch (format) {
        case 29:
          return i;
        case 45:
          return (i & 15) << 4;
        case 61:
          return i & 1;
        default:  // X4C4, C4
          return i & 15;
      }
    }
    case 3:
      // The weights add up to 65536, so white gives exactly 255 and a grey keeps its level. Alpha
      // is dropped.
      return WriteColumn((19595 * r + 38469 * g + 7472 * b) >> 16, f.gshift, f.gloss);
    case 4:
      return WriteColumn(a, f.ashift, f.aloss);
    default: {
      // m maps 255 to 256, so an opaque colour passes through the shift by 8 unchanged. At alpha
      // 128, m is 129 and a channel of 255 becomes 128.
      const uint32_t m = a + (a >> 7);
      return (a << 24) | (((r * m) >> 8) << 16) | (((g * m) >> 8) << 8) | ((b * m) >> 8);
    }
  }
}

uint32_t ReadByBytes(int32_t format, uint32_t value) {
  if (IPIX_FORMAT_TABLE[format].bpp == 8) return Read(format, value, nullptr);
  // Widening each half separately loses precision when a channel spans both bytes. Full green in
  // R5G6B5 is 7 in the low byte and 56 in the high one, which widen to 0x1C and 0xE2, and their OR
  // is 0xFE instead of 0xFF.
  return Read(format, value & 0xFF, nullptr) | Read(format, value & 0xFF00, nullptr);
}

namespace {

struct Rgb {
  int32_t r, g, b;
};

Rgb ColourOf(uint32_t colour) {
  return {static_cast<int32_t>(Byte(colour, 2)), static_cast<int32_t>(Byte(colour, 1)),
          static_cast<int32_t>(Byte(colour, 0))};
}

uint32_t Pack(uint32_t alpha, Rgb c) {
  return (alpha << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
         static_cast<uint32_t>(c.b);
}

// Turns a weight of 0..255 into a multiplier of 0..256 for use with a shift by 8. Values up to 127
// stay as they are and larger ones gain 1.
int32_t Hat(int32_t w) { return w + (w >> 7); }
int32_t Sat(int32_t v) { return std::min(v, 255); }

// The source-over table's entry for destination alpha da and source alpha sa, from its formula.
void SourceOver(int32_t da, int32_t sa, int32_t* factor, int32_t* alpha) {
  // Destination alpha is cut to five bits and source alpha to six before the formula. With both at
  // 128, a is 131 and b is 129, giving alpha 193 and factor 170. A source alpha below 4 counts as
  // 0.
  const int32_t a = static_cast<int32_t>(Widen(static_cast<uint32_t>(da >> 3), 5));
  const int32_t b = static_cast<int32_t>(Widen(static_cast<uint32_t>(sa >> 2), 6));
  *alpha = a + (255 - a) * b / 255;
  *factor = *alpha == 0 ? 0 : b * 255 / *alpha;
}

// d + ((s - d) x h) >> 8 with a floored shift.
int32_t Toward(int32_t d, int32_t s, int32_t h) { return d + (((s - d) * h) >> 8); }

// h = 0 returns d and h = 256 returns s exactly. Falling differences round away from d: from 255
// to 0 with h = 129, -32895 >> 8 is -129, leaving 126.
Rgb Mix(Rgb d, Rgb s, int32_t h) { return {Toward(d.r, s.r, h), Toward(d.g, s.g, h), Toward(d.b, s.b, h)}; }

// A premultiplied destination made straight; a colour byte above its alpha stops at 255.
Rgb Straight(uint32_t raw) {
  const uint32_t a = raw >> 24;
  if (a == 0) return {0, 0, 0};
  auto one = [&](int32_t which) {
    return static_cast<int32_t>(std::min<uint32_t>(Byte(raw, which) * 255 / a, 255));
  };
  return {one(2), one(1), one(0)};
}

uint32_t Premultiplied(int32_t alpha, Rgb u) {
  const int32_t m = Hat(alpha);
  return Pack(static_cast<uint32_t>(alpha), {(u.r * m) >> 8, (u.g * m) >> 8, (u.b * m) >> 8});
}

uint32_t GreyRaw(int32_t format, int32_t level) {
  // The level passes through Write's grey weights unchanged, so just the final narrowing can alter
  // it. It must lie in 0..255.
  return Write(format, 0xFF000000u | static_cast<uint32_t>(level) * 0x010101u, nullptr);
}

// Source-over of one raw pixel with effective alpha S; `by_own_alpha` mixes by the source's alpha
// and leaves the pixel opaque, as the per-point colours of a plot do.
uint32_t Over(int32_t format, uint32_t raw, uint32_t s, int32_t S, const XPALETTE* palette) {
  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[format];
  const Rgb src = ColourOf(s);
  const uint32_t d = Read(format, raw, palette);
  int32_t factor = 0, alpha = 0;
  switch (f.class_id) {
    case 0:  // a: direct colour with alpha
      SourceOver(static_cast<int32_t>(d >> 24), S, &factor, &alpha);
      return Write(format, Pack(static_cast<uint32_t>(alpha), Mix(ColourOf(d), src, Hat(factor))), palette);
    case 1:  // b: direct colour, opaque
    case 2:  // f: palette
      // The destination's alpha does not count here, so S itself is the mixing weight and the
      // six-bit rounding of SourceOver is not applied.
      return Write(format, Pack(255, Mix(ColourOf(d), src, Hat(S))), palette);
    case 3: {  // d: grey
      const int32_t g = static_cast<int32_t>(Byte(d, 1));
      const int32_t h = Hat(S);
      // Each channel's difference is floored by its own shift before weighting, and the sum is
      // shifted once at the end. Mixing the source down to grey first would round differently.
      const int32_t level = (g * 65536 + 19595 * (((src.r - g) * h) >> 8) + 38469 * (((src.g - g) * h) >> 8) +
                             7472 * (((src.b - g) * h) >> 8)) >>
                            16;
      return GreyRaw(format, level);
    }
    case 4:  // e: alpha only
      SourceOver(static_cast<int32_t>(d >> 24), S, &factor, &alpha);
      return Write(format, static_cast<uint32_t>(alpha) << 24, palette);
    default:  // c: premultiplied
      // Works on raw instead of d: the alpha is taken from its top byte and the colours are made
      // straight, mixed, and multiplied by the new alpha.
      SourceOver(static_cast<int32_t>(raw >> 24), S, &factor, &alpha);
      return Premultiplied(alpha, Mix(Straight(raw), src, Hat(factor)));
  }
}

uint32_t Add(int32_t format, uint32_t raw, uint32_t s, int32_t S, const XPALETTE* palette) {
  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[format];
  const int32_t h = Hat(S);
  const Rgb src = ColourOf(s);
  // The source is scaled by its effective alpha once, and destination colours are added at full
  // strength.
  const Rgb addend = {(src.r * h) >> 8, (src.g * h) >> 8, (src.b * h) >> 8};
  auto sum = [&](Rgb d) { return Rgb{Sat(d.r + addend.r), Sat(d.g + addend.g), Sat(d.b + addend.b)}; };
  const uint32_t d = Read(format, raw, palette);
  switch (f.class_id) {
    case 0:
    case 1:
    case 2:
      return Write(format,
                   Pack(static_cast<uint32_t>(Sat(static_cast<int32_t>(d >> 24) + S)), sum(ColourOf(d))),
                   palette);
    case 3: {
      const int32_t g = static_cast<int32_t>(Byte(d, 1));
      // Each channel saturates before weighting. Grey 200 plus an opaque red of 100 gives (255,
      // 200, 200) and level 216, not the 229 that an unclamped sum would give.
      const Rgb t = sum({g, g, g});
      return GreyRaw(format, (19595 * t.r + 38469 * t.g + 7472 * t.b) >> 16);
    }
    case 4:
      return Write(format, static_cast<uint32_t>(Sat(static_cast<int32_t>(d >> 24) + S)) << 24, palette);
    default:
      return Premultiplied(Sat(static_cast<int32_t>(raw >> 24) + S), sum(Straight(raw)));
  }
}

uint32_t Combine(int32_t format, int32_t op, uint32_t raw, uint32_t s, int32_t S, const XPALETTE* palette) {
  return op == 0 ? Over(format, raw, s, S, palette) : Add(format, raw, s, S, palette);
}

}  // namespace

void BlendSpan(int32_t format, int32_t op, uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
               const uint8_t* coverage, const XPALETTE* palette) {
  const int32_t bpp = IPIX_FORMAT_TABLE[format].bpp;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = source[i];
    const int32_t a = static_cast<int32_t>(s >> 24);
    const int32_t c = coverage == nullptr ? 255 : coverage[i];
    if (c == 0) continue;
    if (op != 0 && a == 0) continue;
    // With a coverage array, a transparent source-over pixel is not skipped but decoded and stored
    // again with S = 0. That can change it: alpha 130 in A8R8G8B8 comes back as 131 through the
    // five-bit step in SourceOver.
    if (op == 0 && coverage == nullptr && a == 0) continue;
    const uint32_t raw = LoadPixel(row, bpp, x + i);
    int32_t S = a;
    // Coverage is the operand stretched to 256, so full coverage keeps a exactly, but an opaque
    // source at coverage 64 gives 63. FillSpan stretches the alpha instead and gets 64 there.
    if (coverage != nullptr) S = (a * Hat(c)) >> 8;
    uint32_t result;
    if (op == 0 && a == 255 && c == 255)
      result = Write(format, s, palette);
    else
      result = Combine(format, op, raw, s, S, palette);
    SavePixel(row, bpp, x + i, result);
  }
}

void FillSpan(int32_t format, int32_t op, uint8_t* row, int32_t x, int32_t count, uint32_t colour,
              const uint8_t* coverage, const XPALETTE* palette) {
  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[format];
  const int32_t a = static_cast<int32_t>(colour >> 24);
  if (a == 0) return;
  // Decides what happens when coverage scales alpha down to 0, as 1 * 100 >> 8 does. Source-over
  // leaves palette and sub-byte pixels untouched, while other formats are still decoded and stored
  // again.
  const bool skips_empty = op == 0 && (f.class_id == 2 || f.bpp < 8);
  for (int32_t i = 0; i < count; ++i) {
    // -1 stands for no coverage array, which keeps it apart from a real coverage of 0 or 255.
    const int32_t c = coverage == nullptr ? -1 : coverage[i];
    if (c == 0) continue;
    int32_t S;
    if (c < 0)
      S = a;
    else if (a == 255)
      S = c;
    else
      S = (c * Hat(a)) >> 8;
    if (c > 0 && a < 255 && S == 0 && skips_empty) continue;
    const uint32_t raw = LoadPixel(row, f.bpp, x + i);
    const bool store = op == 0 && a == 255 && (c < 0 || c == 255);
    SavePixel(row, f.bpp, x + i,
              store ? Write(format, colour, palette) : Combine(format, op, raw, colour, S, palette));
  }
}

void Plot(int32_t format, bool solid, uint8_t** rows, const Point* points, int32_t count, uint32_t colour,
          int32_t op, const XPALETTE* palette) {
  const int32_t bpp = IPIX_FORMAT_TABLE[format].bpp;
  // Points are handled in order, and one that repeats a position works on the result of the
  // earlier one.
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = solid ? colour : points[i].colour;
    const int32_t a = static_cast<int32_t>(s >> 24);
    if (a == 0) continue;
    uint8_t* row = rows[points[i].y];
    const uint32_t raw = LoadPixel(row, bpp, points[i].x);
    uint32_t result;
    if (op != 0)
      result = Add(format, raw, s, a, palette);
    else if (a == 255)
      result = Write(format, s, palette);
    else if (solid)
      result = Over(format, raw, s, a, palette);
    else if (IPIX_FORMAT_TABLE[format].class_id == 5)
      result = Premultiplied(255, Mix(Straight(raw), ColourOf(s), Hat(a)));
    else
      result =
          Write(format, Pack(255, Mix(ColourOf(Read(format, raw, palette)), ColourOf(s), Hat(a))), palette);
    SavePixel(row, bpp, points[i].x, result);
  }
}

}  // namespace PixelReference
