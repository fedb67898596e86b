// The edit box in real windows: the system caret of ordinary windows, the drawn caret of layered
// ones, and the touch keyboard with its placement, keys, Caps Lock and lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "collection/MenuTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/TouchKeyboardUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/MemDC.h"
#include "support/TestText.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::Text;

namespace {

using Keyboard = CEditBoxUI::CTouchKeyboardUI;

// A window holding one edit box at the given client rectangle.
struct EditWindow {
  explicit EditWindow(RECT place = {20, 10, 120, 34}, bool layered = false)
      : window(root = new CHorizPanelUI) {
    edit = new CEditBoxUI;
    root->Add(edit);
    edit->EnableFloat(true);
    edit->SetFloatRect(place);
    // Set before Open, so that the window is already layered, or not, when it is first shown.
    window.EnableLayeredWindow(layered);
    window.Open();
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window.GetHWND(), SW_SHOW);
    kivtest::PumpMessages();
    // Set again once the messages from sizing and showing are handled, so the tests start from
    // exactly this rectangle.
    edit->SetRect(place);
  }
  void Focus() {
    ::SetForegroundWindow(window.GetHWND());
    ::SetFocus(window.GetHWND());
    // The window takes the system focus first; the box then takes the focus among the window's
    // controls. The pump lets messages posted by either step arrive before a test looks.
    edit->SetFocus();
    kivtest::PumpMessages();
  }
  CPaintManager* Paint() { return window.GetPaintManager(); }

  // Must stay declared before window: members are initialized in this order, and the initializer
  // of window assigns root.
  CHorizPanelUI* root;
  kivtest::TestWindow window;
  CEditBoxUI* edit;
};

TEST(EditBoxCaret, OrdinaryWindowUsesTheSystemCaret) {
  EditWindow w;
  w.edit->SetText(L"abc");
  w.Focus();
  ASSERT_EQ(w.Paint()->GetFocus(), w.edit);
  const RECT caret = w.edit->GetCaretRect();
  const RECT item = w.edit->GetRect();
  POINT at = {};
  ASSERT_TRUE(::GetCaretPos(&at));
  // The caret rectangle counts from the box's corner, the system caret from the client area's, so
  // the box's left and top are added. With the box at 20, a caret 5 into it is at 25.
  EXPECT_EQ(at.x, caret.left + item.left);
  EXPECT_EQ(at.y, caret.top + item.top);
  EXPECT_EQ(w.Paint()->GetCaretUI(), nullptr);
}

TEST(EditBoxCaret, LayeredWindowBorrowsTheDrawnCaret) {
  EditWindow w({20, 10, 120, 34}, true);
  ASSERT_TRUE(w.Paint()->IsLayeredWindow());
  w.edit->SetText(L"abc");
  w.Focus();
  CCaretUI* caret = w.Paint()->GetCaretUI();
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->GetOwner(), w.edit);
  EXPECT_TRUE(w.Paint()->IsTimer(w.edit, UICARET_TIMERID));
  // Losing the focus gives the caret back: the object stays with the window, but it has no owner
  // and the box's timer is gone.
  w.Paint()->SetFocus(nullptr);
  EXPECT_EQ(caret->GetOwner(), nullptr);
  EXPECT_FALSE(w.Paint()->IsTimer(w.edit, UICARET_TIMERID));
}

// Counts the clearly red pixels of the area, right and bottom edges excluded. The limits leave
// room for smoothed glyph edges: 0xFF0000 counts, while white fails because its green, 0xFF, is
// not below 0x60.
int RedPixels(const CMemDC& dc, RECT area) {
  int red = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const DWORD pixel = kivtest::SurfacePixel(dc, x, y);
      if (((pixel >> 16) & 0xFF) > 0x80 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60) ++red;
    }
  return red;
}

