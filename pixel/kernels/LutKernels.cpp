/*
 * Gathers the lookup-table formats' span and single-pixel readers into one constant table, its row
 * order checked at compile time.
 */
#include "pixel/kernels/LutKernels.h"

namespace KivLib {

namespace {

#define KIV_LUT_ROW(name, id, ...) {id, &PixelKernels::FetchLut<id>, &PixelKernels::PixelLut<id>},
constexpr std::array<XLUTROW, IPIX_LUT_ROWS> kLutRows = {
    {IPIX_FORMATS_LUT16(KIV_LUT_ROW) IPIX_FORMATS_LUT8(KIV_LUT_ROW)}};
#undef KIV_LUT_ROW

// A row's position must equal its format's IPIX_LUT_INDEX, whose slots below IPIX_LUT16_COUNT
// LutRead treats as 16-bit.
constexpr bool RowsFollowTheIndex() {
  for (int32_t row = 0; row < IPIX_LUT_ROWS; ++row)
    if (IPIX_LUT_INDEX[kLutRows[row].format] != row) return false;
  return true;
}
static_assert(RowsFollowTheIndex());

}  // namespace

constinit const std::array<XLUTROW, IPIX_LUT_ROWS> IPIX_LUT_TABLE = kLutRows;

}  // namespace KivLib
