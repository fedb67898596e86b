#include "pixel/core/Blit.h"

#include <cstddef>
#include <cstring>

#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/SimdTarget.h"

namespace KivLib {

namespace {

int32_t PixelBytes(const XBITMAP* bitmap) { return (bitmap->bpp + 7) >> 3; }

uint8_t* PixelAt(uint8_t* row, int64_t x, int32_t pixel_bytes) {
  return row + static_cast<ptrdiff_t>(x * pixel_bytes);
}

// round(v / 255) for both 16-bit fields of a word, each at most 255 x 255: (v + 127) / 255, as
// (t + (t >> 8)) >> 8 with t = v + 128.
uint32_t DivideFields255(uint32_t fields) {
  const uint32_t t = fields + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// One premultiplied source pixel over one destination pixel. The two byte pairs (blue, red) and
// (green, alpha) are worked as 16-bit fields; the sums may reach 9 bits, and they are joined with
// OR, which lets a ninth bit into the next byte as GDI does.
uint32_t OverPremultiplied(uint32_t d, uint32_t s) {
  const uint32_t keep = 255 - (s >> 24);
  const uint32_t blue_red = (s & 0x00FF00FFu) + DivideFields255((d & 0x00FF00FFu) * keep);
  const uint32_t green_alpha = ((s >> 8) & 0x00FF00FFu) + DivideFields255(((d >> 8) & 0x00FF00FFu) * keep);
  return blue_red | green_alpha << 8;
}

// Every byte of s weighted by alpha, rounded.
uint32_t WeightPremultiplied(uint32_t s, uint32_t alpha) {
  return DivideFields255((s & 0x00FF00FFu) * alpha) | DivideFields255(((s >> 8) & 0x00FF00FFu) * alpha) << 8;
}

// A transparent source pixel leaves the destination as it is, and an opaque one at full weight
// replaces it: the layers are mostly one or the other.
uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t alpha) {
  if (s == 0) return d;
  if (alpha != 255) {
    s = WeightPremultiplied(s, alpha);
    if (s == 0) return d;
  } else if (s >= 0xFF000000u) {
    return s;
  }
  return OverPremultiplied(d, s);
}

#if defined(KIV_SIMD_SSE2)
// The same four pixels at a time, on eight 16-bit lanes per register: every intermediate of the
// byte formula fits in 16 bits. Four pixels whose sums leave a byte (invalid premultiplied pixels)
// are left to the one-pixel form, which joins them as GDI does.
__m128i DivideLanes255(__m128i lanes) {
  const __m128i t = _mm_add_epi16(lanes, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// 255 minus the alpha of each of the two pixels, over that pixel's four lanes.
__m128i KeepLanes(__m128i source) {
  return _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF));
}

// The pixels [0, columns) in blocks of four; answers how many it did.
int32_t BlendBlocks(uint32_t* to, const uint32_t* from, int32_t columns, uint32_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(alpha));
  int32_t i = 0;
  for (; i + 4 <= columns; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    __m128i* at = reinterpret_cast<__m128i*>(to + i);
    if (alpha == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
      _mm_storeu_si128(at, s);
      continue;
    }
    __m128i low = _mm_unpacklo_epi8(s, zero);
    __m128i high = _mm_unpackhi_epi8(s, zero);
    if (alpha != 255) {
      low = DivideLanes255(_mm_mullo_epi16(low, weight));
      high = DivideLanes255(_mm_mullo_epi16(high, weight));
    }
    const __m128i d = _mm_loadu_si128(at);
    low = _mm_add_epi16(low, DivideLanes255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), KeepLanes(low))));
    high = _mm_add_epi16(high, DivideLanes255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), KeepLanes(high))));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(_mm_or_si128(low, high), 8), zero)) != 0xFFFF) {
      for (int32_t k = i; k < i + 4; ++k) to[k] = BlendPixel(to[k], from[k], alpha);
      continue;
    }
    _mm_storeu_si128(at, _mm_packus_epi16(low, high));
  }
  return i;
}
#else
int32_t BlendBlocks(uint32_t*, const uint32_t*, int32_t, uint32_t) { return 0; }
#endif

}  // namespace