TEST(EditBoxPaint, InnerTipShowsInsideTheEmptyBox) {
  EditWindow w;
  w.edit->SetToolTipText(L"WWWW");
  w.edit->SetAttribute(L"innertooltip", L"true");
  w.edit->SetAttribute(L"innertiptextcolor", L"#FFFF0000");
  EXPECT_FALSE(w.edit->HasToolTip());
  const RECT item = w.edit->GetRect();
  CMemDC dc;
  ASSERT_TRUE(dc.Create(300, 200));
  w.edit->Paint(&dc, RECT{0, 0, 300, 200}, true, nullptr);
  ::GdiFlush();
  // GDI may hold drawing calls back in a batch, hence the flush before the pixels are read.
  EXPECT_GT(RedPixels(dc, item), 0);
  // A text of its own takes the tip's place.
  w.edit->SetText(L"iiii");
  // A fresh surface, so that red left by the first painting cannot be counted in the second.
  CMemDC again;
  ASSERT_TRUE(again.Create(300, 200));
  w.edit->Paint(&again, RECT{0, 0, 300, 200}, true, nullptr);
  ::GdiFlush();
  EXPECT_EQ(RedPixels(again, item), 0);
}

TEST(EditBoxPaint, ABrokenStateImageIsTriedOnce) {
  EditWindow w;
  w.edit->SetAttribute(L"hotimage", L"missing-hot.png");
  w.edit->SetAttribute(L"backnormalcolor", L"#FF00FF00");
  tagUIEVENT enter = {};
  enter.type = UIEVENT_MOUSEENTER;
  // The event puts the box in the hot state without a real mouse, so the painting below asks for
  // the hot image.
  w.edit->Event(enter);
  CMemDC dc;
  ASSERT_TRUE(dc.Create(300, 200));
  w.edit->Paint(&dc, RECT{0, 0, 300, 200}, true, nullptr);
  ::GdiFlush();
  // The painting that failed to load the image also dropped it, so the next one has nothing to try
  // again.
  EXPECT_EQ(w.edit->GetHotImage(), nullptr);
  // The normal state stands in for it.
  const RECT item = w.edit->GetRect();
  // The mask removes the alpha byte, leaving only the colour to compare. The point lies 2 pixels
  // inside the corner.
  EXPECT_EQ(kivtest::SurfacePixel(dc, item.left + 2, item.top + 2) & 0xFFFFFF, 0x00FF00u);
}

// ---- the touch keyboard ----

std::wstring WriteKeyboardLayout(kivtest::ScratchFolder& folder) {
  // The other tests depend on this layout: its width of 120 is checked by the placement test, the
  // value 65 is the code of the letter A, and the button "other" is there to be a key the keyboard
  // does not handle.
  const std::wstring path = folder / L"keys.kiv";
  kivtest::WriteBytes(path,
                      "<VerOzo><Window size=\"120,40\"><HorizPanel>"
                      "<Button name=\"VKT_ASCII\" uservalue=\"65\"/><Button name=\"vk_clear\"/>"
                      "<Button name=\"VK_RETURN\"/><Button name=\"VK_SPACE\"/><Button name=\"other\"/>"
                      "</HorizPanel></Window></VerOzo>");
  return path;
}

// The low bit of the key state is the toggle; the high bit would only tell whether the key is held
// down.
bool CapsLockOn() { return (::GetKeyState(VK_CAPITAL) & 1) != 0; }

// A press and release flips the lock, so nothing is sent when it already stands as wanted.
// GetKeyState follows the messages this thread has taken, hence the pump before anyone asks again.
void SetCapsLock(bool on) {
  if (CapsLockOn() == on) return;
  ::keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
  ::keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  kivtest::PumpMessages();
}

// Hands the click straight to the keyboard's handler, without mouse input. False means either that
// the layout has no such key or that the handler did not take the click, so a test expecting false
// needs a key that exists.
bool Click(Keyboard* keyboard, const wchar_t* name) {
  CControlUI* key = keyboard->GetPaintManager()->FindControlFromNameHash(name);
  if (!key) return false;
  tagUINOTIFY notify = {UINOTIFY_CLICK, key, 0, {}, 0, 0, nullptr};
  return keyboard->HandleNotify(notify);
}

std::vector<std::string> g_deadCalls;
void RecordDeadCall(const char* member) { g_deadCalls.push_back(member); }

