/*
 * Gathers the solid-span fillers of every format into one table, set before any dynamic
 * initialisation runs.
 */
#include "pixel/kernels/FillKernels.h"

#include <utility>

namespace KivLib {

namespace {

template <int32_t... Id>
constexpr std::array<XFILLROW, IPIX_FORMAT_COUNT> MakeFillTable(std::integer_sequence<int32_t, Id...>) {
  return {XFILLROW{&PixelKernels::FillOver<Id>, &PixelKernels::FillAdd<Id>, &PixelKernels::FillOver<Id>,
                   &PixelKernels::FillAdd<Id>}...};
}

}  // namespace

// A shorter id sequence would still compile and leave the last rows without fillers.
constinit std::array<XFILLROW, IPIX_FORMAT_COUNT> IPIX_FILL_TABLE =
    MakeFillTable(std::make_integer_sequence<int32_t, IPIX_FORMAT_COUNT>());

}  // namespace KivLib
