// Feeds any bytes through the picture loading the bitmap object does: stb's first picture with the
// BMP repair and the pixel conversion, and every GIF frame stacked into one strip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImageInputFilter.h"
#include "kivlib/window/ImageDecode.h"
#include "kivlib/window/StbImage.h"

namespace {

// The frame reader's own strip budget, given by its caller; the harness keeps it within the
// memory the fuzzer allows a run.
constexpr long long kStripBudget = 256LL << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kivfuzz::WithinHarnessBounds(data, size)) return -1;
  int width = 0, height = 0;
  if (unsigned char* rgba = KivStbLoadRgba(data, size, &width, &height)) {
    const size_t count = size_t(width) * size_t(height);
    KivLib::RestoreBmpZeroWords(data, size, rgba, count);
    std::vector<uint8_t> dest(count * 4, 0);
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    KivLib::ConvertDecodedPixels(dest.data(), rgba, count, bmp ? 1 : 0, 0xFF00FF00u, 0xFF00FF00u);
    KivStbFree(rgba);
  }
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(data, size, kStripBudget, &frames);
  int strip_width = 0, strip_height = 0;
  if (count > 0 && KivLib::MeasureGifStrip(frames, count, strip_width, strip_height)) {
    std::vector<uint8_t> strip(size_t(strip_width) * size_t(strip_height) * 4, 0);
    KivLib::ComposeGifStrip(frames, count, strip.data(), strip_width);
  }
  KivStbFreeGifFrames(frames, count);
  return 0;
}
