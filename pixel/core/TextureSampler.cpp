#include "pixel/core/TextureSampler.h"

#include <algorithm>
#include <limits>

#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

using SamplerDetail::Load32;
using SamplerDetail::MixTaps;
using SamplerDetail::NearestIndex;
using SamplerDetail::SplitRun;
using SamplerDetail::WrapIndex;
using SamplerDetail::XRUNSPLIT;

// Pixel c of a row as a working colour, by the format's own rule, with no indirect call.
template <int32_t Id>
struct FormatTexel {
  const XPALETTE* palette;
  KIV_PIXEL_STEP uint32_t operator()(const uint8_t* row, int32_t c) const {
    if constexpr (Id == IPIX_FMT_G8)
      return 0xFF000000u | row[c] * 0x010101u;
    else if constexpr (IPIX_LUT_INDEX[Id] >= 0)
      return PixelKernels::LutRead<Id>(row, c);
    else
      return PixelKernels::LoadColour<Id>(row, c, palette);
  }
};

struct KernelTexel {
  IPIX_PIXEL read;
  const XPALETTE* palette;
  uint32_t operator()(const uint8_t* row, int32_t c) const { return read(row, c, palette); }
};

// A stretch of an affine line whose every tap lies inside the window: `count` pixels from 16.16
// positions (u, v) on, stepping by (du, dv). For nearest sampling u and v are the positions less
// 1, so that pixel (u >> 16, v >> 16) is read; for bilinear they are the positions less 32768, the
// top-left tap at (u >> 16, v >> 16) and the fractions in bits 8-15.
struct XINSIDERUN {
  uint8_t* const* rows;
  int32_t u, v, du, dv;
  int32_t count;
};

// Steps wrap as the line's own 32-bit positions do; inside the run they never reach the wrap.
template <typename Read>
void NearestInside(const XINSIDERUN& run, Read read, uint32_t* out) {
  uint32_t u = static_cast<uint32_t>(run.u), v = static_cast<uint32_t>(run.v);
  for (int32_t i = 0; i < run.count; ++i) {
    out[i] = read(run.rows[static_cast<int32_t>(v) >> 16], static_cast<int32_t>(u) >> 16);
    u += static_cast<uint32_t>(run.du);
    v += static_cast<uint32_t>(run.dv);
  }
}

template <typename Read>
void BilinearInside(const XINSIDERUN& run, Read read, uint32_t* out) {
  uint32_t u = static_cast<uint32_t>(run.u), v = static_cast<uint32_t>(run.v);
  for (int32_t i = 0; i < run.count; ++i) {
    const int32_t x0 = static_cast<int32_t>(u) >> 16, y0 = static_cast<int32_t>(v) >> 16;
    const uint8_t* upper = run.rows[y0];
    const uint8_t* lower = run.rows[y0 + 1];
    out[i] = MixTaps(read(upper, x0), read(upper, x0 + 1), read(lower, x0), read(lower, x0 + 1),
                     (u >> 8) & 255u, (v >> 8) & 255u);
    u += static_cast<uint32_t>(run.du);
    v += static_cast<uint32_t>(run.dv);
  }
}

// A8R8G8B8 and X8R8G8B8 pixels straight from memory, X8R8G8B8 made opaque as its pixel read does.
struct WordTexel {
  uint32_t opaque;
  uint32_t operator()(const uint8_t* row, int32_t c) const { return Load32(row, c) | opaque; }
};

void NearestRun32(uint8_t* const* rows, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t count,
                  uint32_t opaque, uint32_t* out) {
  NearestInside({rows, u, v, du, dv, count}, WordTexel{opaque}, out);
}

// The bilinear inside run of the 32-bit formats: the one place a vector form of the same
// arguments takes over.
void BilinearRun32(uint8_t* const* rows, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t count,
                   uint32_t opaque, uint32_t* out) {
  BilinearInside({rows, u, v, du, dv, count}, WordTexel{opaque}, out);
}

// One span of samples; `Read` gives the colour of pixel c of a row. Every member and the generic
// sampler run this one loop, so that they cannot drift apart; the members hand it all but the
// inside runs of affine lines (RunSplit).
template <typename Read>
class LineSampler {
 public:
  LineSampler(const XBITMAP* source, const XRECT* rect, Read read)
      : rows_(source->rows), border_(source->mask), wrap_(GetWrapMode(source)), rect_(*rect), read_(read) {
    // An empty window has nothing to wrap into: every sample is the border colour.
    if (rect_.left >= rect_.right || rect_.top >= rect_.bottom) wrap_ = IPIX_WRAP_NONE;
  }

  void Run(uint32_t* out, int32_t count, const XVECTOR* start, const XVECTOR* step, const uint8_t* coverage,
           bool nearest) const {
    // Positions advance by wrapping 32-bit additions.
    uint32_t x = static_cast<uint32_t>(start->x), y = static_cast<uint32_t>(start->y),
             w = static_cast<uint32_t>(start->w);
    const bool affine = start->w == 65536 && step->w == 0;
    for (int32_t i = 0; i < count; ++i) {
      if (coverage == nullptr || coverage[i] != 0) {
        int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        if (!affine) {
          const int32_t divisor = static_cast<int32_t>(w);
          px = divisor == 0 ? 0 : Project(px, divisor);
          py = divisor == 0 ? 0 : Project(py, divisor);
        }
        out[i] = nearest ? Nearest(px, py) : Bilinear(px, py);
      }
      x += static_cast<uint32_t>(step->x);
      y += static_cast<uint32_t>(step->y);
      if (!affine) w += static_cast<uint32_t>(step->w);
    }
  }

