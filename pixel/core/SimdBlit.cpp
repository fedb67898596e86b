#include "pixel/core/SimdBlit.h"

#include <cstddef>
#include <cstring>

#include "pixel/core/SimdTarget.h"

namespace KivLib {

namespace {

size_t CopyLength(int32_t width, int32_t pixel_bytes, int32_t row_bytes) {
  const int32_t length = pixel_bytes == 1 ? width : row_bytes;
  return length > 0 ? static_cast<size_t>(length) : 0;
}

int32_t KeyedPixels(int32_t width, int32_t pixel_bytes, int32_t row_bytes) {
  const int32_t pixels = pixel_bytes == 1 ? row_bytes : width;
  return pixels > 0 ? pixels : 0;
}

uint8_t* RowAt(uint8_t* first, int32_t pitch, int32_t i) { return first + static_cast<ptrdiff_t>(i) * pitch; }
const uint8_t* RowAt(const uint8_t* first, int32_t pitch, int32_t i) {
  return first + static_cast<ptrdiff_t>(i) * pitch;
}

// A blit within one bitmap may move a row onto itself; a block copy would then read bytes it has
// already overwritten, so such rows are moved the way the portable loop moves them.
bool Overlap(const uint8_t* to, const uint8_t* from, size_t length) {
  const auto a = reinterpret_cast<uintptr_t>(to), b = reinterpret_cast<uintptr_t>(from);
  return a < b + length && b < a + length;
}

// Pixel at byte offset `at` is written unless it equals the key; 3-byte pixels compare their bytes
// in memory order with the key's bits 0-7, 8-15 and 16-23.
void KeyPixel(uint8_t* to, const uint8_t* from, size_t at, int32_t pixel_bytes, uint32_t key) {
  bool equal = false;
  switch (pixel_bytes) {
    case 1:
      equal = from[at] == static_cast<uint8_t>(key);
      break;
    case 2: {
      uint16_t value;
      std::memcpy(&value, from + at, 2);
      equal = value == static_cast<uint16_t>(key);
      break;
    }
    case 3:
      equal = from[at] == static_cast<uint8_t>(key) && from[at + 1] == static_cast<uint8_t>(key >> 8) &&
              from[at + 2] == static_cast<uint8_t>(key >> 16);
      break;
    default: {
      uint32_t value;
      std::memcpy(&value, from + at, 4);
      equal = value == key;
      break;
    }
  }
  if (!equal) std::memcpy(to + at, from + at, static_cast<size_t>(pixel_bytes));
}

// Pixels from byte offset `done` to the end of the row, one at a time.
void KeyPixelsFrom(uint8_t* to, const uint8_t* from, size_t done, size_t bytes, int32_t pixel_bytes,
                   uint32_t key) {
  for (; done < bytes; done += static_cast<size_t>(pixel_bytes)) KeyPixel(to, from, done, pixel_bytes, key);
}

// Sixteen bytes are decided per step; 3-byte pixels do not tile a block and go one at a time.
constexpr size_t kKeyBlock = 16;

size_t PrefetchDistance(int32_t pixel_bytes) { return pixel_bytes == 1 ? 256 : 128; }

// An address ahead of the block, formed without pointer arithmetic past the row: a prefetch never
// faults, but the pointer itself must not be computed out of bounds.
const char* Ahead(const uint8_t* p, size_t distance) {
  return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + distance);
}

#if defined(KIV_SIMD_SSE2)

__m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void CopyRowBlocks(uint8_t* to, const uint8_t* from, size_t length) {
  size_t done = 0;
  for (; done + 64 <= length; done += 64) {
    const __m128i a = Load16(from + done), b = Load16(from + done + 16), c = Load16(from + done + 32),
                  d = Load16(from + done + 48);
    Store16(to + done, a);
    Store16(to + done + 16, b);
    Store16(to + done + 32, c);
    Store16(to + done + 48, d);
  }
  std::memcpy(to + done, from + done, length - done);
}

template <bool Prefetch>
int KeyBlitBlocks(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                  int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
  if (pixel_bytes < 1 || pixel_bytes > 4) return -1;
  const size_t bytes = static_cast<size_t>(KeyedPixels(width, pixel_bytes, row_bytes)) * pixel_bytes;
  const __m128i k = pixel_bytes == 1   ? _mm_set1_epi8(static_cast<char>(key))
                    : pixel_bytes == 2 ? _mm_set1_epi16(static_cast<short>(key))
                                       : _mm_set1_epi32(static_cast<int>(key));
  const size_t ahead = PrefetchDistance(pixel_bytes);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = RowAt(dst, dst_pitch, r);
    const uint8_t* from = RowAt(src, src_pitch, r);
    size_t done = 0;
    if (pixel_bytes != 3) {
      for (; done + kKeyBlock <= bytes; done += kKeyBlock) {
        if constexpr (Prefetch) {
          _mm_prefetch(Ahead(from + done, ahead), _MM_HINT_NTA);
          _mm_prefetch(Ahead(to + done, ahead), _MM_HINT_NTA);
        }
        const __m128i s = Load16(from + done), d = Load16(to + done);
        const __m128i equal = pixel_bytes == 1   ? _mm_cmpeq_epi8(s, k)
                              : pixel_bytes == 2 ? _mm_cmpeq_epi16(s, k)
                                                 : _mm_cmpeq_epi32(s, k);
        Store16(to + done, _mm_or_si128(_mm_and_si128(equal, d), _mm_andnot_si128(equal, s)));
      }
    }
    KeyPixelsFrom(to, from, done, bytes, pixel_bytes, key);
  }
  return 0;
}

