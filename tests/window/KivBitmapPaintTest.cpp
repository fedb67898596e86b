// Paint data and drawing through them. The pictures are made of solid-coloured pieces, so that
// the stretching of the system blits cannot blur what the checks look at.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "LockMeetingTestSupport.h"
#include "kivlib/window/ImageSourceDC.h"
#include "window-cores/ImageFixtures.h"

namespace {

using namespace KivLib;
using kivtest::PixelAt;

// A picture whose colour says where each pixel came from: red = column, green = row.
std::string CoordinatePng(int width, int height) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8);
  }
  return kivtest::MakePng(width, height, pixels);
}

DWORD Coordinate(int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8; }

struct Canvas {
  Canvas(int width, int height) { dc.Create(nullptr, UINT(width), UINT(height)); }
  CMemDC dc;
  RECT All() const { return dc.GetRect(); }
};

TEST(KivBitmapPaint, PaintTypeNamesAndFlagWords) {
  struct Case {
    const wchar_t* value;
    int type;
    DWORD flags;
  };
  const Case cases[] = {{L"xycenter", 7, 0x8000202},  {L"0x8000202", 12, 0x8000202}, {L"Stretch", 0, 0},
                        {L"stretch9", 13, 0x1000001}, {L"zoomxy", 19, 0x4002020},    {nullptr, 0, 0}};
  for (const Case& c : cases) {
    CKivBitmap bitmap;
    EXPECT_TRUE(bitmap.SetAttribute(L"painttype", c.value));
    EXPECT_EQ(bitmap.GetPaintData()->nPaintType, c.type);
    EXPECT_EQ(bitmap.GetPaintData()->dwFlags, c.flags);
  }
  CKivBitmap bitmap;
  EXPECT_FALSE(bitmap.SetAttribute(L"nosuchkey", L"1"));
  EXPECT_FALSE(bitmap.SetPaintAttribute(bitmap.GetPaintData(), L"name", L"x"));
}

TEST(KivBitmapPaint, PartLookupByReference) {
  CKivBitmap bitmap;
  tagBMPPAINT* hot = bitmap.AddPaintData(L"hot");
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(bitmap.GetPaintData(L"@btn"), bitmap.GetPaintData());
  EXPECT_EQ(bitmap.GetPaintData(L"@btn:nosuch"), bitmap.GetPaintData());
  EXPECT_EQ(bitmap.GetPaintData(L"@btn:hot"), hot);
  EXPECT_EQ(bitmap.GetPaintData(L"nosuch"), nullptr);
  EXPECT_EQ(bitmap.GetPaintData(5), nullptr);
  EXPECT_EQ(bitmap.AddPaintData(L""), nullptr);
  tagBMPPAINT* again = bitmap.AddPaintData(L"hot");
  EXPECT_EQ(bitmap.GetSubPaintDataCount(), 1);
  EXPECT_EQ(bitmap.GetPaintData(0), again);
  EXPECT_TRUE(bitmap.RemovePaintData(L"hot", true));
  EXPECT_FALSE(bitmap.RemovePaintData(L"hot", true));
  EXPECT_EQ(bitmap.GetPaintData(0), bitmap.GetPaintData());
}

TEST(KivBitmapPaint, CentredPartIsCroppedAndMovedInward) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, CoordinatePng(40, 40)));
  bitmap.SetAttribute(L"painttype", L"xycenter");
  Canvas canvas(100, 20);
  ASSERT_TRUE(
      bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), static_cast<const wchar_t*>(nullptr), 255));
  EXPECT_EQ(PixelAt(canvas.dc, 29, 5), 0u);
  EXPECT_EQ(PixelAt(canvas.dc, 30, 0), Coordinate(0, 10));
  EXPECT_EQ(PixelAt(canvas.dc, 69, 19), Coordinate(39, 29));
  EXPECT_EQ(PixelAt(canvas.dc, 70, 5), 0u);
}

TEST(KivBitmapPaint, HorizontalTilesCutTheLastColumn) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, CoordinatePng(30, 10)));
  bitmap.SetAttribute(L"painttype", L"xtile");
  Canvas canvas(100, 10);
  ASSERT_TRUE(bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255));
  for (int x : {0, 30, 60, 90}) EXPECT_EQ(PixelAt(canvas.dc, x, 3), Coordinate(0, 3)) << x;
  EXPECT_EQ(PixelAt(canvas.dc, 89, 3), Coordinate(29, 3));
  EXPECT_EQ(PixelAt(canvas.dc, 99, 3), Coordinate(9, 3));
}

