/*
 * Holds the table that gives each pixel format and kind of request its sampler, and the samplers
 * for plain shifts and for horizontal scaling. A sampler writes one run of `count` 32-bit pixels,
 * walking 16.16 source positions from `start` by `step` and reading only inside the window `rect`.
 * Outside it, the wrap mode decides between the border colour (the source's `mask`), the nearest
 * edge pixel and a wrapped one. Requests that a sampler does not serve go through GeneralSampler
 * to the format's own sampler or, failing that, to SampleGeneric. The table is filled once, on
 * first need.
 */
#include "pixel/core/SamplerTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

XSAMPLERENTRY IPIX_SAMPLER_TABLE[IPIX_FORMAT_COUNT][IPIX_SAMPLER_ENTRIES];

namespace {

using SamplerDetail::Load32;
using SamplerDetail::MixTaps;
using SamplerDetail::NearestIndex;
using SamplerDetail::SplitRun;
using SamplerDetail::WrapIndex;
using SamplerDetail::XRUNSPLIT;

// Clearing and building need separate flags because FillTable clears through ClearSamplerTable:
// one shared flag would be entered again while still running. It also means that a clear requested
// after the build does nothing, so a filled table is not wiped.
std::once_flag g_clear_once;
std::once_flag g_build_once;
std::atomic<int32_t> g_table_built{0};

void SetEntry(int32_t format, int32_t entry, IPIX_SAMPLER sampler) {
  IPIX_SAMPLER_TABLE[format][entry] = {sampler, sampler};
}

void ClearEntries() {
  for (auto& row : IPIX_SAMPLER_TABLE)
    for (XSAMPLERENTRY& entry : row) entry = {nullptr, nullptr};
}

// Filled in layers, the later ones replacing the earlier: first the format's own sampler in every
// entry, then the translate entries, then the scale entries of the two 32-bit formats. A format
// without a sampler of its own keeps null wherever no later layer reaches.
void FillTable() {
  ClearSamplerTable();
  for (int32_t format = 0; format < IPIX_FORMAT_COUNT; ++format) {
    const IPIX_SAMPLER own = FormatSampler(format);
    if (own == nullptr) continue;
    for (int32_t entry = 0; entry < IPIX_SAMPLER_ENTRIES; ++entry) SetEntry(format, entry, own);
  }
  for (int32_t format = 0; format <= IPIX_FMT_A4X4; ++format)
    for (int32_t wrap : {IPIX_WRAP_NONE, IPIX_WRAP_CLAMP, IPIX_WRAP_REPEAT})
      for (bool bilinear : {false, true})
        SetEntry(format, SamplerEntry(IPIX_TRANSFORM_TRANSLATE, wrap, bilinear), SampleTranslate);
  for (int32_t format : {IPIX_FMT_A8R8G8B8, IPIX_FMT_X8R8G8B8}) {
    for (int32_t wrap : {IPIX_WRAP_NONE, IPIX_WRAP_CLAMP}) {
      SetEntry(format, SamplerEntry(IPIX_TRANSFORM_SCALE, wrap, false), SampleScaleNearest);
      SetEntry(format, SamplerEntry(IPIX_TRANSFORM_SCALE, wrap, true), SampleScaleBilinear);
    }
  }
  ++g_table_built;
}

bool WithinThree(int32_t value, int32_t target) {
  // Subtracted in 64 bits, since a value near the int32_t limits would overflow. The tolerance is
  // 3/65536 of a pixel.
  const int64_t d = int64_t{value} - target;
  return d >= -3 && d <= 3;
}

bool IsEmpty(const XRECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

void Fill(uint32_t* out, int64_t count, uint32_t value) {
  for (int64_t i = 0; i < count; ++i) out[i] = value;
}

// X8R8G8B8 pixels read as opaque; the border colour is never changed.
uint32_t OpaqueBits(const XBITMAP* source) {
  return GetBitmapFormat(source) == IPIX_FMT_X8R8G8B8 ? 0xFF000000u : 0u;
}

// A request a scale sampler does not serve (another filter, wrap or format) goes to the format's
// general entry; true when it went.
bool HandedOver(int32_t filter, const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                const XVECTOR* step, const uint8_t* coverage, const XRECT* rect) {
  const int32_t format = GetBitmapFormat(source);
  if (GetFilter(source) == filter && GetWrapMode(source) <= IPIX_WRAP_CLAMP &&
      (format == IPIX_FMT_A8R8G8B8 || format == IPIX_FMT_X8R8G8B8))
    return false;
  // This looks under the general transform, not the scale entries where FillTable puts the scale
  // samplers.
  GeneralSampler(source, GetFilter(source) == IPIX_FILTER_BILINEAR)(source, out, count, start, step, coverage,
                                                                    rect);
  return true;
}

}  // namespace

void ClearSamplerTable() { std::call_once(g_clear_once, ClearEntries); }

void BuildSamplerTable() { std::call_once(g_build_once, FillTable); }

int32_t SamplerTableBuildCount() { return g_table_built; }

IPIX_SAMPLER GeneralSampler(const XBITMAP* source, bool bilinear) {
  // Built on demand, so a caller need not have set up the table. A negative format must not index
  // it and takes SampleGeneric.
  BuildSamplerTable();
  const int32_t format = GetBitmapFormat(source);
  // Wrap 0 stands for every wrap mode here, because FillTable gives all the general entries of a
  // format the same sampler.
  const IPIX_SAMPLER sampler =
      format >= 0 ? IPIX_SAMPLER_TABLE[format][SamplerEntry(IPIX_TRANSFORM_GENERAL, 0, bilinear)].second
                  : nullptr;
  return sampler != nullptr ? sampler : SampleGeneric;
}

void SampleTranslate(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                     const XVECTOR* step, const uint8_t* coverage, const XRECT* rect) {
  // With a step of one pixel across and none down, the run is a straight copy of one source row.
  // Anything else would give wrong pixels, so a transform outside the tolerance ends the program.
  if (!WithinThree(step->x, 65536) || !WithinThree(step->y, 0) || !WithinThree(step->w, 0) ||
      !WithinThree(start->w, 65536))
    std::abort();
  const int32_t wrap = GetWrapMode(source);
  // Mirrored copies run backwards, which the forward fetches below cannot give.
  if (wrap == IPIX_WRAP_MIRROR) {
    GeneralSampler(source, false)(source, out, count, start, step, coverage, rect);
    return;
  }
  const IPIX_FETCH fetch = LookupFetch(GetBitmapFormat(source));
  if (count <= 0 || fetch == nullptr) return;
  const XRECT& window = *rect;
  if (IsEmpty(window)) return Fill(out, count, source->mask);
  // Palette formats without a palette record read the engine's default one.
  const XPALETTE* palette = PaletteOf(source, IPIX_PALETTE_SOURCE);
  int32_t row = NearestIndex(start->y);
  // The run covers columns col to end, and first to last is its part inside the window; 64 bits
  // keep col + count from overflowing.
  const int64_t col = NearestIndex(start->x), end = col + count;
  const int64_t first = std::max<int64_t>(col, window.left), last = std::min<int64_t>(end, window.right);
  switch (wrap) {
    case IPIX_WRAP_NONE:
      // A run wholly beside the window has to leave here: with col = -20, count = 5 and left = 0,
      // first - col would be 20, far past the end of `out`.
      if (row < window.top || row >= window.bottom || first >= last) return Fill(out, count, source->mask);
      // With a window of 0 to 10, col = -2 and count = 15, this writes 2 border pixels, then 10
      // are fetched and 3 more border pixels follow.
      Fill(out, first - col, source->mask);
      fetch(source->rows[row], static_cast<int32_t>(first), static_cast<int32_t>(last - first),
            out + (first - col), palette);
      Fill(out + (last - col), end - last, source->mask);
      return;
    case IPIX_WRAP_CLAMP: {
      row = std::clamp(row, window.top, window.bottom - 1);
      const uint8_t* pixels = source->rows[row];
      uint32_t edge;
      if (end > window.right) {
        // A run may start beyond the right edge, so the fill begins at col if that is further:
        // with right = 10, col = 12 and count = 4, all 4 pixels get the edge colour.
        const int64_t from = std::max<int64_t>(col, window.right);
        fetch(pixels, window.right - 1, 1, &edge, palette);
        Fill(out + (from - col), end - from, edge);
      }
      if (col < window.left) {
        fetch(pixels, window.left, 1, &edge, palette);
        Fill(out, std::min<int64_t>(end, window.left) - col, edge);
      }
      if (first < last)
        fetch(pixels, static_cast<int32_t>(first), static_cast<int32_t>(last - first), out + (first - col),
              palette);
      return;
    }
    default: {
      if (row < window.top || row >= window.bottom) row = WrapIndex(row, window.top, window.bottom, wrap);
      const uint8_t* pixels = source->rows[row];
      int32_t c = static_cast<int32_t>(col);
      // Copies up to the window's right edge, then wraps. With a window of 0 to 4, col = 3 and
      // count = 6 the pieces are 1, 4 and 1 pixels. The window is not empty here, so each piece
      // has at least one pixel and the loop ends.
      for (int32_t filled = 0; filled < count;) {
        if (c < window.left || c >= window.right) c = WrapIndex(c, window.left, window.right, wrap);
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(int64_t{window.right} - c, count - filled));
        fetch(pixels, c, n, out + filled, palette);
        filled += n;
        c += n;
      }
      return;
    }
  }
}

