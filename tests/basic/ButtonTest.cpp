/*
 * Drives button controls with synthetic input events and checks what comes out: notifications
 * reaching the window, status bits, painted pixels, the system cursor, and the computed icon and
 * text places. Tests place a new button under the fixture's root panel, send it events, then
 * compare. Paint tests go through ButtonLooks, whose images lie in a scratch folder set as the
 * resource path. Fades advance by timer events sent by hand, so the tests do not wait on real
 * time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/core/ResourceManager.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

std::vector<UINT> ButtonCodes(const kivtest::RecordingNotifier& notifier) {
  std::vector<UINT> codes;
  for (UINT code : notifier.Codes())
    if ((code >= 40 && code <= 45) || (code >= 100 && code <= 103)) codes.push_back(code);
  return codes;
}

// A monochrome 32 x 32 cursor file with its hot spot at (1, 1).
std::string MakeCursorFile() {
  std::string bytes;
  auto put16 = [&](unsigned v) { bytes += char(v & 0xFF), bytes += char(v >> 8 & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  // Type 2 marks a cursor file, here with one entry. The data size is 40 + 8 + 128 + 128 = 304
  // bytes, and the data begins at 22, after 6 bytes of header and 16 of entry.
  put16(0), put16(2), put16(1);
  bytes += char(32), bytes += char(32), bytes += char(2), bytes += char(0);
  put16(1), put16(1), put32(40 + 8 + 128 + 128), put32(22);
  // The height is 64 because a cursor stacks two masks of 32 rows. A row of 32 one-bit pixels
  // takes 4 bytes, so a mask takes 128; zeros followed by ones leave the screen beneath unchanged.
  put32(40), put32(32), put32(64), put16(1), put16(1), put32(0), put32(256), put32(0), put32(0), put32(2),
      put32(0);
  put32(0), put32(0xFFFFFF);
  bytes += std::string(128, '\x00');
  bytes += std::string(128, '\xFF');
  return bytes;
}

bool NearAlpha(DWORD pixel, int alpha) { return std::abs(int(pixel >> 24) - alpha) <= 1; }

// Controls whose images are opaque PNG files in a scratch folder the window's resources read.
class ButtonLooks : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    WriteImage(L"white.png", 0xFFFFFFFF);
    WriteImage(L"red.png", 0xFFFF0000);
    Resources()->SetResourcePath(folder.Path().c_str());
  }
  // A failed assertion leaves just this helper, so the test itself would go on without the image.
  void WriteImage(const wchar_t* name, uint32_t argb) {
    ASSERT_TRUE(kivtest::WriteBytes(folder / name, kivtest::MakePng(8, 8, std::vector<uint32_t>(64, argb))));
  }
  // Paints onto a new surface at each call, so an earlier paint cannot add to a translucent one.
  // The default point lies inside the rectangle Place gives by default.
  DWORD PaintedAt(CControlUI* control, int x = 20, int y = 20) {
    kivtest::TextSurface surface(120, 60);
    control->Paint(&surface, RECT{0, 0, 120, 60}, true, nullptr);
    return surface.At(x, y);
  }
  kivtest::ScratchFolder folder;
};

}  // namespace

// A press gives 103, 40, 101, and loses the 40 when status notification is off. A release inside
// adds 41 and 102, while a double click ends with 100. The space key gives the same 101 and 102 as
// the mouse, but needs the keyboard switch on and the button enabled.
TEST_F(ControlWindowTest, ButtonInputSendsItsCodesInOrder) {
  struct Case {
    const char* name;
    bool statusNotify;
    bool keyboard;
    bool enabled;
    std::vector<int> events;
    std::vector<UINT> codes;
  };
  const int down = UIEVENT_BUTTONDOWN, up = UIEVENT_BUTTONUP, dbl = UIEVENT_DBLCLICK;
  const int keyDown = UIEVENT_KEYDOWN, keyUp = UIEVENT_KEYUP;
  const Case cases[] = {
      {"press", true, true, true, {down}, {103, 40, 101}},
      {"press without status", false, true, true, {down}, {103, 101}},
      {"release inside", true, true, true, {down, up}, {103, 40, 101, 41, 102}},
      {"double click", true, true, true, {dbl}, {103, 42, 100}},
      {"space", false, true, true, {keyDown, keyUp}, {103, 101, 102}},
      {"space without keyboard", false, false, true, {keyDown, keyUp}, {}},
      {"space disabled", false, true, false, {keyDown, keyUp, down, up}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = Place(new CButtonUI);
    button->EnableMousStatusNotify(c.statusNotify);
    button->EnableKeyboard(c.keyboard);
    button->Enable(c.enabled);
    notifier.heard.clear();
    for (int type : c.events) Send(button, type, POINT{15, 15}, VK_SPACE, type == down ? UIKEY_LBUTTON : 0);
    EXPECT_EQ(ButtonCodes(notifier), c.codes);
    root->Remove(button, true);
  }
}

TEST_F(ControlWindowTest, ButtonReleasedOutsideStaysPushedUntilAFreeMove) {
  auto* button = Place(new CButtonUI);
  EXPECT_EQ(button->GetTextStyle(), 0x25u);
  EXPECT_TRUE(button->IsMouseEnabled());
  EXPECT_EQ(button->GetClassID(), 8u);
  EXPECT_EQ(button->GetFlags(), 3u);
  Send(button, UIEVENT_BUTTONDOWN, POINT{15, 15}, 0, UIKEY_LBUTTON);
  notifier.heard.clear();
  // The release at (300, 300) misses the rectangle ending at (110, 50), so it sends none of the
  // button's codes and both bits of 0x50 stay set. A move that still reports the left button keeps
  // them; a move without it clears them.
  Send(button, UIEVENT_BUTTONUP, POINT{300, 300});
  EXPECT_TRUE(ButtonCodes(notifier).empty());
  EXPECT_EQ(button->GetStatus() & 0x50, 0x50u);
  Send(button, UIEVENT_MOUSEMOVE, POINT{300, 300}, 0, UIKEY_LBUTTON);
  EXPECT_EQ(button->GetStatus() & 0x50, 0x50u);
  Send(button, UIEVENT_MOUSEMOVE, POINT{300, 300});
  EXPECT_EQ(button->GetStatus() & 0x50, 0u);
  Send(button, UIEVENT_BUTTONDOWN, POINT{15, 15}, 0, UIKEY_LBUTTON);
  button->Enable(false);
  EXPECT_EQ(button->GetStatus(), 0u);
}

TEST_F(ButtonLooks, HoverFadeStepsImagesAndColours) {
  auto* button = Place(new CButtonUI);
  button->SetAttribute(L"anistatus", L"true");
  button->SetAttribute(L"anistartalpha", L"64");
  button->SetAttribute(L"anitotalsteps", L"10");
  button->SetAttribute(L"anielapse", L"5");
  button->SetNormalImage(L"white.png");
  button->SetHotImage(L"white.png");
  EXPECT_TRUE(NearAlpha(PaintedAt(button), 64));

  Send(button, UIEVENT_MOUSEENTER);
  ASSERT_EQ(timers.running.size(), 1u);
  // The recorded value is 10 although anielapse asked for 5. Below, the tenth step leaves the
  // timer running and the eleventh tick ends it.
  EXPECT_EQ(timers.running.begin()->second, 10u);
  Tick(button, 3);
  // After 3 of 10 steps the alpha is 64 + 3/10 of (255 - 64), about 121. On the way back, 3 steps
  // take the same 57 off 255, about 198.
  EXPECT_TRUE(NearAlpha(PaintedAt(button), 121)) << std::hex << PaintedAt(button);
  Tick(button, 7);
  EXPECT_EQ(timers.running.size(), 1u);
  Tick(button);
  EXPECT_TRUE(timers.running.empty());
  Send(button, UIEVENT_MOUSELEAVE);
  Tick(button, 3);
  EXPECT_TRUE(NearAlpha(PaintedAt(button), 198)) << std::hex << PaintedAt(button);

  auto* colours = Place(new CButtonUI);
  colours->SetAttribute(L"anistatus", L"true");
  colours->SetNormalColor(0xFF000000);
  colours->SetHotColor(0xFFFFFFFF);
  EXPECT_EQ(PaintedAt(colours), 0xFF000000u);
  Send(colours, UIEVENT_MOUSEENTER);
  Tick(colours, 3);
  // Channels move by 3/10 of 255: 76, or 0x4C, on the way up, and 255 - 76 = 179, or 0xB3, on the
  // way down.
  EXPECT_EQ(PaintedAt(colours), 0xFF4C4C4Cu);
  Tick(colours, 8);
  EXPECT_EQ(PaintedAt(colours), 0xFFFFFFFFu);
  Send(colours, UIEVENT_MOUSELEAVE);
  Tick(colours, 3);
  EXPECT_EQ(PaintedAt(colours), 0xFFB3B3B3u);

  auto* fresh = Place(new CButtonUI);
  fresh->SetAttribute(L"anistatus", L"true");
  fresh->SetHotColor(0xFFFFFFFF);
  Send(fresh, UIEVENT_MOUSEENTER);
  Tick(fresh);
  // With a hot colour and no normal colour there is nothing to fade from, so the first tick
  // already paints the full hot colour.
  EXPECT_EQ(PaintedAt(fresh), 0xFFFFFFFFu);
}

TEST_F(ButtonLooks, StateImagesFallBackAndFailingOnesAreDropped) {
  auto* button = Place(new CButtonUI);
  button->SetNormalImage(L"red.png");
  Send(button, UIEVENT_BUTTONDOWN, POINT{15, 15}, 0, UIKEY_LBUTTON);
  EXPECT_EQ(PaintedAt(button), 0xFFFF0000u);

  Send(button, UIEVENT_BUTTONUP, POINT{15, 15});
  button->SetHotImage(L"missing.png");
  // The hot state makes the next paint ask for the hot image. Its failed load falls back to the
  // normal image and drops the hot one, so GetHotImage returns null afterwards.
  ASSERT_TRUE(button->IsStatus(UISTATE_HOT));
  EXPECT_EQ(PaintedAt(button), 0xFFFF0000u);
  EXPECT_EQ(button->GetHotImage(), nullptr);
}

TEST_F(ButtonLooks, CursorFilesLoadOnSetCursor) {
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"hand.cur", MakeCursorFile()));
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  auto* button = Place(new CButtonUI);
  button->SetAttribute(L"normalcursor", L"missing.cur");
  Send(button, UIEVENT_SETCURSOR);
  EXPECT_EQ(::GetCursor(), hand);
  button->SetAttribute(L"normalcursor", L"hand.cur");
  Send(button, UIEVENT_SETCURSOR);
  EXPECT_NE(::GetCursor(), hand);
  EXPECT_NE(::GetCursor(), nullptr);
}

TEST_F(ControlWindowTest, IconAreaAndTextPlaceFollowTheTextModel) {
  struct Case {
    const wchar_t* model;
    bool showText;
    const wchar_t* iconSize;
    SIZE expected;
  };
  // An icon size of 0 takes the room the text leaves, less 4: 100 - 50 - 4 = 46 wide beside it, 40
  // - 16 - 4 = 20 high with the text at the bottom. Hidden text leaves the whole 100 x 40, overlay
  // gives an empty area, and unset size attributes give 16 x 16.
  const Case cases[] = {
      {L"right", true, L"0", {46, 40}},    {L"bottom", true, L"0", {100, 20}},
      {L"overlay", true, L"0", {0, 0}},    {L"right", false, L"0", {100, 40}},
      {L"right", true, nullptr, {16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.model).size() << " " << c.showText);
    auto* button = Place(new CButtonUI, RECT{0, 0, 100, 40});
    button->SetText(L"Kiv");
    button->SetNormalIcon(L"icon.png");
    button->SetAttribute(L"textmodel", c.model);
    button->EnableTextShow(c.showText);
    if (c.iconSize) {
      button->SetAttribute(L"iconwidth", c.iconSize);
      button->SetAttribute(L"iconheight", c.iconSize);
    }
    button->SetTextSize(50, 16);
    const SIZE area = button->RefreshIconSize();
    EXPECT_EQ(area.cx, c.expected.cx);
    EXPECT_EQ(area.cy, c.expected.cy);
    root->Remove(button, true);
  }

  auto* pushedOnly = Place(new CButtonUI, RECT{0, 0, 100, 40});
  EXPECT_FALSE(pushedOnly->IsHasIcon());
  pushedOnly->SetPushedIcon(L"icon.png");
  EXPECT_TRUE(pushedOnly->IsHasIcon());

  auto* beside = Place(new CButtonUI, RECT{0, 0, 100, 40});
  beside->SetText(L"Kiv");
  beside->SetNormalIcon(L"icon.png");
  beside->SetAttribute(L"textmodel", L"right");
  beside->SetAttribute(L"iconwidth", L"16");
  beside->SetTextSize(50, 16);
  beside->RefreshTextPos();
  // An icon of 16 and a text of 50 leave 34 of the 100; half of that in front plus the icon gives
  // 17 + 16 = 33.
  EXPECT_EQ(beside->GetTextX(), 33);

  auto* left = Place(new CButtonUI, RECT{0, 0, 100, 40});
  left->SetText(L"Kiv");
  left->SetNormalIcon(L"icon.png");
  left->SetAttribute(L"textmodel", L"left");
  left->EnableEstimateWidth(true);
  left->SetTextSize(50, 16);
  EXPECT_EQ(left->EstimateSize(SIZE{500, 500}).cx, 54);
}

TEST_F(ControlWindowTest, ClosedWindowOfTheButtonEndsItsPress) {
  auto* button = Place(new CButtonUI);
  kivtest::TestWindow owned, other;
  owned.SetOwnerControl(button);
  Send(button, UIEVENT_BUTTONDOWN, POINT{15, 15}, 0, UIKEY_LBUTTON);
  ASSERT_TRUE(button->IsStatus(UISTATE_PUSHED));
  // wParam carries the closed window. A window without this button as owner is turned down and the
  // press goes on; the owned one is answered with true and ends both push and capture.
  tagUINOTIFY closed = {UINOTIFY_WINDOWCLOSED, button, 0, {}, reinterpret_cast<WPARAM>(&other), 0, nullptr};
  EXPECT_FALSE(button->DoNotify(closed));
  EXPECT_TRUE(button->IsStatus(UISTATE_PUSHED));
  closed.wParam = reinterpret_cast<WPARAM>(&owned);
  EXPECT_TRUE(button->DoNotify(closed));
  EXPECT_FALSE(button->IsStatus(UISTATE_PUSHED | UISTATE_CAPTURED));
  EXPECT_EQ(button->GetPopupWindow(), nullptr);
}
