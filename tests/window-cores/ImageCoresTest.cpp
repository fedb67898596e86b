// The Windows-free cores of the bitmap and the GIF player: pixel conversion, the BMP alpha repair,
// stb's frame reader with the strip, and the player's reader and LZW decoder on a plain buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "window-cores/ImageFixtures.h"
#include "kivlib/window/GifDecoder.h"
#include "kivlib/window/ImageDecode.h"
#include "kivlib/window/StbImage.h"

namespace KivLib {

// Gives a test the decoder's transparency flag itself, since a frame's header can be read without
// any pixel being drawn that would show it.
struct GifDecoderInspector {
  static bool Transparent(const CGifDecoder& decoder) { return decoder.m_bTransparent; }
};

}  // namespace KivLib

namespace {

using namespace KivLib;
using kivtest::GifFrameRecipe;
using kivtest::GifRecipe;
using kivtest::MakeGif;
using kivtest::SolidFrame;

// The pointer looks into the string's own storage, so the string must outlive every use of it. The
// size travels separately because image files hold zero bytes.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Owns a block from stb's loader and frees it with KivStbFree, the loader's own counterpart. Null
// pixels mean that the file was refused.
struct RgbaImage {
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, KivStbFree};
  int width = 0;
  int height = 0;
};

RgbaImage Load(const std::string& file) {
  RgbaImage image;
  image.pixels.reset(KivStbLoadRgba(Bytes(file), file.size(), &image.width, &image.height));
  return image;
}

// Reads four bytes lowest first: EF BE AD DE gives 0xDEADBEEF. A converted pixel (B, G, R, A in
// memory) therefore reads 0xAARRGGBB, while one straight from stb (R, G, B, A) reads with red and
// blue exchanged. The last byte is widened before its shift because 0x80 and above would not fit a
// signed int.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

TEST(ImageCores, ConvertsByModeAndKeysAsEachFormatReadsTheWord) {
  struct Case {
    const char* what;
    uint8_t rgba[4];
    uint32_t mode;
    uint32_t mask;
    uint32_t expected;
    // True where a pixel was premultiplied or keyed out. Copying, leaving the destination alone
    // and making a zero alpha opaque all count as false.
    bool changed;
  };
  // Premultiplying scales each colour by alpha / 255: 0x80, 0x40, 0x20 at alpha 0x80 become 0x40,
  // 0x20, 0x10. The key is compared with a different word in each mode: opaque red is 0xFFFF0000
  // in mode 0 but 0xFF0000FF, the bytes as they lie in memory, in mode 1.
  const Case cases[] = {
      {"png premultiplied", {0x80, 0x40, 0x20, 0x80}, 0, 0, 0x80402010, true},
      {"png opaque copied", {0x12, 0x34, 0x56, 0xFF}, 0, 0, 0xFF123456, false},
      {"png transparent left", {0x12, 0x34, 0x56, 0x00}, 0, 0, 0xDEADBEEF, false},
      {"png red keyed", {0xFF, 0, 0, 0xFF}, 0, 0xFFFF0000, 0x00000000, true},
      {"bmp red not keyed by png word", {0xFF, 0, 0, 0xFF}, 1, 0xFFFF0000, 0xFFFF0000, false},
      {"bmp red keyed by read word", {0xFF, 0, 0, 0xFF}, 1, 0xFF0000FF, 0x00000000, true},
      {"bmp zero alpha opaque", {0x10, 0x20, 0x30, 0x00}, 1, 0, 0xFF102030, false},
      {"bmp zero word stays", {0, 0, 0, 0}, 1, 0, 0xDEADBEEF, false},
      {"bmp half alpha premultiplied", {0xFF, 0xFF, 0xFF, 0x80}, 1, 0, 0x80808080, true},
      {"unknown mode", {1, 2, 3, 4}, 2, 0, 0xDEADBEEF, false},
  };
  for (const Case& c : cases) {
    // Starts as 0xDEADBEEF, so that a pixel left untouched differs from one written as 0.
    uint8_t dest[4] = {0xEF, 0xBE, 0xAD, 0xDE};
    EXPECT_EQ(ConvertDecodedPixels(dest, c.rgba, 1, c.mode, c.mask, 0), c.changed) << c.what;
    EXPECT_EQ(Word(dest), c.expected) << c.what;
  }
}