void SampleScaleNearest(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                        const XVECTOR* step, const uint8_t* coverage, const XRECT* rect) {
  if (HandedOver(IPIX_FILTER_NEAREST, source, out, count, start, step, coverage, rect) || count <= 0) return;
  const XRECT& window = *rect;
  const bool clamp = GetWrapMode(source) == IPIX_WRAP_CLAMP;
  int32_t row = NearestIndex(start->y);
  // The empty window has to go first: std::clamp needs ordered limits, and the edge colours below
  // read real pixels.
  if (IsEmpty(window) || (!clamp && (row < window.top || row >= window.bottom)))
    return Fill(out, count, source->mask);
  row = std::clamp(row, window.top, window.bottom - 1);
  const uint8_t* pixels = source->rows[row];
  const uint32_t opaque = OpaqueBits(source);
  const uint32_t left_edge = clamp ? Load32(pixels, window.left) | opaque : source->mask;
  const uint32_t right_edge = clamp ? Load32(pixels, window.right - 1) | opaque : source->mask;
  const int64_t dx = step->x, lo = int64_t{window.left} * 65536, hi = int64_t{window.right} * 65536;
  // Taking 1 off gives a position exactly on a pixel boundary to the pixel on its left: 65536
  // becomes 65535, which is column 0.
  int64_t c = int64_t{start->x} - 1;
  // Splitting the run once spares the middle loop any bounds test. `hi` is exclusive, so c >> 16
  // stays below window.right there.
  const XRUNSPLIT split = SplitRun(c, dx, lo, hi, count);
  // With a negative step the run enters from the right, so the side is taken from the position,
  // not from which loop is running.
  const auto outside = [&](int64_t position) { return position < lo ? left_edge : right_edge; };
  int64_t i = 0;
  for (; i < split.before; ++i, c += dx) out[i] = outside(c);
  for (const int64_t end = split.before + split.inside; i < end; ++i, c += dx)
    out[i] = Load32(pixels, c >> 16) | opaque;
  for (; i < count; ++i, c += dx) out[i] = outside(c);
}

