/*
 * Applies effects to whole bitmaps: alpha extraction, per-row colour changes, Stack Blur and
 * shadow masks. Work is done on 32-bit pixels; other formats are fetched into a row buffer or
 * converted into a working copy and, where the bitmap itself changes, written back. The row
 * functions are callbacks for ProcessRows. MakeShadowMask chains the rest: it extracts the alpha,
 * centres it in a larger mask and blurs that.
 */
#include "pixel/core/BitmapEffects.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/PixelFormat.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

// Replaces division by (r + 1)^2, the sum of the blur weights, with a multiply and a shift. It
// takes the largest shift whose rounded-up multiplier is at most 512; r = 2 gives weight 9, shift
// 12 and multiplier 456. Rounding up keeps flat areas unchanged: 255 * 9 * 456 >> 12 is 255, while
// 455 would give 254.
constexpr XSTACKBLURTABLES MakeStackBlurTables() {
  XSTACKBLURTABLES tables{};
  for (int32_t r = 0; r <= IPIX_STACKBLUR_MAX_RADIUS; ++r) {
    const uint64_t weight = static_cast<uint64_t>(r + 1) * static_cast<uint64_t>(r + 1);
    int32_t shift = 0;
    while (((uint64_t{1} << (shift + 1)) + weight - 1) / weight <= 512) ++shift;
    tables.mul[r] = static_cast<uint16_t>(((uint64_t{1} << shift) + weight - 1) / weight);
    tables.shr[r] = static_cast<uint8_t>(shift);
  }
  return tables;
}

// `data` must point to one 32-bit colour. The result is 0 because ProcessRows stops on a negative
// one.
template <typename Op>
int32_t ForEachWord(uint32_t* row, int32_t count, const void* data, int32_t flag, Op op) {
  const uint32_t c = *static_cast<const uint32_t*>(data);
  for (int32_t i = 0; i < count; ++i) {
    // A non-zero flag leaves words that are entirely zero alone; a transparent pixel with colour
    // bits left is still processed.
    if (flag != 0 && row[i] == 0) continue;
    row[i] = op(row[i], c);
  }
  return 0;
}

uint32_t ByteOf(uint32_t word, int32_t b) { return (word >> (8 * b)) & 0xFFu; }

// One line of Stack Blur over n pixels `step` bytes apart, every byte a channel.
void BlurLine(uint8_t* first, ptrdiff_t step, int32_t n, int32_t r, uint32_t* ring) {
  const uint32_t mul = IPIX_STACKBLUR_TABLES.mul[r];
  const uint32_t shr = IPIX_STACKBLUR_TABLES.shr[r];
  const int32_t div = 2 * r + 1;
  auto at = [first, step](int32_t i) { return first + step * i; };
  auto load = [](const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };

  // `sum` is the weighted total, `sum_out` the plain total of the centre and the pixels before it,
  // `sum_in` that of the pixels after it. Left of the line the first pixel is repeated, with
  // weights 1 to r + 1 adding up to (r + 1)(r + 2) / 2.
  uint32_t sum[4], sum_in[4], sum_out[4];
  const uint32_t p0 = load(at(0));
  for (int32_t c = 0; c < 4; ++c) {
    const uint32_t v = ByteOf(p0, c);
    sum[c] = v * static_cast<uint32_t>((r + 1) * (r + 2) / 2);
    sum_out[c] = v * static_cast<uint32_t>(r + 1);
    sum_in[c] = 0;
  }
  for (int32_t i = 0; i <= r; ++i) ring[i] = p0;
  for (int32_t i = 1; i <= r; ++i) {
    // Past the end the last pixel is repeated, so a radius larger than the line still works.
    const uint32_t p = load(at(std::min(i, n - 1)));
    ring[r + i] = p;
    for (int32_t c = 0; c < 4; ++c) {
      sum[c] += ByteOf(p, c) * static_cast<uint32_t>(r + 1 - i);
      sum_in[c] += ByteOf(p, c);
    }
  }

  int32_t sp = r;
  int32_t xp = std::min(r, n - 1);
  for (int32_t x = 0; x < n; ++x) {
    uint8_t* out = at(x);
    for (int32_t c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((sum[c] * mul) >> shr);
    // Finds the oldest entry of the ring, r places behind the centre modulo div: with r = 2 and sp
    // = 2 it is slot 0.
    int32_t s = sp + div - r;
    if (s >= div) s -= div;
    if (xp < n - 1) ++xp;
    const uint32_t leaving = ring[s];
    // Blurring in place works because xp stays ahead of x until the last pixel, so what enters is
    // still unblurred. The value loaded on the last step is not used for output.
    const uint32_t entering = load(at(xp));
    ring[s] = entering;
    if (++sp == div) sp = 0;
    const uint32_t next = ring[sp];
    for (int32_t c = 0; c < 4; ++c) {
      sum[c] -= sum_out[c];
      sum_out[c] -= ByteOf(leaving, c);
      sum_in[c] += ByteOf(entering, c);
      sum[c] += sum_in[c];
      sum_out[c] += ByteOf(next, c);
      sum_in[c] -= ByteOf(next, c);
    }
  }
}

// Takes 64-bit sizes so that a width plus its margins is rejected here instead of wrapping. The
// caller gets null for that and for a failed allocation.
BitmapHolder MakeAlphaBitmap(int64_t width, int64_t height) {
  if (width > INT32_MAX || height > INT32_MAX) return nullptr;
  BitmapHolder bitmap(CreateBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height), 8));
  if (bitmap) SetBitmapFormat(bitmap.get(), IPIX_FMT_A8);
  return bitmap;
}

}  // namespace

