#include "PixelReference.h"

using KivLib::IPIX_FORMAT_TABLE;
using KivLib::XPALETTE;
using KivLib::XPIXELFORMAT;

namespace PixelReference {

namespace {

uint32_t Widen(uint32_t v, int32_t bits) {
  static const uint32_t kFourBit[16] = {0,   16,  32,  49,  65,  82,  98,  115,
                                        139, 156, 172, 189, 205, 222, 238, 255};
  if (bits == 8) return v;
  if (bits == 4) return kFourBit[v];
  return v * 255 / ((1u << bits) - 1);
}

// A channel column of a descriptor row, or -1 when the channel is absent.
int32_t ReadColumn(uint32_t value, uint32_t mask, int32_t shift, int32_t loss) {
  if (loss == 8) return -1;
  return static_cast<int32_t>(Widen((value & mask) >> shift, 8 - loss));
}

uint32_t WriteColumn(uint32_t level, int32_t shift, int32_t loss) {
  if (loss == 8) return 0;
  return (level >> loss) << shift;
}

uint32_t Byte(uint32_t colour, int32_t which) { return (colour >> (which * 8)) & 0xFF; }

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

int32_t RowBytes(int32_t bpp, int32_t pixels) { return (pixels * bpp + 7) / 8; }

uint32_t LoadPixel(const uint8_t* row, int32_t bpp, int32_t x) {
  if (bpp >= 8) {
    uint32_t value = 0;
    for (int32_t b = 0; b < bpp / 8; ++b) value |= static_cast<uint32_t>(row[x * (bpp / 8) + b]) << (8 * b);
    return value;
  }
  const int32_t bit = x * bpp;
  return (row[bit / 8] >> (bit % 8)) & ((1u << bpp) - 1);
}

void SavePixel(uint8_t* row, int32_t bpp, int32_t x, uint32_t value) {
  if (bpp >= 8) {
    for (int32_t b = 0; b < bpp / 8; ++b) row[x * (bpp / 8) + b] = static_cast<uint8_t>(value >> (8 * b));
    return;
  }
  const int32_t bit = x * bpp;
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
      if (f.gloss == 0) return g * 0x01010101u;
      return 0xFF000000u + g * 0x010101u;
    }
    case 4:
      return static_cast<uint32_t>(ReadColumn(value, f.amask, f.ashift, f.aloss)) << 24;
    default: {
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
      return WriteColumn((19595 * r + 38469 * g + 7472 * b) >> 16, f.gshift, f.gloss);
    case 4:
      return WriteColumn(a, f.ashift, f.aloss);
    default: {
      const uint32_t m = a + (a >> 7);
      return (a << 24) | (((r * m) >> 8) << 16) | (((g * m) >> 8) << 8) | ((b * m) >> 8);
    }
  }
}

uint32_t ReadByBytes(int32_t format, uint32_t value) {
  if (IPIX_FORMAT_TABLE[format].bpp == 8) return Read(format, value, nullptr);
  return Read(format, value & 0xFF, nullptr) | Read(format, value & 0xFF00, nullptr);
}

}  // namespace PixelReference
