/*
 * Computes the alpha-times-coverage products on the first BuildCoverageTable call; entries read
 * zero before that.
 */
#include "pixel/kernels/CoverageTable.h"

#include <atomic>
#include <mutex>

#include "pixel/kernels/PixelTables.h"

namespace KivLib {

uint8_t IPIX_COVERAGE_TABLE[4096];

namespace {

std::once_flag g_coverage_once;
std::atomic<int32_t> g_coverage_built{0};

void FillCoverageTable() {
  // The quotient truncates; a = 2, c = 5 lands at entry 133.
  for (int32_t a = 0; a < 64; ++a)
    for (int32_t c = 0; c < 64; ++c)
      IPIX_COVERAGE_TABLE[a * 64 + c] = static_cast<uint8_t>(IPIX_EXPAND_6[a] * IPIX_EXPAND_6[c] / 255);
  ++g_coverage_built;
}

}  // namespace

// Callers arriving during the fill wait, so the table is complete on return.
void BuildCoverageTable() { std::call_once(g_coverage_once, FillCoverageTable); }

int32_t CoverageTableBuildCount() { return g_coverage_built; }

}  // namespace KivLib
