/*
 * Cuts polygons and triangles into trapezoids in 16.16 fixed point, and turns trapezoids into
 * coverage in an 8-bit mask or into spans of touched pixels. Both outputs share one path: a
 * trapezoid is checked, its sample rows are found inside the clip, its two edges are moved to the
 * first of them, and a walk steps both edges from row to row while a callback adds coverage or
 * records spans. One grid per anti-aliasing mode fixes the sample spacing, so edges and walk must
 * use the same grid. The walk changes the edges, which therefore serve for a single pass.
 */
#include "pixel/core/Rasterizer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace KivLib {

namespace {

// The sampling grid of one anti-aliasing mode, all derived from its table value v: N sub-rows and
// M sub-columns per pixel, so that a fully covered pixel collects N x M x sample value = 255.
struct XAAGRID {
  int32_t table_value;
  int32_t rows;
  // Distance between sub-rows inside a pixel, in 1/65536 of a pixel.
  int32_t small_step;
  // Distance from the last sub-row of a pixel to the first of the next; for v = 8, 63351 + 4370 =
  // 65536 + 2185.
  int32_t big_step;
  int32_t first_row;
  int32_t last_row;
  int32_t columns;
  int32_t column_step;
  // Half a column, rounded up. Added to a fraction before dividing by column_step, it makes the
  // quotient the number of sample columns at or left of that position.
  int32_t column_offset;
  int32_t sample_value;
};

// For v = 8 there are 2^4 - 1 = 15 rows and 2^4 + 1 = 17 columns, and 15 x 17 x 1 = 255; for v = 4
// it is 3 x 5 x 17 = 255. Dividing 65536 by the rows leaves a remainder, which the big step takes
// up: 65536 - 14 x 4369 = 4370.
constexpr XAAGRID MakeGrid(int32_t v) {
  XAAGRID grid{};
  grid.table_value = v;
  grid.rows = v == 1 ? 1 : (1 << (v / 2)) - 1;
  grid.small_step = 65536 / grid.rows;
  grid.big_step = 65536 - (grid.rows - 1) * grid.small_step;
  grid.first_row = grid.big_step / 2;
  grid.last_row = grid.first_row + (grid.rows - 1) * grid.small_step;
  grid.columns = v == 1 ? 1 : (1 << (v / 2)) + 1;
  grid.column_step = 65536 / grid.columns;
  grid.column_offset = (grid.column_step + 1) / 2;
  grid.sample_value = 255 / (grid.rows * grid.columns);
  return grid;
}

constexpr XAAGRID kFineGrid = MakeGrid(8);
constexpr XAAGRID kCoarseGrid = MakeGrid(4);
constexpr XAAGRID kAliasedGrid = MakeGrid(1);
// These checks pin the derived numbers, so a change to MakeGrid that would shift the samples stops
// the build.
static_assert(kFineGrid.rows == 15 && kFineGrid.small_step == 4369 && kFineGrid.big_step == 4370 &&
              kFineGrid.first_row == 2185 && kFineGrid.last_row == 63351 && kFineGrid.columns == 17 &&
              kFineGrid.column_step == 3855 && kFineGrid.column_offset == 1928 &&
              kFineGrid.sample_value == 1);
static_assert(kCoarseGrid.rows == 3 && kCoarseGrid.small_step == 21845 && kCoarseGrid.big_step == 21846 &&
              kCoarseGrid.first_row == 10923 && kCoarseGrid.last_row == 54613 && kCoarseGrid.columns == 5 &&
              kCoarseGrid.column_step == 13107 && kCoarseGrid.column_offset == 6554 &&
              kCoarseGrid.sample_value == 17);
static_assert(kAliasedGrid.rows == 1 && kAliasedGrid.small_step == 65536 && kAliasedGrid.first_row == 32768 &&
              kAliasedGrid.last_row == 32768 && kAliasedGrid.sample_value == 255);

// By mode; mode 3 has no grid.
constexpr const XAAGRID* kModeGrids[4] = {&kFineGrid, &kCoarseGrid, &kAliasedGrid, nullptr};

// A value other than 8 and 4 selects the aliased grid.
const XAAGRID& GridOfTableValue(int32_t table_value) {
  return table_value == 8 ? kFineGrid : table_value == 4 ? kCoarseGrid : kAliasedGrid;
}

constexpr XRECT kDefaultSpanClip = {0, 0, 32767, 32767};
constexpr int64_t kOne = 65536;

// Rounds down where C++ division truncates: -1 over 4369 gives -1, not 0. FindSampleRows needs
// this for positions above the first sub-row of a pixel.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Sign of a x b - c x d for factors below 2^32 in magnitude: each product fits an unsigned 64-bit
// magnitude, so comparing sign and magnitude is exact where a signed difference would overflow.
int32_t CompareProducts(int64_t a, int64_t b, int64_t c, int64_t d) {
  const auto sign = [](int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  const auto magnitude = [](int64_t u, int64_t v) {
    return static_cast<uint64_t>(Abs64(u)) * static_cast<uint64_t>(Abs64(v));
  };
  const int32_t sp = sign(a) * sign(b), sq = sign(c) * sign(d);
  if (sp != sq) return sp > sq ? 1 : -1;
  if (sp == 0) return 0;
  const uint64_t mp = magnitude(a, b), mq = magnitude(c, d);
  const int32_t order = mp > mq ? 1 : (mp < mq ? -1 : 0);
  // Two negative products compare the other way round, since the larger magnitude is the smaller
  // value.
  return sp > 0 ? order : -order;
}

// A line can be walked over the rows top to bottom when the largest product the walk and the
// bounds form (a y distance from one of its points times its run or rise) stays inside 64 bits with
// room for the offsets and a step. That holds for every line less than about 46000 px tall.
bool IsWalkableLine(const XLINE& line, int64_t top, int64_t bottom) {
  const int64_t rise = static_cast<int64_t>(line.p2.y) - line.p1.y;
  // LineXAt and InitEdge divide by the height of the line.
  if (rise == 0) return false;
  const int64_t run = static_cast<int64_t>(line.p2.x) - line.p1.x;
  // Measured from both ends, because LineXAt counts from p1 while an edge counts from its upper
  // end.
  const int64_t reach = std::max(
      {Abs64(top - line.p1.y), Abs64(bottom - line.p1.y), Abs64(top - line.p2.y), Abs64(bottom - line.p2.y)});
  int64_t product = 0;
  if (__builtin_mul_overflow(reach, std::max(Abs64(run), Abs64(rise)), &product)) return false;
  // A 32-bit pixel offset is at most 2^47 in 16.16, well inside the 2^50 kept free.
  return product <= INT64_MAX - (int64_t{1} << 50);
}

}  // namespace

bool IsValidTrapezoid(const XTRAPEZOID& trap) {
  return trap.bottom > trap.top && IsWalkableLine(trap.left, trap.top, trap.bottom) &&
         IsWalkableLine(trap.right, trap.top, trap.bottom);
}

// x of the line at y, truncated toward zero; rounding up adds the rise less one first.
int64_t LineXAt(const XLINE& line, int64_t y, bool round_up) {
  const int64_t rise = static_cast<int64_t>(line.p2.y) - line.p1.y;
  int64_t numerator = (y - line.p1.y) * (static_cast<int64_t>(line.p2.x) - line.p1.x);
  // For a line from (0, 0) to (1, 3) and y = 1, the numerator 1 becomes 3 and the quotient 1
  // instead of 0.
  if (round_up) numerator += rise - 1;
  return line.p1.x + numerator / rise;
}

namespace {

int64_t ClampToInt32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// The first sample row at or below top and the last strictly above bottom, both within the clip's
// rows; false when none lies between. 64-bit rows cannot overflow, so a row simply advances.
bool FindSampleRows(int64_t top, int64_t bottom, const XRECT& clip, const XAAGRID& grid, int64_t* first,
                    int64_t* last) {
  // Starting no higher than the clip keeps the rows that index the mask inside it.
  const int64_t start = std::max(top, clip.top * kOne);
  int64_t row = start >> 16;
  // Rounds up to a sub-row. On the fine grid a fraction of 0 gives 2185; a fraction of 65000 gives
  // the quotient 15 and so 67720, which is past 63351, and the first sub-row of the next pixel is
  // taken.
  int64_t fraction =
      FloorDiv((start & 65535) - grid.first_row + grid.small_step - 1, grid.small_step) * grid.small_step +
      grid.first_row;
  if (fraction > grid.last_row) {
    fraction = grid.first_row;
    ++row;
  }
  *first = row * kOne + fraction;

  // The clip's bottom is exclusive, so an end on or beyond it is pulled back to the last position
  // inside.
  const int64_t end = (bottom >> 16) >= clip.bottom ? clip.bottom * kOne - 1 : bottom;
  row = end >> 16;
  // The extra 1 leaves out a sub-row lying exactly on the bottom, while the start includes one
  // lying on the top, so trapezoids that meet there count it once. On the fine grid a bottom at
  // 65536 gives the quotient -1 and the fraction -2184, hence sub-row 63351 of the pixel above.
  fraction = FloorDiv((end & 65535) - grid.first_row - 1, grid.small_step) * grid.small_step + grid.first_row;
  if (fraction < grid.first_row) {
    fraction = grid.last_row;
    --row;
  }
  *last = row * kOne + fraction;
  return *last >= *first;
}

// Puts the upper end first whichever way the line was given, because InitEdge needs a positive
// height.
void SetUpEdge(XEDGE* edge, const XLINE& line, int64_t x_offset, int64_t y_offset, int32_t table_value,
               int64_t first) {
  const bool first_on_top = line.p1.y < line.p2.y;
  const XPOINT& top = first_on_top ? line.p1 : line.p2;
  const XPOINT& bottom = first_on_top ? line.p2 : line.p1;
  InitEdge(edge, table_value, first, top.x + x_offset, top.y + y_offset, bottom.x + x_offset,
           bottom.y + y_offset);
}

// Complete only when PrepareTrapezoid returns true; both edges then stand on the row first.
struct XTRAPWALK {
  int64_t first;
  int64_t last;
  XEDGE left;
  XEDGE right;
};

// Offsets, sample rows and edges of one trapezoid; false when it is invalid or has no sample row.
bool PrepareTrapezoid(const XTRAPEZOID& trap, int32_t x_offset, int32_t y_offset, const XRECT& clip,
                      const XAAGRID& grid, XTRAPWALK* walk) {
  // Must come before the edges are set up, since it rules out the zero heights they would divide
  // by.
  if (!IsValidTrapezoid(trap)) return false;
  const int64_t ox = x_offset * kOne, oy = y_offset * kOne;
  if (!FindSampleRows(trap.top + oy, trap.bottom + oy, clip, grid, &walk->first, &walk->last)) return false;
  SetUpEdge(&walk->left, trap.left, ox, oy, grid.table_value, walk->first);
  SetUpEdge(&walk->right, trap.right, ox, oy, grid.table_value, walk->first);
  return true;
}

// e lies between -dy and 0 and the added remainder is below dy, so a single correction always
// brings it back into range.
void StepRow(XEDGE* edge, bool big) {
  edge->x += big ? edge->stepx_big : edge->stepx_small;
  edge->e += big ? edge->dx_big : edge->dx_small;
  if (edge->e > 0) {
    edge->e -= edge->dy;
    edge->x += edge->signdx;
  }
}

// Calls visit(y, left x, right x, pixel row ends here) for every sample row from first to last.
template <typename Visit>
void WalkEdges(XEDGE* left, XEDGE* right, int64_t first, int64_t last, const XAAGRID& grid, Visit&& visit) {
  if (first > last) return;
  for (int64_t y = first;;) {
    const bool big = (y & 65535) == grid.last_row;
    // The last sample row also counts as a row end, even in the middle of a pixel, so that
    // gathered coverage is not left behind.
    visit(y, left->x, right->x, big || y >= last);
    // Leaving before the step keeps the edges on the last row rather than beyond it.
    if (y >= last) return;
    StepRow(left, big);
    StepRow(right, big);
    y += big ? grid.big_step : grid.small_step;
  }
}

// Saturates because trapezoids may overlap in the mask: 250 + 17 would otherwise wrap to 11.
void AddCoverage(uint8_t* pixel, int32_t gain) {
  *pixel = static_cast<uint8_t>(std::min(255, *pixel + gain));
}

void AddCoverageRange(uint8_t* line, int64_t from, int64_t to, int32_t gain) {
  for (int64_t x = from; x < to; ++x) AddCoverage(line + x, gain);
}

// The fully covered middle of the sub-rows of one pixel row: where consecutive sub-rows overlap,
// the overlap is counted and added once when the pixel row ends.
class CFullRuns {
 public:
  // full_gain is what one sub-row adds to a wholly covered pixel, 17 on the fine grid and 85 on
  // the coarse one. Flush relies on rows x full_gain being 255.
  CFullRuns(int32_t rows, int32_t full_gain) : rows_(rows), full_gain_(full_gain) {}