int32_t BlendPremultipliedRect(XBITMAP* dest, int32_t x, int32_t y, const XBITMAP* source, int32_t sx,
                               int32_t sy, int32_t width, int32_t height, uint32_t alpha) {
  if (dest->bpp != 32 || source->bpp != 32 || alpha == 0) return 0;
  const XRECT dest_clip = {0, 0, dest->width, dest->height};
  const XRECT source_clip = {0, 0, source->width, source->height};
  XRECT rect = {sx, sy, static_cast<int32_t>(static_cast<int64_t>(sx) + width),
                static_cast<int32_t>(static_cast<int64_t>(sy) + height)};
  if (ClipBlitRect(&dest_clip, &source_clip, &x, &y, &rect, IPIX_BLIT_CLIP) != 0) return 0;
  const int32_t columns = rect.right - rect.left;
  for (int32_t row = 0; row < rect.bottom - rect.top; ++row) {
    uint32_t* to = reinterpret_cast<uint32_t*>(PixelAt(dest->rows[y + row], x, 4));
    const uint32_t* from =
        reinterpret_cast<const uint32_t*>(PixelAt(source->rows[rect.top + row], rect.left, 4));
    for (int32_t i = BlendBlocks(to, from, columns, alpha); i < columns; ++i)
      to[i] = BlendPixel(to[i], from[i], alpha);
  }
  return 0;
}

int32_t ClipBlitRect(const XRECT* dest_clip, const XRECT* source_clip, int32_t* x_io, int32_t* y_io,
                     XRECT* source_rect, int32_t flags) {
  const int64_t dl = dest_clip->left, dt = dest_clip->top, dr = dest_clip->right, db = dest_clip->bottom;
  const int64_t sl = source_clip->left, st = source_clip->top, sr = source_clip->right,
                sb = source_clip->bottom;
  // 64-bit so that points far outside the clips cannot overflow on the way.
  int64_t x = *x_io, y = *y_io;
  int64_t rl = source_rect->left, rt = source_rect->top, rr = source_rect->right, rb = source_rect->bottom;
  const bool mirror_x = (flags & IPIX_BLIT_MIRROR_X) != 0;
  const bool mirror_y = (flags & IPIX_BLIT_MIRROR_Y) != 0;

  if (dr <= dl || db <= dt || sr <= sl || sb <= st) return -1;
  if (rr <= sl || rb <= st || rl >= sr || rt >= sb) return -2;
  // Under mirroring the destination's left edge shows the source rectangle's right edge, so a cut
  // on one side of the destination removes source pixels from the other side.
  if (x < dl) {
    const int64_t d = dl - x;
    x = dl;
    (mirror_x ? rr : rl) += mirror_x ? -d : d;
  }
  if (y < dt) {
    const int64_t d = dt - y;
    y = dt;
    (mirror_y ? rb : rt) += mirror_y ? -d : d;
  }
  const int64_t w = rr - rl, h = rb - rt;
  if (w < 0 || h < 0) return -3;
  if (x + w > dr) {
    const int64_t e = x + w - dr;
    (mirror_x ? rl : rr) += mirror_x ? e : -e;
  }
  if (y + h > db) {
    const int64_t e = y + h - db;
    (mirror_y ? rt : rb) += mirror_y ? e : -e;
  }
  if (rl >= rr || rt >= rb) return -4;
  if (rl < sl) {
    const int64_t d = sl - rl;
    rl = sl;
    if (!mirror_x) x += d;
  }
  if (rt < st) {
    const int64_t d = st - rt;
    rt = st;
    if (!mirror_y) y += d;
  }
  if (rl >= rr || rt >= rb) return -5;
  if (rr > sr) {
    const int64_t d = rr - sr;
    rr = sr;
    if (mirror_x) x += d;
  }
  if (rb > sb) {
    const int64_t d = rb - sb;
    rb = sb;
    if (mirror_y) y += d;
  }
  if (rl >= rr || rt >= rb) return -6;
  *x_io = static_cast<int32_t>(x);
  *y_io = static_cast<int32_t>(y);
  *source_rect = {static_cast<int32_t>(rl), static_cast<int32_t>(rt), static_cast<int32_t>(rr),
                  static_cast<int32_t>(rb)};
  return 0;
}

