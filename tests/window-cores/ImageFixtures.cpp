/*
 * Builds small PNG, BMP and GIF files in memory, each returned as a byte string, and derives from
 * them a corpus for testing decoders. Little-endian helpers write the header fields, while a GIF
 * frame passes through optional row reordering, LZW packing into a bit stream and a split into
 * length-prefixed sub-blocks. The seed pictures come from these builders. The corpus then adds
 * truncations, pseudo-random byte changes and hand-shaped GIFs, and since nothing is shared
 * between calls and the generator starts from a constant, each run yields the same corpus.
 */
#include "window-cores/ImageFixtures.h"

#include <map>
#include <utility>

#include "kivlib/window/StbImage.h"

namespace kivtest {

namespace {

// Low byte first whatever the host's byte order, so 0x1234 becomes 34 12; bits above the sixteenth
// are dropped.
void Put16(std::string& out, unsigned value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The 14-byte file header and the 40-byte info header make the 54 used both as the pixel offset
// and in the file size. The height stays positive, which in a BMP means the bottom row comes
// first, so callers must write their rows in that order.
std::string BmpHeaders(int width, int height, int bits, uint32_t imageSize) {
  std::string out = "BM";
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, unsigned(bits));
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2834);
  Put32(out, 2834);
  Put32(out, 0);
  Put32(out, 0);
  return out;
}

// Packs codes of varying width starting at the lowest free bit, as GIF expects. At most 7 bits
// wait between calls, so a 12-bit code needs 19 bits of the accumulator. A code must fit its
// width, because higher bits would be merged into the code that follows.
class BitWriter {
 public:
  void Put(int code, int width) {
    m_acc |= uint32_t(code) << m_bits;
    m_bits += width;
    while (m_bits >= 8) {
      m_bytes += char(m_acc & 0xFF);
      m_acc >>= 8;
      m_bits -= 8;
    }
  }
  std::string Finish() {
    // The last partial byte goes out with its unused high bits zero.
    if (m_bits > 0) m_bytes += char(m_acc & 0xFF);
    return m_bytes;
  }

 private:
  std::string m_bytes;
  uint32_t m_acc = 0;
  int m_bits = 0;
};

// The published GIF LZW: a new code widens the stream once the next free code reaches
// 2^width.
std::string EncodeLzw(const std::vector<uint8_t>& indices, int codeSize, bool literal, bool endCode) {
  const int clear = 1 << codeSize;
  int width = codeSize + 1;
  BitWriter writer;
  writer.Put(clear, width);
  if (literal) {
    int run = 0;
    for (uint8_t index : indices) {
      // A decoder adds one entry for each code after the first following a clear. With code size 2
      // the free code starts at 6 and two literals bring it to 7, still below 8, so the 3-bit
      // width holds until the next clear.
      if (run == clear - 2) {
        writer.Put(clear, width);
        run = 0;
      }
      writer.Put(index, width);
      ++run;
    }
  } else if (!indices.empty()) {
    // Maps a known string's code plus the next index to the code of the longer string; single
    // indices are their own codes.
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      const auto key = std::make_pair(current, int(indices[i]));
      const auto found = table.find(key);
      if (found != table.end()) {
        current = found->second;
        continue;
      }
      writer.Put(current, width);
      // The check comes after the write and before the new entry, because the decoder runs one
      // entry behind. With code size 2, entries 6 and 7 are made after the first two codes, so the
      // third is still written in 3 bits and the fourth in 4.
      if (next >= (1 << width) && width < 12) ++width;
      if (next < 4095) {
        table[key] = next++;
      } else {
        // A full table starts over, as common encoders (and stb's decoder) expect.
        writer.Put(clear, width);
        table.clear();
        next = clear + 2;
        width = codeSize + 1;
      }
      // The index that broke the match was not part of the code just written, so it begins the
      // next string.
      current = indices[i];
    }
    writer.Put(current, width);
  }
  if (endCode) writer.Put(clear + 1, width);
  return writer.Finish();
}

// The smallest power of two that holds the table, at least one bit: 3 or 4 entries give 2, and 5
// give 3. GIF stores this less one in three bits, so a table may have at most 256 entries.
int TableBits(size_t entries) {
  int bits = 1;
  while ((size_t(1) << bits) < entries) ++bits;
  return bits;
}

// Pads with black up to the announced size, since a reader takes exactly 2^bits entries; three
// colours are written as four.
void PutTable(std::string& out, const std::vector<uint32_t>& table, int bits) {
  for (size_t i = 0; i < (size_t(1) << bits); ++i) {
    const uint32_t rgb = i < table.size() ? table[i] : 0;
    out += char((rgb >> 16) & 0xFF);
    out += char((rgb >> 8) & 0xFF);
    out += char(rgb & 0xFF);
  }
}

