// Hostile headers and tables against stb's loads, the GIF frame reader and the player's decoder:
// pictures over the budget are refused before the memory their header asks for, and stb's table
// and chunk readers stay inside their buffers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "window-cores/ImageFixtures.h"
#include "kivlib/window/GifDecoder.h"
#include "kivlib/window/ImageDecode.h"
#include "kivlib/window/StbImage.h"

namespace {

using namespace KivLib;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The largest block stb asks for while it lives.
class LargestStbRequest {
 public:
  LargestStbRequest() {
    Largest() = 0;
    KivStbWatchRequests(Note);
  }
  ~LargestStbRequest() { KivStbWatchRequests(nullptr); }
  LargestStbRequest(const LargestStbRequest&) = delete;
  LargestStbRequest& operator=(const LargestStbRequest&) = delete;
  size_t Size() const { return Largest(); }

 private:
  static size_t& Largest() {
    static size_t largest = 0;
    return largest;
  }
  static void Note(size_t bytes) {
    if (bytes > Largest()) Largest() = bytes;
  }
};

// Asks every reader for the picture: stb's load, the frame reader, the player's decoder (which
// loads any screen, and tells the player whether to make pixels for it). True when one of them
// took it.
bool AnyReaderTakes(const std::string& file) {
  int width = 0;
  int height = 0;
  unsigned char* rgba = KivStbLoadRgba(Bytes(file), file.size(), &width, &height);
  KivStbFree(rgba);
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(Bytes(file), file.size(), kGifStripBudgetBytes, &frames);
  KivStbFreeGifFrames(frames, count);
  CGifDecoder decoder;
  return rgba || count > 0 || (decoder.Load(Bytes(file), file.size()) && decoder.ScreenFitsBudget());
}

void PutBig16(std::string& out, unsigned value) {
  out += char((value >> 8) & 0xFF);
  out += char(value & 0xFF);
}

void PutBig32(std::string& out, uint32_t value) {
  PutBig16(out, value >> 16);
  PutBig16(out, value & 0xFFFF);
}

void SetLittle16(std::string& file, size_t at, unsigned value) {
  file[at] = char(value & 0xFF);
  file[at + 1] = char((value >> 8) & 0xFF);
}

void SetLittle32(std::string& file, size_t at, uint32_t value) {
  SetLittle16(file, at, value & 0xFFFF);
  SetLittle16(file, at + 2, value >> 16);
}

void SetBig32(std::string& file, size_t at, uint32_t value) {
  std::string bytes;
  PutBig32(bytes, value);
  file.replace(at, 4, bytes);
}

// A baseline JPEG of 8 x 8 grey pixels (128) by hand: one component, one quantisation table of
// ones, a DC and an AC table of one 1-bit code each, and one block whose DC difference is 0.
std::string MakeGreyJpeg() {
  std::string out("\xFF\xD8", 2);
  out += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  out += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  for (char tableClass : {'\x00', '\x10'}) {
    out += std::string("\xFF\xC4\x00\x14", 4) + tableClass;
    out += '\x01' + std::string(15, '\x00') + '\x00';
  }
  out += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  // DC code 0 (difference 0), AC code 0 (end of block), padded with ones.
  out += '\x3F';
  out += std::string("\xFF\xD9", 2);
  return out;
}

// The same JPEG with a Huffman table for DC slot 1 (which no scan uses) before the others: 255
// codes of 15 bits and 255 of 16 bits, 510 in all, which the code lengths allow but a table of
// 256 entries cannot hold.
std::string WithOversizedHuffmanTable(const std::string& jpeg) {
  std::string table("\xFF\xC4", 2);
  PutBig16(table, 2 + 1 + 16 + 510);
  table += '\x01' + std::string(14, '\x00') + "\xFF\xFF" + std::string(510, '\x00');
  return jpeg.substr(0, 2) + table + jpeg.substr(2);
}

// The bytes of a PNG up to and including its IHDR chunk.
constexpr size_t kPngHeaderBytes = 8 + 25;

// Chunks without data, with their CRCs, so that the files stay sound.
const std::string kEmptyImageData("\x00\x00\x00\x00IDAT\x35\xAF\x06\x1E", 12);
const std::string kImageEnd("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);

// Bits of a deflate stream: fields go in from their lowest bit, Huffman codes from their highest.
class DeflateBits {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  void PutCode(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
  }
  std::string Finish() const { return bytes_; }

 private:
  void PutBit(uint32_t bit) {
    if (used_ % 8 == 0) bytes_ += '\0';
    bytes_.back() = char(uint8_t(bytes_.back()) | bit << (used_ % 8));
    ++used_;
  }
  std::string bytes_;
  size_t used_ = 0;
};

// A zlib stream of one block with the fixed codes: the bytes as literals, then `runs` copies of
// 258 bytes of the last one.
std::string ZlibWithRuns(const std::string& literals, int runs) {
  DeflateBits bits;
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  for (unsigned char c : literals) {
    if (c < 144) {
      bits.PutCode(0x30 + c, 8);
    } else {
      bits.PutCode(0x190 + (c - 144), 9);
    }
  }
  for (int i = 0; i < runs; ++i) {
    bits.PutCode(0xC5, 8);  // length 258
    bits.PutCode(0, 5);     // distance 1
  }
  bits.PutCode(0, 7);  // end of block
  // stb does not check the Adler-32 sum at the end.
  return std::string("\x78\x01", 2) + bits.Finish() + std::string(4, '\0');
}

TEST(HostileImages, BudgetCountsEachSideAndThePixelTotal) {
  struct Case {
    long long width;
    long long height;
    bool over;
  };
  const Case cases[] = {{16384, 4096, false}, {8192, 8192, false}, {16385, 1, true}, {1, 16385, true},
                        {16384, 4097, true},  {8192, 8193, true},  {0, 0, false},    {65535, 65535, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(KivImageOverBudget(c.width, c.height) != 0, c.over) << c.width << " x " << c.height;
  }
  // The strip of frames is held to the pixel total only: its height is the frames' heights added.
  int width = 0;
  int height = 0;
  const KivGifFrame tallStrip[2] = {{nullptr, 100, 10000, 0}, {nullptr, 100, 10000, 0}};
  EXPECT_TRUE(MeasureGifStrip(tallStrip, 2, width, height));
  EXPECT_EQ(height, 20000);
  const KivGifFrame atTotal[2] = {{nullptr, 8192, 4096, 0}, {nullptr, 8192, 4096, 0}};
  EXPECT_TRUE(MeasureGifStrip(atTotal, 2, width, height));
  const KivGifFrame overTotal[2] = {{nullptr, 8192, 4096, 0}, {nullptr, 8192, 4097, 0}};
  EXPECT_FALSE(MeasureGifStrip(overTotal, 2, width, height));
}

TEST(HostileImages, PicturesOverTheBudgetAreRefusedBeforeTheirPixelMemory) {
  const std::vector<uint32_t> white(1, 0xFFFFFFFF);
  std::string pngTotal = kivtest::MakePng(1, 1, white);
  SetBig32(pngTotal, 16, 8192);
  SetBig32(pngTotal, 20, 8193);
  // 54 header bytes and four of pixels: stb would fill a gigabyte picture with zeros.
  std::string bmpTotal = kivtest::MakeBmp24(1, 1, white);
  SetLittle32(bmpTotal, 18, 16384);
  SetLittle32(bmpTotal, 22, 16384);
  // 256 rows of 16392 columns.
  std::string jpegSide = MakeGreyJpeg();
  jpegSide.replace(jpegSide.find("\xFF\xC0", 0, 2) + 5, 4, std::string("\x01\x00\x40\x08", 4));
  kivtest::GifRecipe gifSide;
  gifSide.width = 16385;
  gifSide.height = 1;
  gifSide.globalTable = {0x000000, 0xFFFFFF};
  gifSide.frames = {kivtest::SolidFrame(1, 1, 1)};
  // The 18-byte GIF: a 65535 x 65535 screen and the start of an image descriptor.
  const std::string gifHuge("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00,\x00\x00\x00\x00", 18);

  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"png a side over", kivtest::MakePng(16385, 1, std::vector<uint32_t>(16385, 0xFF000000))},
      {"png total over", pngTotal},
      {"bmp a side over", kivtest::MakeBmp24(16385, 1, std::vector<uint32_t>(16385, 0))},
      {"bmp total over", bmpTotal},
      {"jpeg a side over", jpegSide},
      {"gif screen a side over", kivtest::MakeGif(gifSide)},
      {"gif screen 65535 square", gifHuge}};
  for (const Case& c : cases) {
    LargestStbRequest largest;
    EXPECT_FALSE(AnyReaderTakes(c.file)) << c.what;
    EXPECT_LT(largest.Size(), size_t(1) << 20) << c.what;
  }

  // At the budget's side the same pictures are read.
  int width = 0;
  int height = 0;
  const std::string png = kivtest::MakePng(16384, 1, std::vector<uint32_t>(16384, 0xFF000000));
  unsigned char* rgba = KivStbLoadRgba(Bytes(png), png.size(), &width, &height);
  EXPECT_NE(rgba, nullptr);
  EXPECT_EQ(width, 16384);
  KivStbFree(rgba);
  gifSide.width = 16384;
  const std::string gif = kivtest::MakeGif(gifSide);
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(Bytes(gif), gif.size(), kGifStripBudgetBytes, &frames);
  EXPECT_EQ(count, 1);
  KivStbFreeGifFrames(frames, count);
  CGifDecoder decoder;
  EXPECT_TRUE(decoder.Load(Bytes(gif), gif.size()));
  EXPECT_TRUE(decoder.ScreenFitsBudget());
}

TEST(HostileImages, PngImageDataIsReadOnlyAsFarAsItGoes) {
  const std::vector<uint32_t> picture = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF};
  const std::string png = kivtest::MakePng(2, 2, picture);
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> expected(
      KivStbLoadRgba(Bytes(png), png.size(), &width, &height), KivStbFree);
  ASSERT_TRUE(expected);

