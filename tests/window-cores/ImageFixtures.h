// Image files written by the tests themselves: BMPs by hand, PNGs through stb's writer, GIFs by
// a small encoder with real LZW compression (or none, to shape the code stream), and the
// robustness corpus made from them. No Windows here: the native sanitizer run uses it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivtest {

// Pixels as 0xAARRGGBB words, rows top-down.
std::string MakePng(int width, int height, const std::vector<uint32_t>& argb);
// A 24-bit BMP, bottom-up rows padded to 4 bytes; the alpha of the words is dropped.
std::string MakeBmp24(int width, int height, const std::vector<uint32_t>& argb);
// A 32-bit BI_RGB BMP, bottom-up, each word written as it is (blue byte first).
std::string MakeBmp32(int width, int height, const std::vector<uint32_t>& words);

struct GifFrameRecipe {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // Colour indices in picture order, row by row; interlaced frames are reordered when written.
  std::vector<uint8_t> indices;
  bool control = true;
  int delay = 0;
  int disposal = 0;
  int transparent = -1;
  bool interlaced = false;
  std::vector<uint32_t> localTable;
};

struct GifRecipe {
  int width = 0;
  int height = 0;
  // 0xRRGGBB entries; an empty table writes none.
  std::vector<uint32_t> globalTable;
  std::vector<GifFrameRecipe> frames;
  bool trailer = true;
  bool loopExtension = false;
  bool comment = false;
  // Literal codes only, with a clear code often enough that the width never grows.
  bool literalCodes = false;
  bool endCode = true;
  // 0: the smallest size that holds the table (at least 2).
  int codeSize = 0;
};

std::string MakeGif(const GifRecipe& desc);

// One frame covering the whole screen in a single colour index.
GifFrameRecipe SolidFrame(int width, int height, uint8_t index, int delay = 0);

// The seeds (a PNG, a 24-bit and a 32-bit BMP, GIFs interlaced, with local tables, disposal 2 and
// 3, transparency and without a trailer), every truncation of each, fixed-seed byte mutations, and
// hand-made hostile GIFs (code sizes 0, 9, 12 and 255, a 65535 x 65535 screen, sub-block lengths
// past the end, a missing end code).
std::vector<std::string> RobustnessSeeds();
std::vector<std::string> RobustnessCorpus();

}  // namespace kivtest