  // Run without coverage, except that the pixels of an affine line whose every tap lies inside the
  // window go to `inside` (given an XINSIDERUN and where to write it). Run steps 32-bit positions
  // that wrap; the inside run is found on the exact 64-bit positions start + i step and kept to
  // where those fit 32 bits, so that there both are the same number. Run would take the very taps
  // `inside` takes, its window and wrap checks all passing, so the split changes no output word.
  template <typename Inside>
  void RunSplit(uint32_t* out, int32_t count, const XVECTOR* start, const XVECTOR* step, bool nearest,
                Inside inside) const {
    if (start->w != 65536 || step->w != 0) return Run(out, count, start, step, nullptr, nearest);
    // Nearest reads pixel (p - 1) >> 16 on each axis, bilinear (p - 32768) >> 16 and the one after.
    const int32_t bias = nearest ? 1 : 32768, reach = nearest ? 0 : 1;
    const XRUNSPLIT across = AxisRun(start->x, step->x, bias, rect_.left, rect_.right - reach, count);
    const XRUNSPLIT down = AxisRun(start->y, step->y, bias, rect_.top, rect_.bottom - reach, count);
    const int64_t first = std::max(across.before, down.before);
    const int64_t end = std::min(across.before + across.inside, down.before + down.inside);
    if (first >= end) return Run(out, count, start, step, nullptr, nearest);
    Run(out, static_cast<int32_t>(first), start, step, nullptr, nearest);
    const XVECTOR from = Advance(start, step, first);
    inside(
        XINSIDERUN{rows_, static_cast<int32_t>(static_cast<uint32_t>(from.x) - static_cast<uint32_t>(bias)),
                   static_cast<int32_t>(static_cast<uint32_t>(from.y) - static_cast<uint32_t>(bias)), step->x,
                   step->y, static_cast<int32_t>(end - first)},
        out + first);
    const XVECTOR tail = Advance(start, step, end);
    Run(out + end, count - static_cast<int32_t>(end), &tail, step, nullptr, nearest);
  }

 private:
  // v x 65536 / w, truncating, keeping the low 32 bits of the quotient.
  static int32_t Project(int32_t v, int32_t w) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{v} * 65536 / w)));
  }

  // The pixels whose position less `bias` lies in [lo x 65536, hi x 65536), and whose position
  // and position less `bias` both fit 32 bits.
  static XRUNSPLIT AxisRun(int32_t p, int32_t d, int32_t bias, int32_t lo, int32_t hi, int32_t n) {
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    return SplitRun(int64_t{p} - bias, d, std::max(int64_t{lo} * 65536, kLow),
                    std::min(int64_t{hi} * 65536, kHigh - bias + 1), n);
  }

  // The affine line's start moved on by i pixels, wrapping as Run's positions do.
  static XVECTOR Advance(const XVECTOR* start, const XVECTOR* step, int64_t i) {
    const auto at = [i](int32_t p, int32_t d) {
      return static_cast<int32_t>(static_cast<uint32_t>(p) +
                                  static_cast<uint32_t>(i) * static_cast<uint32_t>(d));
    };
    return {at(start->x, step->x), at(start->y, step->y), 65536};
  }

  bool InColumns(int32_t c) const { return c >= rect_.left && c < rect_.right; }
  bool InRows(int32_t r) const { return r >= rect_.top && r < rect_.bottom; }

  // A tap anywhere: inside the window its pixel, outside the border colour or the wrapped pixel.
  uint32_t Tap(int32_t c, int32_t r) const {
    const bool in_columns = InColumns(c), in_rows = InRows(r);
    if (in_columns && in_rows) return read_(rows_[r], c);
    if (wrap_ == IPIX_WRAP_NONE) return border_;
    if (!in_columns) c = WrapIndex(c, rect_.left, rect_.right, wrap_);
    if (!in_rows) r = WrapIndex(r, rect_.top, rect_.bottom, wrap_);
    return read_(rows_[r], c);
  }

  uint32_t Nearest(int32_t px, int32_t py) const { return Tap(NearestIndex(px), NearestIndex(py)); }

  uint32_t Bilinear(int32_t px, int32_t py) const {
    const int64_t ax = int64_t{px} - 32768, ay = int64_t{py} - 32768;
    const int32_t x0 = static_cast<int32_t>(ax >> 16), y0 = static_cast<int32_t>(ay >> 16);
    const uint32_t fx = static_cast<uint32_t>(ax >> 8) & 255u, fy = static_cast<uint32_t>(ay >> 8) & 255u;
    if (x0 >= rect_.left && y0 >= rect_.top && x0 + 1 < rect_.right && y0 + 1 < rect_.bottom) {
      const uint8_t* upper = rows_[y0];
      const uint8_t* lower = rows_[y0 + 1];
      return MixTaps(read_(upper, x0), read_(upper, x0 + 1), read_(lower, x0), read_(lower, x0 + 1), fx, fy);
    }
    if (wrap_ == IPIX_WRAP_NONE &&
        (x0 >= rect_.right || y0 >= rect_.bottom || x0 + 1 < rect_.left || y0 + 1 < rect_.top))
      return border_;
    return MixTaps(Tap(x0, y0), Tap(x0 + 1, y0), Tap(x0, y0 + 1), Tap(x0 + 1, y0 + 1), fx, fy);
  }

  uint8_t* const* rows_;
  uint32_t border_;
  int32_t wrap_;
  XRECT rect_;
  Read read_;
};