  void Add(uint8_t* line, int64_t from, int64_t to) {
    // Short runs are added at once, and an empty one, as when the two edges lie in neighbouring
    // pixels, adds nothing.
    if (to - from <= 4) {
      AddCoverageRange(line, from, to, full_gain_);
      return;
    }
    if (count_ == 0) {
      Start(from, to);
      return;
    }
    // With [10, 20) gathered once and [12, 21) arriving, columns 10, 11 and 20 get one gain each
    // now, and [12, 20) goes on with a count of 2.
    const int64_t overlap_from = std::max(from_, from), overlap_to = std::min(to_, to);
    if (overlap_from >= overlap_to) {
      Flush(line);
      Start(from, to);
      return;
    }
    // What leaves the overlap is added now with the count gathered so far.
    AddCoverageRange(line, from_, overlap_from, count_ * full_gain_);
    AddCoverageRange(line, overlap_to, to_, count_ * full_gain_);
    AddCoverageRange(line, from, overlap_from, full_gain_);
    AddCoverageRange(line, overlap_to, to, full_gain_);
    from_ = overlap_from;
    to_ = overlap_to;
    ++count_;
  }

  void Flush(uint8_t* line) {
    // All sub-rows covered these pixels, which makes 255 whatever the mask held before.
    if (count_ == rows_) {
      std::memset(line + from_, 255, static_cast<size_t>(to_ - from_));
    } else if (count_ > 0) {
      AddCoverageRange(line, from_, to_, count_ * full_gain_);
    }
    // Emptied so that nothing gathered on this line is added to the next one.
    count_ = 0;
  }