TEST(ImageCores, AllZeroAlphaBmpLoadsOpaqueButKeepsZeroWords) {
  const std::vector<uint32_t> words = {0x00000000, 0x00FF0000, 0x00000000, 0x00123456};
  const std::string bmp = kivtest::MakeBmp32(2, 2, words);
  RgbaImage image = Load(bmp);
  ASSERT_TRUE(image.pixels);
  // stb turns a BMP whose alpha bytes are all 0 opaque, which would make the zero words solid
  // black. They are put back from the file's own bytes before the conversion, which skips a zero
  // word; after it, the repair would come too late.
  RestoreBmpZeroWords(Bytes(bmp), bmp.size(), image.pixels.get(), 4);
  std::vector<uint8_t> dest(16, 0);
  ConvertDecodedPixels(dest.data(), image.pixels.get(), 4, 1, 0, 0);
  EXPECT_EQ(Word(&dest[0]), 0u);
  EXPECT_EQ(Word(&dest[4]), 0xFFFF0000u);
  EXPECT_EQ(Word(&dest[12]), 0xFF123456u);

  // Alpha bytes of 255 in the file: its black pixels are black, not transparent.
  const std::string opaque = kivtest::MakeBmp32(2, 1, {0xFF000000, 0xFF000000});
  RgbaImage solid = Load(opaque);
  // These words have the same black colour but are not zero as a whole, so the repair must look at
  // the alpha byte too and leave them.
  RestoreBmpZeroWords(Bytes(opaque), opaque.size(), solid.pixels.get(), 2);
  EXPECT_EQ(solid.pixels.get()[3], 255);
}

// Each frame fills the whole screen with one table index of its own, so a single pixel tells which
// frame it came from. The delay of 0 in the middle must come through as 0, not as some default.
GifRecipe ThreeFrames() {
  GifRecipe desc;
  desc.width = 20;
  desc.height = 10;
  desc.globalTable = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF};
  desc.frames = {SolidFrame(20, 10, 0, 7), SolidFrame(20, 10, 1, 0), SolidFrame(20, 10, 2, 25)};
  return desc;
}

TEST(ImageCores, FrameReaderStacksFramesWithTheirDelaysInHundredths) {
  const std::string gif = MakeGif(ThreeFrames());
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(Bytes(gif), gif.size(), INT_MAX, &frames);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(frames[0].delay, 7);
  EXPECT_EQ(frames[1].delay, 0);
  EXPECT_EQ(frames[2].delay, 25);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(MeasureGifStrip(frames, count, width, height));
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 30);
  std::vector<uint8_t> strip(size_t(width) * height * 4, 0);
  ComposeGifStrip(frames, count, strip.data(), width);
  EXPECT_EQ(Word(&strip[0]), 0xFF123456u);
  // Frames are 10 rows high, so the second starts at pixel 10 x 20 = 200 of the strip; the last
  // pixel of the third is 29 x 20 + 19 = 599.
  EXPECT_EQ(Word(&strip[size_t(10 * 20) * 4]), 0xFFFF0000u);
  EXPECT_EQ(Word(&strip[size_t(29 * 20 + 19) * 4]), 0xFF00FF00u);
  KivStbFreeGifFrames(frames, count);

  // A strip that would pass the limit is refused with nothing kept.
  EXPECT_EQ(KivStbReadGifFrames(Bytes(gif), gif.size(), 20 * 25 * 4, &frames), 0);
  // The limit of 2000 bytes has room for two frames of 800 but not for the third, so frames
  // already read must not reach the caller either.
  EXPECT_EQ(frames, nullptr);
  // Together 30000 x 20000, or 600 million pixels, against a budget of 8192 x 8192. The sizes
  // alone decide, so no pixels are needed.
  const KivGifFrame tall[2] = {{nullptr, 30000, 10000, 0}, {nullptr, 30000, 10000, 0}};
  EXPECT_FALSE(MeasureGifStrip(tall, 2, width, height));
}