struct KeyboardFixture : ::testing::Test {
  void SetUp() override {
    // The list is global and would otherwise carry entries over from an earlier test.
    g_deadCalls.clear();
    Keyboard::SetDeadCallHook(RecordDeadCall);
    layout = WriteKeyboardLayout(folder);
  }
  // Both hooks are static and outlive the test. Resetting them here also covers a test that a
  // failed ASSERT ended early.
  void TearDown() override {
    Keyboard::SetDeadCallHook(nullptr);
    Keyboard::SetCompositionReader(nullptr);
  }
  // Call before the box gets the focus or is asked to show its keyboard, since the layout file is
  // needed when the keyboard opens.
  void Arm(CEditBoxUI* edit) {
    edit->SetAttribute(L"touchkeboard", L"true");
    edit->SetTouchKeyboardLayoutFile(layout.c_str());
  }
  kivtest::ScratchFolder folder;
  std::wstring layout;
};

TEST_F(KeyboardFixture, PlacedBelowAboveOrRightAligned) {
  const RECT work = kivtest::WorkArea();
  struct Case {
    const char* name;
    int x;
    int y;
    bool above;
    bool rightAligned;
  };
  // The vertical and the horizontal choice are independent, which the last row shows by needing
  // both at once.
  const Case cases[] = {
      {"below", work.left + 10, work.top + 10, false, false},
      {"above near the bottom", work.left + 10, work.bottom - 60, true, false},
      {"right-aligned near the right edge", work.right - 160, work.top + 10, false, true},
      {"both at the corner", work.right - 160, work.bottom - 60, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditWindow w;
    ::SetWindowPos(w.window.GetHWND(), nullptr, c.x, c.y, 150, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    Arm(w.edit);
    w.Focus();
    Keyboard* keyboard = w.edit->GetTouchKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // The box's rectangle is in client coordinates and the keyboard's in screen ones. Its two
    // corners are therefore mapped as two points.
    RECT box = w.edit->GetRect();
    ::MapWindowPoints(w.window.GetHWND(), nullptr, reinterpret_cast<POINT*>(&box), 2);
    RECT placed;
    ::GetWindowRect(keyboard->GetHWND(), &placed);
    EXPECT_EQ(placed.right - placed.left, 120);
    if (c.above)
      EXPECT_EQ(placed.bottom, box.top);
    else
      EXPECT_EQ(placed.top, box.bottom);
    if (c.rightAligned)
      EXPECT_EQ(placed.right, box.right);
    else
      EXPECT_EQ(placed.left, box.left);
    // Both bits must be set. Without WS_EX_NOACTIVATE a click on a key would activate the keyboard
    // and take the focus from the window being typed into.
    EXPECT_EQ(::GetWindowLongW(keyboard->GetHWND(), GWL_EXSTYLE) & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW),
              WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    w.Paint()->SetFocus(nullptr);
    kivtest::PumpMessages();
    EXPECT_EQ(Keyboard::GetLiveCount(), 0);
  }
}

// The keyboard's layout has a root the parser refuses, so the library's box opens while the
// keyboard window is made; the window of the edit box is destroyed under the box, which ends the
// keyboard window inside its own creation. The edit box must not keep or use a keyboard that never
// came up. Opened by the click a user makes on the box.
TEST_F(KeyboardFixture, AKeyboardWhoseWindowEndsWhileItIsMadeIsFreed) {
  ASSERT_TRUE(
      kivtest::WriteBytes(folder / L"wrongroot.kiv", "<Window size=\"120,40\"><VertiPanel/></Window>"));
  EditWindow w;
  w.edit->SetAttribute(L"touchkeboard", L"true");
  w.edit->SetTouchKeyboardLayoutFile((folder / L"wrongroot.kiv").c_str());
  // Static because the message box function is a lambda without captures, which cannot reach
  // ordinary locals. Both are set anew below, as statics keep their values when the test is
  // repeated.
  static HWND host = nullptr;
  static int shown = 0;
  host = w.window.GetHWND();
  shown = 0;
  const SYSTEMMESSAGEBOXFUNC previous = SetSystemMessageBox([](HWND, const wchar_t*, const wchar_t*, UINT) {
    ++shown;
    ::DestroyWindow(host);
    return IDOK;
  });
  ::SetForegroundWindow(host);
  ::SetFocus(host);
  const RECT rect = w.edit->GetRect();
  // The middle of the box in client coordinates, x in the low word and y in the high one: for
  // 20,10,120,34 that is 70,22.
  const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  ::SendMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(host, WM_LBUTTONUP, 0, at);
  // Put back before the checks, so that no later test runs with a function that destroys this
  // host.
  SetSystemMessageBox(previous);
  kivtest::PumpMessages();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(::IsWindow(host));
  EXPECT_EQ(Keyboard::GetLiveCount(), 0);
  EXPECT_EQ(w.edit->GetTouchKeyboard(), nullptr);
  EXPECT_TRUE(g_deadCalls.empty());
}

TEST_F(KeyboardFixture, KeysTypeClearAndClose) {
  EditWindow w;
  Arm(w.edit);
  // With Caps Lock off the key with value 65 types a small a, which the check below expects.
  SetCapsLock(false);
  w.Focus();
  Keyboard* keyboard = w.edit->GetTouchKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(Text(keyboard->GetWindowClass()), L"TouchKeyboard");
  ASSERT_TRUE(Click(keyboard, L"VKT_ASCII"));
  // The letter needs the pump to reach the box, whereas the space further down is in the text as
  // soon as the click returns.
  kivtest::PumpMessages();
  EXPECT_EQ(Text(w.edit->GetText()), L"a");
  ASSERT_TRUE(Click(keyboard, L"VK_SPACE"));
  EXPECT_EQ(Text(w.edit->GetText()), L"a ");
  EXPECT_FALSE(Click(keyboard, L"other"));
  ASSERT_TRUE(Click(keyboard, L"vk_clear"));  // names compare ignoring case
  EXPECT_EQ(Text(w.edit->GetText()), L"<null>");
  // Return without a composition only closes.
  ASSERT_TRUE(Click(keyboard, L"VK_RETURN"));
  kivtest::PumpMessages();
  EXPECT_EQ(Text(w.edit->GetText()), L"<null>");
  EXPECT_EQ(Keyboard::GetLiveCount(), 0);
  EXPECT_EQ(w.edit->GetTouchKeyboard(), nullptr);
  EXPECT_TRUE(g_deadCalls.empty());
}

// Stands in for an input method holding the composition ni'hao.
LONG WINAPI PendingNihao(HIMC, DWORD index, LPVOID buffer, DWORD bytes) {
  static const wchar_t kText[] = L"ni'hao";
  if (index != GCS_COMPSTR && index != GCS_RESULTSTR) return 0;
  // The size is in bytes and leaves out the closing NUL: 6 characters of 2 bytes make 12.
  const DWORD size = DWORD(sizeof(kText) - sizeof(wchar_t));
  // A call without a buffer only asks for the size. A buffer that is too small gets nothing, yet
  // the full size is still returned.
  if (buffer && bytes >= size) ::memcpy(buffer, kText, size);
  return LONG(size);
}

TEST_F(KeyboardFixture, ReturnInsertsThePendingCompositionWithoutApostrophes) {
  EditWindow w;
  Arm(w.edit);
  w.Focus();
  Keyboard* keyboard = w.edit->GetTouchKeyboard();
  ASSERT_NE(keyboard, nullptr);
  Keyboard::SetCompositionReader(PendingNihao);
  // A composed result arriving before dispatch goes straight into the box.
  EXPECT_EQ(keyboard->HandlePreMessage(WM_IME_COMPOSITION, 0, GCS_RESULTSTR), 1);
  // On this route the apostrophe stays; only the Return key below removes it.
  EXPECT_EQ(Text(w.edit->GetText()), L"ni'hao");
  // Emptied so that the text after Return comes from that key alone.
  w.edit->SetText(nullptr);
  ASSERT_TRUE(Click(keyboard, L"VK_RETURN"));
  EXPECT_EQ(Text(w.edit->GetText()), L"nihao");
  kivtest::PumpMessages();
  EXPECT_EQ(Keyboard::GetLiveCount(), 0);
}

TEST_F(KeyboardFixture, CapsLockIsForcedMeanwhileAndRestored) {
  for (bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "forced on" : "forced off");
    EditWindow w;
    Arm(w.edit);
    w.edit->EnableTouchKeyboardCapsLock(forced);
    // Starting from the opposite state makes both the forcing and the restoring visible; from the
    // same state neither would change anything.
    SetCapsLock(!forced);
    w.Focus();
    ASSERT_NE(w.edit->GetTouchKeyboard(), nullptr);
    kivtest::PumpMessages();
    EXPECT_EQ(CapsLockOn(), forced);
    EXPECT_EQ(w.edit->GetTouchKeyboard()->GetPreviousCapsLock(), !forced);
    w.Paint()->SetFocus(nullptr);
    kivtest::PumpMessages();
    EXPECT_EQ(Keyboard::GetLiveCount(), 0);
    EXPECT_EQ(CapsLockOn(), !forced);
  }
  // Caps Lock belongs to the whole session, not to this test. The last pass forces it off and so
  // restores it to on, which would turn the letters of later tests into capitals.
  SetCapsLock(false);
}

// Counts the focus calls a box gets, to show that none reaches a box that is gone.
int g_focusCalls = 0;
class CountingBox : public CEditBoxUI {
 public:
  void SetFocus() override {
    ++g_focusCalls;
    CEditBoxUI::SetFocus();
  }
};

TEST_F(KeyboardFixture, ABoxThatGoesClosesItsKeyboard) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "box destroyed" : "keyboard hidden");
    EditWindow w;
    auto* box = new CountingBox;
    w.root->Add(box);
    box->SetRect(RECT{20, 40, 120, 60});
    Arm(box);
    // With this type the test opens the keyboard itself by the call below, without giving the box
    // the focus.
    box->SetTouchKeyboardActivateType(UITOUCHACTIVATE_CUSTOM);
    box->ShowTouchKeyboard();
    kivtest::PumpMessages();
    ASSERT_NE(box->GetTouchKeyboard(), nullptr);
    ASSERT_EQ(Keyboard::GetLiveCount(), 1);
    if (destroy) {
      // The box is gone after this, so what follows may only use the static count and the globals,
      // not the pointer.
      w.root->Remove(box, true);
    } else {
      box->HideTouchKeyboard();
      // The box lets go of the keyboard at once; the live count is checked only after the pump.
      EXPECT_EQ(box->GetTouchKeyboard(), nullptr);
    }
    // Reset just before the pump, so only focus calls made by messages still waiting are counted.
    g_focusCalls = 0;
    kivtest::PumpMessages();
    EXPECT_EQ(Keyboard::GetLiveCount(), 0);
    EXPECT_EQ(g_focusCalls, 0);
    EXPECT_TRUE(g_deadCalls.empty());
  }
}

