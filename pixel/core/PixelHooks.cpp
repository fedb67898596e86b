/*
 * Supplies plain C++ versions of the copy, colour-key, mirror and fill routines and installs them
 * in one global hook table, together with the allocator pair and the generic blend. The keyed,
 * mirroring and filling routines read a byte-order probe from that table on each call to learn how
 * a 3-byte pixel lies in memory. Every routine returns 0 even when it draws nothing, so the result
 * does not tell a caller that a pixel size was refused.
 */
#include "pixel/core/PixelHooks.h"

#include <cstdlib>
#include <cstring>

namespace KivLib {

namespace {

constexpr uint32_t kByteOrderProbe = 0x11223344;

void* MallocPortable(size_t size) { return std::malloc(size); }
void FreePortable(void* block) { std::free(block); }

// Looks at the probe's first byte in memory: 0x44, its low byte, comes first only on a
// little-endian host.
bool ProbeSaysLittleEndian(const uint32_t& probe) {
  uint8_t first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 0x44;
}

// The three bytes of a 3-byte pixel in memory order: the key's low byte first on a little-endian host.
void KeyBytes24(uint32_t key, bool little, uint8_t bytes[3]) {
  // Key 0x112233 becomes 33 22 11 on a little-endian host and 11 22 33 otherwise.
  bytes[0] = static_cast<uint8_t>(little ? key : key >> 16);
  bytes[1] = static_cast<uint8_t>(key >> 8);
  bytes[2] = static_cast<uint8_t>(little ? key >> 16 : key);
}

// Key bits above the pixel's width are ignored for 1 to 3 bytes, while a 4-byte pixel must match
// in all 32 bits, its top byte included. The default case stands for 4 bytes, as both callers
// refuse other sizes first. Copying through memcpy avoids any alignment demand on the pixel.
bool PixelMatchesKey(const uint8_t* pixel, int32_t pixel_bytes, uint32_t key, bool little) {
  switch (pixel_bytes) {
    case 1:
      return pixel[0] == (key & 0xFFu);
    case 2: {
      uint16_t value;
      std::memcpy(&value, pixel, 2);
      return value == (key & 0xFFFFu);
    }
    case 3: {
      uint8_t bytes[3];
      KeyBytes24(key, little, bytes);
      return std::memcmp(pixel, bytes, 3) == 0;
    }
    default: {
      uint32_t value;
      std::memcpy(&value, pixel, 4);
      return value == key;
    }
  }
}

// The index is widened before the multiplication, and a negative pitch walks upwards through
// memory.
uint8_t* RowAt(uint8_t* first, int32_t pitch, int32_t i) { return first + static_cast<ptrdiff_t>(i) * pitch; }
const uint8_t* RowAt(const uint8_t* first, int32_t pitch, int32_t i) {
  return first + static_cast<ptrdiff_t>(i) * pitch;
}

}  // namespace

// Constant initialisation fills the table before any dynamic initialiser runs, so start-up code
// can already call through it.
constinit XPIXELHOOKS IPIX_HOOKS = {FreePortable,    MallocPortable,   kByteOrderProbe, FillRectPortable,
                                    kByteOrderProbe, FlipBlitPortable, KeyBlitPortable, CopyRowsPortable,
                                    kByteOrderProbe, kByteOrderProbe,  BlendGeneric};

int CopyRowsPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t,
                     int32_t height, int32_t, int32_t row_bytes) {
  if (row_bytes <= 0) return 0;
  // Rows go first to last, so memmove covers overlap within one pair of rows, not between
  // different rows.
  for (int32_t i = 0; i < height; ++i)
    std::memmove(RowAt(dst, dst_pitch, i), RowAt(src, src_pitch, i), static_cast<size_t>(row_bytes));
  return 0;
}

int KeyBlitPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                    int32_t height, int32_t pixel_bytes, int32_t, uint32_t key) {
  if (pixel_bytes < 1 || pixel_bytes > 4) return 0;
  const bool little = ProbeSaysLittleEndian(IPIX_HOOKS.key_probe);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* to = RowAt(dst, dst_pitch, i);
    const uint8_t* from = RowAt(src, src_pitch, i);
    for (int32_t j = 0; j < width; ++j) {
      const size_t at = static_cast<size_t>(j) * pixel_bytes;
      if (!PixelMatchesKey(from + at, pixel_bytes, key, little))
        std::memcpy(to + at, from + at, static_cast<size_t>(pixel_bytes));
    }
  }
  return 0;
}

int FlipBlitPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                     int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key, int32_t flags) {
  // Flag 2 skips source pixels equal to the key, flag 4 mirrors left to right, and flag 8, read
  // only together with 4, also walks the source upwards from its last row.
  const bool keyed = (flags & 2) != 0;
  if ((flags & 4) == 0) {
    // Vertical mirror only: the source already points at its last row and walks upwards.
    for (int32_t i = 0; i < height; ++i) {
      uint8_t* to = RowAt(dst, dst_pitch, i);
      const uint8_t* from = RowAt(src, -src_pitch, i);
      if (keyed)
        KeyBlitPortable(to, dst_pitch, from, src_pitch, width, 1, pixel_bytes, row_bytes, key);
      else if (row_bytes > 0)
        std::memmove(to, from, static_cast<size_t>(row_bytes));
    }
    return 0;
  }
  if (pixel_bytes < 1 || pixel_bytes > 4) return 0;
  const bool little = ProbeSaysLittleEndian(IPIX_HOOKS.flip_probe);
  const int32_t step = (flags & 8) != 0 ? -src_pitch : src_pitch;
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* to = RowAt(dst, dst_pitch, i);
    const uint8_t* from = RowAt(src, step, i);
    for (int32_t j = 0; j < width; ++j) {
      // With width 4, target pixel 0 takes source pixel 3 and target pixel 3 takes source pixel 0.
      const uint8_t* pixel = from + static_cast<size_t>(width - 1 - j) * pixel_bytes;
      if (keyed && PixelMatchesKey(pixel, pixel_bytes, key, little)) continue;
      std::memcpy(to + static_cast<size_t>(j) * pixel_bytes, pixel, static_cast<size_t>(pixel_bytes));
    }
  }
  return 0;
}

int FillRectPortable(uint8_t* first, int32_t pitch, int32_t width, int32_t height, int32_t pixel_bytes,
                     uint32_t colour) {
  // A negative width would turn into a huge size_t in the memset below.
  if (width <= 0) return 0;
  const bool little = ProbeSaysLittleEndian(IPIX_HOOKS.fill_probe);
  const uint16_t colour16 = static_cast<uint16_t>(colour);
  // Two equal halves, so the byte order of the pair does not matter: 0x1234 gives 0x12341234.
  const uint32_t pair = (static_cast<uint32_t>(colour16) << 16) | colour16;
  uint8_t bytes24[3];
  KeyBytes24(colour, little, bytes24);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* row = RowAt(first, pitch, i);
    switch (pixel_bytes) {
      case 1:
        std::memset(row, static_cast<uint8_t>(colour), static_cast<size_t>(width));
        break;
      case 2:
        for (int32_t j = 0; j < width >> 1; ++j) std::memcpy(row + static_cast<size_t>(j) * 4, &pair, 4);
        // At width 5 the pairs cover pixels 0 to 3, and this writes pixel 4 without running past
        // the row.
        if ((width & 1) != 0) std::memcpy(row + static_cast<size_t>(width - 1) * 2, &colour16, 2);
        break;
      case 3:
        for (int32_t j = 0; j < width; ++j) std::memcpy(row + static_cast<size_t>(j) * 3, bytes24, 3);
        break;
      case 4:
        for (int32_t j = 0; j < width; ++j) std::memcpy(row + static_cast<size_t>(j) * 4, &colour, 4);
        break;
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace KivLib
