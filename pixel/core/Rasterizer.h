// The anti-aliased polygon rasterizer: shapes are cut into trapezoids with horizontal tops and
// bottoms, and the trapezoids are scan-converted with sub-pixel sampling into an 8-bit coverage
// mask, or into one span per pixel row. All positions are 16.16; nothing is kept between calls.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"

namespace KivLib {

struct XLINE {
  XPOINT p1;
  XPOINT p2;
};

// Covers the rows from top (inclusive) to bottom (exclusive) between the two lines, each running
// through its points and extended as far as the rows need. Valid only when neither line is
// horizontal, bottom > top, and each line can be walked over the rows in 64 bits (a line more than
// about 46000 px tall may not be); invalid ones are skipped everywhere.
struct XTRAPEZOID {
  int32_t top;
  int32_t bottom;
  XLINE left;
  XLINE right;
};
static_assert(sizeof(XTRAPEZOID) == 40);

// Whole pixels.
struct XSPAN {
  int32_t x;
  int32_t y;
  int32_t width;
};
static_assert(sizeof(XSPAN) == 12);

// Walks a line from sample row to sample row with whole steps and an error term, so that x stays
// exact. Wider than the 16.16 coordinates so that offsets and steep lines cannot overflow.
struct XEDGE {
  int64_t x;
  int64_t e;
  int64_t stepx;
  int64_t signdx;
  int64_t dy;
  int64_t dx;
  int64_t stepx_small;
  int64_t dx_small;
  int64_t stepx_big;
  int64_t dx_big;
};

// Flag bits 29-30 of a mask bitmap hold its anti-aliasing mode (IPIX_AA_FINE, _COARSE, _OFF).
inline constexpr int32_t IPIX_FLAG_AA_SHIFT = 29;
inline constexpr uint32_t IPIX_FLAG_AA_MASK = 3u << IPIX_FLAG_AA_SHIFT;

inline int32_t GetAntialiasMode(const XBITMAP* mask) {
  return static_cast<int32_t>((mask->flags & IPIX_FLAG_AA_MASK) >> IPIX_FLAG_AA_SHIFT);
}

// Sign (-1, 0, 1) of (prev.x - next.x)(cur.y - next.y) - (prev.y - next.y)(cur.x - next.x),
// computed exactly for any 16.16 points: which way the path turns at cur.
int32_t TurnSign(XPOINT prev, XPOINT cur, XPOINT next);

// Cuts off vertices that turn the given way (0: negative turn, 1: positive) until three points
// remain; convex polygons of the matching winding come out whole. `out` needs room for 2 (n - 2)
// trapezoids, `work` for n points. The number of trapezoids, 0 for n < 3.
int32_t PolygonToTrapezoids(XTRAPEZOID* out, const XPOINT* points, int32_t n, int32_t direction,
                            XPOINT* work);
// 0, 1 or 2 trapezoids into `out`.
int32_t TriangleToTrapezoids(XTRAPEZOID* out, XPOINT a, XPOINT b, XPOINT c);

// Whether every function here takes the trapezoid, or skips it.
bool IsValidTrapezoid(const XTRAPEZOID& trap);
// x of the line at row y (16.16), the division truncated toward zero, or rounded up when asked.
int64_t LineXAt(const XLINE& line, int64_t y, bool round_up);

// Whole-pixel box of the valid trapezoids (left and top rounded down, right and bottom up); the
// number of valid trapezoids. With none, the box is left 32767, top 32767, right -32768, bottom -32768.
int32_t TrapezoidBounds(const XTRAPEZOID* traps, int32_t count, XRECT* bounds);

// One span per pixel row of the offset bounds (intersected with the clip), from the leftmost to
// the rightmost pixel any trapezoid touches there, in row order. `spans` needs room for twice the
// rows of that box. The number of spans.
int32_t TrapezoidsToSpans(const XTRAPEZOID* traps, int32_t count, int32_t mode, XSPAN* spans,
                          int32_t x_offset, int32_t y_offset, const XRECT* clip);
// The spans of one trapezoid, at most one per pixel row; mode is taken modulo 4, and mode 3 gives
// none. A null clip is (0, 0, 32767, 32767).
int32_t TrapezoidSpans(XSPAN* spans, const XTRAPEZOID* trap, int32_t mode, int32_t x_offset, int32_t y_offset,
                       const XRECT* clip);

// Adds coverage into an 8-bit mask in the mask's own anti-aliasing mode, saturating at 255; mode 2
// sets whole pixels instead. The clip (null: the whole mask) is cut to the mask.
void RasterizeTrapezoids(XBITMAP* mask, const XTRAPEZOID* traps, int32_t count, int32_t x_offset,
                         int32_t y_offset, const XRECT* clip);
void RasterizeTrapezoid(XBITMAP* mask, const XTRAPEZOID* trap, int32_t x_offset, int32_t y_offset,
                        const XRECT* clip);

// The edge of the line from (top_x, top_y) down to (bottom_x, bottom_y), moved to sample row y0,
// stepping on the grid of the given table value.
void InitEdge(XEDGE* edge, int32_t table_value, int64_t y0, int64_t top_x, int64_t top_y, int64_t bottom_x,
              int64_t bottom_y);
// Moves the edge by n (16.16, either way).
void StepEdge(XEDGE* edge, int64_t n);

// Walk both edges from sample row `first` to `last` (on the grid, inside the clip, which lies in
// the mask) and lay down the coverage of modes 0, 1 and 2.
void FillEdgesFine(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last, const XRECT* clip);
void FillEdgesCoarse(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last,
                     const XRECT* clip);
void FillEdgesAliased(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last,
                      const XRECT* clip);
// The same walk, collecting at most one span per pixel row; the number of spans.
int32_t CollectEdgeSpans(XEDGE* left, XEDGE* right, int64_t first, int64_t last, int32_t table_value,
                         const XRECT* clip, XSPAN* spans);

}  // namespace KivLib