TEST(ImageCores, RestorePreviousShowsTheFrameTwoBack) {
  GifRecipe desc;
  desc.width = 4;
  desc.height = 4;
  desc.globalTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifFrameRecipe second = SolidFrame(2, 2, 2);
  // Disposal 3 asks for the screen as it was before this frame, so the third frame is drawn over
  // frame 0 and the green square is gone.
  second.disposal = 3;
  GifFrameRecipe third = SolidFrame(2, 2, 3);
  third.left = third.top = 2;
  desc.frames = {SolidFrame(4, 4, 1), second, third};
  const std::string gif = MakeGif(desc);
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(Bytes(gif), gif.size(), INT_MAX, &frames);
  ASSERT_EQ(count, 3);
  // These pixels come straight from the reader in R, G, B, A order, so red reads 0xFF0000FF and
  // blue 0xFFFF0000.
  EXPECT_EQ(Word(frames[1].pixels), 0xFF00FF00u);
  EXPECT_EQ(Word(frames[2].pixels), 0xFF0000FFu) << "frame 0's red where frame 2 draws nothing";
  EXPECT_EQ(Word(frames[2].pixels + 15 * 4), 0xFFFF0000u);
  KivStbFreeGifFrames(frames, count);
}

// Decodes every frame the reader yields into a plain screen, at most `limit` requests.
std::vector<uint32_t> DecodeAll(CGifDecoder& decoder, int limit, int* decoded = nullptr) {
  std::vector<uint32_t> screen(size_t(decoder.ScreenWidth()) * decoder.ScreenHeight(), 0);
  int frames = 0;
  // A failed request uses up a turn but does not stop the loop, so the limit is what ends a stream
  // that goes on yielding frames. The header must be read first: it brings the reader to the image
  // that is then decoded.
  for (int i = 0; i < limit; ++i) {
    if (decoder.ReadFrameHeader() && decoder.DecodeFrameImage(screen.data(), decoder.ScreenWidth(),
                                                              decoder.ScreenHeight(), tagGIFPIXELRULES()))
      ++frames;
  }
  if (decoded) *decoded = frames;
  return screen;
}

TEST(ImageCores, LzwDecoderAgreesWithStbOnCompressedAndInterlacedFrames) {
  struct Case {
    const char* what;
    int width;
    int height;
    int colours;
    bool interlaced;
  };
  // The noisy 300 x 200 picture fills the 4096-entry table several times over.
  const Case cases[] = {{"interlaced rows 0, 2, 1, 3", 1, 4, 4, true},
                        {"interlaced odd height", 7, 13, 16, true},
                        {"full table", 300, 200, 256, false},
                        {"two colours", 33, 17, 2, false}};
  for (const Case& c : cases) {
    GifRecipe desc;
    desc.width = c.width;
    desc.height = c.height;
    // The lowest byte grows by 3 for each entry, which repeats only after 256, so no two colours
    // are equal and a wrong index cannot pass as the right one.
    for (int i = 0; i < c.colours; ++i)
      desc.globalTable.push_back(uint32_t(i * 0x010203 + 0x102030) & 0xFFFFFF);
    GifFrameRecipe frame = SolidFrame(c.width, c.height, 0);
    frame.interlaced = c.interlaced;
    // A fixed seed makes the noise the same on every run. The index is taken from the top byte
    // because the low bits of such a generator repeat after few steps.
    uint32_t state = 7;
    for (size_t i = 0; i < frame.indices.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      // Interlaced pictures get one index per row, all different here, so a row put in the wrong
      // place shows.
      frame.indices[i] =
          c.interlaced ? uint8_t((i / c.width) % c.colours) : uint8_t((state >> 24) % c.colours);
    }
    desc.frames.push_back(frame);
    const std::string gif = MakeGif(desc);
    RgbaImage reference = Load(gif);
    ASSERT_TRUE(reference.pixels) << c.what;
    CGifDecoder decoder;
    ASSERT_TRUE(decoder.Load(Bytes(gif), gif.size())) << c.what;
    int decoded = 0;
    const std::vector<uint32_t> screen = DecodeAll(decoder, 1, &decoded);
    EXPECT_EQ(decoded, 1) << c.what;
    for (size_t i = 0; i < screen.size(); ++i) {
      const uint8_t* p = reference.pixels.get() + i * 4;
      const uint32_t expected = 0xFF000000u | uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
      // Stops at the first wrong pixel: one bad code can spoil the rest of a picture, which may
      // have 60000 pixels.
      ASSERT_EQ(screen[i], expected) << c.what << " pixel " << i;
    }
  }
}