TEST_F(KeyboardFixture, AClickOnTheDrawnIconOpensTheKeyboard) {
  // The box spans 20..120 and is 24 high: without a size the icon is the square 96..120.
  struct Case {
    const char* name;
    const wchar_t* size;
    int x;
    bool opens;
  };
  // The icon ends at the box's right edge, 120. A width of 16 starts it at 104, so 106 hits and
  // 100 misses. A height of 10 alone is also taken as the width, giving 110, so 112 hits and 108
  // misses.
  const Case cases[] = {
      {"no size, on the square", nullptr, 100, true}, {"no size, left of the square", nullptr, 90, false},
      {"a width of 16", L"16,0", 106, true},          {"a width of 16, left of it", L"16,0", 100, false},
      {"a height alone", L"0,10", 112, true},         {"a height alone, left of it", L"0,10", 108, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditWindow w;
    Arm(w.edit);
    w.edit->SetAttribute(L"touchiconimage", L"icon.png");
    if (c.size) w.edit->SetAttribute(L"touchiconsize", c.size);
    w.edit->SetTouchKeyboardActivateType(UITOUCHACTIVATE_ICONCLICK);
    // Only the release is sent, directly to the box. The y of 20 lies inside the box, so x alone
    // decides.
    tagUIEVENT up = kivtest::MakeInput(UIEVENT_BUTTONUP, POINT{c.x, 20});
    up.sender = w.edit;
    w.edit->Event(up);
    kivtest::PumpMessages();
    EXPECT_EQ(w.edit->GetTouchKeyboard() != nullptr, c.opens);
    // Removing the box must also close a keyboard that opened, or the count below would not be 0.
    w.root->Remove(w.edit, true);
    kivtest::PumpMessages();
    EXPECT_EQ(Keyboard::GetLiveCount(), 0);
  }
}

}  // namespace
