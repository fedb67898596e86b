// A slow, obvious reading and writing of every pixel format, written from the descriptor rows and
// the format rules alone, against which the generated kernels are checked.
#pragma once

#include <cstdint>

#include "pixel/kernels/PixelFormat.h"

namespace PixelReference {

// Pixel x of a row as its raw value (little-endian, sub-byte pixels from the low end of a byte).
uint32_t LoadPixel(const uint8_t* row, int32_t bpp, int32_t x);
// Replaces pixel x of a row, leaving every other bit alone.
void SavePixel(uint8_t* row, int32_t bpp, int32_t x, uint32_t value);

// The working colour of a raw value.
uint32_t Read(int32_t format, uint32_t value, const KivLib::XPALETTE* palette);
// The raw value a working colour is stored as.
uint32_t Write(int32_t format, uint32_t colour, const KivLib::XPALETTE* palette);
// The reading through two byte tables: the reading of the low byte OR that of the high byte.
uint32_t ReadByBytes(int32_t format, uint32_t value);

// Compositing, one pixel at a time and kind by kind, with the obvious arithmetic. op 0 is
// source-over, anything else addition.
void BlendSpan(int32_t format, int32_t op, uint8_t* row, int32_t x, int32_t count, const uint32_t* source,
               const uint8_t* coverage, const KivLib::XPALETTE* palette);
void FillSpan(int32_t format, int32_t op, uint8_t* row, int32_t x, int32_t count, uint32_t colour,
              const uint8_t* coverage, const KivLib::XPALETTE* palette);

struct Point {
  int32_t x, y;
  uint32_t colour;
};
// Plots into rows of a byte-sized format; `solid` takes `colour` for every point, else each
// point's own.
void Plot(int32_t format, bool solid, uint8_t** rows, const Point* points, int32_t count, uint32_t colour,
          int32_t op, const KivLib::XPALETTE* palette);

// Bytes that hold pixels [0, pixels) of a row of the given depth.
int32_t RowBytes(int32_t bpp, int32_t pixels);

}  // namespace PixelReference
