/*
 * Builds at compile time the table of span fetch, span store and single-pixel read functions, one
 * row per format, with the format id as the index.
 */
#include "pixel/kernels/SpanKernels.h"

#include <utility>

namespace KivLib {

namespace {

template <int32_t Id>
constexpr XSPANROW SpanRow() {
  constexpr IPIX_FETCH fetch = &PixelKernels::FetchSpan<PixelKernels::ReadFormatOf(Id)>;
  constexpr IPIX_STORE store = &PixelKernels::StoreSpan<Id>;
  constexpr IPIX_PIXEL pixel = &PixelKernels::ReadPixel<PixelKernels::ReadFormatOf(Id)>;
  // Each family fills two neighbouring slots, both with the same function here.
  return {fetch, fetch, store, store, pixel, pixel};
}

template <int32_t... Id>
constexpr std::array<XSPANROW, IPIX_FORMAT_COUNT> MakeSpanTable(std::integer_sequence<int32_t, Id...>) {
  return {SpanRow<Id>()...};
}

}  // namespace

constinit const std::array<XSPANROW, IPIX_FORMAT_COUNT> IPIX_SPAN_TABLE =
    MakeSpanTable(std::make_integer_sequence<int32_t, IPIX_FORMAT_COUNT>());

}  // namespace KivLib
