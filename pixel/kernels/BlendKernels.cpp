/*
 * Instantiates both span compositors for every format id and gathers them at compile time into one
 * table indexed by that id.
 */
#include "pixel/kernels/BlendKernels.h"

#include <utility>

namespace KivLib {

namespace {

template <int32_t... Id>
constexpr std::array<XBLENDROW, IPIX_FORMAT_COUNT> MakeBlendTable(std::integer_sequence<int32_t, Id...>) {
  // Over and add share one signature, so swapping them here would still compile.
  return {XBLENDROW{&PixelKernels::BlendOver<Id>, &PixelKernels::BlendAdd<Id>, &PixelKernels::BlendOver<Id>,
                    &PixelKernels::BlendAdd<Id>}...};
}

}  // namespace

constinit std::array<XBLENDROW, IPIX_FORMAT_COUNT> IPIX_BLEND_TABLE =
    MakeBlendTable(std::make_integer_sequence<int32_t, IPIX_FORMAT_COUNT>());

}  // namespace KivLib
