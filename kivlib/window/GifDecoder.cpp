#include "kivlib/window/GifDecoder.h"

#include <cstdlib>
#include <cstring>

#include "kivlib/window/ImageBudget.h"

namespace KivLib {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;

// The row that the r-th decoded row of an interlaced frame lands on: passes from rows 0, 4, 2, 1
// in steps of 8, 8, 4, 2. -1 past the last pass.
int64_t InterlacedRow(int64_t r, int height) {
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    if (kStart[pass] >= height) continue;
    const int64_t rows = (height - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (r < rows) return kStart[pass] + r * kStep[pass];
    r -= rows;
  }
  return -1;
}

}  // namespace

CGifDecoder::CGifDecoder()
    : m_nFrameLeft(0),
      m_nFrameTop(0),
      m_nFrameWidth(0),
      m_nFrameHeight(0),
      m_nDisposal(0),
      m_nFrameDelay(10),
      m_nFramesDecoded(0),
      m_bAtEnd(false),
      m_byBitBuffer(0),
      m_byDescriptorFlags(0),
      m_nCodeWidth(0),
      m_nInitialCodeWidth(0),
      m_nBitsLeft(0),
      m_nSubBlockUsed(0),
      m_nSubBlockSize(0),
      m_nRowStride(0),
      m_bTransparent(false),
      m_byTransparentIndex(0),
      m_byBackgroundIndex(0),
      m_dwTransparentColor(0),
      m_nDataSize(0),
      m_nPosition(0),
      m_nFrameBound(0),
      m_nGlobalCount(0),
      m_pGlobalTable(nullptr),
      m_pData(nullptr),
      m_nScreenWidth(0),
      m_nScreenHeight(0),
      m_nPixelIndex(0) {}

CGifDecoder::~CGifDecoder() { Release(); }

void CGifDecoder::Release() {
  free(m_pGlobalTable);
  free(m_pData);
  m_pGlobalTable = nullptr;
  m_pData = nullptr;
  m_nGlobalCount = 0;
  m_nDataSize = 0;
  m_nPosition = 0;
}

bool CGifDecoder::Load(const uint8_t* bytes, size_t size) {
  Release();
  if (!bytes || size <= 13) return false;
  if (memcmp(bytes, "GIF", 3) != 0 ||
      (memcmp(bytes + 3, "87a", 3) != 0 && memcmp(bytes + 3, "89a", 3) != 0)) {
    return false;
  }
  m_nScreenWidth = bytes[6] | bytes[7] << 8;
  m_nScreenHeight = bytes[8] | bytes[9] << 8;
  const uint8_t packed = bytes[10];
  m_byBackgroundIndex = bytes[11];
  size_t offset = 13;
  if (packed & 0x80) {
    const int count = 2 << (packed & 7);
    if (size - offset < size_t(count) * 3) return false;
    m_pGlobalTable = static_cast<uint8_t*>(malloc(size_t(count) * 3));
    if (!m_pGlobalTable) return false;
    memcpy(m_pGlobalTable, bytes + offset, size_t(count) * 3);
    m_nGlobalCount = count;
    offset += size_t(count) * 3;
  }
  const size_t rest = size - offset;
  // One spare byte, so that an empty rest still counts as loaded data.
  m_pData = static_cast<uint8_t*>(malloc(rest + 1));
  if (!m_pData) {
    Release();
    return false;
  }
  memcpy(m_pData, bytes + offset, rest);
  m_nDataSize = rest;
  m_nPosition = 0;
  return true;
}

bool CGifDecoder::ScreenFitsBudget() const { return !KivImageOverBudget(m_nScreenWidth, m_nScreenHeight); }

void CGifDecoder::Rewind() { m_nPosition = 0; }

int CGifDecoder::ReadByte() {
  if (m_nPosition >= m_nDataSize) return -1;
  return m_pData[m_nPosition++];
}

int CGifDecoder::ReadWord() {
  const int low = ReadByte();
  const int high = ReadByte();
  return low < 0 || high < 0 ? -1 : low | high << 8;
}

bool CGifDecoder::Skip(size_t bytes) {
  if (bytes > m_nDataSize - m_nPosition) {
    m_nPosition = m_nDataSize;
    return false;
  }
  m_nPosition += bytes;
  return true;
}

bool CGifDecoder::SkipSubBlocks() {
  for (;;) {
    const int length = ReadByte();
    if (length < 0) return false;
    if (length == 0) return true;
    if (!Skip(size_t(length))) return false;
  }
}

