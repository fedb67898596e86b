/*
 * Scales bitmaps in two ways: filtered, with a box filter to shrink and linear interpolation to
 * grow, or by nearest sampling. ResampleArgb32 filters 32-bit pixels in two passes, height first
 * into a work area and then width into the destination, and ResampleRect adds the conversions
 * other formats need. StretchNearest trims both rectangles in proportion, then picks one source
 * pixel for each destination pixel. Positions, steps and weights are 16.16 fixed-point numbers.
 * The filtered path does not clip its rectangles, so they must lie inside their bitmaps.
 */
#include "pixel/core/BitmapScale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

// 1.0 in 16.16; a half is 32768.
constexpr int64_t kOne = 65536;

// Comes back empty when the bitmap cannot be made, so callers test it. The format must be a 32-bit
// one, or the stamp stops the program.
BitmapHolder MakeWorkingBitmap(int32_t width, int32_t height, int32_t format) {
  BitmapHolder bitmap(CreateBitmap(width, height, 32));
  if (bitmap) SetBitmapFormat(bitmap.get(), format);
  return bitmap;
}

// The row index is 64-bit so that the product is too: row 70000 at a pitch of 40000 starts
// 2800000000 bytes in, beyond an int32.
uint8_t* At(uint8_t* first, int32_t pitch, int64_t i) { return first + static_cast<ptrdiff_t>(i * pitch); }
const uint8_t* At(const uint8_t* first, int32_t pitch, int64_t i) {
  return first + static_cast<ptrdiff_t>(i * pitch);
}

// Copies row_bytes of each row; bytes between that and the pitch keep their values.
void CopyRows(uint8_t* dest, const uint8_t* source, int32_t row_bytes, int32_t rows, int32_t dest_pitch,
              int32_t source_pitch) {
  for (int32_t r = 0; r < rows; ++r)
    std::memmove(At(dest, dest_pitch, r), At(source, source_pitch, r), static_cast<size_t>(row_bytes));
}

// The box filter's walk along one axis: n inputs feed m outputs, each covering `step` = n/m of an
// input in 16.16; an input that straddles two outputs is split between them by the remainder.
class BoxWalk {
 public:
  // Needs 1 <= m <= n. For 5 inputs and 2 outputs the step is 163840 (2.5 inputs) and the
  // reciprocal 26214, about 65536 / 2.5. The step is rounded down, so m outputs never ask for more
  // than n inputs.
  BoxWalk(int32_t n, int32_t m)
      : step_((int64_t{n} * kOne) / m), reciprocal_(static_cast<uint32_t>((int64_t{1} << 32) / step_)) {}

  int64_t step() const { return step_; }

  // Bytes of one output: the accumulated sum plus the share of the input that completes it,
  // scaled by the reciprocal (a 32-bit product).
  uint8_t Emit(uint32_t sum, uint32_t input, int64_t remainder) const {
    // The total is at most about 255 * n / m and the reciprocal about 65536 * m / n, so their
    // product stays near 255 * 65536 and fits 32 bits. Both shifts round down.
    const uint32_t total = sum + static_cast<uint32_t>((input * remainder) >> 16);
    return static_cast<uint8_t>((total * reciprocal_) >> 16);
  }

 private:
  int64_t step_;
  uint32_t reciprocal_;
};

// Gives 1 to go on; anything else is the caller's return value. Having nothing to draw is tested
// first, so an empty output succeeds with 0 even when the input is empty as well.
int32_t CheckedAxis(int32_t inputs, int32_t outputs, int32_t lines) {
  if (outputs <= 0 || lines <= 0) return 0;
  return inputs <= 0 ? -6 : 1;
}

// Position of output j of m along n inputs: input i and weight f of input i + 1, 16.16.
void LinearPosition(int64_t j, int32_t n, int32_t m, int32_t* i, int32_t* f) {
  // Because j stays below m, the position stays below n - 1 and input i + 1 exists whenever the
  // weight is not 0. With n = 3 and m = 6, output 5 has t = 10, so i = 1 and f = 43690, two thirds
  // of the way to input 2. A single input gives i = 0 and f = 0 throughout.
  const int64_t t = j * (n - 1);
  *i = static_cast<int32_t>(t / m);
  *f = static_cast<int32_t>(((t % m) * kOne) / m);
}

