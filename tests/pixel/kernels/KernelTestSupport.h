// Rows, palettes and value sets shared by the kernel tests.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixel/kernels/PixelFormat.h"

namespace KernelTest {

// Palette colour i and inverse entry j of the test palette: distinct colours, a scrambled map.
constexpr uint32_t PaletteColour(uint32_t i) {
  return 0x01000000u * (i ^ 0x3C) + (i << 16) + ((255 - i) << 8) + (i ^ 0x5A);
}
constexpr uint8_t InverseEntry(uint32_t j) { return static_cast<uint8_t>(j * 37 + 11 + (j >> 7)); }

std::unique_ptr<KivLib::XPALETTE> MakeTestPalette();

// Every value of a format up to 16 bits, else random values and the corner cases.
std::vector<uint32_t> ValuesOf(int32_t format, std::mt19937& rng);

// Random colours plus every level of each channel alone and of grey.
std::vector<uint32_t> ColoursToStore(std::mt19937& rng);

std::string FormatLabel(int32_t format);

}  // namespace KernelTest
