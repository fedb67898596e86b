// The inputs the image harnesses leave out: pictures larger than the harness size below. The
// decoders refuse everything over their own picture budget themselves; this limit only keeps one
// input within the fuzzer's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kivfuzz {

// A picture within the decoders' budget may still take the sanitized decoders longer than the
// fuzzer's time for one input (a 27-million-pixel BMP whose rows lie past the end of its 54 bytes
// takes over ten seconds). Larger pictures differ from this size only in how often the same loops
// run, so the harnesses keep to it.
inline constexpr int64_t kHarnessPixels = 4LL << 20;

inline bool WithinHarnessSize(int64_t width, int64_t height) {
  // Each side first, so that the product cannot overflow.
  return width >= 0 && height >= 0 && width <= kHarnessPixels && height <= kHarnessPixels &&
         width * height <= kHarnessPixels;
}

inline uint32_t Big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
inline uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]; }
inline uint32_t Little16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }

// Every header chunk of the PNG, wherever it stands.
inline bool PngWithinHarnessSize(const uint8_t* padded, size_t size) {
  for (size_t at = 8; at + 8 <= size;) {
    const uint32_t length = Big32(padded + at);
    if (std::memcmp(padded + at + 4, "IHDR", 4) == 0 &&
        !WithinHarnessSize(Big32(padded + at + 8), Big32(padded + at + 12)))
      return false;
    at += 12 + size_t(length);
  }
  return true;
}

// OS/2 headers (12 bytes) hold 16-bit sizes, the others 32-bit ones with the height's sign giving
// the row order.
inline bool BmpWithinHarnessSize(const uint8_t* padded) {
  if (Little32(padded + 14) == 12) return WithinHarnessSize(Little16(padded + 18), Little16(padded + 20));
  const int64_t height = static_cast<int32_t>(Little32(padded + 22));
  return WithinHarnessSize(static_cast<int32_t>(Little32(padded + 18)), height < 0 ? -height : height);
}

// Any start-of-frame marker of the JPEG, read where it stands (a damaged file may hold several).
inline bool JpegWithinHarnessSize(const uint8_t* padded, size_t size) {
  for (size_t at = 0; at + 1 < size; ++at) {
    const uint8_t marker = padded[at + 1];
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (padded[at] == 0xFF && frame && !WithinHarnessSize(Big16(padded + at + 7), Big16(padded + at + 5)))
      return false;
  }
  return true;
}

inline bool WithinHarnessBounds(const uint8_t* data, size_t size) {
  // stb reads zeros past the end of its input, so a header cut short still asks for a size: the
  // fields are read here the same way.
  std::vector<uint8_t> copy(data, data + size);
  copy.resize(size + 32, 0);
  const uint8_t* padded = copy.data();
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(padded, kPng, 8) == 0) return PngWithinHarnessSize(padded, size);
  if (size >= 2 && padded[0] == 'B' && padded[1] == 'M') return BmpWithinHarnessSize(padded);
  if (size >= 4 && std::memcmp(padded, "GIF8", 4) == 0)
    return WithinHarnessSize(Little16(padded + 6), Little16(padded + 8));
  return JpegWithinHarnessSize(padded, size);
}

}  // namespace kivfuzz