// Nine rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7. The indices must hold width times height
// entries, or the row iterators run past the end.
std::vector<uint8_t> InterlaceRows(const GifFrameRecipe& frame) {
  std::vector<uint8_t> out;
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < frame.height; row += kStep[pass]) {
      out.insert(out.end(), frame.indices.begin() + row * frame.width,
                 frame.indices.begin() + (row + 1) * frame.width);
    }
  }
  return out;
}

}  // namespace

std::string MakePng(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<unsigned char> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4] = uint8_t(argb[i] >> 16);
    rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
    rgba[i * 4 + 2] = uint8_t(argb[i]);
    rgba[i * 4 + 3] = uint8_t(argb[i] >> 24);
  }
  int length = 0;
  unsigned char* png = KivStbWritePng(rgba.data(), width * 4, width, height, &length);
  // The bytes are copied before the writer's buffer is released.
  std::string out(reinterpret_cast<char*>(png), size_t(length));
  KivStbFree(png);
  return out;
}

std::string MakeBmp24(int width, int height, const std::vector<uint32_t>& argb) {
  // Rounds the row up to a multiple of 4: five pixels take 15 bytes, stored as 16.
  const int stride = (width * 3 + 3) & ~3;
  std::string out = BmpHeaders(width, height, 24, uint32_t(stride * height));
  for (int row = height - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      const uint32_t word = argb[size_t(row * width + x)];
      line += char(word & 0xFF);
      line += char((word >> 8) & 0xFF);
      line += char((word >> 16) & 0xFF);
    }
    line.resize(size_t(stride), '\0');
    out += line;
  }
  return out;
}

std::string MakeBmp32(int width, int height, const std::vector<uint32_t>& words) {
  std::string out = BmpHeaders(width, height, 32, uint32_t(width * height * 4));
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) Put32(out, words[size_t(row * width + x)]);
  }
  return out;
}

GifFrameRecipe SolidFrame(int width, int height, uint8_t index, int delay) {
  GifFrameRecipe frame;
  frame.width = width;
  frame.height = height;
  frame.indices.assign(size_t(width * height), index);
  frame.delay = delay;
  return frame;
}

std::string MakeGif(const GifRecipe& desc) {
  std::string out = "GIF89a";
  Put16(out, unsigned(desc.width));
  Put16(out, unsigned(desc.height));
  const int globalBits = desc.globalTable.empty() ? 0 : TableBits(desc.globalTable.size());
  // The high bit announces the table and the low three hold its bits less one, so four colours
  // give 0xF1.
  out += char(desc.globalTable.empty() ? 0 : 0x80 | 0x70 | (globalBits - 1));
  out += '\0';
  out += '\0';
  if (!desc.globalTable.empty()) PutTable(out, desc.globalTable, globalBits);
  // The explicit length keeps the zero bytes, at which a plain literal would be cut off.
  if (desc.loopExtension) out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  if (desc.comment) out += std::string("\x21\xFE\x05hello\x00", 9);
  for (const GifFrameRecipe& frame : desc.frames) {
    if (frame.control) {
      out += "\x21\xF9\x04";
      // Disposal sits above the transparency flag: disposal 2 with a transparent index gives 9.
      out += char((frame.disposal & 7) << 2 | (frame.transparent >= 0 ? 1 : 0));
      Put16(out, unsigned(frame.delay));
      out += char(frame.transparent >= 0 ? frame.transparent : 0);
      out += '\0';
    }
    out += ',';
    Put16(out, unsigned(frame.left));
    Put16(out, unsigned(frame.top));
    Put16(out, unsigned(frame.width));
    Put16(out, unsigned(frame.height));
    const int localBits = frame.localTable.empty() ? 0 : TableBits(frame.localTable.size());
    out += char((frame.localTable.empty() ? 0 : 0x80 | (localBits - 1)) | (frame.interlaced ? 0x40 : 0));
    if (!frame.localTable.empty()) PutTable(out, frame.localTable, localBits);
    // A local table takes precedence over the global one when the code size is derived.
    const int bits = localBits ? localBits : globalBits;
    const int codeSize = desc.codeSize ? desc.codeSize : (bits < 2 ? 2 : bits);
    out += char(codeSize);
    // The header byte keeps the requested code size, but the stream is packed with 11 at most, so
    // codes stay within 12 bits even when 255 is announced.
    const std::string data = EncodeLzw(frame.interlaced ? InterlaceRows(frame) : frame.indices,
                                       codeSize > 11 ? 11 : codeSize, desc.literalCodes, desc.endCode);
    // A sub-block's length is one byte, so 600 bytes become blocks of 255, 255 and 90; the zero
    // length written afterwards ends the data.
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t length = data.size() - at < 255 ? data.size() - at : 255;
      out += char(length);
      out.append(data, at, length);
    }
    out += '\0';
  }
  if (desc.trailer) out += ';';
  return out;
}