int32_t BlitBitmap(XBITMAP* dest, int32_t x, int32_t y, const XBITMAP* source, int32_t sx, int32_t sy,
                   int32_t width, int32_t height, int32_t flags) {
  // The loops copy source-sized pixels into the destination; smaller destination pixels would be
  // overrun.
  const int32_t pixel_bytes = PixelBytes(source);
  if (PixelBytes(dest) != pixel_bytes) return 0;
  if ((flags & IPIX_BLIT_CLIP) != 0) {
    const XRECT dest_clip = {0, 0, dest->width, dest->height};
    const XRECT source_clip = {0, 0, source->width, source->height};
    XRECT rect = {sx, sy, static_cast<int32_t>(static_cast<int64_t>(sx) + width),
                  static_cast<int32_t>(static_cast<int64_t>(sy) + height)};
    if (ClipBlitRect(&dest_clip, &source_clip, &x, &y, &rect, flags) != 0) return 0;
    sx = rect.left;
    sy = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
  }
  if (width <= 0 || height <= 0) return 0;
  const int32_t row_bytes = width * pixel_bytes;
  uint8_t* to = PixelAt(dest->rows[y], x, pixel_bytes);
  const int32_t first_row = (flags & IPIX_BLIT_MIRROR_Y) != 0 ? sy + height - 1 : sy;
  const uint8_t* from = PixelAt(source->rows[first_row], sx, pixel_bytes);
  if ((flags & (IPIX_BLIT_MIRROR_X | IPIX_BLIT_MIRROR_Y)) != 0) {
    if (IPIX_HOOKS.IPIX_HOOK_FLIPBLIT(to, dest->pitch, from, source->pitch, width, height, pixel_bytes,
                                      row_bytes, source->mask, flags) != 0)
      FlipBlitPortable(to, dest->pitch, from, source->pitch, width, height, pixel_bytes, row_bytes,
                       source->mask, flags);
  } else if ((flags & IPIX_BLIT_KEY) != 0) {
    if (IPIX_HOOKS.IPIX_HOOK_KEYBLIT(to, dest->pitch, from, source->pitch, width, height, pixel_bytes,
                                     row_bytes, source->mask) != 0)
      KeyBlitPortable(to, dest->pitch, from, source->pitch, width, height, pixel_bytes, row_bytes,
                      source->mask);
  } else {
    if (IPIX_HOOKS.IPIX_HOOK_COPYBLIT(to, dest->pitch, from, source->pitch, width, height, pixel_bytes,
                                      row_bytes) != 0)
      CopyRowsPortable(to, dest->pitch, from, source->pitch, width, height, pixel_bytes, row_bytes);
  }
  return 0;
}

int32_t FillBitmapRect(XBITMAP* bitmap, int32_t x_in, int32_t y_in, int32_t width_in, int32_t height_in,
                       uint32_t colour) {
  int64_t x = x_in, y = y_in, w = width_in, h = height_in;
  if (x >= bitmap->width || x + w <= 0 || w < 0 || y >= bitmap->height || y + h <= 0 || h < 0) return 0;
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w >= bitmap->width) w = bitmap->width - x;
  if (y + h >= bitmap->height) h = bitmap->height - y;
  // A bitmap without columns or rows clips every rectangle to nothing, and has no row to look up.
  if (w <= 0 || h <= 0) return 0;
  const int32_t pixel_bytes = PixelBytes(bitmap);
  uint8_t* first = PixelAt(bitmap->rows[y], x, pixel_bytes);
  if (IPIX_HOOKS.IPIX_HOOK_FILLRECT(first, bitmap->pitch, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                    pixel_bytes, colour) != 0)
    FillRectPortable(first, bitmap->pitch, static_cast<int32_t>(w), static_cast<int32_t>(h), pixel_bytes,
                     colour);
  return 0;
}

int32_t StretchBlit(XBITMAP* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const XBITMAP* source,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (source->bpp != dest->bpp) return -10;
  if (dw == sw && dh == sh) return BlitBitmap(dest, dx, dy, source, sx, sy, sw, sh, IPIX_BLIT_CLIP);
  if (dx < 0 || int64_t{dx} + dw > dest->width || dy < 0 || int64_t{dy} + dh > dest->height || sx < 0 ||
      int64_t{sx} + sw > source->width || sy < 0 || int64_t{sy} + sh > source->height || sh <= 0 || sw <= 0 ||
      dh <= 0 || dw <= 0)
    return -20;
  const int32_t pixel_bytes = PixelBytes(source);
  const bool copies = pixel_bytes >= 1 && pixel_bytes <= 4;
  // Bresenham-style walk: the errors decide when the source steps a whole pixel or row.
  int64_t row_error = 2 * int64_t{sh} - 2 * int64_t{dh};
  int32_t r = sy;
  for (int32_t j = 0; j < dh; ++j) {
    const uint8_t* from = PixelAt(source->rows[r], sx, pixel_bytes);
    uint8_t* to = PixelAt(dest->rows[dy + j], dx, pixel_bytes);
    int64_t column_error = 2 * int64_t{sw} - 2 * int64_t{dw};
    int64_t column = 0;
    for (int32_t i = 0; i < dw && copies; ++i) {
      std::memcpy(to + static_cast<size_t>(i) * pixel_bytes, from + column * pixel_bytes,
                  static_cast<size_t>(pixel_bytes));
      while (column_error >= 0) {
        ++column;
        column_error -= 2 * int64_t{dw};
      }
      column_error += 2 * int64_t{sw};
    }
    while (row_error >= 0) {
      ++r;
      row_error -= 2 * int64_t{dh};
    }
    row_error += 2 * int64_t{sh};
  }
  return 0;
}

}  // namespace KivLib
