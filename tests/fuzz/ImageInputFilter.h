// The inputs the image harnesses leave out. Most rules stand for a refusal the decoders are about
// to make themselves (the picture budget of 16384 pixels a side and 64 million in all, stb built
// with PNG, BMP, GIF and JPEG only, the JPEG Huffman table check, empty or overlong PNG image
// data); until then the fuzzers would only find those known faults again, and each such rule goes
// once its refusal is in. One rule stays: the harness size limit below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kivfuzz {

inline constexpr int64_t kSideBudget = 16384;
inline constexpr int64_t kPixelBudget = 64LL << 20;
// A picture within the budget may still take the sanitized decoders longer than the fuzzer's
// time for one input (a 27-million-pixel BMP whose rows lie past the end of its 54 bytes takes
// over ten seconds). Larger pictures differ from this size only in how often the same loops run,
// so the harnesses keep to it for good.
inline constexpr int64_t kHarnessPixels = 4LL << 20;

inline bool WithinPictureBudget(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kSideBudget && height <= kSideBudget &&
         width * height <= kPixelBudget && width * height <= kHarnessPixels;
}

inline uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
inline uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]; }
inline uint32_t Little16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }

// The size in the PNG's header chunk; no image-data chunk of length 0 (stb adds its offset to a
// null pointer) or longer than the file (stb reserves the declared length before reading it).
inline bool PngWithinBudget(const uint8_t* padded, size_t size) {
  for (size_t at = 8; at + 8 <= size;) {
    const uint32_t length = Big32(padded + at);
    const uint8_t* type = padded + at + 4;
    if (std::memcmp(type, "IHDR", 4) == 0 &&
        !WithinPictureBudget(Big32(padded + at + 8), Big32(padded + at + 12)))
      return false;
    if (std::memcmp(type, "IDAT", 4) == 0 && (length == 0 || length > size - at - 8)) return false;
    at += 12 + size_t(length);
  }
  return true;
}

// OS/2 headers (12 bytes) hold 16-bit sizes, the others 32-bit ones with the height's sign giving
// the row order.
inline bool BmpWithinBudget(const uint8_t* padded) {
  if (Little32(padded + 14) == 12) return WithinPictureBudget(Little16(padded + 18), Little16(padded + 20));
  const int64_t height = static_cast<int32_t>(Little32(padded + 22));
  return WithinPictureBudget(static_cast<int32_t>(Little32(padded + 18)), height < 0 ? -height : height);
}

inline bool WithinTodaysDecoderBounds(const uint8_t* data, size_t size) {
  // stb reads zeros past the end of its input, so a header cut short still asks for a size: the
  // fields are read here the same way.
  std::vector<uint8_t> copy(data, data + size);
  copy.resize(size + 32, 0);
  const uint8_t* padded = copy.data();
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(padded, kPng, 8) == 0) return PngWithinBudget(padded, size);
  if (size >= 2 && padded[0] == 'B' && padded[1] == 'M') return BmpWithinBudget(padded);
  if (size >= 4 && std::memcmp(padded, "GIF8", 4) == 0)
    return WithinPictureBudget(Little16(padded + 6), Little16(padded + 8));
  // Everything else: JPEG (the Huffman table overrun) and the formats stb is about to lose (TGA,
  // PSD, HDR, PIC, PNM), which take any size their headers ask for.
  return false;
}

}  // namespace kivfuzz