const XSTACKBLURTABLES IPIX_STACKBLUR_TABLES = MakeStackBlurTables();

// Copies the overlap of the two bitmaps from their top left corners. Returns 0 on success, -2 if
// the destination is not 8 bits deep, -3 without a row buffer, and -1 if clipping fails or the
// source format has no fetch.
int32_t ExtractAlpha(XBITMAP* dest, const XBITMAP* source, int32_t width, int32_t height) {
  int32_t dest_x = 0, dest_y = 0, source_x = 0, source_y = 0;
  if (ClipBlitRects(dest, &dest_x, &dest_y, source, &source_x, &source_y, &width, &height, nullptr) != 0)
    return -1;
  if (dest->bpp != 8) return -2;
  const int32_t format = GetBitmapFormat(source);
  if (format == IPIX_FMT_A8R8G8B8) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* in = source->rows[source_y + y] + static_cast<size_t>(source_x) * 4;
      uint8_t* out = dest->rows[dest_y + y] + dest_x;
      for (int32_t x = 0; x < width; ++x) out[x] = in[4 * x + 3];
    }
    return 0;
  }
  const IPIX_FETCH fetch = LookupFetch(format);
  if (fetch == nullptr) return -1;
  uint32_t stack_span[IPIX_STACK_SPAN];
  const ScratchBuffer buffer(stack_span, sizeof(stack_span), static_cast<size_t>(width) * 4);
  uint32_t* span = buffer.As<uint32_t>();
  if (span == nullptr) return -3;
  const XPALETTE* palette = PaletteOf(source, IPIX_PALETTE_SOURCE);
  for (int32_t y = 0; y < height; ++y) {
    fetch(source->rows[source_y + y], source_x, width, span, palette);
    uint8_t* out = dest->rows[dest_y + y] + dest_x;
    for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(span[x] >> 24);
  }
  return 0;
}

// Rows in A8R8G8B8 are edited in place; others pass through fetch, callback and store, so such a
// format needs both conversions.
int32_t ProcessRows(XBITMAP* bitmap, IPIX_ROW_CALLBACK callback, void* data, int32_t flag) {
  const int32_t width = bitmap->width, height = bitmap->height;
  if (width < 1 || height < 1) return -1;
  const int32_t format = GetBitmapFormat(bitmap);
  if (format == IPIX_FMT_A8R8G8B8) {
    for (int32_t y = 0; y < height; ++y) {
      // The row is handed over as words in place; rows of 32-bit records are word-aligned.
      const int32_t result = callback(0, y, width, reinterpret_cast<uint32_t*>(bitmap->rows[y]), data, flag);
      if (result < 0) return result;
    }
    return 0;
  }
  const IPIX_FETCH fetch = LookupFetch(format);
  const IPIX_STORE store = LookupStore(format);
  if (fetch == nullptr || store == nullptr) return -1;
  uint32_t stack_span[IPIX_STACK_SPAN];
  const ScratchBuffer buffer(stack_span, sizeof(stack_span), static_cast<size_t>(width) * 4);
  uint32_t* span = buffer.As<uint32_t>();
  if (span == nullptr) return -3;
  const XPALETTE* read_palette = PaletteOf(bitmap, IPIX_PALETTE_SOURCE);
  const XPALETTE* write_palette = PaletteOf(bitmap, IPIX_PALETTE_DESTINATION);
  for (int32_t y = 0; y < height; ++y) {
    fetch(bitmap->rows[y], 0, width, span, read_palette);
    const int32_t result = callback(0, y, width, span, data, flag);
    // Stops before the store, so the current row keeps its old pixels while earlier rows stay
    // changed. In the in-place branch, whatever the callback already wrote remains.
    if (result < 0) return result;
    store(bitmap->rows[y], span, 0, width, write_palette);
  }
  return 0;
}

int32_t RowAddColor(int32_t, int32_t, int32_t count, uint32_t* row, void* data, int32_t flag) {
  return ForEachWord(row, count, data, flag, [](uint32_t p, uint32_t c) {
    uint32_t out = 0;
    // Alpha is added like the colours. The index reaches 255 + 255 = 510, which the table has to
    // cover.
    for (int32_t b = 0; b < 4; ++b) out |= uint32_t{IPIX_SATURATE[ByteOf(p, b) + ByteOf(c, b)]} << (8 * b);
    return out;
  });
}