bool CGifDecoder::ParseExtension() {
  switch (ReadByte()) {
    case 0xF9: {
      // The block size byte says 4; the four fields follow whatever it says.
      if (ReadByte() < 0) return false;
      const int packed = ReadByte();
      const int delay = ReadWord();
      const int index = ReadByte();
      if (packed < 0 || delay < 0 || index < 0) return false;
      m_nDisposal = (packed >> 2) & 7;
      m_bTransparent = (packed & 1) != 0;
      m_nFrameDelay = delay;
      m_byTransparentIndex = uint8_t(index);
      return ReadByte() >= 0;
    }
    case 0x01:
      return Skip(13) && SkipSubBlocks();
    case 0xFF:
      return Skip(12) && SkipSubBlocks();
    case 0xFE:
      return SkipSubBlocks();
    default:
      return false;
  }
}

bool CGifDecoder::ReadFrameHeader() {
  if (!m_pData) return false;
  bool looped = false;
  for (;;) {
    const int block = ReadByte();
    if (block < 0) {
      Rewind();
      return false;
    }
    if (block == 0x00) continue;
    if (block == 0x21) {
      if (!ParseExtension()) return false;
      continue;
    }
    if (block == 0x3B) {
      // The animation loops forever; a stream with no image between two trailers has nothing
      // to show and would loop here for ever.
      Rewind();
      if (looped) return false;
      looped = true;
      m_bAtEnd = true;
      continue;
    }
    if (block == 0x2C) break;
    return false;
  }
  const int left = ReadWord();
  const int top = ReadWord();
  const int width = ReadWord();
  const int height = ReadWord();
  const int flags = ReadByte();
  if (left < 0 || top < 0 || width < 0 || height < 0 || flags < 0) return false;
  m_nFrameLeft = left;
  m_nFrameTop = top;
  m_nFrameWidth = width;
  m_nFrameHeight = height;
  m_byDescriptorFlags = uint8_t(flags);
  m_nRowStride = (width + 3) & ~3;
  m_nFrameBound = int64_t(m_nRowStride) * height;

  // A GIF without any table reads opaque black.
  memset(m_aPalette, 0, sizeof(m_aPalette));
  if (flags & 0x80) {
    const int count = 2 << (flags & 7);
    if (size_t(count) * 3 > m_nDataSize - m_nPosition) {
      m_nPosition = m_nDataSize;
      return false;
    }
    const uint8_t* table = m_pData + m_nPosition;
    for (int i = 0; i < count; ++i) {
      m_aPalette[i] = uint32_t(table[i * 3]) << 16 | uint32_t(table[i * 3 + 1]) << 8 | table[i * 3 + 2];
    }
    m_nPosition += size_t(count) * 3;
  } else {
    for (int i = 0; i < m_nGlobalCount; ++i) {
      const uint8_t* entry = m_pGlobalTable + i * 3;
      m_aPalette[i] = uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
    }
  }
  if (m_bTransparent) m_dwTransparentColor = m_aPalette[m_byTransparentIndex] | 0xFF000000u;
  return true;
}

int CGifDecoder::NextDataByte() {
  if (m_nSubBlockUsed >= m_nSubBlockSize) {
    if (m_nPosition >= m_nDataSize) return -1;
    const int length = m_pData[m_nPosition];
    // The terminator stays unread: the frame's data ends there.
    if (length == 0) return -1;
    ++m_nPosition;
    m_nSubBlockSize = length;
    m_nSubBlockUsed = 0;
  }
  if (m_nPosition >= m_nDataSize) return -1;
  ++m_nSubBlockUsed;
  return m_pData[m_nPosition++];
}

int CGifDecoder::GetCode() {
  int code = 0;
  for (int bit = 0; bit < m_nCodeWidth;) {
    if (m_nBitsLeft == 0) {
      const int next = NextDataByte();
      if (next < 0) return -1;
      m_byBitBuffer = uint8_t(next);
      m_nBitsLeft = 8;
    }
    const int take = m_nCodeWidth - bit < m_nBitsLeft ? m_nCodeWidth - bit : m_nBitsLeft;
    code |= (m_byBitBuffer & ((1 << take) - 1)) << bit;
    m_byBitBuffer = uint8_t(m_byBitBuffer >> take);
    m_nBitsLeft -= take;
    bit += take;
  }
  return code;
}

void CGifDecoder::FinishImageData() {
  // The rest of the sub-block in hand, then every further sub-block up to the terminator.
  if (m_nSubBlockUsed < m_nSubBlockSize) Skip(size_t(m_nSubBlockSize - m_nSubBlockUsed));
  m_nSubBlockUsed = m_nSubBlockSize = 0;
  SkipSubBlocks();
}