#elif defined(KIV_SIMD_MMX)

KIV_TARGET_MMX __m64 Load8(const uint8_t* p) {
  __m64 v;
  std::memcpy(&v, p, 8);
  return v;
}
KIV_TARGET_MMX void Store8(uint8_t* p, __m64 v) { std::memcpy(p, &v, 8); }

// Eight registers are loaded before any is stored, 64 bytes per step.
KIV_TARGET_MMX void CopyRowBlocks(uint8_t* to, const uint8_t* from, size_t length) {
  size_t done = 0;
  for (; done + 64 <= length; done += 64) {
    __m64 v[8];
    for (int32_t i = 0; i < 8; ++i) v[i] = Load8(from + done + 8 * i);
    for (int32_t i = 0; i < 8; ++i) Store8(to + done + 8 * i, v[i]);
  }
  _mm_empty();
  std::memcpy(to + done, from + done, length - done);
}

KIV_TARGET_MMX __m64 KeyHalf(__m64 s, __m64 d, __m64 k, int32_t pixel_bytes) {
  const __m64 equal = pixel_bytes == 1   ? _mm_cmpeq_pi8(s, k)
                      : pixel_bytes == 2 ? _mm_cmpeq_pi16(s, k)
                                         : _mm_cmpeq_pi32(s, k);
  return _mm_or_si64(_mm_and_si64(equal, d), _mm_andnot_si64(equal, s));
}

// The prefetch is written out as an instruction: this function is built for MMX alone, and only
// KeyBlitSse, which runs on processors with SSE, asks for it.
template <bool Prefetch>
KIV_TARGET_MMX int KeyBlitBlocks(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                                 int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes,
                                 uint32_t key) {
  if (pixel_bytes < 1 || pixel_bytes > 4) return -1;
  const size_t bytes = static_cast<size_t>(KeyedPixels(width, pixel_bytes, row_bytes)) * pixel_bytes;
  const __m64 k = pixel_bytes == 1   ? _mm_set1_pi8(static_cast<char>(key))
                  : pixel_bytes == 2 ? _mm_set1_pi16(static_cast<short>(key))
                                     : _mm_set1_pi32(static_cast<int>(key));
  const size_t ahead = PrefetchDistance(pixel_bytes);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = RowAt(dst, dst_pitch, r);
    const uint8_t* from = RowAt(src, src_pitch, r);
    size_t done = 0;
    if (pixel_bytes != 3) {
      for (; done + kKeyBlock <= bytes; done += kKeyBlock) {
        if constexpr (Prefetch) {
          __asm__ volatile("prefetchnta (%0)" : : "r"(Ahead(from + done, ahead)));
          __asm__ volatile("prefetchnta (%0)" : : "r"(Ahead(to + done, ahead)));
        }
        for (size_t half = 0; half < kKeyBlock; half += 8)
          Store8(to + done + half,
                 KeyHalf(Load8(from + done + half), Load8(to + done + half), k, pixel_bytes));
      }
    }
    _mm_empty();
    KeyPixelsFrom(to, from, done, bytes, pixel_bytes, key);
  }
  return 0;
}

#endif

}  // namespace

int CopyRowsPlain(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                  int32_t height, int32_t pixel_bytes, int32_t row_bytes) {
  const size_t length = CopyLength(width, pixel_bytes, row_bytes);
  for (int32_t r = 0; r < height; ++r)
    std::memmove(RowAt(dst, dst_pitch, r), RowAt(src, src_pitch, r), length);
  return 0;
}

int CopyRowsMmx(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                int32_t height, int32_t pixel_bytes, int32_t row_bytes) {
#if defined(KIV_SIMD_SSE2) || defined(KIV_SIMD_MMX)
  const size_t length = CopyLength(width, pixel_bytes, row_bytes);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = RowAt(dst, dst_pitch, r);
    const uint8_t* from = RowAt(src, src_pitch, r);
    if (Overlap(to, from, length))
      std::memmove(to, from, length);
    else
      CopyRowBlocks(to, from, length);
  }
  return 0;
#else
  return CopyRowsPlain(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes);
#endif
}

int KeyBlitScalar(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                  int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
  if (pixel_bytes < 1 || pixel_bytes > 4) return -1;
  const size_t bytes = static_cast<size_t>(KeyedPixels(width, pixel_bytes, row_bytes)) * pixel_bytes;
  for (int32_t r = 0; r < height; ++r)
    KeyPixelsFrom(RowAt(dst, dst_pitch, r), RowAt(src, src_pitch, r), 0, bytes, pixel_bytes, key);
  return 0;
}

int KeyBlitMmx(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
#if defined(KIV_SIMD_SSE2) || defined(KIV_SIMD_MMX)
  return KeyBlitBlocks<false>(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#else
  return KeyBlitScalar(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#endif
}

int KeyBlitSse(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
#if defined(KIV_SIMD_SSE2) || defined(KIV_SIMD_MMX)
  return KeyBlitBlocks<true>(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#else
  return KeyBlitScalar(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#endif
}

}  // namespace KivLib
