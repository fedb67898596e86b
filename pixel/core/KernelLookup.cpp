/*
 * Checks a format id, makes sure the shared tables are built, then reads the kernel from the row
 * for that id. The build call stands before every table read and must stay there.
 */
#include "pixel/core/KernelLookup.h"

#include <cstdlib>

#include "pixel/core/PixelHooks.h"

namespace KivLib {

namespace {

bool IsFormat(int32_t format) { return format >= 0 && format < IPIX_FORMAT_COUNT; }

}  // namespace

IPIX_FETCH LookupFetch(int32_t format) {
  if (!IsFormat(format)) return nullptr;
  BuildPixelTables();
  const int32_t lut = IPIX_LUT_INDEX[format];
  // A negative index marks a format without a lookup-table row, which uses its span kernel.
  return lut >= 0 ? IPIX_LUT_TABLE[lut].fetch : IPIX_SPAN_TABLE[format].fetch;
}

IPIX_STORE LookupStore(int32_t format) {
  if (!IsFormat(format)) return nullptr;
  BuildPixelTables();
  return IPIX_SPAN_TABLE[format].store;
}

IPIX_BLEND LookupBlend(int32_t format, int32_t op) {
  if (format < -1 || format >= IPIX_FORMAT_COUNT) std::abort();
  BuildPixelTables();
  // Must return before the tables are indexed, as -1 is no row.
  if (format == -1) return IPIX_HOOKS.IPIX_HOOK_BLEND;
  return op == IPIX_OP_OVER ? IPIX_BLEND_TABLE[format].over : IPIX_BLEND_TABLE[format].add;
}

IPIX_FILL LookupFill(int32_t format, int32_t op) {
  if (!IsFormat(format)) std::abort();
  BuildPixelTables();
  return op == IPIX_OP_OVER ? IPIX_FILL_TABLE[format].over : IPIX_FILL_TABLE[format].add;
}

}  // namespace KivLib