int32_t RowSubtractColor(int32_t, int32_t, int32_t count, uint32_t* row, void* data, int32_t flag) {
  return ForEachWord(row, count, data, flag, [](uint32_t p, uint32_t c) {
    uint32_t out = 0;
    for (int32_t b = 0; b < 4; ++b) {
      const uint32_t pb = ByteOf(p, b), cb = ByteOf(c, b);
      // Clamps at 0 per byte, so no borrow reaches the next channel: 50 - 80 gives 0.
      out |= (pb > cb ? pb - cb : 0) << (8 * b);
    }
    return out;
  });
}

int32_t RowInvertColor(int32_t, int32_t, int32_t count, uint32_t* row, void* data, int32_t flag) {
  return ForEachWord(row, count, data, flag, [](uint32_t p, uint32_t c) {
    // Subtracts the pixel from the colour, alpha included: 0xFFFFFFFF over 0x80336699 gives
    // 0x7FCC9966. If no alpha would remain, the whole word becomes 0 and no colour is left behind.
    if (ByteOf(c, 3) <= ByteOf(p, 3)) return 0u;
    uint32_t out = 0;
    for (int32_t b = 0; b < 4; ++b) {
      const uint32_t pb = ByteOf(p, b), cb = ByteOf(c, b);
      out |= (cb > pb ? cb - pb : 0) << (8 * b);
    }
    return out;
  });
}

// Blurs rows first, then columns of the result, in place on 4-byte pixels. A radius of 0 or less
// skips its pass, and larger ones are cut to the table's maximum, which also sizes the ring.
void StackBlur(uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, int32_t radius_x,
               int32_t radius_y) {
  if (width <= 0 || height <= 0) return;
  uint32_t ring[2 * IPIX_STACKBLUR_MAX_RADIUS + 1];
  if (radius_x > 0) {
    const int32_t r = std::min(radius_x, IPIX_STACKBLUR_MAX_RADIUS);
    for (int32_t y = 0; y < height; ++y) BlurLine(pixels + y * pitch, 4, width, r, ring);
  }
  if (radius_y > 0) {
    const int32_t r = std::min(radius_y, IPIX_STACKBLUR_MAX_RADIUS);
    for (int32_t x = 0; x < width; ++x)
      BlurLine(pixels + static_cast<ptrdiff_t>(x) * 4, pitch, height, r, ring);
  }
}

void BlurBitmap(XBITMAP* bitmap, int32_t radius_x, int32_t radius_y) {
  const int32_t width = bitmap->width, height = bitmap->height;
  if (width <= 0 || height <= 0) return;
  if (bitmap->bpp == 32) {
    // Walks from the first row by pitch and ignores the rest of the row table, so the rows must
    // lie evenly spaced.
    StackBlur(bitmap->rows[0], bitmap->pitch, width, height, radius_x, radius_y);
    return;
  }
  BitmapHolder work(CreateBitmap(width, height, 32));
  // Without memory for the working copy the bitmap is left unblurred and the caller is not told.
  if (!work) return;
  SetBitmapFormat(work.get(), IPIX_FMT_A8R8G8B8);
  ConvertBlit(work.get(), 0, 0, bitmap, 0, 0, width, height);
  StackBlur(work->rows[0], work->pitch, width, height, radius_x, radius_y);
  ConvertBlit(bitmap, 0, 0, work.get(), 0, 0, width, height);
}

// The caller owns the returned A8 bitmap and frees it with ReleaseBitmap; null means a mask could
// not be allocated.
XBITMAP* MakeShadowMask(const XBITMAP* source, int32_t radius_x, int32_t radius_y) {
  // A negative radius would make the mask smaller than the image it is copied into.
  radius_x = std::max(radius_x, 0);
  radius_y = std::max(radius_y, 0);
  BitmapHolder alpha = MakeAlphaBitmap(source->width, source->height);
  if (!alpha) return nullptr;
  ExtractAlpha(alpha.get(), source, source->width, source->height);
  // The margin on each side gives the blur room to spread: a 100 x 50 source with radii 8 and 4
  // yields 116 x 58.
  BitmapHolder mask = MakeAlphaBitmap(int64_t{source->width} + 2 * int64_t{radius_x},
                                      int64_t{source->height} + 2 * int64_t{radius_y});
  if (!mask) return nullptr;
  // New bitmaps hold uninitialised pixels, and the blit below does not reach the margin.
  FillBitmapRect(mask.get(), 0, 0, mask->width, mask->height, 0);
  BlitBitmap(mask.get(), radius_x, radius_y, alpha.get(), 0, 0, alpha->width, alpha->height, 0);
  // Freed early because the 8-bit mask makes BlurBitmap allocate a 32-bit copy, four times the
  // mask's pixel size.
  alpha.reset();
  BlurBitmap(mask.get(), radius_x, radius_y);
  return mask.release();
}

}  // namespace KivLib
