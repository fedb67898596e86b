// The lookups that hand the per-format kernels out to the engine's routines. They build the shared
// tables on first use, and the generic compositor they hand out is the hook table's.
#pragma once

#include <cstdint>

#include "pixel/kernels/PixelTables.h"

namespace KivLib {

// Null for an id outside 0-63. Formats with a lookup-table row fetch through it.
IPIX_FETCH LookupFetch(int32_t format);
IPIX_STORE LookupStore(int32_t format);
// Id -1 gives the generic compositor of IPIX_HOOK_BLEND; an id below -1 or above 63 stops the program.
IPIX_BLEND LookupBlend(int32_t format, int32_t op);
// An id outside 0-63 stops the program.
IPIX_FILL LookupFill(int32_t format, int32_t op);

}  // namespace KivLib