 private:
  void Start(int64_t from, int64_t to) {
    from_ = from;
    to_ = to;
    count_ = 1;
  }

  int32_t rows_;
  int32_t full_gain_;
  // Half-open range of columns that each of the count_ gathered sub-rows covers and that has not
  // been added to the mask yet.
  int64_t from_ = 0;
  int64_t to_ = 0;
  int32_t count_ = 0;
};

// The clip must lie within the mask: rows and columns are indexed here without a further check.
template <const XAAGRID& Grid>
void FillEdgesSampled(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last,
                      const XRECT* clip) {
  // The right limit is one unit inside the clip. Its fraction 65535 still yields all columns,
  // (65535 + 1928) / 3855 = 17 on the fine grid, so a shape cut by the clip covers the last pixel
  // in full width.
  const int64_t lowest = clip->left * kOne, highest = clip->right * kOne - 1;
  const int32_t value = Grid.sample_value;
  CFullRuns runs(Grid.rows, Grid.columns * value);
  WalkEdges(left, right, first, last, Grid, [&](int64_t y, int64_t left_x, int64_t right_x, bool row_ends) {
    uint8_t* line = mask->rows[y >> 16];
    const int64_t lx = std::max(left_x, lowest), rx = std::min(right_x, highest);
    // Edges that have met or crossed, or that lie beside the clip, add nothing in this sub-row.
    if (lx < rx) {
      const int64_t lxi = lx >> 16, rxi = rx >> 16;
      // On the fine grid an edge in the middle of a pixel gives (32768 + 1928) / 3855 = 9. As a
      // left edge it adds 17 - 9 = 8 columns and as a right edge 9, so two shapes sharing it fill
      // the pixel exactly between them.
      const int32_t lf = static_cast<int32_t>(((lx & 65535) + Grid.column_offset) / Grid.column_step);
      const int32_t rf = static_cast<int32_t>(((rx & 65535) + Grid.column_offset) / Grid.column_step);
      if (lxi == rxi) {
        AddCoverage(line + lxi, (rf - lf) * value);
      } else {
        AddCoverage(line + lxi, (Grid.columns - lf) * value);
        runs.Add(line, lxi + 1, rxi);
        if (rf > 0) AddCoverage(line + rxi, rf * value);
      }
    }
    // Stands outside the test above, because earlier sub-rows must be added even when the last one
    // is empty.
    if (row_ends) runs.Flush(line);
  });
}

}  // namespace

// Positive when the path turns clockwise on screen, where y grows downwards, and 0 when the points
// are in line: (0, 0), (1, 0), (1, 1) gives 1.
int32_t TurnSign(XPOINT prev, XPOINT cur, XPOINT next) {
  return CompareProducts(static_cast<int64_t>(prev.x) - next.x, static_cast<int64_t>(cur.y) - next.y,
                         static_cast<int64_t>(prev.y) - next.y, static_cast<int64_t>(cur.x) - next.x);
}

// Writes at most two trapezoids, split at the row of the middle vertex, and returns how many.
// Three points on one row or in one column give none.
int32_t TriangleToTrapezoids(XTRAPEZOID* out, XPOINT a, XPOINT b, XPOINT c) {
  XPOINT p[3] = {a, b, c};
  const auto order = [&p](int32_t i, int32_t j) {
    if (p[i].y > p[j].y) std::swap(p[i], p[j]);
  };
  // The first two exchanges bring the topmost vertex to p[0]; the third orders the other two.
  order(0, 1);
  order(0, 2);
  order(1, 2);
  const XPOINT top = p[0], middle = p[1], bottom = p[2];
  if (top.y == bottom.y || (top.x == middle.x && middle.x == bottom.x)) return 0;

  int32_t count = 0;
  const auto emit = [out, &count](int32_t from, int32_t to, XPOINT l1, XPOINT l2, XPOINT r1, XPOINT r2) {
    out[count++] = {from, to, {l1, l2}, {r1, r2}};
  };
  // With a flat top, and likewise with a flat bottom below, one trapezoid is enough: its sides
  // meet in the remaining vertex, and x decides which of them is the left one.
  if (top.y == middle.y) {
    const bool swapped = middle.x < top.x;
    emit(top.y, bottom.y, swapped ? middle : top, bottom, swapped ? top : middle, bottom);
    return count;
  }
  if (middle.y == bottom.y) {
    const bool swapped = bottom.x < middle.x;
    emit(top.y, middle.y, top, swapped ? bottom : middle, top, swapped ? middle : bottom);
    return count;
  }
  // Positive when the middle vertex lies left of the long edge top-bottom.
  const int32_t side =
      CompareProducts(static_cast<int64_t>(middle.y) - top.y, static_cast<int64_t>(bottom.x) - top.x,
                      static_cast<int64_t>(middle.x) - top.x, static_cast<int64_t>(bottom.y) - top.y);
  if (side == 0) return 0;
  // l and r are the lower ends of the left and right sides that leave the top; one is the middle
  // vertex, the other the bottom one.
  const XPOINT l = side > 0 ? middle : bottom;
  const XPOINT r = side > 0 ? bottom : middle;
  const int32_t mid = std::min(l.y, r.y), end = std::max(l.y, r.y);
  if (top.y < mid) emit(top.y, mid, top, l, top, r);
  if (mid < end) {
    // Below the middle vertex the long side goes on, while the short side gives way to the edge
    // from middle to bottom. For (0, 0), (-2, 1), (0, 3) the middle lies left, so rows 1 to 3 get
    // l-r on the left and top-r on the right.
    if (r.y < l.y) {
      emit(mid, end, top, l, r, l);
    } else {
      emit(mid, end, l, r, top, r);
    }
  }
  return count;
}

// Cuts off one corner triangle at a time until a triangle is left. out needs room for 2 x (n - 2)
// trapezoids and work for n points; the caller's points are not changed.
int32_t PolygonToTrapezoids(XTRAPEZOID* out, const XPOINT* points, int32_t n, int32_t direction,
                            XPOINT* work) {
  if (n < 3) return 0;
  std::memcpy(work, points, sizeof(XPOINT) * static_cast<size_t>(n));
  int32_t remaining = n, count = 0;
  while (remaining >= 3) {
    if (remaining == 3) {
      count += TriangleToTrapezoids(out + count, work[0], work[1], work[2]);
      break;
    }
    int32_t ear = -1;
    for (int32_t i = remaining - 1; i >= 0; --i) {
      const XPOINT& prev = work[i == 0 ? remaining - 1 : i - 1];
      const XPOINT& next = work[i == remaining - 1 ? 0 : i + 1];
      const int32_t turn = TurnSign(prev, work[i], next);
      // Direction 0 takes corners with a negative turn, other values those with a positive one; a
      // straight corner is never taken.
      if (direction == 0 ? turn < 0 : turn > 0) {
        ear = i;
        break;
      }
    }
    // No corner turns the wanted way, so the trapezoids gathered so far are the result.
    if (ear < 0) break;
    count += TriangleToTrapezoids(out + count, work[ear == 0 ? remaining - 1 : ear - 1], work[ear],
                                  work[ear == remaining - 1 ? 0 : ear + 1]);
    // Source and target overlap, hence memmove; when the last vertex is removed the length is 0.
    std::memmove(work + ear, work + ear + 1, sizeof(XPOINT) * static_cast<size_t>(remaining - ear - 1));
    --remaining;
  }
  return count;
}

int32_t TrapezoidBounds(const XTRAPEZOID* traps, int32_t count, XRECT* bounds) {
  // The box starts inside out and stays so when no trapezoid is valid, so the returned count has
  // to be looked at first.
  int64_t left = 32767, top = 32767, right = -32768, bottom = -32768;
  int32_t valid = 0;
  for (int32_t i = 0; i < count; ++i) {
    const XTRAPEZOID& t = traps[i];
    if (!IsValidTrapezoid(t)) continue;
    top = std::min<int64_t>(top, t.top >> 16);
    // Rounds outwards to whole pixels: a bottom of 65537 gives 2.
    bottom = std::max(bottom, (static_cast<int64_t>(t.bottom) + 65535) >> 16);
    // Only the left line bounds the left side and only the right line the right side.
    const int64_t lx = std::min(LineXAt(t.left, t.top, false), LineXAt(t.left, t.bottom, false));
    // A straight line is farthest out at one of its two end rows, so two evaluations are enough.
    const int64_t rx = std::max(LineXAt(t.right, t.top, true), LineXAt(t.right, t.bottom, true));
    // A line may leave the 32-bit range between its rows, so x is clamped before it is turned into
    // pixels.
    left = std::min(left, ClampToInt32(lx) >> 16);
    right = std::max(right, (ClampToInt32(rx) + 65535) >> 16);
    ++valid;
  }
  *bounds = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
             static_cast<int32_t>(bottom)};
  return valid;
}

