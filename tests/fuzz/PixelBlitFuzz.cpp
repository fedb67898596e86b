// Runs a script of copies, conversions, fills and scalings between two bitmaps of any formats,
// every number from the input, within each call's stated contract.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBitmaps.h"
#include "FuzzInput.h"
#include "pixel/core/BitmapEffects.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapScale.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Convert.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/RoundCorners.h"

using namespace KivLib;
using kivfuzz::AnyRect;
using kivfuzz::FuzzInput;
using kivfuzz::InsideRect;

namespace {

// An upper limit on the operations of one run, so that a long input cannot make a run arbitrarily
// long.
constexpr int32_t kStepsPerRun = 24;

// One byte picks the direction and the next the operation. Destination and source are always the
// two different bitmaps, so no operation here reads and writes the same one. Results stay in the
// bitmaps and become the source of later steps.
void Step(FuzzInput& in, XBITMAP* a, XBITMAP* b) {
  XBITMAP* dest = in.Byte() % 2 ? a : b;
  const XBITMAP* source = dest == a ? b : a;
  auto c = [&] { return in.Coordinate(kivfuzz::kLargestSide); };
  switch (in.Byte() % 13) {
    case 0: {
      // Declarators are evaluated from left to right, while the order of function arguments is
      // unspecified. Reading the coordinates into locals first gives the same input the same
      // coordinates with any compiler.
      const int32_t x = c(), y = c(), sx = c(), sy = c(), w = c(), h = c();
      // The coordinates may lie far outside either bitmap, so the clip flag is always set. The
      // mask 14 leaves the bits worth 2, 4 and 8 to the input.
      BlitBitmap(dest, x, y, source, sx, sy, w, h, IPIX_BLIT_CLIP | (in.Byte() & 14));
      break;
    }
    case 1: {
      const int32_t x = c(), y = c(), w = c(), h = c();
      FillBitmapRect(dest, x, y, w, h, in.Word());
      break;
    }
    case 2: {
      const int32_t x = c(), y = c(), sx = c(), sy = c(), w = c(), h = c();
      ConvertBlit(dest, x, y, source, sx, sy, w, h);
      break;
    }
    case 3: {
      const int32_t x = c(), y = c(), w = c(), h = c();
      BlendBitmap(dest, x, y, source, w, h);
      break;
    }
    case 4: {
      const XRECT d = AnyRect(in), s = AnyRect(in);
      const uint8_t nulls = in.Byte();
      // Two bits decide separately whether each rectangle is replaced by null. Both rectangles are
      // read in either case, so the following steps take their bytes from the same place.
      StretchNearest(dest, nulls & 1 ? nullptr : &d, source, nulls & 2 ? nullptr : &s);
      break;
    }
    case 5: {
      const int32_t dx = c(), dy = c(), dw = c(), dh = c(), sx = c(), sy = c(), sw = c(), sh = c();
      StretchBlit(dest, dx, dy, dw, dh, source, sx, sy, sw, sh);
      break;
    }
    case 6: {
      // This call creates a bitmap, so its sides stay between 0 and 48; Coordinate could ask for
      // sides near the int32 limit.
      const int32_t w = in.Range(0, kivfuzz::kLargestSide), h = in.Range(0, kivfuzz::kLargestSide);
      BitmapHolder scaled(CreateScaledBitmap(source, w, h, in.Byte() % 2));
      break;
    }
    case 7: {
      const XRECT d = InsideRect(in, dest), s = InsideRect(in, source);
      ResampleRect(dest, &d, source, &s);
      break;
    }
    case 8: {
      const XRECT r = InsideRect(in, source);
      // InsideRect picks right from left upwards and bottom from top upwards, so neither
      // difference can be negative.
      BitmapHolder copy(CopySubBitmap(source, r.left, r.top, r.right - r.left, r.bottom - r.top));
      break;
    }
    case 9: {
      const int32_t w = in.Range(0, kivfuzz::kLargestSide), h = in.Range(0, kivfuzz::kLargestSide);
      BitmapHolder resized(ResizeArgb(source, w, h, in.Byte() % 2));
      break;
    }
    case 10: {
      const int32_t w = c(), h = c();
      ExtractAlpha(dest, source, w, h);
      break;
    }
    case 11: {
      // The row converter under the blits, with its colour, compositing modes and mirroring, on a
      // rectangle clipped as the blits clip it.
      int32_t x = c(), y = c(), sx = c(), sy = c(), w = c(), h = c();
      // A result other than 0 ends the step before y and sy are used as row indexes below.
      if (ClipBlitRects(dest, &x, &y, source, &sx, &sy, &w, &h, nullptr) != 0) break;
      // A scratch buffer of four bytes for each pixel of the clipped width; it is sized only after
      // clipping, when w is bounded by the bitmaps.
      std::vector<uint8_t> buffer(static_cast<size_t>(w) * 4);
      const int32_t dest_format = GetBitmapFormat(dest), source_format = GetBitmapFormat(source);
      const XPALETTE* dest_palette = PaletteOf(dest, IPIX_PALETTE_DESTINATION);
      const XPALETTE* source_palette = PaletteOf(source, IPIX_PALETTE_SOURCE);
      if (in.Byte() % 2)
        ConvertRows(dest_format, dest->rows[y], dest->pitch, x, source_format, source->rows[sy],
                    source->pitch, sx, w, h, in.Byte() % 2 ? IPIX_COLOR_NONE : in.Word(), in.Range(0, 2),
                    in.Range(0, 3), dest_palette, source_palette, buffer.data());
      else
        ConvertRect(dest_format, dest->rows[y], dest->pitch, x, source_format, source->rows[sy],
                    source->pitch, sx, w, h, in.Range(0, 7), dest_palette, source_palette, buffer.data());
      break;
    }
    default: {
      // These calls work on rectangles alone, so the bounds can be any numbers and need not belong
      // to a bitmap.
      XRECT d = AnyRect(in), s = AnyRect(in);
      const XRECT dest_bounds = AnyRect(in), source_bounds = AnyRect(in);
      ClipScaledRects(&dest_bounds, &source_bounds, &d, &s);
      XRECT blit = AnyRect(in);
      int32_t x = c(), y = c();
      ClipBlitRect(&dest_bounds, &source_bounds, &x, &y, &blit, in.Byte() & 12);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  kivfuzz::ChooseRoutines(in);
  // The kernel choice is read first, then bitmap a, then bitmap b. Changing this order changes
  // what every stored input means.
  BitmapHolder a = kivfuzz::MakeAnyBitmap(in), b = kivfuzz::MakeAnyBitmap(in);
  if (!a || !b) return 0;
  // Once the input is used up, each further step would be the same one, built from zeros, so the
  // loop ends there.
  for (int32_t i = 0; i < kStepsPerRun && !in.empty(); ++i) Step(in, a.get(), b.get());
  return 0;
}
