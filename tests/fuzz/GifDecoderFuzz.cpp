// Plays any bytes as a GIF the way the GIF player does: one screen surface, frames decoded onto it
// one after another, rewinding at the end, with and without the fill and key rules.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImageInputFilter.h"
#include "kivlib/window/GifDecoder.h"

namespace {

// More frames than any seed has, and a second loop after a rewind.
constexpr int kFramesPerRun = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kivfuzz::WithinHarnessBounds(data, size)) return -1;
  KivLib::CGifDecoder decoder;
  if (!decoder.Load(data, size)) return 0;
  const int width = decoder.ScreenWidth(), height = decoder.ScreenHeight();
  if (width <= 0 || height <= 0) return 0;
  std::vector<uint32_t> surface(size_t(width) * size_t(height), 0);
  KivLib::tagGIFPIXELRULES rules;
  rules.fill = size % 2 == 0;
  rules.key = size % 3 == 0;
  rules.keyColor = 0xFF000000u;
  for (int i = 0; i < kFramesPerRun; ++i) {
    if (decoder.m_bAtEnd) decoder.Rewind();
    if (!decoder.ReadFrameHeader()) continue;
    decoder.DecodeFrameImage(surface.data(), width, height, rules);
  }
  return 0;
}