// Gives at most one span per pixel row, so the array needs an entry for each row the trapezoid can
// touch within the clip. Mode 3 gives none.
int32_t TrapezoidSpans(XSPAN* spans, const XTRAPEZOID* trap, int32_t mode, int32_t x_offset, int32_t y_offset,
                       const XRECT* clip) {
  const XAAGRID* grid = kModeGrids[mode & 3];
  if (grid == nullptr) return 0;
  const XRECT& area = clip != nullptr ? *clip : kDefaultSpanClip;
  XTRAPWALK walk;
  if (!PrepareTrapezoid(*trap, x_offset, y_offset, area, *grid, &walk)) return 0;
  return CollectEdgeSpans(&walk.left, &walk.right, walk.first, walk.last, grid->table_value, &area, spans);
}

// Gives at most one span per row, reaching from the leftmost to the rightmost pixel touched there:
// 2 to 5 and 9 to 12 become 2 to 12. The array must hold twice as many entries as the bounds have
// rows after offset and clip: the first half takes one trapezoid's spans and later the result, the
// second half the accumulators.
int32_t TrapezoidsToSpans(const XTRAPEZOID* traps, int32_t count, int32_t mode, XSPAN* spans,
                          int32_t x_offset, int32_t y_offset, const XRECT* clip) {
  XRECT bounds;
  if (TrapezoidBounds(traps, count, &bounds) == 0) return 0;
  // Added in 64 bits, since box and offset together may exceed 32.
  int64_t left = static_cast<int64_t>(bounds.left) + x_offset,
          top = static_cast<int64_t>(bounds.top) + y_offset;
  int64_t right = static_cast<int64_t>(bounds.right) + x_offset,
          bottom = static_cast<int64_t>(bounds.bottom) + y_offset;
  if (clip != nullptr) {
    left = std::max<int64_t>(left, clip->left);
    top = std::max<int64_t>(top, clip->top);
    right = std::min<int64_t>(right, clip->right);
    bottom = std::min<int64_t>(bottom, clip->bottom);
  }
  if (left >= right || top >= bottom) return 0;
  const int64_t rows = bottom - top;

  // Every span of a trapezoid lies in the box's rows; holding its clip to them keeps that true for
  // any input, so the spans of one trapezoid never run past the first half of the array.
  XRECT span_clip = clip != nullptr ? *clip : kDefaultSpanClip;
  const int64_t span_top = std::max<int64_t>(span_clip.top, top);
  const int64_t span_bottom = std::min<int64_t>(span_clip.bottom, bottom);
  if (span_top >= span_bottom) return 0;
  span_clip.top = static_cast<int32_t>(span_top);
  span_clip.bottom = static_cast<int32_t>(span_bottom);

  // One accumulator per row in the second half: x is the smallest start, width the largest end,
  // so that it is empty while width <= x and cut to the box only when copied out.
  XSPAN* rows_seen = spans + rows;
  for (int64_t r = 0; r < rows; ++r) rows_seen[r] = {0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    const int32_t found = TrapezoidSpans(spans, traps + i, mode, x_offset, y_offset, &span_clip);
    for (int32_t k = 0; k < found; ++k) {
      const XSPAN& s = spans[k];
      if (s.y < top || s.y >= bottom) continue;
      XSPAN& acc = rows_seen[s.y - top];
      const int32_t end = static_cast<int32_t>(static_cast<int64_t>(s.x) + s.width);
      if (acc.width > acc.x) {
        acc.x = std::min(acc.x, s.x);
        acc.width = std::max(acc.width, end);
      } else {
        acc.x = s.x;
        acc.width = end;
      }
    }
  }
  int32_t written = 0;
  for (int64_t r = 0; r < rows; ++r) {
    const XSPAN acc = rows_seen[r];
    if (acc.width <= acc.x) continue;
    const int64_t x0 = std::max<int64_t>(acc.x, left), x1 = std::min<int64_t>(acc.width, right);
    if (x1 <= x0) continue;
    // The result goes into the first half, so it cannot overwrite accumulators that are still to
    // be read.
    spans[written++] = {static_cast<int32_t>(x0), static_cast<int32_t>(top + r),
                        static_cast<int32_t>(x1 - x0)};
  }
  return written;
}