void CGifDecoder::PutPixel(uint8_t index, uint32_t* surface, int screenWidth, int screenHeight,
                           const tagGIFPIXELRULES& rules) {
  const int64_t sequence = m_nPixelIndex++;
  if (m_nFrameWidth <= 0) return;
  const int64_t column = sequence % m_nFrameWidth;
  int64_t row = sequence / m_nFrameWidth;
  if (m_byDescriptorFlags & 0x40) row = InterlacedRow(row, m_nFrameHeight);
  if (row < 0 || row >= m_nFrameHeight) return;
  if (column + int64_t(m_nFrameWidth) * row >= m_nFrameBound) return;
  const int64_t x = m_nFrameLeft + column;
  const int64_t y = m_nFrameTop + row;
  if (x >= screenWidth || y >= screenHeight) return;
  if (m_bTransparent && index == m_byTransparentIndex) return;
  uint32_t color = m_aPalette[index] | 0xFF000000u;
  if (m_bTransparent && color == m_dwTransparentColor) color = 0;
  if (rules.key && color == rules.keyColor) return;
  if (rules.fill && color == 0) color = rules.fillColor;
  surface[size_t(y) * size_t(screenWidth) + size_t(x)] = color;
}

bool CGifDecoder::DecodeFrameImage(uint32_t* surface, int screenWidth, int screenHeight,
                                   const tagGIFPIXELRULES& rules) {
  if (!m_pData || !surface) return false;
  const int codeSize = ReadByte();
  m_nSubBlockUsed = m_nSubBlockSize = 0;
  m_nBitsLeft = 0;
  m_nPixelIndex = 0;
  // Above 8 the literals would run past the palette, and from 12 on the first free code lies
  // past the table: such a frame is as corrupt as any other bad LZW data.
  if (codeSize < 0 || codeSize > 8) {
    FinishImageData();
    return false;
  }
  const int clear = 1 << codeSize;
  const int end = clear + 1;
  const int firstFree = clear + 2;
  m_nInitialCodeWidth = codeSize + 1;
  m_nCodeWidth = m_nInitialCodeWidth;
  int nextFree = firstFree;
  int previous = -1;
  bool corrupt = false;

  for (;;) {
    const int code = GetCode();
    // A missing end code: the terminator or the end of the data ends the frame just the same.
    if (code < 0 || code == end) break;
    if (code == clear) {
      m_nCodeWidth = m_nInitialCodeWidth;
      nextFree = firstFree;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      // The first code of a stream, or the one after a clear, has no string before it: only a
      // literal makes sense.
      if (code >= clear) {
        corrupt = true;
        break;
      }
      PutPixel(uint8_t(code), surface, screenWidth, screenHeight, rules);
      previous = code;
      continue;
    }
    // A code not yet defined is the string being defined: the previous one plus its own first
    // character, written after it.
    const bool defined = code < nextFree;
    int walk = defined ? code : previous;
    int depth = 0;
    if (!defined) ++depth;
    while (walk >= firstFree) {
      if (m_aPrefix[walk] >= walk) {
        corrupt = true;
        break;
      }
      m_aStack[depth++] = m_aSuffix[walk];
      walk = m_aPrefix[walk];
    }
    if (corrupt) break;
    const uint8_t first = uint8_t(walk);
    m_aStack[depth++] = first;
    if (!defined) m_aStack[0] = first;
    while (depth > 0) PutPixel(m_aStack[--depth], surface, screenWidth, screenHeight, rules);

    // The table is full at 4096 codes: no entry after that, until the encoder clears it.
    int added = -1;
    if (nextFree < kMaxCodes) {
      added = nextFree;
      m_aPrefix[nextFree] = uint16_t(previous);
      m_aSuffix[nextFree] = first;
      ++nextFree;
      if (nextFree >= (1 << m_nCodeWidth) && m_nCodeWidth < kMaxCodeWidth) ++m_nCodeWidth;
    }
    previous = defined ? code : (added >= 0 ? added : previous);
  }

  FinishImageData();
  if (corrupt) return false;
  ++m_nFramesDecoded;
  if (m_nPosition < m_nDataSize && m_pData[m_nPosition] == 0x3B) {
    m_bAtEnd = true;
    m_nDisposal = 2;
  } else {
    m_bAtEnd = false;
  }
  return true;
}

}  // namespace KivLib