  // An empty image-data chunk before the real one changes nothing.
  const std::string withEmpty =
      png.substr(0, kPngHeaderBytes) + kEmptyImageData + png.substr(kPngHeaderBytes);
  std::unique_ptr<unsigned char, void (*)(void*)> decoded(
      KivStbLoadRgba(Bytes(withEmpty), withEmpty.size(), &width, &height), KivStbFree);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(memcmp(decoded.get(), expected.get(), 2 * 2 * 4), 0);

  // Only an empty one: no image data at all.
  EXPECT_FALSE(AnyReaderTakes(png.substr(0, kPngHeaderBytes) + kEmptyImageData + kImageEnd));

  // 47 bytes whose image-data chunk claims a gigabyte: refused before idata grows to it.
  std::string claim = png.substr(0, kPngHeaderBytes);
  PutBig32(claim, 1u << 30);
  claim += "IDAT" + std::string("\x78\x9C\x01\x02\x03\x04", 6);
  ASSERT_EQ(claim.size(), 47u);
  LargestStbRequest largest;
  EXPECT_FALSE(AnyReaderTakes(claim));
  EXPECT_LT(largest.Size(), size_t(1) << 20);
}

TEST(HostileImages, PngImageDataUnpacksNoFurtherThanItsRowsReach) {
  const std::string png = kivtest::MakePng(1, 1, {0xFF102030});
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> expected(
      KivStbLoadRgba(Bytes(png), png.size(), &width, &height), KivStbFree);
  ASSERT_TRUE(expected);
  // The one row (a filter byte and the pixel) and then 4 MiB more from some 26 KiB of data.
  std::string data = ZlibWithRuns(std::string("\x00\x10\x20\x30\xFF", 5), 16257);
  std::string idat;
  PutBig32(idat, uint32_t(data.size()));
  idat += "IDAT" + data + std::string(4, '\0');
  const std::string bomb = png.substr(0, kPngHeaderBytes) + idat + kImageEnd;
  LargestStbRequest largest;
  std::unique_ptr<unsigned char, void (*)(void*)> decoded(
      KivStbLoadRgba(Bytes(bomb), bomb.size(), &width, &height), KivStbFree);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(memcmp(decoded.get(), expected.get(), 4), 0);
  EXPECT_LT(largest.Size(), size_t(64) << 10);
}