// Filter values 2 and 3 sample nothing.
template <typename Read>
void SampleWith(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                const XVECTOR* step, const uint8_t* coverage, const XRECT* rect, Read read) {
  const int32_t filter = GetFilter(source);
  if (count <= 0 || filter > IPIX_FILTER_NEAREST) return;
  LineSampler<Read>(source, rect, read).Run(out, count, start, step, coverage, filter == IPIX_FILTER_NEAREST);
}

// The members take no coverage, so an affine line's inside run reads its pixels with no checks;
// the 32-bit formats read whole words.
template <int32_t Id>
void SampleFormat(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                  const XVECTOR* step, const uint8_t*, const XRECT* rect) {
  const int32_t filter = GetFilter(source);
  if (count <= 0 || filter > IPIX_FILTER_NEAREST) return;
  const bool nearest = filter == IPIX_FILTER_NEAREST;
  const FormatTexel<Id> texel{PaletteOf(source, IPIX_PALETTE_SOURCE)};
  const auto inside = [=](const XINSIDERUN& run, uint32_t* run_out) {
    if constexpr (Id == IPIX_FMT_A8R8G8B8 || Id == IPIX_FMT_X8R8G8B8) {
      const uint32_t opaque = Id == IPIX_FMT_X8R8G8B8 ? 0xFF000000u : 0u;
      (nearest ? NearestRun32 : BilinearRun32)(run.rows, run.u, run.v, run.du, run.dv, run.count, opaque,
                                               run_out);
    } else if (nearest) {
      NearestInside(run, texel, run_out);
    } else {
      BilinearInside(run, texel, run_out);
    }
  };
  LineSampler<FormatTexel<Id>>(source, rect, texel).RunSplit(out, count, start, step, nearest, inside);
}

// How many leading positions p + i d (i < n) lie below `bound`, for d >= 0, or at or above it,
// for d < 0.
int64_t CountBelow(int64_t p, int64_t d, int64_t bound, int64_t n) {
  if (p >= bound) return 0;
  if (d == 0) return n;
  return std::min(n, (bound - p + d - 1) / d);
}
int64_t CountAtOrAbove(int64_t p, int64_t d, int64_t bound, int64_t n) {
  if (p < bound) return 0;
  return std::min(n, (p - bound) / -d + 1);
}

}  // namespace

XRUNSPLIT SamplerDetail::SplitRun(int64_t p, int64_t d, int64_t lo, int64_t hi, int64_t n) {
  XRUNSPLIT split{};
  if (d >= 0) {
    split.before = CountBelow(p, d, lo, n);
    if (lo < hi) split.inside = CountBelow(p + split.before * d, d, hi, n - split.before);
  } else {
    split.before = CountAtOrAbove(p, d, hi, n);
    if (lo < hi) split.inside = CountAtOrAbove(p + split.before * d, d, lo, n - split.before);
  }
  return split;
}

void SampleGeneric(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                   const XVECTOR* step, const uint8_t* coverage, const XRECT* rect) {
  BuildPixelTables();
  const int32_t format = GetBitmapFormat(source);
  if (format < 0) return;
  const int32_t lut = IPIX_LUT_INDEX[format];
  const IPIX_PIXEL read = lut >= 0 ? IPIX_LUT_TABLE[lut].pixel : IPIX_SPAN_TABLE[format].pixel;
  SampleWith(source, out, count, start, step, coverage, rect,
             KernelTexel{read, PaletteOf(source, IPIX_PALETTE_SOURCE)});
}

#define KIV_SAMPLER_MEMBER(name) \
  constinit const IPIX_SAMPLER IPIX_SAMPLER_##name = &SampleFormat<IPIX_FMT_##name>;
IPIX_SAMPLER_FORMATS(KIV_SAMPLER_MEMBER)
#undef KIV_SAMPLER_MEMBER

IPIX_SAMPLER FormatSampler(int32_t format) {
  switch (format) {
#define KIV_SAMPLER_CASE(name) \
  case IPIX_FMT_##name:        \
    return IPIX_SAMPLER_##name;
    IPIX_SAMPLER_FORMATS(KIV_SAMPLER_CASE)
#undef KIV_SAMPLER_CASE
    default:
      return nullptr;
  }
}

}  // namespace KivLib
