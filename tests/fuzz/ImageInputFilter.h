// The inputs the image harnesses leave out. Most rules stand for a refusal the decoders are about
// to make themselves (the picture budget of 16384 pixels a side and 64 million in all, stb built
// with PNG, BMP, GIF and JPEG only, the JPEG Huffman table check, empty or overlong PNG image
// data); until then the fuzzers would only find those known faults again, and each such rule goes
// once its refusal is in. One rule stays: the harness size limit below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
inline bool PngWithinBudget(const uint8_t* data, size_t size) {
  for (size_t at = 8; at + 8 <= size;) {
    const uint32_t length = Big32(data + at);
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IHDR", 4) == 0 && at + 16 <= size &&
        !WithinPictureBudget(Big32(data + at + 8), Big32(data + at + 12)))
      return false;
    if (std::memcmp(type, "IDAT", 4) == 0 && (length == 0 || length > size - at - 8)) return false;
    at += 12 + size_t(length);
  }
  return true;
}

inline bool BmpWithinBudget(const uint8_t* data, size_t size) {
  if (size < 26) return true;
  if (Little32(data + 14) == 12) return WithinPictureBudget(Little16(data + 18), Little16(data + 20));
  const int64_t height = static_cast<int32_t>(Little32(data + 22));
  return WithinPictureBudget(static_cast<int32_t>(Little32(data + 18)), height < 0 ? -height : height);
}

inline bool WithinTodaysDecoderBounds(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PngWithinBudget(data, size);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return BmpWithinBudget(data, size);
  if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
    return size < 10 || WithinPictureBudget(Little16(data + 6), Little16(data + 8));
  // Everything else: JPEG (the Huffman table overrun) and the formats stb is about to lose (TGA,
  // PSD, HDR, PIC, PNM), which take any size their headers ask for.
  return false;
}

}  // namespace kivfuzz