TEST(ImageCores, DecoderLoaderRefusesShortAndForeignHeaders) {
  const std::string gif = MakeGif(ThreeFrames());
  CGifDecoder decoder;
  // 13 bytes are just the signature and the screen descriptor, with nothing after them.
  EXPECT_FALSE(decoder.Load(Bytes(gif), 13));
  std::string wrong = gif;
  // Makes the version 88a, which is neither 87a nor 89a.
  wrong[4] = '8';
  EXPECT_FALSE(decoder.Load(Bytes(wrong), wrong.size()));
  // The table of four colours needs 12 bytes, and only 5 are there.
  EXPECT_FALSE(decoder.Load(Bytes(gif), 13 + 5)) << "global table cut off";
  EXPECT_FALSE(decoder.HasData());
  // The same object loads a sound file after three refusals, so a failed load leaves nothing
  // behind that blocks the next.
  EXPECT_TRUE(decoder.Load(Bytes(gif), gif.size()));
}

TEST(ImageCores, BadCodeSizesAbandonTheFrameAndAMissingEndCodeEndsIt) {
  struct Case {
    int codeSize;
    bool endCode;
    bool decoded;
  };
  // Colour indices have at most 8 bits, so code sizes from 9 up are refused; 255 is the largest
  // the byte can hold. The last case has a valid size and lacks only the end code.
  const Case cases[] = {{9, true, false}, {12, true, false}, {255, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    GifRecipe desc;
    desc.width = desc.height = 4;
    desc.globalTable = {0x000000, 0xFFFFFF};
    desc.frames = {SolidFrame(4, 4, 1), SolidFrame(4, 4, 0)};
    desc.codeSize = c.codeSize;
    desc.literalCodes = true;
    desc.endCode = c.endCode;
    const std::string gif = MakeGif(desc);
    CGifDecoder decoder;
    ASSERT_TRUE(decoder.Load(Bytes(gif), gif.size()));
    // The marker shows that an abandoned frame draws nothing at all.
    std::vector<uint32_t> screen(16, 0x12345678);
    ASSERT_TRUE(decoder.ReadFrameHeader());
    EXPECT_EQ(decoder.DecodeFrameImage(screen.data(), 4, 4, tagGIFPIXELRULES()), c.decoded) << c.codeSize;
    EXPECT_EQ(screen[0], c.decoded ? 0xFFFFFFFFu : 0x12345678u) << c.codeSize;
    // Either way the reader stands at the next frame.
    ASSERT_TRUE(decoder.ReadFrameHeader()) << c.codeSize;
    // The code size is set for the whole recipe, so the second frame must fare as the first did.
    EXPECT_EQ(decoder.DecodeFrameImage(screen.data(), 4, 4, tagGIFPIXELRULES()), c.decoded) << c.codeSize;
  }
}

TEST(ImageCores, StreamsWithoutImagesEndInsteadOfLooping) {
  GifRecipe desc;
  desc.width = desc.height = 2;
  desc.comment = true;
  const std::string gif = MakeGif(desc);
  CGifDecoder decoder;
  ASSERT_TRUE(decoder.Load(Bytes(gif), gif.size()));
  EXPECT_FALSE(decoder.ReadFrameHeader());
  // Asked again after the end, the reader must still answer false and return.
  EXPECT_FALSE(decoder.ReadFrameHeader());
}

TEST(ImageCores, TransparencyAndTablesStayInForceAsTheFileSays) {
  GifRecipe desc;
  desc.width = 2;
  desc.height = 1;
  GifFrameRecipe frame = SolidFrame(2, 1, 0);
  frame.indices = {0, 1};
  frame.transparent = 0;
  desc.frames.push_back(frame);
  GifFrameRecipe plain = frame;
  // Without a control block this frame says nothing about transparency, so the flag checked at the
  // end can only be the first frame's, still in force.
  plain.control = false;
  desc.frames.push_back(plain);
  const std::string gif = MakeGif(desc);
  CGifDecoder decoder;
  ASSERT_TRUE(decoder.Load(Bytes(gif), gif.size()));
  // Not 0, so that a skipped pixel and one written as 0 can be told apart.
  std::vector<uint32_t> screen(2, 0x11111111);
  // No colour table anywhere: the palette reads opaque black, and index 0 is transparent.
  ASSERT_TRUE(decoder.ReadFrameHeader());
  ASSERT_TRUE(decoder.DecodeFrameImage(screen.data(), 2, 1, tagGIFPIXELRULES()));
  EXPECT_EQ(screen[0], 0x11111111u);
  EXPECT_EQ(screen[1], 0u) << "a colour equal to the transparent colour is written as 0";
  ASSERT_TRUE(decoder.ReadFrameHeader());
  EXPECT_TRUE(GifDecoderInspector::Transparent(decoder));
}

// Every input runs through the same cores the bitmap and the player use; nothing may crash, read
// outside its buffers or hang, and every block must be freed (the native run checks leaks).
// Malformed and cut-off inputs must neither crash nor trip the sanitizers; the corpus also holds
// sound images, which must still decode.
TEST(ImageCores, CorpusRunsThroughEveryDecoder) {
  const std::vector<std::string> corpus = kivtest::RobustnessCorpus();
  ASSERT_FALSE(corpus.empty());
  // Both counts are checked at the end: if every input were refused, the loop would pass without
  // having run the cores behind the loaders.
  int decoded = 0;
  int played = 0;
  for (const std::string& input : corpus) {
    RgbaImage image = Load(input);
    if (image.pixels) {
      ++decoded;
      const size_t count = size_t(image.width) * image.height;
      RestoreBmpZeroWords(Bytes(input), input.size(), image.pixels.get(), count);
      std::vector<uint8_t> dest(count * 4, 0);
      // Mode 1 reads pixels as a BMP's, so the file's first two bytes choose it.
      ConvertDecodedPixels(dest.data(), image.pixels.get(), count, input.compare(0, 2, "BM") == 0 ? 1 : 0, 0,
                           0);
    }
    KivGifFrame* frames = nullptr;
    const int count = KivStbReadGifFrames(Bytes(input), input.size(), INT_MAX, &frames);
    int width = 0;
    int height = 0;
    if (count > 0 && MeasureGifStrip(frames, count, width, height)) {
      std::vector<uint8_t> strip(size_t(width) * height * 4, 0);
      ComposeGifStrip(frames, count, strip.data(), width);
    }
    // Runs for refused inputs too, whose count is 0.
    KivStbFreeGifFrames(frames, count);

    CGifDecoder decoder;
    // DecodeAll allocates four bytes for each pixel of the screen the header claims, so the cap
    // holds it to 64 MiB. The product is taken in 64 bits because 65535 x 65535 does not fit in
    // 32-bit int.
    if (decoder.Load(Bytes(input), input.size()) &&
        int64_t(decoder.ScreenWidth()) * decoder.ScreenHeight() <= 4096 * 4096) {
      DecodeAll(decoder, 12);
      ++played;
    }
  }
  EXPECT_GT(decoded, 0);
  EXPECT_GT(played, 0);
}

}  // namespace