void RasterizeTrapezoid(XBITMAP* mask, const XTRAPEZOID* trap, int32_t x_offset, int32_t y_offset,
                        const XRECT* clip) {
  if (mask->bpp != 8) return;
  const int32_t mode = GetAntialiasMode(mask);
  const XAAGRID* grid = kModeGrids[mode];
  if (grid == nullptr) return;
  // A clip reaching past the mask would write outside its rows.
  XRECT area = {0, 0, mask->width, mask->height};
  if (clip != nullptr) {
    area = {std::max(area.left, clip->left), std::max(area.top, clip->top), std::min(area.right, clip->right),
            std::min(area.bottom, clip->bottom)};
  }
  if (area.left >= area.right || area.top >= area.bottom) return;
  XTRAPWALK walk;
  if (!PrepareTrapezoid(*trap, x_offset, y_offset, area, *grid, &walk)) return;
  // The filler must walk the grid the edges were prepared with, because their small and big steps
  // were computed for its row spacing.
  switch (mode) {
    case IPIX_AA_FINE:
      FillEdgesFine(mask, &walk.left, &walk.right, walk.first, walk.last, &area);
      break;
    case IPIX_AA_COARSE:
      FillEdgesCoarse(mask, &walk.left, &walk.right, walk.first, walk.last, &area);
      break;
    default:
      FillEdgesAliased(mask, &walk.left, &walk.right, walk.first, walk.last, &area);
      break;
  }
}

