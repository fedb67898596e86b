#include "pixel/core/TextureSampler.h"

#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

using SamplerDetail::MixTaps;
using SamplerDetail::NearestIndex;
using SamplerDetail::WrapIndex;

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

// One span of samples; `Read` gives the colour of pixel c of a row. Every member and the generic
// sampler run this one loop, so that they cannot drift apart.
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

 private:
  // v x 65536 / w, truncating, keeping the low 32 bits of the quotient.
  static int32_t Project(int32_t v, int32_t w) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{v} * 65536 / w)));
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

template <int32_t Id>
void SampleFormat(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                  const XVECTOR* step, const uint8_t*, const XRECT* rect) {
  SampleWith(source, out, count, start, step, nullptr, rect,
             FormatTexel<Id>{PaletteOf(source, IPIX_PALETTE_SOURCE)});
}

}  // namespace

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