// f and g must add up to 65536, which keeps the sum at or below 255 * 65536, inside 32 bits. A low
// of 100 and a high of 200 with f = 16384 (a quarter) give 125.
uint8_t Lerp(uint32_t low, uint32_t high, uint32_t f, uint32_t g) {
  return static_cast<uint8_t>((high * f + low * g) >> 16);
}

// A float rounded to single precision even where the x87 keeps more.
float Single(float value) {
  volatile float rounded = value;
  return rounded;
}

// trunc(distance x ratio), the distance taken as a float like the ratio.
int64_t ScaledCut(int64_t distance, float ratio) {
  const float cut = Single(Single(static_cast<float>(distance)) * ratio);
  // Converting a float outside the int64 range is undefined, so the cut is held at 4.0e18, below
  // 2^63, which also leaves room for adding it to an edge.
  constexpr float kLimit = 4.0e18f;
  return static_cast<int64_t>(cut > kLimit ? kLimit : cut < -kLimit ? -kLimit : cut);
}

// An edge below its bound moves up to it, and the matching edge of the other rectangle moves the
// same way by the cut times the ratio; an edge above its bound likewise down to it.
void CutLow(int64_t& edge, int64_t bound, int64_t& other, float ratio) {
  if (edge >= bound) return;
  // The other edge moves before this one is overwritten, since the distance is still needed. An
  // edge at -10 with bound 0 and ratio 0.5 pushes the other edge up by 5.
  other += ScaledCut(bound - edge, ratio);
  edge = bound;
}

void CutHigh(int64_t& edge, int64_t bound, int64_t& other, float ratio) {
  if (edge <= bound) return;
  other -= ScaledCut(edge - bound, ratio);
  edge = bound;
}