// Each trapezoid is drawn on top of what the mask already holds; nothing is cleared between them.
void RasterizeTrapezoids(XBITMAP* mask, const XTRAPEZOID* traps, int32_t count, int32_t x_offset,
                         int32_t y_offset, const XRECT* clip) {
  for (int32_t i = 0; i < count; ++i) RasterizeTrapezoid(mask, traps + i, x_offset, y_offset, clip);
}

// Needs bottom_y above top_y in value, as it divides by their difference. The slope is split into
// whole units, stepx, and a remainder dx over dy, so that stepping gathers no rounding error.
void InitEdge(XEDGE* edge, int32_t table_value, int64_t y0, int64_t top_x, int64_t top_y, int64_t bottom_x,
              int64_t bottom_y) {
  const XAAGRID& grid = GridOfTableValue(table_value);
  edge->x = top_x;
  edge->dy = bottom_y - top_y;
  const int64_t run = bottom_x - top_x;
  edge->stepx = run / edge->dy;
  // A rightward line starts with e at -dy and a leftward one at 0, so both round to the left. With
  // dy = 3 and a run of 1, one unit down leaves x unchanged and e at -2; with a run of -1 it moves
  // x by -1.
  if (run >= 0) {
    edge->signdx = 1;
    edge->e = -edge->dy;
    edge->dx = run % edge->dy;
  } else {
    edge->signdx = -1;
    edge->e = 0;
    edge->dx = (-run) % edge->dy;
  }
  // Precomputes a whole sub-row step. For a run of 65536 over a height of 131072, stepx is 0 and
  // dx 65536; a step of 4369 then moves x by 2184 and leaves the remainder 65536, half a unit.
  const auto sub_step = [edge](int64_t step, int64_t* stepx, int64_t* dx) {
    int64_t ne = step * edge->dx;
    *stepx = edge->stepx * step;
    if (ne > 0) {
      const int64_t nx = ne / edge->dy;
      ne -= nx * edge->dy;
      *stepx += nx * edge->signdx;
    }
    *dx = ne;
  };
  sub_step(grid.small_step, &edge->stepx_small, &edge->dx_small);
  sub_step(grid.big_step, &edge->stepx_big, &edge->dx_big);
  // The row may lie above the line's upper end, since a trapezoid's rows need not match the ends
  // of its lines; the distance is then negative.
  StepEdge(edge, y0 - top_y);
}

