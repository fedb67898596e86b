// Public calls given bitmaps without rows or columns, rectangles that clip to nothing, and
// coordinates at the ends of the int32 range. The sanitizer build is what watches most of these:
// a row looked up past the table or a signed overflow stops the program.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapScale.h"
#include "pixel/core/Blit.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/RoundCorners.h"
#include "pixel/core/SpanSource.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::PixelAt;

constexpr int32_t kOne = 65536;

struct Size {
  int32_t width;
  int32_t height;
};
constexpr Size kEmptySizes[] = {{0, 0}, {0, 5}, {5, 0}};

TEST(EmptyBitmaps, FillsDrawNothing) {
  for (const Size& size : kEmptySizes) {
    BitmapPtr bitmap(CreateMaskBitmap(size.width, size.height));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FillBitmapRect(bitmap.get(), 0, 0, 5, 5, 0xFFFFFFFFu), 0);
    EXPECT_EQ(FillBitmapRect(bitmap.get(), -3, -3, 10, 10, 0xFFFFFFFFu), 0);
    for (int32_t radius : {0, 1, 2}) FillRoundRectMask(bitmap.get(), 5, 5, radius);
    FillRoundRectMask(bitmap.get(), size.width, size.height, 0);
  }
  // A rectangle that ends where the bitmap starts leaves the pixels alone.
  BitmapPtr bitmap = MakeFilled(4, 4, 32, 0);
  EXPECT_EQ(FillBitmapRect(bitmap.get(), -2, 4, 8, 3, 0xFFu), 0);
  EXPECT_EQ(FillBitmapRect(bitmap.get(), 4, -2, 3, 8, 0xFFu), 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(bitmap.get(), x, y), 0u);
}

// Every path of ResampleRect (same 32-bit format, either side 32-bit, neither) with rectangles
// that lie on the bottom edge and hold no pixel.
TEST(EmptyBitmaps, ResampleRectAnswersBeforeLookingUpARow) {
  static const struct {
    int32_t dest_format;
    int32_t source_format;
  } kPaths[] = {
      {IPIX_FMT_A8R8G8B8, IPIX_FMT_A8R8G8B8},
      {IPIX_FMT_R5G6B5, IPIX_FMT_A8R8G8B8},
      {IPIX_FMT_A8R8G8B8, IPIX_FMT_R5G6B5},
      {IPIX_FMT_R5G6B5, IPIX_FMT_R8G8B8},
  };
  const XRECT whole = {0, 0, 4, 4}, bottom_edge = {0, 4, 4, 4}, no_columns = {4, 0, 4, 4};
  for (const auto& path : kPaths) {
    BitmapPtr dest = PixelTest::MakeStamped(4, 4, path.dest_format, 0x11);
    BitmapPtr source = PixelTest::MakeStamped(4, 4, path.source_format, 0x22);
    const std::vector<uint8_t> before = PixelTest::PixelData(dest.get());
    EXPECT_EQ(ResampleRect(dest.get(), &bottom_edge, source.get(), &whole), 0);
    EXPECT_EQ(ResampleRect(dest.get(), &no_columns, source.get(), &whole), 0);
    EXPECT_EQ(ResampleRect(dest.get(), &whole, source.get(), &bottom_edge), -6);
    EXPECT_EQ(ResampleRect(dest.get(), &whole, source.get(), &no_columns), -6);
    EXPECT_EQ(PixelTest::PixelData(dest.get()), before) << path.dest_format << " " << path.source_format;
  }
}

