/*
 * Builds the constant table of point plotters by expanding every format id into a row whose
 * current and default slots start alike.
 */
#include "pixel/kernels/PlotKernels.h"

#include <utility>

namespace KivLib {

namespace {

constexpr int32_t kPlottedFormats = 48;

template <int32_t Id>
constexpr XPLOTROW PlotRow() {
  if constexpr (Id < kPlottedFormats) {
    return {&PixelKernels::PlotSolid<Id>, &PixelKernels::PlotSolid<Id>, &PixelKernels::PlotColors<Id>,
            &PixelKernels::PlotColors<Id>};
  } else {
    // Ids 48-63 get null slots, and the plotter templates are not instantiated for them here.
    return {};
  }
}

template <int32_t... Id>
constexpr std::array<XPLOTROW, IPIX_FORMAT_COUNT> MakePlotTable(std::integer_sequence<int32_t, Id...>) {
  return {PlotRow<Id>()...};
}

}  // namespace

constinit const std::array<XPLOTROW, IPIX_FORMAT_COUNT> IPIX_PLOT_TABLE =
    MakePlotTable(std::make_integer_sequence<int32_t, IPIX_FORMAT_COUNT>());

}  // namespace KivLib
