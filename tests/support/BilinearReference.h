// The bilinear weighting of four taps written from its definition, for tests that must not take
// their expected pixels from the engine's own arithmetic: each channel, alpha included, is the
// weighted mean of the four taps with the fractions fx/256 and fy/256, rounded down.
#pragma once

#include <cmath>
#include <cstdint>

namespace kivtest {

inline uint32_t BilinearReference(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                                  uint32_t fy) {
  const double a = fx / 256.0, b = fy / 256.0;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto channel = [shift](uint32_t p) { return static_cast<double>((p >> shift) & 0xFFu); };
    // Every term is a multiple of 1/65536 below 256, so the double sum is exact.
    const double mean = (1 - a) * (1 - b) * channel(p00) + a * (1 - b) * channel(p10) +
                        (1 - a) * b * channel(p01) + a * b * channel(p11);
    out |= static_cast<uint32_t>(std::floor(mean)) << shift;
  }
  return out;
}

}  // namespace kivtest
