/*
 * Checks a button split into a main part and a sub button on its right, where the sub button opens
 * a popup window. Clicks at points of either part are compared with the notifications heard, the
 * pushed state and the popup the control holds. Counting the thread's windows by class shows
 * whether a popup really exists or is gone. Other tests paint the control with plain coloured
 * images, so that one pixel tells which image, icon or border covers it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/SplitButtonUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

constexpr RECT kPlace = {0, 0, 120, 40};

// Returning TRUE keeps the enumeration going through every window. The buffer starts zeroed, so a
// failed call leaves an empty name.
BOOL CALLBACK CountIfClass(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<std::pair<const wchar_t*, int>*>(data);
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  search->second += ::wcscmp(name, search->first) == 0;
  return TRUE;
}

// The windows of one class on this thread.
int WindowsOfClass(const wchar_t* className) {
  // The pair carries the wanted name in and the count out through the LPARAM; it lives on the
  // stack, which is enough because the enumeration ends before the call returns.
  std::pair<const wchar_t*, int> search = {className, 0};
  ::EnumThreadWindows(::GetCurrentThreadId(), CountIfClass, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// Split buttons whose images are opaque squares, and whose sub popup is a layout of a scratch
// folder.
class SplitButton : public ControlWindowTest {
 protected:
  // The base setup comes first, because the window it provides is shown here. The image and layout
  // files are written before the folder becomes the resource path, and the tests then name them
  // without a folder.
  void SetUp() override {
    ControlWindowTest::SetUp();
    const std::pair<const wchar_t*, uint32_t> images[] = {{L"white.png", 0xFFFFFFFF},
                                                          {L"red.png", 0xFFFF0000},
                                                          {L"blue.png", 0xFF0000FF},
                                                          {L"green.png", 0xFF00FF00}};
    for (const auto& image : images)
      ASSERT_TRUE(kivtest::WriteBytes(folder / image.first,
                                      kivtest::MakePng(8, 8, std::vector<uint32_t>(64, image.second))));
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"sub.kiv",
                                    "<VerOzo><Window><Panel name=\"subroot\" width=\"60\" height=\"40\"/>"
                                    "</Window></VerOzo>"));
    Resources()->SetResourcePath(folder.Path().c_str());
    ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    root->RemoveAll(true);
    // Windows closed by the removal may go only when their messages are handled, so the messages
    // are pumped before counting. Each test thus also checks that no popup or dialog is left
    // behind.
    kivtest::PumpMessages();
    EXPECT_EQ(WindowsOfClass(L"PopupWnd"), 0);
    EXPECT_EQ(WindowsOfClass(L"KivDialog"), 0);
    ControlWindowTest::TearDown();
  }
  CSplitButtonUI* Make(std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    auto* split = new CSplitButtonUI;
    // Attributes are set before the control is placed, so it enters the window with its final
    // widths and images.
    for (const auto& attribute : attributes) split->SetAttribute(attribute.first, attribute.second);
    return Place(split, kPlace);
  }
  std::unique_ptr<kivtest::TextSurface> Painted(CControlUI* control) {
    // The surface is 20 rows taller than the control, and every pixel that nothing paints stays 0.
    auto surface = std::make_unique<kivtest::TextSurface>(120, 60);
    control->Paint(surface.get(), RECT{0, 0, 120, 60}, true, nullptr);
    return surface;
  }
  std::vector<std::pair<UINT, WPARAM>> SplitCodes() const { return notifier.Between(1001, 1008); }

  kivtest::ScratchFolder folder;
};

TEST_F(SplitButton, IsClass16AndItsSubButtonWidthFollowsTheControl) {
  CSplitButtonUI* split = Make();
  EXPECT_EQ(split->GetClassID(), UICLASSID_SPLITBUTTON);
  EXPECT_TRUE(split->IsClassID(16));
  // The ID test matches only the control's own class, although the class names and interfaces
  // below include Button.
  EXPECT_FALSE(split->IsClassID(UICLASSID_BUTTON));
  const wchar_t* classes[] = {L"SplitButton", L"Button", L"Label", L"Control"};
  for (int level = 0; level < 4; ++level) EXPECT_STREQ(split->GetClass(level), classes[level]);
  EXPECT_EQ(split->GetClass(4), nullptr);
  EXPECT_EQ(split->GetInterface(L"SplitButton"), split);
  EXPECT_EQ(split->GetInterface(L"Button"), static_cast<CButtonUI*>(split));

  const struct {
    const wchar_t* width;
    int expected;
    RECT sub;
  } cases[] = {
      {nullptr, 10, {109, 0, 120, 40}},
      {L"-1", 60, {59, 0, 120, 40}},
      {L"25", 25, {94, 0, 120, 40}},
      {L"0", 0, {120, 0, 120, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.width ? c.width : L"default"));
    root->RemoveAll(true);
    split = c.width ? Make({{L"subbuttonwidth", c.width}}) : Make();
    EXPECT_EQ(split->GetSubButtonWidth(), c.expected);
    const RECT sub = split->GetSubButtonPos();
    EXPECT_TRUE(::EqualRect(&sub, &c.sub));
  }
}

TEST_F(SplitButton, EachPartNotifiesItsPressAndRelease) {
  CSplitButtonUI* split = Make({{L"popupwindowtype", L"3"}, {L"subpopupwindowxmlfile", L"sub.kiv"}});
  Click(split, POINT{20, 20});
  // Activate, press and click come in this order for either part; only the press carries 1.
  const std::vector<std::pair<UINT, WPARAM>> main = {
      {UINOTIFY_SPLITMAINACTIVATE, 0}, {UINOTIFY_SPLITMAINPRESS, 1}, {UINOTIFY_SPLITMAINCLICK, 0}};
  EXPECT_EQ(SplitCodes(), main);
  EXPECT_EQ(split->GetPopupWindow(), nullptr);
  EXPECT_FALSE(split->IsStatus(UISTATE_PUSHED));

  notifier.heard.clear();
  Send(split, UIEVENT_BUTTONDOWN, POINT{115, 20}, 0, UIKEY_LBUTTON);
  // The popup opens on the press already, before the button is released.
  ASSERT_NE(split->GetPopupWindow(), nullptr);
  EXPECT_EQ(WindowsOfClass(L"PopupWnd"), 1);
  Send(split, UIEVENT_BUTTONUP, POINT{115, 20});
  const std::vector<std::pair<UINT, WPARAM>> sub = {
      {UINOTIFY_SPLITSUBACTIVATE, 0}, {UINOTIFY_SPLITSUBPRESS, 1}, {UINOTIFY_SPLITSUBCLICK, 0}};
  EXPECT_EQ(SplitCodes(), sub);
  // While the popup is open the sub button and the control stay pushed.
  EXPECT_TRUE(split->IsStatus(UISTATE_PUSHED));
  EXPECT_TRUE(split->GetSubPartState() & UISTATE_PUSHED);

  // Losing the focus closes a popup window; the main part then works as before.
  Send(split, UIEVENT_KILLFOCUS);
  EXPECT_EQ(split->GetPopupWindow(), nullptr);
  // The control lets go of the popup at once, but its window disappears only after the messages
  // have been handled.
  kivtest::PumpMessages();
  EXPECT_EQ(WindowsOfClass(L"PopupWnd"), 0);
  notifier.heard.clear();
  Click(split, POINT{20, 20});
  EXPECT_EQ(SplitCodes(), main);
}

TEST_F(SplitButton, AHandlerOfTheSubPressKeepsThePopupClosed) {
  CSplitButtonUI* split = Make({{L"popupwindowtype", L"3"}, {L"subpopupwindowxmlfile", L"sub.kiv"}});
  // The notifier answers this code as handled, and that replaces the control's own popup.
  notifier.answerCode = UINOTIFY_SPLITSUBPRESS;
  Click(split, POINT{115, 20});
  EXPECT_EQ(split->GetPopupWindow(), nullptr);
  EXPECT_EQ(WindowsOfClass(L"PopupWnd"), 0);
  EXPECT_FALSE(split->IsStatus(UISTATE_PUSHED));
}

TEST_F(SplitButton, WithoutWidthTheWholeControlIsTheMainPart) {
  CSplitButtonUI* split = Make({{L"subbuttonwidth", L"0"},
                                {L"popupwindowtype", L"3"},
                                {L"subpopupwindowxmlfile", L"sub.kiv"},
                                {L"normalimage", L"white.png"},
                                {L"subnormalimage", L"red.png"},
                                {L"bordercolor", L"#FF0000FF"},
                                {L"bordersize", L"2"}});
  // Even the last column belongs to the main part, so no popup opens although a layout is set.
  Click(split, POINT{119, 20});
  EXPECT_EQ(SplitCodes().size(), 3u);
  EXPECT_EQ(SplitCodes()[1].first, UINOTIFY_SPLITMAINPRESS);
  EXPECT_EQ(split->GetPopupWindow(), nullptr);
  auto surface = Painted(split);
  EXPECT_EQ(surface->At(115, 20), 0xFFFFFFFFu);
  // One border around the whole control, none at a sub button's left edge.
  EXPECT_EQ(surface->At(119, 20), 0xFF0000FFu);
  // x 109 is where a sub button of the default width would begin.
  EXPECT_EQ(surface->At(109, 20), 0xFFFFFFFFu);

  root->RemoveAll(true);
  // The same images with the default width: now the right end shows the sub image.
  split = Make({{L"normalimage", L"white.png"}, {L"subnormalimage", L"red.png"}});
  surface = Painted(split);
  EXPECT_EQ(surface->At(20, 20), 0xFFFFFFFFu);
  EXPECT_EQ(surface->At(115, 20), 0xFFFF0000u);
}

TEST_F(SplitButton, ASecondSubPressLeavesAModalDialogAndRaisesAModelessOne) {
  CSplitButtonUI* split = Make({{L"popupwindowtype", L"2"}, {L"subpopupwindowxmlfile", L"sub.kiv"}});
  Click(split, POINT{115, 20});
  CKivWnd* dialog = split->GetPopupWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowsOfClass(L"KivDialog"), 1);
  Click(split, POINT{115, 20});
  // The second press finds the dialog still open and keeps it; the same pointer and a count of one
  // show that none was added.
  EXPECT_EQ(split->GetPopupWindow(), dialog);
  EXPECT_EQ(WindowsOfClass(L"KivDialog"), 1);
  // Losing the focus closes a modeless dialog too.
  Send(split, UIEVENT_KILLFOCUS);
  EXPECT_EQ(split->GetPopupWindow(), nullptr);
  kivtest::PumpMessages();

  // A modal dialog runs its own loop, so the open one is stood in for by a window the control
  // owns; the second press must neither replace it nor open another.
  split->SetPopupWindowType(1);
  kivtest::TestWindow modal;
  ASSERT_TRUE(modal.Open());
  // The window is tied to the control from both sides, as its owner and as its current popup.
  modal.SetOwnerControl(split);
  split->SetPopupWindow(&modal);
  Click(split, POINT{115, 20});
  EXPECT_EQ(split->GetPopupWindow(), &modal);
  EXPECT_EQ(WindowsOfClass(L"KivDialog"), 0);
  Send(split, UIEVENT_KILLFOCUS);
  // Unlike the popup window and the modeless dialog, a modal one stays open when the focus is
  // lost.
  EXPECT_EQ(split->GetPopupWindow(), &modal);
  EXPECT_TRUE(modal.IsWindow());
  // The local window ends with this test while the control lives on until TearDown, so the control
  // must let go of it first.
  split->SetPopupWindow(nullptr);
}

TEST_F(SplitButton, IconsKeepToTheirPartsAndTheirPaddings) {
  // An icon width of 0 lets the main icon fill its whole part, so a pixel anywhere inside shows
  // it.
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> base = {
      {L"enablesubicon", L"true"},  {L"subbuttonwidth", L"20"},       {L"iconwidth", L"0"},
      {L"normalicon", L"blue.png"}, {L"subnormalicon", L"green.png"}, {L"subdisabledicon", L"red.png"}};
  // Main icon over (0, 0, 100, 40); the sub icon over the sub button (99, 0, 120, 40).
  CSplitButtonUI* split = Make(base);
  auto plain = Painted(split);
  EXPECT_EQ(plain->At(50, 20), 0xFF0000FFu);
  EXPECT_EQ(plain->At(110, 20), 0xFF00FF00u);
  split->Enable(false);
  auto disabled = Painted(split);
  EXPECT_EQ(disabled->At(110, 20), 0xFFFF0000u);
  // The main part has no disabled icon here and keeps its normal one, while the sub part changes
  // to red.
  EXPECT_EQ(disabled->At(50, 20), 0xFF0000FFu);

  struct Padded {
    const wchar_t* key;
    POINT main;
    POINT sub;
  };
  // Each padding of 10 on the left and top uncovers its own icon's corner only.
  const Padded cases[] = {{L"subiconpadding", {5, 5}, {104, 5}}, {L"iconpadding", {5, 5}, {104, 5}}};
  for (const Padded& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key);
    root->RemoveAll(true);
    // Each case starts from a copy of the base list, so only one padding is in force at a time.
    auto attributes = base;
    attributes.push_back({c.key, L"10,10,0,0"});
    split = Make(attributes);
    auto surface = Painted(split);
    const bool subPadded = ::wcscmp(c.key, L"subiconpadding") == 0;
    // A padding of 10 moves an icon's corner past the point 5 pixels in, and 0 means nothing was
    // painted there. For the sub button, which starts at x 99, that point is x 104.
    EXPECT_EQ(surface->At(c.main.x, c.main.y), subPadded ? 0xFF0000FFu : 0u);
    EXPECT_EQ(surface->At(c.sub.x, c.sub.y), subPadded ? 0u : 0xFF00FF00u);
  }
}

}  // namespace
