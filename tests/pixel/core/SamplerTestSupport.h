// Source bitmaps and sampling calls shared by the sampler, span-source and transformed-drawing tests.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"
#include "pixel/core/TextureSampler.h"

namespace PixelTest {

// A bitmap stamped with the format, random pixels, the wrap and filter fields and the border word.
BitmapPtr MakeSource(int32_t format, int32_t width, int32_t height, std::mt19937& rng, int32_t wrap = 0,
                     int32_t filter = 0, uint32_t border = 0);
void SetSampling(KivLib::XBITMAP* bitmap, int32_t wrap, int32_t filter);

// A window inside a bitmap of the size, at least one pixel each way.
KivLib::XRECT RandomWindow(int32_t width, int32_t height, std::mt19937& rng);
// A palette of random colours.
std::unique_ptr<KivLib::XPALETTE> RandomPalette(std::mt19937& rng);

// Runs a sampler over `count` words that start as `canary`.
std::vector<uint32_t> Sample(KivLib::IPIX_SAMPLER sampler, const KivLib::XBITMAP* source, int32_t count,
                             KivLib::XVECTOR start, KivLib::XVECTOR step, const KivLib::XRECT& rect,
                             const uint8_t* coverage = nullptr, uint32_t canary = 0xCDCDCDCDu);

// The 16.16 position of pixel centre k.
constexpr int32_t Centre(int32_t k) { return k * 65536 + 32768; }

}  // namespace PixelTest
