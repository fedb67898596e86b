// The alpha-times-coverage table of the processor-specific compositors: 64 alpha levels by 64
// coverage levels, each the product of the two 6-bit levels widened to 8 bits.
#pragma once

#include <cstdint>

namespace KivLib {

// Entry a x 64 + c is E6[a] x E6[c] / 255, E6 the 6-bit expansion table.
extern uint8_t IPIX_COVERAGE_TABLE[4096];

// Fills the table once, however many threads ask at once; later calls return at once.
void BuildCoverageTable();
// 0 before the first build, 1 ever after.
int32_t CoverageTableBuildCount();

}  // namespace KivLib