TEST(HostileImages, JpegHuffmanTablesOfMoreThan256CodesAreRefused) {
  const std::string jpeg = MakeGreyJpeg();
  int width = 0;
  int height = 0;
  unsigned char* rgba = KivStbLoadRgba(Bytes(jpeg), jpeg.size(), &width, &height);
  ASSERT_NE(rgba, nullptr) << "the hand-made JPEG is sound";
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(rgba[0], 128);
  EXPECT_EQ(rgba[63 * 4 + 3], 255);
  KivStbFree(rgba);

  // The 9-byte file: a table header whose first two counts say 255 codes each, and no more data.
  const std::string nineBytes("\xFF\xD8\xFF\xC4\x00\x13\x00\xFF\xFF", 9);
  for (const std::string& file : {WithOversizedHuffmanTable(jpeg), nineBytes}) {
    EXPECT_FALSE(AnyReaderTakes(file)) << file.size() << " bytes";
  }
}

TEST(HostileImages, OnlyTheFourFormatsOfTheLibraryAreDecoded) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"pnm", std::string("P5 1 1 255\n\x80", 12)},
      {"tga",
       std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x01\x00\x18\x00\x10\x20\x30",
                   21)},
      {"hdr", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80", 49)},
  };
  for (const Case& c : cases) EXPECT_FALSE(AnyReaderTakes(c.file)) << c.what;
}

}  // namespace
