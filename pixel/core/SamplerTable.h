// The sampler table: for every source format one sampler per transform class, wrap mode and filter,
// filled once on first use; and the translate and scale samplers that stand in for the per-format
// ones where a transform allows. They write the same words as the generic sampler would.
#pragma once

#include <cstdint>

#include "pixel/core/Matrix.h"
#include "pixel/core/TextureSampler.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

// Both pointers of an entry are always set alike; lookups read the second. Null stands for
// SampleGeneric.
struct XSAMPLERENTRY {
  IPIX_SAMPLER first;
  IPIX_SAMPLER second;
};

inline constexpr int32_t IPIX_SAMPLER_ENTRIES = 18;
extern XSAMPLERENTRY IPIX_SAMPLER_TABLE[IPIX_FORMAT_COUNT][IPIX_SAMPLER_ENTRIES];

// Entry 0 or 1 (nearest, bilinear) for the general class whatever the wrap, else 2 + 4 wrap for a
// translation and 4 + 4 wrap for a scale, plus 1 when bilinear.
constexpr int32_t SamplerEntry(int32_t transform_class, int32_t wrap, bool bilinear) {
  const int32_t b = bilinear ? 1 : 0;
  return transform_class == IPIX_TRANSFORM_GENERAL ? b : b + 2 * transform_class + 4 * wrap;
}

// Once, however many threads ask: empties every entry.
void ClearSamplerTable();
// Once: clears the table, gives every format with a sampler of its own all 18 entries, then puts
// the translate sampler into the translate entries of wraps none, clamp and repeat of formats 0-47
// and the scale samplers into the scale entries of wraps none and clamp of formats 0 and 4.
void BuildSamplerTable();
// 0 before the first build, 1 ever after.
int32_t SamplerTableBuildCount();

// Where a request goes that a fast sampler does not serve: the source format's general entry for
// the filter, or SampleGeneric when that is empty or the source has no format.
IPIX_SAMPLER GeneralSampler(const XBITMAP* source, bool bilinear);

// A unit-step translation read through the format's fetch kernel, nearest pixel whatever the
// filter; any other step stops the program. A mirror wrap goes to the format's general entry.
void SampleTranslate(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                     const XVECTOR* step, const uint8_t* coverage, const XRECT* rect);
// Axis-aligned scaling of A8R8G8B8 and X8R8G8B8 rows, nearest or bilinear, under wraps none and
// clamp; the row stays that of the start for the whole run. Other filters, wraps and formats go
// to the format's general entry.
void SampleScaleNearest(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                        const XVECTOR* step, const uint8_t* coverage, const XRECT* rect);
void SampleScaleBilinear(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                         const XVECTOR* step, const uint8_t* coverage, const XRECT* rect);

}  // namespace KivLib