bool IsEmpty(const XRECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Inside(const XRECT& r, const XRECT& bounds) {
  return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom;
}

int32_t Clamped(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

XRECT WholeOf(const XBITMAP* bitmap) { return {0, 0, bitmap->width, bitmap->height}; }

// Whole bytes in a pixel; 0 marks a depth that cannot be addressed by bytes, which StretchNearest
// tests for.
int32_t BytesOf(int32_t bpp) {
  switch (bpp) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

int32_t BoxShrinkX(uint8_t* dest, const uint8_t* source, int32_t rows, int32_t dest_pitch,
                   int32_t source_pitch, int32_t dest_width, int32_t source_width) {
  if (const int32_t check = CheckedAxis(source_width, dest_width, rows); check <= 0) return check;
  const BoxWalk walk(source_width, dest_width);
  for (int32_t row = 0; row < rows; ++row) {
    const uint8_t* in = At(source, source_pitch, row);
    uint8_t* out = At(dest, dest_pitch, row);
    uint32_t sum[4] = {};
    // The remainder is how much input the current output still lacks, in 16.16. It restarts with
    // the sums on each row, so nothing carries over from the row above.
    int64_t remainder = walk.step();
    int32_t emitted = 0;
    for (int32_t i = 0; i < source_width; ++i, in += 4) {
      // With 10, 20, 30, 40, 50 shrunk to two outputs, 10 and 20 go in whole and leave half an
      // input to fill. Half of 30 completes a total of 45, written as 17 (45 / 2.5, rounded down),
      // and the other 15 opens the next output. That one ends exactly with 50: the remainder is
      // then equal to kOne, not above it, so 50 completes the output and leaves nothing over.
      if (remainder > kOne) {
        for (int32_t k = 0; k < 4; ++k) sum[k] += in[k];
        remainder -= kOne;
        continue;
      }
      // Truncated steps can leave room for one output more than asked for; it is not written.
      if (emitted < dest_width) {
        for (int32_t k = 0; k < 4; ++k) out[k] = walk.Emit(sum[k], in[k], remainder);
        out += 4;
        ++emitted;
      }
      // The part of this input that the finished output did not use opens the next sum, and the
      // next remainder is shortened by the same part.
      for (int32_t k = 0; k < 4; ++k) sum[k] = static_cast<uint32_t>((in[k] * (kOne - remainder)) >> 16);
      remainder = walk.step() - (kOne - remainder);
    }
  }
  return 0;
}

// The same walk as BoxShrinkX, taken down the rows. All columns share one remainder, and each byte
// of a row has its own sum, so the source is read row by row and not column by column.
int32_t BoxShrinkY(uint8_t* dest, const uint8_t* source, int32_t width, int32_t dest_pitch,
                   int32_t source_pitch, int32_t dest_height, int32_t source_height) {
  if (const int32_t check = CheckedAxis(source_height, dest_height, width); check <= 0) return check;
  const size_t channels = static_cast<size_t>(width) * 4;
  HookBlock sums(channels * sizeof(uint32_t));
  // No output has been written at this point, so a failed allocation leaves the destination as it
  // was.
  if (sums.data == nullptr) return -1;
  uint32_t* sum = sums.As<uint32_t>();
  // The first rows are added into the sums without an assignment, so they must start at 0.
  std::memset(sum, 0, channels * sizeof(uint32_t));
  const BoxWalk walk(source_height, dest_height);
  int64_t remainder = walk.step();
  int32_t emitted = 0;
  for (int32_t i = 0; i < source_height; ++i) {
    const uint8_t* in = At(source, source_pitch, i);
    if (remainder > kOne) {
      for (size_t k = 0; k < channels; ++k) sum[k] += in[k];
      remainder -= kOne;
      continue;
    }
    if (emitted < dest_height) {
      uint8_t* out = At(dest, dest_pitch, emitted++);
      for (size_t k = 0; k < channels; ++k) out[k] = walk.Emit(sum[k], in[k], remainder);
    }
    for (size_t k = 0; k < channels; ++k) sum[k] = static_cast<uint32_t>((in[k] * (kOne - remainder)) >> 16);
    // Holds for every column at once, as the split between two outputs depends on the row alone.
    remainder = walk.step() - (kOne - remainder);
  }
  return 0;
}

int32_t LinearGrowX(uint8_t* dest, const uint8_t* source, int32_t rows, int32_t dest_pitch,
                    int32_t source_pitch, int32_t dest_width, int32_t source_width) {
  if (const int32_t check = CheckedAxis(source_width, dest_width, rows); check <= 0) return check;
  const size_t bytes = static_cast<size_t>(dest_width) * sizeof(int32_t);
  HookBlock index_block(bytes), weight_block(bytes), rest_block(bytes);
  if (index_block.data == nullptr || weight_block.data == nullptr || rest_block.data == nullptr) return -1;
  int32_t* index = index_block.As<int32_t>();
  int32_t* weight = weight_block.As<int32_t>();
  int32_t* rest = rest_block.As<int32_t>();
  // A column's position is the same in every row, so indices and both weights are worked out once
  // and the divisions stay out of the pixel loop.
  for (int32_t j = 0; j < dest_width; ++j) {
    LinearPosition(j, source_width, dest_width, &index[j], &weight[j]);
    rest[j] = static_cast<int32_t>(kOne) - weight[j];
  }
  for (int32_t row = 0; row < rows; ++row) {
    const uint8_t* in = At(source, source_pitch, row);
    uint8_t* out = At(dest, dest_pitch, row);
    for (int32_t j = 0; j < dest_width; ++j, out += 4) {
      const uint8_t* p = in + static_cast<size_t>(index[j]) * 4;
      // With weight 0 the next input need not exist.
      if (weight[j] == 0) {
        std::memcpy(out, p, 4);
        continue;
      }
      // p[k + 4] is the same channel of the next pixel to the right.
      for (int32_t k = 0; k < 4; ++k)
        out[k] = Lerp(p[k], p[k + 4], static_cast<uint32_t>(weight[j]), static_cast<uint32_t>(rest[j]));
    }
  }
  return 0;
}

int32_t LinearGrowY(uint8_t* dest, const uint8_t* source, int32_t width, int32_t dest_pitch,
                    int32_t source_pitch, int32_t dest_height, int32_t source_height) {
  if (const int32_t check = CheckedAxis(source_height, dest_height, width); check <= 0) return check;
  const size_t channels = static_cast<size_t>(width) * 4;
  // Each output row has a single position, so no tables are needed. Growing two rows to four gives
  // weights 0, 16384, 32768 and 49152: between the values 0 and 100 the rows become 0, 25, 50 and
  // 75.
  for (int32_t j = 0; j < dest_height; ++j) {
    int32_t i = 0, f = 0;
    LinearPosition(j, source_height, dest_height, &i, &f);
    const uint8_t* low = At(source, source_pitch, i);
    uint8_t* out = At(dest, dest_pitch, j);
    // With weight 0 the row is copied and the one below is not read. A source of one row relies on
    // this, since it has no second row.
    if (f == 0) {
      std::memmove(out, low, channels);
      continue;
    }
    const uint8_t* high = At(source, source_pitch, int64_t{i} + 1);
    const uint32_t g = static_cast<uint32_t>(kOne - f);
    for (size_t k = 0; k < channels; ++k) out[k] = Lerp(low[k], high[k], static_cast<uint32_t>(f), g);
  }
  return 0;
}

int32_t ResampleArgb32(uint8_t* dest, const uint8_t* source, int32_t dest_width, int32_t source_width,
                       int32_t dest_height, int32_t source_height, int32_t dest_pitch, int32_t source_pitch) {
  // An empty destination is a success even if the source is empty too; an empty source with
  // something to draw is an error.
  if (dest_width <= 0 || dest_height <= 0) return 0;
  if (source_width <= 0 || source_height <= 0) return -6;
  // Equal sizes need no work area and no filter.
  if (dest_width == source_width && dest_height == source_height) {
    CopyRows(dest, source, source_width * 4, dest_height, dest_pitch, source_pitch);
    return 0;
  }
  // The work pitch is an int32, so a source row must not exceed INT32_MAX bytes.
  if (int64_t{source_width} * 4 > INT32_MAX) return -1;
  const int32_t work_pitch = source_width * 4;
  // The height is scaled first, so the work area has the source's width and the destination's
  // height: 100 x 80 scaled to 50 x 40 takes 400 bytes by 40 rows.
  HookBlock work_block(static_cast<size_t>(work_pitch) * static_cast<size_t>(dest_height));
  if (work_block.data == nullptr) return -1;
  uint8_t* work = work_block.As<uint8_t>();

  // The codes -2 to -5 tell which pass failed; the pass's own code is dropped.
  if (dest_height < source_height) {
    if (BoxShrinkY(work, source, source_width, work_pitch, source_pitch, dest_height, source_height) != 0)
      return -2;
  } else if (dest_height > source_height) {
    if (LinearGrowY(work, source, source_width, work_pitch, source_pitch, dest_height, source_height) != 0)
      return -3;
  } else {
    // The width pass reads from the work area, so rows of unchanged height are copied there first.
    CopyRows(work, source, work_pitch, dest_height, work_pitch, source_pitch);
  }
  if (dest_width < source_width) {
    if (BoxShrinkX(dest, work, dest_height, dest_pitch, work_pitch, dest_width, source_width) != 0) return -4;
  } else if (dest_width > source_width) {
    if (LinearGrowX(dest, work, dest_height, dest_pitch, work_pitch, dest_width, source_width) != 0)
      return -5;
  } else {
    // Reached when the heights differ but the widths agree, since two equal sizes have returned
    // above.
    CopyRows(dest, work, work_pitch, dest_height, dest_pitch, work_pitch);
  }
  return 0;
}

int32_t ResampleRect(XBITMAP* dest, const XRECT* dest_rect, const XBITMAP* source, const XRECT* source_rect) {
  const int32_t dw = dest_rect->right - dest_rect->left, dh = dest_rect->bottom - dest_rect->top;
  const int32_t sw = source_rect->right - source_rect->left, sh = source_rect->bottom - source_rect->top;
  // ResampleArgb32's answers for empty sizes, given before any row is looked up: an empty
  // rectangle may lie on the bottom edge, or in a bitmap without rows.
  if (dw <= 0 || dh <= 0) return 0;
  if (sw <= 0 || sh <= 0) return -6;
  const int32_t dest_format = GetBitmapFormat(dest);
  const int32_t source_format = GetBitmapFormat(source);
  auto scale = [&](uint8_t* to, int32_t to_pitch, const uint8_t* from, int32_t from_pitch) {
    return ResampleArgb32(to, from, dw, sw, dh, sh, to_pitch, from_pitch);
  };
  // Four bytes a pixel are built in, so this may be used on 32-bit bitmaps alone, and the
  // rectangle's top must be a real row.
  auto first_of = [](const XBITMAP* bitmap, const XRECT* rect) {
    return bitmap->rows[rect->top] + static_cast<size_t>(rect->left) * 4;
  };

  // The filters treat each byte as a channel of its own, so the channel order does not matter as
  // long as both sides share it.
  if (dest->bpp == 32 && source->bpp == 32 && dest_format == source_format)
    return scale(first_of(dest, dest_rect), dest->pitch, first_of(source, source_rect), source->pitch);
  // A 32-bit source is scaled in its own format and converted once, on the way into the
  // destination. If scaling fails, the conversion is skipped and the destination keeps its pixels.
  if (source->bpp == 32) {
    BitmapHolder scaled = MakeWorkingBitmap(dw, dh, source_format);
    if (!scaled) return -20;
    const int32_t result = scale(scaled->pixels, scaled->pitch, first_of(source, source_rect), source->pitch);
    if (result == 0) ConvertBlit(dest, dest_rect->left, dest_rect->top, scaled.get(), 0, 0, dw, dh);
    return result;
  }
  // The other way round: the source is first converted to the destination's format, then scaled
  // straight into its rows with no second conversion.
  if (dest->bpp == 32) {
    BitmapHolder copy = MakeWorkingBitmap(sw, sh, dest_format);
    if (!copy) return -30;
    ConvertBlit(copy.get(), 0, 0, source, source_rect->left, source_rect->top, sw, sh);
    return scale(first_of(dest, dest_rect), dest->pitch, copy->pixels, copy->pitch);
  }
  // With neither side at 32 bits, both ends need a temporary A8R8G8B8 bitmap: one for the
  // converted source and one for the scaled result. The codes -20, -30 and -40 tell which of the
  // three routes ran out of memory.
  BitmapHolder scaled(CreateBitmap(dw, dh, 32));
  BitmapHolder copy(CreateBitmap(sw, sh, 32));
  if (!scaled || !copy) return -40;
  SetBitmapFormat(scaled.get(), IPIX_FMT_A8R8G8B8);
  SetBitmapFormat(copy.get(), IPIX_FMT_A8R8G8B8);
  ConvertBlit(copy.get(), 0, 0, source, source_rect->left, source_rect->top, sw, sh);
  const int32_t result = scale(scaled->pixels, scaled->pitch, copy->pixels, copy->pitch);
  if (result == 0) ConvertBlit(dest, dest_rect->left, dest_rect->top, scaled.get(), 0, 0, dw, dh);
  return result;
}

XBITMAP* CreateScaledBitmap(const XBITMAP* source, int32_t width, int32_t height, int32_t flag) {
  XBITMAP* scaled = CreateBitmap(width, height, source->bpp);
  if (scaled == nullptr) return nullptr;
  // A source without a format yields -1, which stops the program.
  SetBitmapFormat(scaled, GetBitmapFormat(source));
  // Scaling may draw nothing (sub-byte formats by nearest sampling, a failed work area); the
  // caller then gets transparent black rather than stale heap bytes.
  for (int32_t y = 0; y < height; ++y) std::memset(scaled->rows[y], 0, static_cast<size_t>(scaled->pitch));
  const XRECT whole = WholeOf(scaled), source_whole = WholeOf(source);
  // A nonzero flag picks nearest sampling, 0 the filters.
  if (flag != 0)
    StretchNearest(scaled, &whole, source, &source_whole);
  else
    ResampleRect(scaled, &whole, source, &source_whole);
  return scaled;
}

int32_t ClipScaledRects(const XRECT* dest_bounds, const XRECT* source_bounds, XRECT* dest_rect,
                        XRECT* source_rect) {
  if (IsEmpty(*dest_rect) || IsEmpty(*source_rect)) return -1;
  // Rectangles already inside return untouched, so no float rounding can shift them.
  if (Inside(*dest_rect, *dest_bounds) && Inside(*source_rect, *source_bounds)) return 0;
  int64_t dl = dest_rect->left, dt = dest_rect->top, dr = dest_rect->right, db = dest_rect->bottom;
  int64_t sl = source_rect->left, st = source_rect->top, sr = source_rect->right, sb = source_rect->bottom;
  const float dw = Single(static_cast<float>(dr - dl)), dh = Single(static_cast<float>(db - dt));
  const float sw = Single(static_cast<float>(sr - sl)), sh = Single(static_cast<float>(sb - st));
  // The ratios come from the uncut sizes and stay fixed through all the cuts, so trimming does not
  // change the scale.
  const float kx = Single(sw / dw), ky = Single(sh / dh);
  const float kx_inverse = Single(dw / sw), ky_inverse = Single(dh / sh);
  // Captures the edges by reference, so each call sees them as the latest cuts left them.
  auto empty = [&] { return dl >= dr || dt >= db || sl >= sr || st >= sb; };

  // With destination -50 to 150, bounds 0 to 100 and source 0 to 100, kx is 0.5. The low cut moves
  // the source to 25 and the high cut to 75, so 25 to 75 fills 0 to 100.
  CutLow(dl, dest_bounds->left, sl, kx);
  CutLow(dt, dest_bounds->top, st, ky);
  if (empty()) return -2;
  CutHigh(dr, dest_bounds->right, sr, kx);
  CutHigh(db, dest_bounds->bottom, sb, ky);
  if (empty()) return -3;
  // Source cuts move the destination edges inward, so the bounds enforced above still hold. The
  // rectangles are written back after the last test, so a nonzero code leaves them as given.
  CutLow(sl, source_bounds->left, dl, kx_inverse);
  CutLow(st, source_bounds->top, dt, ky_inverse);
  if (empty()) return -4;
  CutHigh(sr, source_bounds->right, dr, kx_inverse);
  CutHigh(sb, source_bounds->bottom, db, ky_inverse);
  if (empty()) return -5;
  *dest_rect = {Clamped(dl), Clamped(dt), Clamped(dr), Clamped(db)};
  *source_rect = {Clamped(sl), Clamped(st), Clamped(sr), Clamped(sb)};
  return 0;
}

int32_t StretchNearest(XBITMAP* dest, const XRECT* dest_rect, const XBITMAP* source,
                       const XRECT* source_rect) {
  XRECT d = dest_rect != nullptr ? *dest_rect : WholeOf(dest);
  XRECT s = source_rect != nullptr ? *source_rect : WholeOf(source);
  const int32_t dest_format = GetBitmapFormat(dest);
  const int32_t source_format = GetBitmapFormat(source);
  const bool same_format = dest_format == source_format;

  // Widths in 64 bits: a rectangle may span the whole int32 range before it is clipped.
  auto span = [](int32_t low, int32_t high) { return int64_t{high} - low; };
  if (same_format && span(d.left, d.right) == span(s.left, s.right) &&
      span(d.top, d.bottom) == span(s.top, s.bottom)) {
    // Only the part over the destination can show, and that part has a width an int32 holds.
    const int64_t left = std::max<int64_t>(d.left, 0), top = std::max<int64_t>(d.top, 0);
    const int64_t right = std::min<int64_t>(d.right, dest->width);
    const int64_t bottom = std::min<int64_t>(d.bottom, dest->height);
    // At equal sizes the scale is 1, so the source moves by exactly what was cut from the
    // destination. The shift is never negative, so only the upper int32 limit needs a test.
    const int64_t source_left = s.left + (left - d.left), source_top = s.top + (top - d.top);
    if (left >= right || top >= bottom || source_left > INT32_MAX || source_top > INT32_MAX) return -100;
    int32_t x = static_cast<int32_t>(left), y = static_cast<int32_t>(top);
    int32_t sx = static_cast<int32_t>(source_left), sy = static_cast<int32_t>(source_top);
    int32_t width = static_cast<int32_t>(right - left), height = static_cast<int32_t>(bottom - top);
    // The first cut dealt with the destination alone; this one also trims to the source's bounds.
    if (ClipBlitRects(dest, &x, &y, source, &sx, &sy, &width, &height, nullptr) != 0) return -100;
    return BlitBitmap(dest, x, y, source, sx, sy, width, height, 0);
  }
  const XPALETTE* dest_palette = PaletteOf(dest, IPIX_PALETTE_DESTINATION);
  const XPALETTE* source_palette = PaletteOf(source, IPIX_PALETTE_SOURCE);
  const XRECT dest_bounds = WholeOf(dest), source_bounds = WholeOf(source);
  if (ClipScaledRects(&dest_bounds, &source_bounds, &d, &s) != 0) return -200;
  const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
  const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
  constexpr uint32_t kLargest = 32767;
  // The unsigned casts make a negative size count as too large. Such bitmaps go to StretchBlit,
  // which is used here for equal formats and not for differing ones.
  if (static_cast<uint32_t>(dest->width) >= kLargest || static_cast<uint32_t>(dest->height) >= kLargest ||
      static_cast<uint32_t>(source->width) >= kLargest || static_cast<uint32_t>(source->height) >= kLargest) {
    if (!same_format) return -300;
    return StretchBlit(dest, d.left, d.top, dw, dh, source, s.left, s.top, sw, sh);
  }

  // Rounding down keeps the last sample inside the source. Three columns stretched to six give a
  // step of 32768 and sample columns 0, 0, 1, 1, 2, 2; four shrunk to two sample 0 and 2.
  const int64_t step_y = (int64_t{sh} * kOne) / dh, step_x = (int64_t{sw} * kOne) / dw;
  const int32_t bytes = BytesOf(source->bpp);
  // Equal formats are moved as raw bytes, which needs whole-byte pixels. Other depths return 0
  // with nothing drawn.
  if (same_format && (bytes == 0 || bytes != BytesOf(dest->bpp))) return 0;
  constexpr int32_t kLastByteSized = IPIX_FMT_A4X4;
  // Ids beyond the last byte-sized format, and -1, get no reader or writer and do not index the
  // table.
  const IPIX_PIXEL read =
      source_format >= 0 && source_format <= kLastByteSized ? IPIX_SPAN_TABLE[source_format].pixel : nullptr;
  const IPIX_STORE write =
      dest_format >= 0 && dest_format <= kLastByteSized ? IPIX_SPAN_TABLE[dest_format].store : nullptr;
  // Without a writer nothing can be stored, so the call ends with 0 and an unchanged destination.
  // A missing reader does not stop it.
  if (!same_format && write == nullptr) return 0;

  // Positions start at the clipped corner, which is not negative, and the shift by 16 drops the
  // fraction to give the row or column.
  int64_t y = int64_t{s.top} * kOne;
  for (int32_t r = 0; r < dh; ++r, y += step_y) {
    const uint8_t* from = source->rows[y >> 16];
    uint8_t* to = dest->rows[d.top + r];
    int64_t x = int64_t{s.left} * kOne;
    for (int32_t c = 0; c < dw; ++c, x += step_x) {
      const int32_t sx = static_cast<int32_t>(x >> 16);
      if (same_format) {
        std::memcpy(to + static_cast<size_t>(d.left + c) * bytes, from + static_cast<size_t>(sx) * bytes,
                    static_cast<size_t>(bytes));
      } else {
        // A source format without a reader supplies 0 for each pixel, so the rectangle is still
        // written.
        const uint32_t colour = read != nullptr ? read(from, sx, source_palette) : 0;
        write(to, &colour, d.left + c, 1, dest_palette);
      }
    }
  }
  return 0;
}

}  // namespace KivLib
