// The text box in a real window under Wine: the system caret, the window's caret object on
// layered windows, selection painting and the clipboard.
#include <thread>

#include "ListTestSupport.h"
#include "TextBoxTestSupport.h"
#include "kivlib/core/Clipboard.h"
#include "support/EventWait.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::TestBox;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Hosts one box in a real window but paints it on demand into an off-screen surface, so tests
// choose the paint clip themselves. The box sits at (10, 10), and its caret rectangle is relative
// to its own corner, hence the + 10 wherever it is compared with window coordinates. Each test
// calls Open first; the pointers are null until then.
class TextBoxWindow : public testing::Test {
 protected:
  void Open(bool layered) {
    // The programs load msimg32 at start-up; the memory DC blends through it.
    ::LoadLibraryW(L"msimg32.dll");
    root = new TestContainer;
    box = root->Add(new TestBox(180, 80));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
    box->SetManager(manager, window->GetResourceManager());
    if (layered) {
      HWND hwnd = window->GetHWND();
      ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    }
    box->SetRect(RECT{10, 10, 190, 90});
    box->SetText(L"first line\r\nsecond");
  }
  // The clip passed here outlasts the call: later caret updates are cut to the one from the latest
  // paint.
  void Paint(const RECT& rect) { box->DoPaint(&dc, rect, false, nullptr); }
  static RECT SystemCaret() {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize is filled in first. It is used because GetCaretPos
    // gives a position but no size.
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetCurrentThreadId(), &info);
    return info.rcCaret;
  }

  // Declared before the window, so the fake timers are still there while the window is being
  // destroyed.
  kivtest::FakeTimers timers;
  TestContainer* root = nullptr;
  TestBox* box = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
  kivtest::TextSurface dc{200, 100};
};

}  // namespace

TEST_F(TextBoxWindow, SystemCaretStandsAtTheCaretAndIsCutToThePaintClip) {
  Open(false);
  // Painting the full surface first gives a clip that leaves the caret whole for the first
  // comparison.
  Paint(RECT{0, 0, 200, 100});
  box->PutCaret(0, 2);
  tagUIEVENT focus = {};
  focus.type = UIEVENT_SETFOCUS;
  box->DoEvent(focus);
  POINT at = {};
  ASSERT_TRUE(::GetCaretPos(&at));
  const RECT caret = box->GetCaretRect();
  EXPECT_EQ(at.x, caret.left + 10);
  EXPECT_EQ(at.y, caret.top + 10);
  EXPECT_EQ(SystemCaret().bottom - SystemCaret().top, caret.bottom - caret.top);

  // The paint clip ends halfway down the caret: the system caret keeps only the visible part.
  const int middle = 10 + (caret.top + caret.bottom) / 2;
  // middle is in window coordinates. For a caret from 3 to 19 in the box it is 10 + 11 = 21; the
  // caret starts at 13 in the window, so 8 of its 16 pixels stay visible.
  Paint(RECT{0, 0, 200, middle});
  box->PutCaret(0, 3);
  box->RefreshCaretRect(false);
  EXPECT_EQ(SystemCaret().bottom - SystemCaret().top, middle - (caret.top + 10));
  EXPECT_EQ(manager->GetCaretUI(), nullptr) << "no caret object on an ordinary window";
}

TEST_F(TextBoxWindow, LayeredWindowsUseTheCaretObjectAndItsTimer) {
  Open(true);
  box->SetTextColor(0xFF112233);
  tagUIEVENT focus = {};
  focus.type = UIEVENT_SETFOCUS;
  box->DoEvent(focus);
  CCaretUI* caret = manager->GetCaretUI();
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->GetOwner(), box);
  EXPECT_EQ(caret->GetColor(), 0xFF112233u);
  EXPECT_TRUE(manager->IsTimer(box, UICARET_TIMERID));
  EXPECT_EQ(timers.running.size(), 1u);
  const POINT pos = caret->GetPos();
  EXPECT_EQ(pos.x, box->GetCaretRect().left + 10);

  tagUIEVENT tick = {};
  tick.type = UIEVENT_TIMER;
  tick.wParam = UICARET_TIMERID;
  // The phase is read before the tick and only compared for a change, so the test does not depend
  // on which phase the caret starts in.
  const bool phase = caret->IsVisiblePhase();
  box->DoEvent(tick);
  EXPECT_NE(caret->IsVisiblePhase(), phase);

  tagUIEVENT kill = {};
  kill.type = UIEVENT_KILLFOCUS;
  box->DoEvent(kill);
  // Losing focus clears the owner and stops the timer but leaves the caret object in place; the
  // same pointer is used again after the next focus event.
  EXPECT_EQ(caret->GetOwner(), nullptr);
  EXPECT_TRUE(timers.running.empty());

  // The caret colour falls back to opaque black without a text colour.
  box->SetTextColor(0);
  box->DoEvent(focus);
  EXPECT_EQ(caret->GetColor(), 0xFF000000u);
}

TEST_F(TextBoxWindow, SelectedTextSitsOnTheSelectionBackground) {
  Open(false);
  // The stock font may have no face under Wine; a pinned one draws for sure.
  CKivFont* font = kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased).release();
  font->SetAliasName(L"pinned");
  ASSERT_GE(window->GetResourceManager()->AddFont(font), 0);
  box->SetFontAliasName(L"pinned");
  box->SetTextColor(0xFF000000);
  box->Select(0, 0, 0, 5);
  Paint(RECT{0, 0, 200, 100});
  const RECT view = box->GetTextViewRect();
  // The top byte is masked off here and in both samples, so that only the colour is compared and
  // not the alpha.
  const DWORD expected = CMemDC::GetSysColor(COLOR_HIGHLIGHT) & 0x00FFFFFF;
  const int y = view.top + box->GetTextLinePadding() + 1;
  EXPECT_EQ(kivtest::PixelAt(dc, view.left + 1, y) & 0x00FFFFFF, expected);
  // GetSelEndPos().x counts from the left of the text view, so this sample lies three pixels past
  // the selection on the same row as the first one.
  const int afterSelection = view.left + box->GetSelEndPos().x + 3;
  EXPECT_NE(kivtest::PixelAt(dc, afterSelection, y) & 0x00FFFFFF, expected);
}

