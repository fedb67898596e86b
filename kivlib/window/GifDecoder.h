// The Windows-free half of the animated-GIF player: the header and colour tables, the block
// reader with its extensions, and the LZW decoder that writes one frame at a time into a plain
// 32-bit surface of the logical screen's size. The player (GifPlayer.h) adds the thread, the lock,
// the disposal and the painting.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KivLib {

// What the owner asks of the drawn pixels.
struct tagGIFPIXELRULES {
  bool fill = false;
  uint32_t fillColor = 0xFFFFFFFF;
  bool key = false;
  uint32_t keyColor = 0;
};

class CGifDecoder {
 public:
  CGifDecoder();
  CGifDecoder(const CGifDecoder&) = delete;
  CGifDecoder& operator=(const CGifDecoder&) = delete;
  ~CGifDecoder();

  // The 13-byte header, the global table and a copy of the rest; false (and empty) for a wrong
  // signature, a buffer of 13 bytes or less or a cut-off global table.
  bool Load(const uint8_t* bytes, size_t size);
  void Release();
  bool HasData() const { return m_pData != nullptr; }
  void Rewind();

  // Reads blocks up to the next image: its descriptor and colour table. False when the data is
  // used up (rewound), an extension is broken or a byte is no block at all.
  bool ReadFrameHeader();
  // Decodes the image whose header was just read into the surface (screen width x height words).
  // False when the frame is abandoned as corrupt.
  bool DecodeFrameImage(uint32_t* surface, int screenWidth, int screenHeight, const tagGIFPIXELRULES& rules);

  // False for a logical screen over the picture budget (ImageBudget.h): the player then makes no
  // pixels for it, as for a screen too big to create.
  bool ScreenFitsBudget() const;
  int ScreenWidth() const { return m_nScreenWidth; }
  int ScreenHeight() const { return m_nScreenHeight; }
  size_t Position() const { return m_nPosition; }
  void SetPosition(size_t position) { m_nPosition = position <= m_nDataSize ? position : m_nDataSize; }

  // The current frame, as the player reads them for disposal and timing.
  int m_nFrameLeft;
  int m_nFrameTop;
  int m_nFrameWidth;
  int m_nFrameHeight;
  int m_nDisposal;
  int m_nFrameDelay;
  int m_nFramesDecoded;
  bool m_bAtEnd;

 private:
  friend struct GifDecoderInspector;

  int ReadByte();
  int ReadWord();
  bool Skip(size_t bytes);
  bool SkipSubBlocks();
  bool ParseExtension();
  int NextDataByte();
  int GetCode();
  void PutPixel(uint8_t index, uint32_t* surface, int screenWidth, int screenHeight,
                const tagGIFPIXELRULES& rules);
  void FinishImageData();

  uint8_t m_byBitBuffer;
  uint8_t m_byDescriptorFlags;
  int m_nCodeWidth;
  int m_nInitialCodeWidth;
  int m_nBitsLeft;
  int m_nSubBlockUsed;
  int m_nSubBlockSize;
  int m_nRowStride;
  bool m_bTransparent;
  uint8_t m_byTransparentIndex;
  uint8_t m_byBackgroundIndex;
  uint32_t m_dwTransparentColor;
  size_t m_nDataSize;
  size_t m_nPosition;
  int64_t m_nFrameBound;
  int m_nGlobalCount;
  uint8_t* m_pGlobalTable;
  uint8_t* m_pData;
  int m_nScreenWidth;
  int m_nScreenHeight;
  int64_t m_nPixelIndex;

  // The work area of one frame: the colour table in force and the LZW string table.
  uint32_t m_aPalette[256];
  uint8_t m_aSuffix[4096];
  uint16_t m_aPrefix[4096];
  uint8_t m_aStack[4097];
};

}  // namespace KivLib