// A 20 x 20 nine-grid source: 5 x 5 corners red, green, blue and white, grey edges, a yellow
// centre.
std::string GridPng() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool left = x < 5, right = x >= 15, top = y < 5, bottom = y >= 15;
      uint32_t color = 0xFFFFFF00;
      if (left && top)
        color = 0xFFFF0000;
      else if (right && top)
        color = 0xFF00FF00;
      else if (left && bottom)
        color = 0xFF0000FF;
      else if (right && bottom)
        color = 0xFFFFFFFF;
      else if (left || right || top || bottom)
        color = 0xFF808080;
      pixels.push_back(color);
    }
  }
  return kivtest::MakePng(20, 20, pixels);
}

TEST(KivBitmapPaint, NineGridKeepsCornersAndCanLeaveAHole) {
  for (bool hole : {false, true}) {
    CKivBitmap bitmap;
    ASSERT_TRUE(kivtest::LoadImage(bitmap, GridPng()));
    bitmap.SetAttribute(L"painttype", L"stretch9");
    bitmap.SetAttribute(L"margin", L"5,5,5,5");
    bitmap.SetAttribute(L"hole", hole ? L"true" : L"false");
    Canvas canvas(100, 40);
    canvas.dc.GetBitmap()->FillColor(0xFF123456, false);
    ASSERT_TRUE(
        bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), static_cast<const wchar_t*>(nullptr), 255));
    EXPECT_EQ(PixelAt(canvas.dc, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(canvas.dc, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(canvas.dc, 95, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(canvas.dc, 4, 35), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(canvas.dc, 99, 39), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(canvas.dc, 50, 2), 0xFF808080u);
    EXPECT_EQ(PixelAt(canvas.dc, 50, 20), hole ? 0xFF123456u : 0xFFFFFF00u) << hole;
  }
}

TEST(KivBitmapPaint, GridAlphasFollowTheirOwnRules) {
  struct Case {
    const wchar_t* useParent;
    const wchar_t* mainAlpha;
    int centreAlpha;
  };
  const Case cases[] = {{L"false", nullptr, 255}, {L"false", L"200", 100}, {L"true", nullptr, 128}};
  for (const Case& c : cases) {
    CKivBitmap bitmap;
    ASSERT_TRUE(kivtest::LoadImage(bitmap, GridPng()));
    bitmap.SetAttribute(L"painttype", L"stretch9");
    bitmap.SetAttribute(L"margin", L"5,5,5,5");
    bitmap.SetAttribute(L"useparentalpha", c.useParent);
    if (c.mainAlpha) bitmap.SetAttribute(L"mainalpha", c.mainAlpha);
    Canvas canvas(100, 40);
    ASSERT_TRUE(
        bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), static_cast<const wchar_t*>(nullptr), 128));
    EXPECT_NEAR(int(PixelAt(canvas.dc, 50, 20) >> 24), c.centreAlpha, 1) << c.useParent;
  }
}

TEST(KivBitmapPaint, DestInsetAndEmptyImages) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, kivtest::MakePng(1, 1, {0xFFFF0000})));
  bitmap.SetAttribute(L"dest", L"0,0,-10,0");
  Canvas canvas(50, 4);
  ASSERT_TRUE(
      bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), static_cast<const wchar_t*>(nullptr), 255));
  EXPECT_EQ(PixelAt(canvas.dc, 39, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(canvas.dc, 40, 1), 0u);
  CKivBitmap empty;
  EXPECT_FALSE(empty.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255));
  EXPECT_FALSE(
      bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), static_cast<tagBMPPAINT*>(nullptr), 255));
}