// ---- clipboard ----

namespace {

// Returns an empty string if the clipboard cannot be opened or holds no Unicode text. The text is
// taken before unlocking and closing, because the memory belongs to the clipboard.
CKivString ReadClipboard() {
  CKivString text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    text.Assign(static_cast<const wchar_t*>(::GlobalLock(data)));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

// Builds the key event for the box directly, going round the window's own key translation, which
// has a separate test below.
tagUIEVENT CtrlKey(wchar_t key) {
  tagUIEVENT event = {};
  event.type = UIEVENT_KEYDOWN;
  event.key = key;
  event.keyState = UIKEY_CONTROL;
  return event;
}

BOOL WINAPI RefuseClipboard(HWND) { return FALSE; }

bool Answer903(void* param) { return static_cast<tagUINOTIFY*>(param)->code == UITEXTBOX_MENU_COPY; }

}  // namespace

TEST_F(TextBoxWindow, CopyAndPasteGoThroughTheClipboard) {
  Open(false);
  box->SetText(L"ab\r\ncd\r\nef");
  box->Select(0, 1, 2, 1);
  tagUIEVENT copy = CtrlKey('C');
  box->DoEvent(copy);
  EXPECT_TRUE(copy.handled);
  EXPECT_STREQ(ReadClipboard(), L"b\r\ncd\r\ne");

  // The text is placed by a different window, so the paste has to read the clipboard and not what
  // the box copied itself.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(SetClipboardText(other, L"X\r\nY"));
  ::DestroyWindow(other);
  box->PutCaret(0, 2);
  tagUIEVENT paste = CtrlKey('V');
  box->DoEvent(paste);
  // The caret stood at the end of "ab": X joins that paragraph, the break starts a new one with Y,
  // and "cd" stays separate.
  EXPECT_EQ(box->Paragraphs(), (std::vector<std::wstring>{L"abX", L"Y", L"cd", L"ef"}));
}

// The window reports Ctrl in the key state as the mouse-key bit 8, not as a key message number.
TEST_F(TextBoxWindow, CtrlShortcutsArriveThroughTheWindowsKeyState) {
  Open(false);
  box->SetText(L"ab\r\ncd");
  // The key message goes to the window, which passes it on to the focused control, so the box
  // needs the focus first.
  manager->SetFocus(box);
  ASSERT_EQ(manager->GetFocus(), box);
  ASSERT_FALSE(box->HasSelection());
  {
    // Ctrl counts as held until the end of this block. SendMessage returns only after the key has
    // been handled, so the handler still sees it held.
    kivtest::KeyState ctrl({VK_CONTROL});
    ::SendMessageW(window->GetHWND(), WM_KEYDOWN, 'A', 0);
  }
  EXPECT_TRUE(box->HasSelection()) << "Ctrl+A selects everything";
}

TEST_F(TextBoxWindow, CutKeepsTheTextWhenTheClipboardIsHeld) {
  Open(false);
  box->SetText(L"keep me");
  ASSERT_TRUE(SetClipboardText(nullptr, L"before"));
  // Another thread holds the clipboard open; where Wine still lets a second open through, the
  // open seam refuses it instead.
  HANDLE opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The thread that opens the clipboard must also close it, so the holder does both. It signals
  // opened even if its open failed, so the main thread need not sit out its wait.
  std::thread holder([&] {
    const BOOL held = ::OpenClipboard(nullptr);
    ::SetEvent(opened);
    ::WaitForSingleObject(release, kivtest::kEventWaitMs);
    if (held) ::CloseClipboard();
  });
  ::WaitForSingleObject(opened, kivtest::kEventWaitMs);
  // If this open succeeds, the other thread's hold does not block us; it is closed again and the
  // replacement function makes the box's attempt fail instead.
  if (::OpenClipboard(nullptr)) {
    ::CloseClipboard();
    SetOpenClipboardFunction(RefuseClipboard);
  }
  box->Select(0, 0, 0, 4);
  box->OnCut();
  SetOpenClipboardFunction(nullptr);
  ::SetEvent(release);
  // The holder must have closed the clipboard before ReadClipboard below can open it.
  holder.join();
  ::CloseHandle(opened);
  ::CloseHandle(release);
  EXPECT_EQ(box->Paragraphs(), std::vector<std::wstring>{L"keep me"});
  EXPECT_STREQ(ReadClipboard(), L"before");
}

TEST_F(TextBoxWindow, AMenuHandlerAnsweringTrueStopsTheCommand) {
  Open(false);
  box->SetText(L"menu text");
  box->Select(0, 0, 0, 4);
  ASSERT_TRUE(SetClipboardText(nullptr, L"before"));
  box->SetMenuShown(true);
  box->OnUINotify += &Answer903;
  // Notify returns true with and without the handler, so only the clipboard content shows whether
  // the copy ran.
  EXPECT_TRUE(box->Notify(UINOTIFY_MENUCOMMAND, 0, UITEXTBOX_MENU_COPY));
  EXPECT_STREQ(ReadClipboard(), L"before");
  box->OnUINotify -= &Answer903;
  EXPECT_TRUE(box->Notify(UINOTIFY_MENUCOMMAND, 0, UITEXTBOX_MENU_COPY));
  EXPECT_STREQ(ReadClipboard(), L"menu");
}
