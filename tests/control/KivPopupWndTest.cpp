/*
 * Opens real popup windows and checks where they are placed, how large they become and what closes
 * them. The fixture creates a popup without a layout, gives it a root built in code and keeps both
 * pointer and handle, because a popup is deleted together with its window. Placement tests set
 * sizes and alignment first, then call PlaceAt and read the rectangle back from Windows. The
 * closing test sends a message or notification and collects the posted WM_CLOSE codes. The last
 * test works without the fixture and checks which window owns the box that reports a wrong layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "ControlTestSupport.h"
#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/KivPopupWnd.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::PlacedControl;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// A popup that counts its instances and takes its sizes from the test.
class CountedPopup : public CKivPopupWnd {
 public:
  CountedPopup(CControlUI* owner) : CKivPopupWnd(owner, nullptr, nullptr) { ++Instances(); }
  ~CountedPopup() override { --Instances(); }
  // One count is shared by all popups of the process, so the fixture compares it with its value at
  // SetUp instead of with zero.
  static int& Instances() {
    static int count = 0;
    return count;
  }
  // A zero leaves that side open: as initial size it takes the root's size, as minimum or maximum
  // it sets no limit.
  void SetSizes(SIZE init, SIZE min = {}, SIZE max = {}) {
    m_szInit = init;
    m_szMin = min;
    m_szMax = max;
  }
  // Sizes and places the popup as ShowPopupWindow does, without showing it.
  RECT PlaceAt(POINT point) {
    // UpdateWindowSize takes no point, so the point must be stored before the call.
    m_ptCustom = point;
    UpdateWindowSize();
    RECT rc = {};
    ::GetWindowRect(GetHWND(), &rc);
    return rc;
  }
};

// The primary monitor's area without the taskbar. It differs between machines, so expected
// positions are computed from it.
RECT WorkArea() {
  MONITORINFO info = {};
  // GetMonitorInfoW fails unless the structure's size is set beforehand.
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

class Popup : public testing::Test {
 protected:
  void SetUp() override { start = CountedPopup::Instances(); }
  void TearDown() override {
    // Closes that are still queued run first, so the loop finds only windows that nothing has
    // closed.
    kivtest::PumpMessages();
    // The pointer serves only as a map key and is not dereferenced, because the popup may already
    // be deleted. If a later popup got the same address, its handle replaced one whose window was
    // already gone.
    for (CountedPopup* popup : opened)
      if (::IsWindow(handles[popup])) ::DestroyWindow(handles[popup]);
    EXPECT_EQ(CountedPopup::Instances(), start);
  }
  // A popup with a panel root of 60 x 40 built in code.
  CountedPopup* Open(CControlUI* owner) {
    // Destroying the window deletes the popup, so it must live on the heap and no test deletes it.
    // The instance check in TearDown relies on this.
    CountedPopup* popup = new CountedPopup(owner);
    EXPECT_NE(popup->CreatePopupWindow(), nullptr);
    // No layout was named: the window exists without content.
    EXPECT_FALSE(popup->IsCreateOK());
    TestContainer* root = new TestContainer;
    root->SetFixedWidth(60);
    root->SetFixedHeight(40);
    popup->AttachClientUI(root);
    popup->SetSizes({60, 40});
    opened.push_back(popup);
    // Read while the popup is certain to be alive; TearDown can no longer ask it.
    handles[popup] = popup->GetHWND();
    return popup;
  }

  int start = 0;
  std::vector<CountedPopup*> opened;
  std::map<CountedPopup*, HWND> handles;
  PlacedControl owner{RECT{100, 200, 180, 224}};
};

}  // namespace

TEST_F(Popup, AlignmentTablePlacesBesideTheOwner) {
  const RECT work = WorkArea();
  // Types 0 and 21 centre the popup in the work area. With a work area from 0 to 1920 the left
  // edge is (1920 - 60) / 2 = 930.
  const int centreX = work.left + (work.right - work.left - 60) / 2;
  const int centreY = work.top + (work.bottom - work.top - 40) / 2;
  // The other types combine owner edges with the popup's size, then add the offset. Type 4 ends at
  // the owner's right and sits above it: x = 180 - 60 + 3 = 123, y = 200 - 40 + 4 = 164. Type 7
  // lines up both right and bottom edges: y = 224 - 40 + 4 = 188. Type 30 ignores the owner's
  // rectangle and uses the custom point: 12 + 3 and 12 + 4.
  struct Case {
    UINT type;
    POINT expected;
  };
  // Owner (100, 200, 180, 224), popup 60 x 40, offset (3, 4) on every type but 0.
  const Case cases[] = {
      {0, {centreX, centreY}}, {1, {103, 204}},
      {2, {123, 204}},         {3, {103, 164}},
      {4, {123, 164}},         {5, {43, 204}},
      {6, {183, 204}},         {7, {123, 188}},
      {8, {103, 188}},         {9, {103, 228}},
      {10, {123, 228}},        {11, {103, 188}},
      {12, {123, 188}},        {21, {centreX + 3, centreY + 4}},
      {30, {15, 16}},
  };
  CountedPopup* popup = Open(&owner);
  POINT offset = {3, 4};
  popup->EnableWindowAlign(true);
  popup->SetWindowAlignOffset(offset);
  for (const Case& c : cases) {
    popup->SetWindowAlignType(c.type);
    const RECT rc = popup->PlaceAt({12, 12});
    EXPECT_EQ(rc.left, c.expected.x) << "type " << c.type;
    EXPECT_EQ(rc.top, c.expected.y) << "type " << c.type;
    EXPECT_EQ(rc.right - rc.left, 60);
    EXPECT_EQ(rc.bottom - rc.top, 40);
  }
}

TEST_F(Popup, TypeOneIsRaisedToTheWorkAreaBottom) {
  const RECT work = WorkArea();
  // The owner's top is 10 above the work area's bottom. A popup 40 high starting there would reach
  // 30 below it, so it has to move up by 30.
  PlacedControl low(RECT{100, work.bottom - 10, 180, work.bottom});
  CountedPopup* popup = Open(&low);
  popup->EnableWindowAlign(true);
  popup->SetWindowAlignType(UIALIGN_LEFT2DOWN);
  EXPECT_EQ(popup->PlaceAt({0, 0}).bottom, work.bottom);
}

TEST_F(Popup, WithoutOwnerTheCustomPointStandsWithoutOffset) {
  CountedPopup* popup = Open(nullptr);
  POINT offset = {3, 4};
  popup->EnableWindowAlign(true);
  popup->SetWindowAlignOffset(offset);
  // With no owner to align to, these types all fall back to the custom point. Type 30 differs from
  // the owner case too: the offset (3, 4) is left out, so the result is (15, 25) and not (18, 29).
  for (UINT type : {1u, 9u, 12u, 30u}) {
    popup->SetWindowAlignType(type);
    const RECT rc = popup->PlaceAt({15, 25});
    EXPECT_EQ(rc.left, 15) << "type " << type;
    EXPECT_EQ(rc.top, 25) << "type " << type;
  }
}

TEST_F(Popup, WithoutAlignmentItOpensUpwardsNearTheBottom) {
  const RECT work = WorkArea();
  CountedPopup* popup = Open(nullptr);
  popup->SetSizes({60, 100});
  // Only 10 pixels remain below the point for a height of 100, so the popup's bottom goes to the
  // point instead of its top. The x position has room and stays.
  const RECT rc = popup->PlaceAt({200, work.bottom - 10});
  EXPECT_EQ(rc.top, work.bottom - 10 - 100);
  EXPECT_EQ(rc.left, 200);
  // The same happens sideways: 10 pixels are too few for a width of 60, so the right edge goes to
  // the point.
  EXPECT_EQ(popup->PlaceAt({work.right - 10, 50}).left, work.right - 10 - 60);
}

TEST_F(Popup, InitialSizeZeroTakesTheRootsSizeThenTheLimits) {
  CountedPopup* popup = Open(nullptr);
  popup->SetSizes({0, 0});
  RECT rc = popup->PlaceAt({10, 10});
  EXPECT_EQ(rc.right - rc.left, 60);
  EXPECT_EQ(rc.bottom - rc.top, 40);
  // The width starts as the root's 60 and is raised to the minimum 80. The height starts at 30 and
  // is cut to the maximum 20.
  popup->SetSizes({0, 30}, {80, 0}, {0, 20});
  rc = popup->PlaceAt({10, 10});
  EXPECT_EQ(rc.right - rc.left, 80);
  EXPECT_EQ(rc.bottom - rc.top, 20);
}

TEST_F(Popup, ClosesOnKeysFocusAndNotifications) {
  HWND other =
      ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; what they need comes
    // in as parameters.
    void (*act)(CountedPopup&, HWND other, CControlUI& item, CControlUI& stranger);
    UINT expected;  // 0: stays open
  };
  const Case cases[] = {
      {"escape",
       [](CountedPopup& p, HWND, CControlUI&, CControlUI&) { p.SendMessageW(WM_KEYDOWN, VK_ESCAPE); }, 2},
      {"return",
       [](CountedPopup& p, HWND, CControlUI&, CControlUI&) { p.SendMessageW(WM_KEYDOWN, VK_RETURN); }, 8},
      {"other key", [](CountedPopup& p, HWND, CControlUI&, CControlUI&) { p.SendMessageW(WM_KEYDOWN, 'A'); },
       0},
      {"focus to another window",
       [](CountedPopup& p, HWND o, CControlUI&, CControlUI&) { p.SendMessageW(WM_KILLFOCUS, WPARAM(o)); }, 2},
      {"focus to its own child",
       [](CountedPopup& p, HWND, CControlUI&, CControlUI&) {
         // WM_KILLFOCUS carries the window that gets the focus. A child of the popup counts as
         // inside it, so the popup stays open.
         HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, p.GetHWND(), nullptr,
                                        nullptr, nullptr);
         p.SendMessageW(WM_KILLFOCUS, WPARAM(child));
       },
       0},
      {"close notification from item",
       [](CountedPopup& p, HWND, CControlUI& item, CControlUI&) {
         // The code and the sender's name must both match the closenotify attributes set in the
         // loop. The stranger sends the same 302 and is refused because of its name.
         tagUINOTIFY notify = {302, &item, 0, {}, 0, 0, nullptr};
         EXPECT_TRUE(p.HandleNotify(notify));
       },
       8},
      {"close notification from another",
       [](CountedPopup& p, HWND, CControlUI&, CControlUI& stranger) {
         tagUINOTIFY notify = {302, &stranger, 0, {}, 0, 0, nullptr};
         EXPECT_FALSE(p.HandleNotify(notify));
       },
       0},
      {"close button click",
       [](CountedPopup& p, HWND, CControlUI&, CControlUI&) {
         RecordingControl button(L"btnclose");
         tagUINOTIFY notify = {UINOTIFY_CLICK, &button, 0, {}, 0, 0, nullptr};
         EXPECT_TRUE(p.HandleNotify(notify));
       },
       8},
  };
  for (const Case& c : cases) {
    std::vector<kivtest::Seen> log;
    // A fresh owner for each case, so its log of closed notifications starts empty.
    PlacedControl popupOwner(RECT{0, 0, 10, 10});
    RecordingControl item(L"item");
    RecordingControl stranger(L"stranger");
    CountedPopup* popup = Open(&popupOwner);
    popup->SetAttribute(L"closenotify", L"true");
    popup->SetAttribute(L"closenotifyid", L"302");
    popup->SetAttribute(L"closenotifyname", L"item");
    popup->SetCloseButtonName(L"btnclose");
    // Taken before the action, because the popup is gone once its close is dispatched and only the
    // handle can be used from there on.
    const HWND hwnd = popup->GetHWND();
    c.act(*popup, other, item, stranger);
    std::vector<WPARAM> codes;
    MSG msg;
    // Filtering by window and message leaves unrelated messages queued. Dispatching inside the
    // loop lets the close take effect, and a second WM_CLOSE would show up as an extra code.
    while (::PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) {
      codes.push_back(msg.wParam);
      ::PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE);
      ::DispatchMessageW(&msg);
    }
    // A popup that stays open must be destroyed here by hand, before its owner control on the
    // stack goes out of scope and before the instances are counted.
    if (c.expected == 0) {
      EXPECT_TRUE(codes.empty()) << c.what;
      EXPECT_EQ(popupOwner.Count('N', UINOTIFY_WINDOWCLOSED), 0) << c.what;
      EXPECT_TRUE(::IsWindow(hwnd)) << c.what;
      ::DestroyWindow(hwnd);
    } else {
      EXPECT_EQ(codes, std::vector<WPARAM>{c.expected}) << c.what;
      ASSERT_EQ(popupOwner.Count('N', UINOTIFY_WINDOWCLOSED), 1) << c.what;
      for (const kivtest::Seen& seen : popupOwner.Log())
        if (seen.code == UINOTIFY_WINDOWCLOSED) {
          // The owner is told the same code that WM_CLOSE carried.
          EXPECT_EQ(seen.lParam, LPARAM(c.expected)) << c.what;
        }
      // WM_CLOSE reached the previous procedure, which destroyed the window and so the popup.
      EXPECT_FALSE(::IsWindow(hwnd)) << c.what;
    }
    EXPECT_EQ(CountedPopup::Instances(), start) << c.what;
  }
  ::DestroyWindow(other);
}

// A layout with a wrong root is reported in a plain box while the window waits below it; the box
// belongs to the shown window the user was using, which Windows keeps from input until it closes.
TEST(PopupBoxes, AWrongLayoutsBoxBelongsToTheShownWindowItInterrupts) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"popup.kiv", "<KivFrame/>"));
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"frame.kiv", "<VerOzo><Window/></VerOzo>"));
  auto* root = new TestContainer;
  RecordingControl* opener = root->Add(new RecordingControl(L"opener"));
  auto* frame = root->Add(new CFramePanelUI);
  kivtest::TestWindow host(root);
  ASSERT_NE(host.Open(), nullptr);
  host.GetResourceManager()->SetResourcePath(folder.Path().c_str());
  frame->GetLocalResourceManager()->SetResourcePath(folder.Path().c_str());
  ::ShowWindow(host.GetHWND(), SW_SHOWNOACTIVATE);
  const struct {
    const char* what;
    std::function<void()> load;
  } cases[] = {
      // The pop-up's layout loads while its own window is still being made and not shown.
      {"a pop-up opened from the window",
       [&] {
         // The popup is released through its window, so the handle is destroyed below and the
         // object is not deleted directly.
         auto* popup = new CKivPopupWnd(opener, nullptr, L"popup.kiv");
         const HWND made = popup->CreatePopupWindow();
         EXPECT_FALSE(popup->IsCreateOK());
         if (made) ::DestroyWindow(made);
       }},
      {"a frame panel of the window",
       [&] {
         frame->SetAttribute(L"src", L"frame.kiv");
         EXPECT_FALSE(frame->LoadFromSourceFile(true));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly one box is expected in both cases, so each case needs a recording of its own.
    kivtest::RecordSystemBoxes boxes;
    c.load();
    ASSERT_EQ(kivtest::RecordSystemBoxes::Boxes().size(), 1u);
    EXPECT_EQ(kivtest::RecordSystemBoxes::Boxes()[0].owner, host.GetHWND());
  }
  kivtest::PumpMessages();
}