void SampleScaleBilinear(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                         const XVECTOR* step, const uint8_t* coverage, const XRECT* rect) {
  if (HandedOver(IPIX_FILTER_BILINEAR, source, out, count, start, step, coverage, rect) || count <= 0) return;
  const XRECT& window = *rect;
  if (IsEmpty(window)) return Fill(out, count, source->mask);
  const bool clamp = GetWrapMode(source) == IPIX_WRAP_CLAMP;
  // Half a pixel is taken off because pixel centres lie at .5. A y of 65536 gives v = 32768, so y0
  // = 0 and fy = 128, midway between rows 0 and 1; a y of 0 gives y0 = -1, also with fy = 128.
  const int64_t v = int64_t{start->y} - 32768;
  const int32_t y0 = static_cast<int32_t>(v >> 16);
  const uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u;
  // Under none a row outside the window has no pixels: its taps are the border colour.
  const auto row_of = [&](int32_t r) -> const uint8_t* {
    if (r >= window.top && r < window.bottom) return source->rows[r];
    if (!clamp) return nullptr;
    return source->rows[r < window.top ? window.top : window.bottom - 1];
  };
  const uint8_t* upper = row_of(y0);
  const uint8_t* lower = row_of(y0 + 1);
  if (upper == nullptr && lower == nullptr) return Fill(out, count, source->mask);
  const uint32_t opaque = OpaqueBits(source);
  const uint32_t border = source->mask;
  // Leaves out the column test, so it may be used only for the inside part of the split, where x0
  // and x0 + 1 are both in the window. The row may still be missing.
  const auto inside_tap = [&](const uint8_t* pixels, int32_t c) {
    return pixels == nullptr ? border : Load32(pixels, c) | opaque;
  };
  const auto edge_tap = [&](const uint8_t* pixels, int32_t c) {
    if (pixels == nullptr) return border;
    if (c < window.left || c >= window.right) {
      if (!clamp) return border;
      c = c < window.left ? window.left : window.right - 1;
    }
    return Load32(pixels, c) | opaque;
  };
  const int64_t dx = step->x;
  int64_t u = int64_t{start->x} - 32768;
  const auto sample = [&](auto tap) {
    const int32_t x0 = static_cast<int32_t>(u >> 16);
    const uint32_t fx = static_cast<uint32_t>(u >> 8) & 255u;
    return MixTaps(tap(upper, x0), tap(upper, x0 + 1), tap(lower, x0), tap(lower, x0 + 1), fx, fy);
  };
  // Both columns lie inside the window from u = left x 65536 up to (right - 1) x 65536.
  const XRUNSPLIT split =
      SplitRun(u, dx, int64_t{window.left} * 65536, (int64_t{window.right} - 1) * 65536, count);
  int64_t i = 0;
  for (; i < split.before; ++i, u += dx) out[i] = sample(edge_tap);
  // The span kernel takes positions below 2^32 and both rows real.
  if (upper != nullptr && lower != nullptr && window.right <= 65536 && split.inside > 0) {
    BilinearScaleSpan(out + i, static_cast<int32_t>(split.inside), upper, lower, fy, static_cast<uint32_t>(u),
                      step->x, opaque);
    // i and u move on together, so the next loop finds i already at its end, and the last one goes
    // on from the right position.
    i += split.inside;
    u += split.inside * dx;
  }
  for (const int64_t end = split.before + split.inside; i < end; ++i, u += dx) out[i] = sample(inside_tap);
  for (; i < count; ++i, u += dx) out[i] = sample(edge_tap);
}

}  // namespace KivLib
