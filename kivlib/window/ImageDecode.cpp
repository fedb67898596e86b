/*
 * Turns decoded RGBA bytes into the premultiplied BGRA words that bitmaps are drawn from, and
 * stacks GIF frames into one strip. For a BMP, RestoreBmpZeroWords has to run before
 * ConvertDecodedPixels, whose mode 1 skips words of zero. For a GIF, MeasureGifStrip gives the
 * size of the strip that ComposeGifStrip then fills.
 */
#include "kivlib/window/ImageDecode.h"

#include <cstring>

namespace KivLib {

namespace {

// Built byte by byte, so neither the pointer's alignment nor the machine's byte order matters.
inline uint32_t ReadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteWord(uint8_t* p, uint32_t word) {
  p[0] = uint8_t(word);
  p[1] = uint8_t(word >> 8);
  p[2] = uint8_t(word >> 16);
  p[3] = uint8_t(word >> 24);
}

inline uint32_t OpaqueBgra(const uint8_t* rgba) {
  return 0xFF000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// Division rounds down: red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
inline uint32_t PremultipliedBgra(const uint8_t* rgba) {
  const uint32_t a = rgba[3];
  return a << 24 | (rgba[0] * a / 255) << 16 | (rgba[1] * a / 255) << 8 | (rgba[2] * a / 255);
}

}  // namespace

bool ConvertDecodedPixels(uint8_t* dest, const uint8_t* source, size_t count, uint32_t mode, uint32_t mask,
                          uint32_t maskColor) {
  if (mode > 1) return false;
  bool changed = false;
  for (size_t i = 0; i < count; ++i, source += 4, dest += 4) {
    const uint8_t alpha = source[3];
    if (mode == 0) {
      if (alpha == 0) continue;
      uint32_t word = OpaqueBgra(source);
      // At alpha 255 premultiplying would alter nothing, so such a pixel does not count as
      // changed.
      if (alpha != 255) {
        word = PremultipliedBgra(source);
        changed = true;
      }
      // The key is compared with the finished, premultiplied word.
      if (mask != 0 && word == mask) {
        word = maskColor;
        changed = true;
      }
      WriteWord(dest, word);
      continue;
    }
    // A BMP's key is written as the file's word reads (red in the low byte), and its zero alpha
    // bytes never make a pixel transparent: only a word of all zeros does.
    const uint32_t read = ReadWord(source);
    if (read == 0) continue;
    if (mask != 0 && read == mask) {
      WriteWord(dest, maskColor);
      changed = true;
    } else if (alpha == 0 || alpha == 255) {
      WriteWord(dest, OpaqueBgra(source));
    } else {
      WriteWord(dest, PremultipliedBgra(source));
      changed = true;
    }
  }
  return changed;
}

void RestoreBmpZeroWords(const uint8_t* file, size_t fileSize, uint8_t* rgba, size_t count) {
  // File header (14 bytes) and the start of the info header up to the compression field.
  if (!file || !rgba || count == 0 || fileSize < 34 || file[0] != 'B' || file[1] != 'M') return;
  const uint32_t offset = ReadWord(file + 10);
  const uint32_t bits = uint32_t(file[28]) | uint32_t(file[29]) << 8;
  const uint32_t compression = ReadWord(file + 30);
  // The offset is compared with the size first, so the subtraction cannot wrap around.
  if (bits != 32 || compression != 0 || offset > fileSize || fileSize - offset < 4) return;
  if (file[offset + 3] != 0) return;
  for (size_t i = 0; i < count; ++i) {
    // One decoded alpha other than 255 shows that the channel was not replaced, and the pixels
    // stay as they are.
    if (rgba[i * 4 + 3] != 255) return;
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = rgba + i * 4;
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[3] = 0;
  }
}

bool MeasureGifStrip(const KivGifFrame* frames, int count, int& width, int& height) {
  if (!frames || count <= 0) return false;
  long long widest = 0;
  long long total = 0;
  for (int i = 0; i < count; ++i) {
    if (frames[i].width <= 0 || frames[i].height <= 0) return false;
    if (frames[i].width > widest) widest = frames[i].width;
    total += frames[i].height;
  }
  // Frames of 100 x 50, 80 x 60 and 100 x 40 make a strip of 100 x 150. Both sides are at least 1
  // here, so a product within the budget also means that each fits an int.
  if (widest * total > KIV_IMAGE_MAX_PIXELS) return false;
  width = int(widest);
  height = int(total);
  return true;
}

// The strip must have room for all the heights added. y runs on across frames, and a narrower
// frame leaves the rest of its rows untouched: at width 80 in a strip of 100, 320 of 400 bytes are
// written.
void ComposeGifStrip(const KivGifFrame* frames, int count, uint8_t* strip, int width) {
  const size_t stripStride = size_t(width) * 4;
  size_t y = 0;
  for (int i = 0; i < count; ++i) {
    const size_t rowBytes = size_t(frames[i].width) * 4;
    for (int row = 0; row < frames[i].height; ++row, ++y) {
      const uint8_t* source = frames[i].pixels + size_t(row) * rowBytes;
      uint8_t* dest = strip + y * stripStride;
      for (int x = 0; x < frames[i].width; ++x, source += 4, dest += 4) {
        // GIF pixels are either opaque or transparent: nothing to premultiply.
        WriteWord(dest, source[3] ? uint32_t(source[3]) << 24 | uint32_t(source[0]) << 16 |
                                        uint32_t(source[1]) << 8 | source[2]
                                  : 0);
      }
    }
  }
}

}  // namespace KivLib