TEST(EmptyBitmaps, ScaledCopiesOfAndToNothing) {
  BitmapPtr picture = PixelTest::MakeSolid(4, 4, 0xFF336699u);
  for (const Size& size : kEmptySizes) {
    BitmapPtr empty = PixelTest::MakeStamped(size.width, size.height, IPIX_FMT_A8R8G8B8, 0);
    for (int32_t flag : {0, 1}) {
      // From nothing: a zeroed bitmap of the size asked for.
      BitmapPtr from(CreateScaledBitmap(empty.get(), 3, 2, flag));
      ASSERT_NE(from, nullptr);
      EXPECT_EQ(PixelTest::Pixels(from.get()), std::vector<uint32_t>(6, 0u)) << flag;
      // To nothing: a bitmap of that size and no pixels.
      BitmapPtr to(CreateScaledBitmap(picture.get(), size.width, size.height, flag));
      ASSERT_NE(to, nullptr);
      EXPECT_EQ(to->width, size.width);
      EXPECT_EQ(to->height, size.height);
    }
    EXPECT_EQ(ResizeArgb(empty.get(), 3, 2, 0), nullptr);
    EXPECT_EQ(ResizeArgb(empty.get(), 3, 2, 1), nullptr);
    BitmapPtr resized(ResizeArgb(picture.get(), size.width, size.height, 0));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width, size.width);
  }
}

TEST(ExtremeRectangles, StretchNearestOverTheWholeIntRange) {
  BitmapPtr source = PixelTest::MakeOpaqueArgb(4, 4);
  BitmapPtr dest = PixelTest::MakeStamped(8, 8, IPIX_FMT_A8R8G8B8, 0);
  const XRECT huge = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // The cuts to the bitmap, each 2^31 times a quarter of a pixel in single precision, meet in the
  // middle of the source: nothing is left to draw.
  EXPECT_EQ(StretchNearest(dest.get(), &huge, source.get(), nullptr), -200);
  EXPECT_EQ(PixelTest::Pixels(dest.get()), std::vector<uint32_t>(64, 0u));
  // Both rectangles that wide and that far left: an unscaled copy that lands at the same place.
  const XRECT shifted = {INT32_MIN + 2, INT32_MIN + 1, INT32_MAX, INT32_MAX};
  const XRECT shifted_source = {INT32_MIN, INT32_MIN, INT32_MAX - 2, INT32_MAX - 1};
  EXPECT_EQ(StretchNearest(dest.get(), &shifted, source.get(), &shifted_source), 0);
  EXPECT_EQ(PixelAt(dest.get(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(dest.get(), 2, 1), PixelAt(source.get(), 0, 0));
  EXPECT_EQ(PixelAt(dest.get(), 5, 4), PixelAt(source.get(), 3, 3));
  EXPECT_EQ(PixelAt(dest.get(), 6, 5), 0u);
  // A source that far right leaves nothing over the destination.
  const XRECT far_right = {INT32_MAX - 3, 0, INT32_MAX, 4}, near = {-1, 0, 2, 4};
  EXPECT_EQ(StretchNearest(dest.get(), &near, source.get(), &far_right), -100);
}

TEST(ExtremeRectangles, RadialCentresFarApart) {
  static const XGRADIENTSTOP kStops[] = {{0, 0xFF000000u}, {32768, 0xFF808080u}, {65536, 0xFFFFFFFFu}};
  XSOURCE source = {};
  SetRadialSource(&source, {0, 0}, {INT32_MIN, INT32_MIN}, 0, kOne, kStops);
  // 2 * 2^62 - 2^32, held exactly by a double.
  EXPECT_EQ(source.radial.a, 9223372032559808512.0);
  SetRadialSource(&source, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, INT32_MIN, INT32_MAX, kStops);
  EXPECT_EQ(source.radial.a, 2.0 - 1.0);
  SetRadialSource(&source, {0, 0}, {0, 0}, 0, INT32_MIN, kStops);
  EXPECT_EQ(source.radial.a, -4611686018427387904.0);
  SetRadialSource(&source, {0, 0}, {INT32_MIN, INT32_MIN}, INT32_MAX, INT32_MIN, kStops);
  PrepareSource(&source);
  std::vector<uint32_t> row(16, 0xEEEEEEEEu);
  EXPECT_EQ(GenerateSourceSpan(&source, INT32_MAX - 20, INT32_MIN, 16, row.data(), nullptr), 0);
}

}  // namespace
