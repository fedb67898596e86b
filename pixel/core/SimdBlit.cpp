#include "pixel/core/SimdBlit.h"

#include <cstddef>
#include <cstring>

#include "pixel/kernels/SimdTarget.h"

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

#if defined(KIV_SIMD_SSE2)

#define KIV_LANES_TARGET

// The registers the block loops work in: 16-byte SSE2 registers.
struct Lanes {
  using Vector = __m128i;
  static constexpr size_t kBytes = 16;
  static Vector Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Vector Splat(uint32_t key, int32_t pixel_bytes) {
    return pixel_bytes == 1   ? _mm_set1_epi8(static_cast<char>(key))
           : pixel_bytes == 2 ? _mm_set1_epi16(static_cast<short>(key))
                              : _mm_set1_epi32(static_cast<int>(key));
  }
  // The destination where the source equals the key, else the source, pixel by pixel.
  static Vector Keep(Vector s, Vector d, Vector k, int32_t pixel_bytes) {
    const Vector equal = pixel_bytes == 1   ? _mm_cmpeq_epi8(s, k)
                         : pixel_bytes == 2 ? _mm_cmpeq_epi16(s, k)
                                            : _mm_cmpeq_epi32(s, k);
    return _mm_or_si128(_mm_and_si128(equal, d), _mm_andnot_si128(equal, s));
  }
  static void Prefetch(const char* p) { _mm_prefetch(p, _MM_HINT_NTA); }
  static void Leave() {}
};

#elif defined(KIV_SIMD_MMX)

#define KIV_LANES_TARGET KIV_TARGET_MMX

// 8-byte MMX registers. The prefetch is written out as an instruction, since these functions are
// built for MMX alone; only KeyBlitSse, which runs on processors with SSE, asks for it.
struct Lanes {
  using Vector = __m64;
  static constexpr size_t kBytes = 8;
  static KIV_TARGET_MMX Vector Load(const uint8_t* p) {
    Vector v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static KIV_TARGET_MMX void Store(uint8_t* p, Vector v) { std::memcpy(p, &v, 8); }
  static KIV_TARGET_MMX Vector Splat(uint32_t key, int32_t pixel_bytes) {
    return pixel_bytes == 1   ? _mm_set1_pi8(static_cast<char>(key))
           : pixel_bytes == 2 ? _mm_set1_pi16(static_cast<short>(key))
                              : _mm_set1_pi32(static_cast<int>(key));
  }
  static KIV_TARGET_MMX Vector Keep(Vector s, Vector d, Vector k, int32_t pixel_bytes) {
    const Vector equal = pixel_bytes == 1   ? _mm_cmpeq_pi8(s, k)
                         : pixel_bytes == 2 ? _mm_cmpeq_pi16(s, k)
                                            : _mm_cmpeq_pi32(s, k);
    return _mm_or_si64(_mm_and_si64(equal, d), _mm_andnot_si64(equal, s));
  }
  static void Prefetch(const char* p) { __asm__ volatile("prefetchnta (%0)" : : "r"(p)); }
  // The floating-point unit is usable again after EMMS.
  static KIV_TARGET_MMX void Leave() { _mm_empty(); }
};

#endif

#if defined(KIV_SIMD_SSE2) || defined(KIV_SIMD_MMX)

// 64 bytes per step, all loaded into registers before any is stored.
KIV_LANES_TARGET void CopyRowBlocks(uint8_t* to, const uint8_t* from, size_t length) {
  constexpr size_t kCount = 64 / Lanes::kBytes;
  size_t done = 0;
  for (; done + 64 <= length; done += 64) {
    Lanes::Vector v[kCount];
    for (size_t i = 0; i < kCount; ++i) v[i] = Lanes::Load(from + done + i * Lanes::kBytes);
    for (size_t i = 0; i < kCount; ++i) Lanes::Store(to + done + i * Lanes::kBytes, v[i]);
  }
  Lanes::Leave();
  std::memcpy(to + done, from + done, length - done);
}

template <bool Prefetch>
KIV_LANES_TARGET int KeyBlitBlocks(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                                   int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes,
                                   uint32_t key) {
  if (pixel_bytes < 1 || pixel_bytes > 4) return -1;
  const size_t bytes = static_cast<size_t>(KeyedPixels(width, pixel_bytes, row_bytes)) * pixel_bytes;
  const Lanes::Vector k = Lanes::Splat(key, pixel_bytes);
  const size_t ahead = PrefetchDistance(pixel_bytes);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = RowAt(dst, dst_pitch, r);
    const uint8_t* from = RowAt(src, src_pitch, r);
    size_t done = 0;
    if (pixel_bytes != 3) {
      for (; done + kKeyBlock <= bytes; done += kKeyBlock) {
        if constexpr (Prefetch) {
          Lanes::Prefetch(PrefetchAddress(from + done, ahead));
          Lanes::Prefetch(PrefetchAddress(to + done, ahead));
        }
        for (size_t part = done; part < done + kKeyBlock; part += Lanes::kBytes)
          Lanes::Store(to + part,
                       Lanes::Keep(Lanes::Load(from + part), Lanes::Load(to + part), k, pixel_bytes));
      }
    }
    Lanes::Leave();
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

namespace {

// The block routine where this build has one, else the twin.
template <bool Prefetch>
int KeyBlitOnThisProcessor(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                           int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes,
                           uint32_t key) {
#if defined(KIV_SIMD_SSE2) || defined(KIV_SIMD_MMX)
  return KeyBlitBlocks<Prefetch>(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#else
  return KeyBlitScalar(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes, key);
#endif
}

}  // namespace

int KeyBlitMmx(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
  return KeyBlitOnThisProcessor<false>(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes,
                                       key);
}

int KeyBlitSse(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key) {
  return KeyBlitOnThisProcessor<true>(dst, dst_pitch, src, src_pitch, width, height, pixel_bytes, row_bytes,
                                      key);
}

}  // namespace KivLib