void StepEdge(XEDGE* edge, int64_t n) {
  edge->x += n * edge->stepx;
  const int64_t ne = edge->e + n * edge->dx;
  edge->e = ne;
  if (n >= 0 && ne > 0) {
    // Rounds up so that e ends above -dy and at most at 0. With dy = 3, dx = 2, e = -3 and n = 4,
    // ne is 5, nx is 2, e becomes -1 and x moves by 2.
    const int64_t nx = (ne + edge->dy - 1) / edge->dy;
    edge->e = ne - nx * edge->dy;
    edge->x += nx * edge->signdx;
  } else if (n < 0 && ne < -edge->dy) {
    // Here nx is negative, so x moves back: with dy = 3 and ne = -7, nx is -2 and e becomes -1.
    const int64_t nx = ne / edge->dy;
    edge->e = ne - nx * edge->dy;
    edge->x += nx * edge->signdx;
  }
}

void FillEdgesFine(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last, const XRECT* clip) {
  FillEdgesSampled<kFineGrid>(mask, left, right, first, last, clip);
}

void FillEdgesCoarse(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last,
                     const XRECT* clip) {
  FillEdgesSampled<kCoarseGrid>(mask, left, right, first, last, clip);
}

// With a single sample row in the middle of each pixel there is nothing to gather across sub-rows,
// and pixels are set to 255 instead of being added to.
void FillEdgesAliased(XBITMAP* mask, XEDGE* left, XEDGE* right, int64_t first, int64_t last,
                      const XRECT* clip) {
  const int64_t lowest = clip->left * kOne, highest = clip->right * kOne - 1;
  WalkEdges(left, right, first, last, kAliasedGrid, [&](int64_t y, int64_t left_x, int64_t right_x, bool) {
    const int64_t lx = std::max(left_x, lowest), rx = std::min(right_x, highest);
    if (lx >= rx) return;
    // A pixel is set when its column lies in [floor(lx), floor(rx)).
    const int64_t lxi = lx >> 16, rxi = rx >> 16;
    // Positions 2.7 and 5.2 set columns 2, 3 and 4; two edges within one column set nothing.
    if (lxi < rxi) std::memset(mask->rows[y >> 16] + lxi, 255, static_cast<size_t>(rxi - lxi));
  });
}