std::vector<std::string> RobustnessSeeds() {
  std::vector<std::string> seeds;
  std::vector<uint32_t> picture;
  for (int i = 0; i < 20; ++i) picture.push_back(uint32_t(i * 13) << 24 | uint32_t(i * 0x0A0B0C));
  seeds.push_back(MakePng(5, 4, picture));
  seeds.push_back(MakeBmp24(5, 4, picture));
  std::vector<uint32_t> words(12, 0x00102030);
  words[0] = 0;
  seeds.push_back(MakeBmp32(4, 3, words));

  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifRecipe interlaced;
  interlaced.width = 6;
  interlaced.height = 9;
  interlaced.globalTable = palette;
  GifFrameRecipe frame;
  frame.width = 6;
  frame.height = 9;
  frame.interlaced = true;
  // Each row has a single colour, its row number modulo 4, so neighbouring rows differ.
  for (int i = 0; i < 54; ++i) frame.indices.push_back(uint8_t(i / 6 % 4));
  interlaced.frames.push_back(frame);
  seeds.push_back(MakeGif(interlaced));

  GifRecipe layered;
  layered.width = 8;
  layered.height = 6;
  layered.globalTable = palette;
  layered.loopExtension = true;
  layered.comment = true;
  layered.frames.push_back(SolidFrame(8, 6, 1, 5));
  GifFrameRecipe local = SolidFrame(4, 3, 2, 7);
  local.left = 2;
  local.top = 1;
  local.localTable = {0x123456, 0x654321, 0xABCDEF};
  local.disposal = 2;
  local.transparent = 0;
  // Replaces the solid fill; the count must stay at 4 x 3, and the values below the three local
  // colours.
  local.indices = {0, 1, 2, 1, 2, 0, 2, 1, 0, 1, 1, 1};
  layered.frames.push_back(local);
  GifFrameRecipe restore = SolidFrame(3, 3, 3, 0);
  restore.disposal = 3;
  layered.frames.push_back(restore);
  layered.frames.push_back(SolidFrame(8, 6, 2, 1));
  seeds.push_back(MakeGif(layered));

  layered.trailer = false;
  seeds.push_back(MakeGif(layered));
  return seeds;
}

std::vector<std::string> RobustnessCorpus() {
  std::vector<std::string> corpus;
  const std::vector<std::string> seeds = RobustnessSeeds();
  for (const std::string& seed : seeds) {
    corpus.push_back(seed);
    // Starts at length 0, so the empty input is included; the full seed was added just above.
    for (size_t length = 0; length < seed.size(); ++length) corpus.push_back(seed.substr(0, length));
  }
  // Mutants keep the size fields of the headers (PNG 33, BMP 54, GIF 13 bytes), so that none
  // asks for gigabytes of pixels; the hostile rows below cover huge sizes.
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so they are dropped.
    return state >> 8;
  };
  for (const std::string& seed : seeds) {
    const size_t keep = seed.compare(0, 2, "BM") == 0 ? 54 : seed.compare(0, 3, "GIF") == 0 ? 13 : 33;
    for (int round = 0; round < 60; ++round) {
      std::string mutant = seed;
      const int changes = 1 + int(next() % 4);
      for (int c = 0; c < changes; ++c) {
        // Needs a seed longer than its kept header, or the modulus would be zero.
        const size_t at = keep + next() % (mutant.size() - keep);
        mutant[at] = char(next() & 0xFF);
      }
      corpus.push_back(mutant);
    }
  }

  GifRecipe hostile;
  hostile.width = 4;
  hostile.height = 4;
  hostile.globalTable = {0x000000, 0xFFFFFF};
  hostile.frames.push_back(SolidFrame(4, 4, 1));
  for (int codeSize : {0, 1, 9, 12, 255}) {
    GifRecipe sized = hostile;
    sized.codeSize = codeSize;
    sized.literalCodes = true;
    corpus.push_back(MakeGif(sized));
  }
  std::string huge = MakeGif(hostile);
  // Bytes 6 to 9 are the screen's width and height; the frame itself stays 4 x 4.
  huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
  corpus.push_back(huge);
  // The image data's sub-block claims 200 bytes, and the file ends soon after.
  std::string pastEnd = MakeGif(hostile);
  // The search skips the 13 header bytes. From the comma, the descriptor takes 10 bytes and the
  // code size one, which puts the first sub-block length at offset 11, as there is no local table.
  pastEnd[pastEnd.find(',', 13) + 11] = char(200);
  corpus.push_back(pastEnd);
  // Also drops the closing zero block and the trailer.
  corpus.push_back(pastEnd.substr(0, pastEnd.size() - 2));
  GifRecipe noEnd = hostile;
  noEnd.endCode = false;
  corpus.push_back(MakeGif(noEnd));
  noEnd.trailer = false;
  corpus.push_back(MakeGif(noEnd));
  // Blocks but no image: extensions and the trailer only.
  GifRecipe empty = hostile;
  empty.frames.clear();
  empty.comment = true;
  corpus.push_back(MakeGif(empty));
  return corpus;
}

}  // namespace kivtest