// Drawing an image lends it a memory DC: a DC kept by the first drawing thread, or one made for a
// draw on any other thread. Neither may leak a DC nor keep the image selected, which would stop
// it from being drawn through another DC or given back to GDI.
TEST(KivBitmapPaint, DrawsOnAnyThreadAndLeavesNoDCHoldingTheImage) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, CoordinatePng(8, 8)));
  struct Draw {
    CKivBitmap* image;
    DWORD pixel;
    static DWORD WINAPI Run(void* param) {
      Draw* draw = static_cast<Draw*>(param);
      Canvas canvas(8, 8);
      draw->image->DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255);
      draw->pixel = PixelAt(canvas.dc, 3, 2);
      return 0;
    }
  };
  Draw here = {&bitmap, 0};
  Draw::Run(&here);  // the first draw of this thread may make the DC it keeps
  EXPECT_EQ(here.pixel, Coordinate(3, 2));
  const DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  for (int round = 0; round < 3; ++round) {
    Draw there = {&bitmap, 0};
    HANDLE thread = ::CreateThread(nullptr, 0, &Draw::Run, &there, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    here.pixel = 0;
    Draw::Run(&here);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_EQ(here.pixel, Coordinate(3, 2)) << round;
    EXPECT_EQ(there.pixel, Coordinate(3, 2)) << round;
  }
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects);
  HDC other = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(other, bitmap.GetHBITMAP());
  EXPECT_NE(nullptr, previous);
  ::SelectObject(other, previous);
  ::DeleteDC(other);
}

// GDI selects a bitmap into one DC at a time. Threads that draw one image at the same moment must
// take turns with it, or the later selection fails and that draw shows nothing while it reports
// success. The first draw is held with the image selected while a second thread draws the same
// image: that draw must wait until the first lets go, and then both draw every pixel.
TEST(KivBitmapPaint, OneImageDrawnFromSeveralThreadsAtOnceDrawsEveryTime) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, CoordinatePng(8, 8)));
  Canvas canvas(8, 8);
  ASSERT_TRUE(bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255));
  const DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);

  struct Draw {
    CKivBitmap* image;
    bool drawn;
    bool right;  // every pixel is the image's
    static DWORD WINAPI Run(void* param) {
      Draw* self = static_cast<Draw*>(param);
      Canvas canvas(8, 8);
      self->drawn = self->image->DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255);
      self->right = true;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) self->right = self->right && PixelAt(canvas.dc, x, y) == Coordinate(x, y);
      return 0;
    }
  };
  Draw first = {&bitmap, false, false};
  Draw second = {&bitmap, false, false};
  kivtest::LockMeeting meeting(1);
  const kivtest::ScopedHook<CImageSourceDC::LENDHOOK> lendHook(
      &CImageSourceDC::SetLendHook, [](HBITMAP) { kivtest::LockMeeting::Arrive(); });
  HANDLE firstThread = ::CreateThread(nullptr, 0, &Draw::Run, &first, 0, nullptr);
  ASSERT_NE(nullptr, firstThread);
  EXPECT_TRUE(meeting.Held(firstThread)) << "the first draw never held the image";
  HANDLE secondThread = ::CreateThread(nullptr, 0, &Draw::Run, &second, 0, nullptr);
  EXPECT_NE(nullptr, secondThread);
  if (secondThread) {
    EXPECT_TRUE(meeting.Waited(secondThread)) << "the second draw ended instead of waiting";
  }
  meeting.Release();
  for (HANDLE thread : {firstThread, secondThread}) {
    if (!thread) continue;
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, kivtest::kEventWaitMs));
    ::CloseHandle(thread);
  }
  EXPECT_TRUE(first.drawn && first.right);
  EXPECT_TRUE(second.drawn && second.right);
  EXPECT_TRUE(meeting.LaterArrivalCameAfterRelease())
      << "the second draw held the image before the first let go";
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects);
}

// A draw whose image cannot be selected (a DC of the caller's still holds it) draws nothing and
// must say so; once the image is free again it draws.
TEST(KivBitmapPaint, ADrawThatCannotSelectTheImageReportsFailure) {
  CKivBitmap bitmap;
  ASSERT_TRUE(kivtest::LoadImage(bitmap, CoordinatePng(8, 8)));
  const wchar_t* types[] = {nullptr, L"stretch9", L"xtile", L"xycenter"};
  for (const wchar_t* type : types) {
    if (type) bitmap.SetAttribute(L"painttype", type);
    Canvas canvas(8, 8);
    HDC holder = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(holder, bitmap.GetHBITMAP());
    ASSERT_NE(nullptr, previous);
    EXPECT_FALSE(bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255))
        << (type ? type : L"plain");
    EXPECT_EQ(PixelAt(canvas.dc, 3, 2), 0u);
    ::SelectObject(holder, previous);
    ::DeleteDC(holder);
    EXPECT_TRUE(bitmap.DrawBitmap(canvas.dc, canvas.All(), canvas.All(), 0, 255)) << (type ? type : L"plain");
    EXPECT_EQ(PixelAt(canvas.dc, 3, 2), Coordinate(3, 2));
  }
}

}  // namespace
