// The Windows-free cores of image decoding: stb's RGBA bytes to premultiplied BGRA words with the
// colour key applied, the repair of stb's all-zero-alpha BMP rule, and the stacking of GIF frames
// into one strip. The bitmap object runs them on its DIB sections; they are also tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivlib/window/ImageBudget.h"
#include "kivlib/window/StbImage.h"

namespace KivLib {

// Mode 0 (PNG, JPEG, GIF) and mode 1 (BMP) of the bitmap's pixel conversion; a zero mask keys
// nothing. Destination pixels of transparent sources are left as they are. Answers whether any
// pixel was premultiplied or keyed; other modes convert nothing and answer false.
bool ConvertDecodedPixels(uint8_t* dest, const uint8_t* source, size_t count, uint32_t mode, uint32_t mask,
                          uint32_t maskColor);

// stb turns the all-zero alpha channel of a 32-bit BI_RGB BMP into 255. When that happened to this
// file, its black pixels become the source word 0 again, so that the BMP rule keeps them transparent.
void RestoreBmpZeroWords(const uint8_t* file, size_t fileSize, uint8_t* rgba, size_t count);

// The strip of GIF frames is one picture, held to the budget's pixel total but not to its side,
// since its height is the frames' heights added.
constexpr long long kGifStripBudgetBytes = int64_t(KIV_IMAGE_MAX_PIXELS) * 4;

// The strip size for the frames: the widest frame, and all heights added. False when there are no
// frames or the strip would hold more pixels than the budget allows.
bool MeasureGifStrip(const KivGifFrame* frames, int count, int& width, int& height);

// Copies the frames top to bottom, left-aligned, into a zero-filled strip of the measured width,
// turning each visible pixel's RGBA bytes into a BGRA word and every other pixel into 0.
void ComposeGifStrip(const KivGifFrame* frames, int count, uint8_t* strip, int width);

}  // namespace KivLib
