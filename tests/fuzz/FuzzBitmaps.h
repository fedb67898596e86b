// Bitmaps for the pixel harnesses: any of the 64 formats, small sizes (0 included, where the edge
// cases are), pixels taken from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "pixel/core/Bitmap.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/PixelFormat.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/kernels/CpuFeatures.h"

namespace kivfuzz {

// Large enough for every row and column case of the kernels (their SIMD blocks and tails), small
// enough for many runs a second.
inline constexpr int32_t kLargestSide = 48;

inline void FillFromInput(KivLib::XBITMAP* bitmap, FuzzInput& in) {
  const uint8_t seed = in.Byte();
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t i = 0; i < bitmap->pitch; ++i)
      bitmap->rows[y][i] = static_cast<uint8_t>(seed * 31 + y * 7 + i * 13);
}

inline KivLib::BitmapHolder MakeBitmap(FuzzInput& in, int32_t format) {
  const int32_t width = in.Range(0, kLargestSide), height = in.Range(0, kLargestSide);
  KivLib::BitmapHolder bitmap(KivLib::CreateBitmap(width, height, KivLib::IPIX_FORMAT_TABLE[format].bpp));
  if (!bitmap) return bitmap;
  KivLib::SetBitmapFormat(bitmap.get(), format);
  FillFromInput(bitmap.get(), in);
  return bitmap;
}

inline KivLib::BitmapHolder MakeAnyBitmap(FuzzInput& in) {
  return MakeBitmap(in, in.Range(0, KivLib::IPIX_FORMAT_COUNT - 1));
}

// A rectangle that lies inside the bitmap, possibly empty.
inline KivLib::XRECT InsideRect(FuzzInput& in, const KivLib::XBITMAP* bitmap) {
  const int32_t left = in.Range(0, bitmap->width), top = in.Range(0, bitmap->height);
  return {left, top, in.Range(left, bitmap->width), in.Range(top, bitmap->height)};
}

// The kernels the engine picks for this CPU, the SSE2 forms without AVX2, or the portable ones;
// the engine starts again only when the choice changes, since building its tables costs more than
// most runs.
inline void ChooseRoutines(FuzzInput& in) {
  static const uint32_t kFeatures[] = {0,
                                       KivLib::IPIX_CPU_MMX | KivLib::IPIX_CPU_SSE | KivLib::IPIX_CPU_SSE2};
  static int chosen = -1;
  const int choice = in.Byte() % 3;
  if (choice == chosen) return;
  chosen = choice;
  KivLib::ResetPixelStartup();
  KivLib::ForceCpuFeature(choice < 2 ? &kFeatures[choice] : nullptr);
  KivLib::SelectRoutines();
  KivLib::InitPixelEngine();
}

inline KivLib::XRECT AnyRect(FuzzInput& in) {
  return {in.Coordinate(kLargestSide), in.Coordinate(kLargestSide), in.Coordinate(kLargestSide),
          in.Coordinate(kLargestSide)};
}

}  // namespace kivfuzz