// Records every pixel an edge pair touches, without weighing coverage. The walk runs downwards, so
// spans come out in row order and only the latest one can belong to the current row.
int32_t CollectEdgeSpans(XEDGE* left, XEDGE* right, int64_t first, int64_t last, int32_t table_value,
                         const XRECT* clip, XSPAN* spans) {
  int32_t count = 0;
  WalkEdges(left, right, first, last, GridOfTableValue(table_value),
            [&](int64_t y, int64_t left_x, int64_t right_x, bool) {
              const int64_t row = y >> 16;
              if (left_x >= right_x || row < clip->top || row >= clip->bottom) return;
              const int64_t x0 = std::max<int64_t>(left_x >> 16, clip->left);
              // The right side is rounded up and the left one down, so partly covered pixels are
              // included: 2.7 to 5.2 becomes columns 2 to 5.
              const int64_t x1 = std::min<int64_t>((right_x + 65535) >> 16, clip->right);
              if (x0 >= x1) return;
              if (count > 0 && spans[count - 1].y == row) {
                XSPAN& span = spans[count - 1];
                // The old end must be taken before x moves, because width is counted from x.
                const int64_t end = std::max(static_cast<int64_t>(span.x) + span.width, x1);
                span.x = static_cast<int32_t>(std::min<int64_t>(span.x, x0));
                span.width = static_cast<int32_t>(end - span.x);
              } else {
                spans[count++] = {static_cast<int32_t>(x0), static_cast<int32_t>(row),
                                  static_cast<int32_t>(x1 - x0)};
              }
            });
  return count;
}

}  // namespace KivLib
