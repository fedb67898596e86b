/*
 * Checks the picture control by the pixels and rectangles it yields. The fixture writes small PNG
 * files into a scratch folder and points the window's resources at it, so an image attribute needs
 * just the bare file name. A test then builds a picture from attributes, places it, loads it or
 * lets painting load it, and reads back its rectangle, the codes the notifier heard, or pixels of
 * a surface it painted on. The identity test alone does without the window and uses a picture on
 * the stack.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/PictureUI.h"
#include "kivlib/core/ResourceManager.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

// Pictures whose images are PNG files in a scratch folder the window's resources read.
class PictureLooks : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    Resources()->SetResourcePath(folder.Path().c_str());
  }
  // A width x height image in one colour, or in two halves, left and right.
  std::wstring WriteImage(int width, int height, uint32_t left, uint32_t right = 0) {
    // A right colour of 0 means one colour for the whole image, so a fully transparent right half
    // can't be asked for. With an odd width the right half gets the extra column: width 5 splits
    // into 2 and 3.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = right && x >= width / 2 ? right : left;
    // A new number per call keeps a second image in the same test from overwriting the first.
    const std::wstring name = L"img" + std::to_wstring(++serial) + L".png";
    EXPECT_TRUE(kivtest::WriteBytes(folder / name, kivtest::MakePng(width, height, pixels)));
    return name;
  }
  CPictureUI* Picture(const std::vector<std::pair<const wchar_t*, std::wstring>>& attributes,
                      RECT rect = {0, 0, 100, 100}) {
    auto* picture = new CPictureUI;
    // Attributes are applied in list order and before placement, so the control already has its
    // image and paint type when it gets its rectangle.
    for (const auto& attribute : attributes) picture->SetAttribute(attribute.first, attribute.second.c_str());
    return Place(picture, rect);
  }
  kivtest::ScratchFolder folder;
  int serial = 0;
};

// Compares the top byte of an ARGB pixel and allows one step of rounding, so 128 accepts 127 to
// 129.
bool NearAlpha(DWORD pixel, int alpha) { return std::abs(int(pixel >> 24) - alpha) <= 1; }

}  // namespace

TEST(Picture, IdentityAndAttributeValues) {
  CPictureUI picture;
  EXPECT_EQ(picture.GetClassID(), 27u);
  EXPECT_TRUE(picture.IsClassID(27));
  EXPECT_STREQ(picture.GetClass(0), L"Picture");
  EXPECT_STREQ(picture.GetClass(1), L"Control");
  EXPECT_EQ(picture.GetClass(2), nullptr);
  EXPECT_EQ(picture.GetInterface(L"Picture"), &picture);
  // The lookup is case-sensitive: the lower-case name finds nothing.
  EXPECT_EQ(picture.GetInterface(L"picture"), nullptr);
  EXPECT_EQ(picture.GetPaintType(), 1);
  EXPECT_EQ(picture.GetAlign(), 2u);
  EXPECT_EQ(picture.GetVAlign(), 0x20000u);

  // Out-of-range text is clamped, 300 to 255, and empty text reads as 0 rather than leaving the
  // old value.
  EXPECT_TRUE(picture.SetAttribute(L"alpha", L"300"));
  EXPECT_EQ(picture.GetAlpha(), 255);
  EXPECT_TRUE(picture.SetAttribute(L"alpha", L""));
  EXPECT_EQ(picture.GetAlpha(), 0);
  // Values are case-sensitive too: the capital letter keeps this from matching, and the alignment
  // stays at its default of 2.
  picture.SetAttribute(L"align", L"Right");
  EXPECT_EQ(picture.GetAlign(), 2u);
  picture.SetAttribute(L"paint", L"tilexy");
  EXPECT_EQ(picture.GetPaintType(), 8);
  picture.SetAttribute(L"rotationbasepoint", L"3,4");
  picture.SetAttribute(L"offsetpoint", L"7,8");
  EXPECT_EQ(picture.GetRotationBasePoint().x, 3);
  EXPECT_EQ(picture.GetRotationOffsetPoint().y, 8);
}

TEST_F(PictureLooks, PaintRectangleFollowsThePaintType) {
  struct Case {
    const char* name;
    int width;
    int height;
    const wchar_t* paint;
    const wchar_t* align;
    const wchar_t* valign;
    RECT control;
    RECT expected;
  };
  // Fit shrinks but doesn't enlarge: 200x100 is halved to 100x50 and centred at y 25 to 75, while
  // 50x40 keeps its size and starts at (25, 30). Normal keeps the image's size even when it
  // overflows, so a right-aligned width of 150 in 100 starts at 100 - 150 = -50. Custom puts the
  // corner at (7, 9), and 7 + 20 = 27 and 9 + 10 = 19 give the far corner.
  const Case cases[] = {
      {"fit, too wide", 200, 100, L"fit", L"", L"", {0, 0, 100, 100}, {0, 25, 100, 75}},
      {"fit, small", 50, 40, L"fit", L"", L"", {0, 0, 100, 100}, {25, 30, 75, 70}},
      {"zoom, tall", 100, 200, L"zoom", L"", L"", {0, 0, 100, 100}, {25, 0, 75, 100}},
      {"normal, right", 150, 20, L"normal", L"right", L"top", {0, 0, 100, 100}, {-50, 0, 100, 20}},
      {"normal, custom", 20, 10, L"normal", L"custom", L"custom", {0, 0, 100, 100}, {7, 9, 27, 19}},
      {"stretchx", 20, 40, L"stretchx", L"", L"", {0, 0, 100, 30}, {0, 0, 100, 30}},
      {"tilexy", 20, 10, L"tilexy", L"", L"", {0, 0, 100, 100}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The custom point is set in every row, which also shows that rows with another alignment
    // ignore it.
    CPictureUI* picture = Picture({{L"image", WriteImage(c.width, c.height, 0xFF00FF00)},
                                   {L"paint", c.paint},
                                   {L"align", c.align},
                                   {L"valign", c.valign},
                                   {L"custompoint", L"7,9"}},
                                  c.control);
    // The rectangle depends on the image's size, so the picture has to be loaded before it is
    // asked for.
    ASSERT_TRUE(picture->LoadPicture());
    const RECT got = picture->GetPaintRect();
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
  }
}

TEST_F(PictureLooks, LoadingNotifiesAndAMissingFileIsTriedAgain) {
  const std::wstring image = WriteImage(10, 10, 0xFF0000FF);
  CPictureUI* loaded = Picture({{L"image", image}});
  // Drops whatever creating and placing the control sent, so the exact comparison below sees the
  // load alone.
  notifier.heard.clear();
  ASSERT_TRUE(loaded->LoadPicture());
  EXPECT_EQ(notifier.Codes(), (std::vector<UINT>{1301, 1302}));
  notifier.heard.clear();
  SIZE zoom = {};
  UINT style = 0;
  // A new rectangle for a loaded picture sends 1302 again, without the 1301 of a load.
  loaded->SetRect(RECT{0, 0, 50, 50}, zoom, style);
  EXPECT_EQ(notifier.Codes(), (std::vector<UINT>{1302}));

  // The file doesn't exist yet. Painting must still draw the background colour, send nothing and
  // leave no bitmap behind.
  CPictureUI* missing = Picture({{L"image", L"later.png"}, {L"bkcolor", L"#FF102030"}});
  notifier.heard.clear();
  kivtest::TextSurface first(100, 100);
  missing->Paint(&first, RECT{0, 0, 100, 100}, true, nullptr);
  EXPECT_EQ(first.At(50, 50), 0xFF102030u);
  EXPECT_TRUE(notifier.heard.empty());
  EXPECT_EQ(missing->GetPictureBitmap(), nullptr);

  ASSERT_TRUE(kivtest::WriteBytes(folder / L"later.png",
                                  kivtest::MakePng(10, 10, std::vector<uint32_t>(100, 0xFFFF0000))));
  kivtest::TextSurface second(100, 100);
  // No explicit load here: the second paint has to try the file again by itself, which fails if
  // the first miss is remembered.
  missing->Paint(&second, RECT{0, 0, 100, 100}, true, nullptr);
  EXPECT_TRUE(missing->IsPictureLoaded());
  EXPECT_EQ(second.At(50, 50) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PictureLooks, AnEmptyAlphaTakesTheBrightestChannelOnlyInsideThePicture) {
  // Right-aligned and wider than the control, the image's rectangle reaches 50 pixels into the
  // neighbour on the left, whose dark opaque pixels must keep their alpha.
  CPictureUI* picture =
      Picture({{L"image", WriteImage(150, 100, 0xFF802010)}, {L"align", L"right"}, {L"alpha", L""}},
              RECT{50, 0, 150, 100});
  // The backdrop is opaque with 0x10 as its brightest channel, so an alpha pass that strayed
  // outside the control would turn 0xFF into 0x10 there. Inside, 0xFF802010 must end with alpha
  // 0x80. The point at x 10 is within the image's rectangle but outside the control; x 175 is
  // outside both.
  kivtest::TextSurface surface(200, 100, 0xFF101010);
  picture->Paint(&surface, RECT{0, 0, 200, 100}, true, nullptr);
  EXPECT_EQ(surface.At(100, 50) >> 24, 0x80u);
  EXPECT_EQ(surface.At(10, 50), 0xFF101010u);
  EXPECT_EQ(surface.At(175, 50), 0xFF101010u);
}

TEST_F(PictureLooks, TheLocalSurfaceTurnsBlendsAndTakesTheMask) {
  // The image has the size of the controls below, so nothing is scaled, and the sampled points
  // stay well away from the seam at x 50.
  const std::wstring halves = WriteImage(100, 60, 0xFFFF0000, 0xFF0000FF);
  CPictureUI* turned = Picture(
      {{L"image", halves}, {L"localdc", L"true"}, {L"localrotation", L"true"}, {L"rotationangle", L"180"}},
      RECT{0, 0, 100, 60});
  kivtest::TextSurface surface(100, 60);
  turned->Paint(&surface, RECT{0, 0, 100, 60}, true, nullptr);
  // Half a turn swaps the sides: blue, drawn on the right, now shows at x 15, and red at x 85.
  EXPECT_EQ(surface.At(15, 30) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(surface.At(85, 30) & 0xFFFFFF, 0xFF0000u);

  CPictureUI* faded =
      Picture({{L"image", halves}, {L"localdc", L"true"}, {L"localalpha", L"128"}}, RECT{0, 0, 100, 60});
  kivtest::TextSurface half(100, 60);
  faded->Paint(&half, RECT{0, 0, 100, 60}, true, nullptr);
  EXPECT_TRUE(NearAlpha(half.At(20, 30), 128)) << std::hex << half.At(20, 30);

  // The mask is a plain colour image built from its description, so it needs no file in the
  // scratch folder.
  ASSERT_NE(Resources()->AddImageFromBuffer(L"<Image name=\"greenmask\" imagetype=\"color\" "
                                            L"imagecolor=\"#FF00FF00\" colorimagewidth=\"100\" "
                                            L"colorimageheight=\"60\"/>"),
            nullptr);
  // The mask takes effect through the local surface alone: there the red half turns green, while
  // direct painting leaves it red.
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local surface" : "direct");
    CPictureUI* masked =
        Picture({{L"image", halves}, {L"localdc", local ? L"true" : L"false"}, {L"maskimage", L"greenmask"}},
                RECT{0, 0, 100, 60});
    kivtest::TextSurface painted(100, 60);
    masked->Paint(&painted, RECT{0, 0, 100, 60}, true, nullptr);
    EXPECT_EQ(painted.At(20, 30) & 0xFFFFFF, local ? 0x00FF00u : 0xFF0000u);
  }
}
