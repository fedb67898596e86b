// The text editor in a real window under Wine: the system caret, the window's caret object on
// layered windows, selection painting, status images and the clipboard.
#include "TextEditTestSupport.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::TestContainer;
using kivtest::TestEditor;
using kivtest::TestWindow;

namespace {

// Each test calls Open first, because root, editor, window and manager stay null until then.
// Events go straight to the editor through DoEvent, and painting goes to an off-screen surface, so
// no test waits for window messages.
class TextEditWindow : public testing::Test {
 protected:
  void Open(bool layered) {
    // The programs load msimg32 at start-up; the memory DC blends through it.
    ::LoadLibraryW(L"msimg32.dll");
    root = new TestContainer;
    editor = root->Add(new TestEditor(180, 80));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
    // The manager and resources exist only once the window is open, so they are handed to the
    // editor here, ahead of any focus or paint.
    editor->SetManager(manager, window->GetResourceManager());
    if (layered) {
      HWND hwnd = window->GetHWND();
      ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    }
    // The left and top edges at 10 plus the text padding of 3 put the text origin at (13, 13); the
    // caret tests spell this out as 10 + 3.
    editor->SetRect(RECT{10, 10, 190, 90});
    editor->SetText(L"first line\r\nsecond");
  }
  void Paint() { editor->DoPaint(&dc, RECT{0, 0, 200, 100}, false, nullptr); }
  void UsePinnedFont() {
    // The stock font may have no face under Wine; a pinned one draws for sure.
    CKivFont* font = kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased).release();
    font->SetAliasName(L"pinned");
    ASSERT_GE(window->GetResourceManager()->AddFont(font), 0);
    // This drops the fixed measurer that the TestEditor constructor installed, so from here on
    // positions come from the real font and a character is no longer 10 pixels wide.
    editor->SetMeasurer(nullptr);
    editor->SetFontAliasName(L"pinned");
    editor->SetTextColor(0xFF000000);
  }
  void Focus(bool on) {
    tagUIEVENT event = {};
    event.type = on ? UIEVENT_SETFOCUS : UIEVENT_KILLFOCUS;
    editor->DoEvent(event);
  }

  // Members are destroyed in reverse order, so the fake timers, declared first, outlive the window
  // and its manager.
  kivtest::FakeTimers timers;
  TestContainer* root = nullptr;
  TestEditor* editor = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
  kivtest::TextSurface dc{200, 100};
};

// The caret rectangle is relative to the text view, while the system caret is placed in window
// coordinates. Three characters of 10 pixels give left = 30, so x is 10 + 3 + 30 = 43, and one
// step right gives 53.
TEST_F(TextEditWindow, SystemCaretFollowsTheCaretRectangle) {
  Open(false);
  Paint();
  editor->PutCaret(1, 3);
  Focus(true);
  POINT at = {};
  ASSERT_TRUE(::GetCaretPos(&at));
  const RECT caret = editor->GetCaretRect();
  EXPECT_EQ(at.x, 10 + 3 + caret.left);
  EXPECT_EQ(at.y, 10 + 3 + caret.top);
  EXPECT_EQ(caret.left, 30);
  EXPECT_EQ(manager->GetCaretUI(), nullptr) << "no caret object on an ordinary window";

  tagUIEVENT right = kivtest::KeyEvent(UIEVENT_KEYDOWN, VK_RIGHT);
  editor->DoEvent(right);
  EXPECT_TRUE(right.handled);
  ASSERT_TRUE(::GetCaretPos(&at));
  EXPECT_EQ(at.x, 10 + 3 + 40);
}

TEST_F(TextEditWindow, LayeredWindowsBlinkTheCaretObjectOnTimer6) {
  Open(true);
  editor->SetTextColor(0xFF112233);
  Paint();
  Focus(true);
  CCaretUI* caret = manager->GetCaretUI();
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->GetOwner(), editor);
  EXPECT_EQ(caret->GetColor(), 0xFF112233u);
  EXPECT_TRUE(manager->IsTimer(editor, UICARET_TIMERID));
  EXPECT_EQ(caret->GetPos().x, 10 + 3 + editor->GetCaretRect().left);

  editor->SetCaretColor(0xFF00FF00);
  EXPECT_EQ(caret->GetColor(), 0xFF00FF00u);
  // Zero means no caret colour of its own, so the caret takes the text colour again.
  editor->SetCaretColor(0);
  EXPECT_EQ(caret->GetColor(), 0xFF112233u) << "back to the text colour";

  tagUIEVENT tick = {};
  tick.type = UIEVENT_TIMER;
  tick.wParam = UICARET_TIMERID;
  const bool phase = caret->IsVisiblePhase();
  editor->DoEvent(tick);
  EXPECT_NE(caret->IsVisiblePhase(), phase);

  Focus(false);
  // The caret object survives the loss of focus and only gives up its owner and timer, so the same
  // pointer is used for the next focus.
  EXPECT_EQ(caret->GetOwner(), nullptr);
  EXPECT_FALSE(manager->IsTimer(editor, UICARET_TIMERID));

  // With both the caret colour and the text colour at zero, the caret falls back to opaque black.
  editor->SetTextColor(0);
  Focus(true);
  EXPECT_EQ(caret->GetColor(), 0xFF000000u);
}

// Only the painting of the selection depends on focus. The range itself is kept, since the second
// Focus(true) shows it again without another Select.
TEST_F(TextEditWindow, HideSelectionRemovesTheSelectionWhileUnfocused) {
  Open(false);
  UsePinnedFont();
  editor->SetHideSelect(true);
  editor->Select(0, 0, 0, 5);
  const DWORD highlight = CMemDC::GetSysColor(COLOR_HIGHLIGHT) & 0x00FFFFFF;
  const RECT view = editor->GetTextViewRect();
  const tagTEXTEDITLINE* line = editor->GetLine(0);
  const int x = view.left + 1;
  const int y = view.top + (line->rcText.top + line->rcText.bottom) / 2;
  auto selectionShown = [&] {
    // Without the white fill, a highlight left by an earlier paint could still be read at the
    // sample point.
    dc.GetBitmap()->FillColor(0xFFFFFFFF, false);
    Paint();
    return (dc.At(x, y) & 0x00FFFFFF) == highlight;
  };
  Focus(true);
  editor->Select(0, 0, 0, 5);
  EXPECT_TRUE(selectionShown());
  // A point 20 pixels past the caret, which stands at the end of the selection, must stay
  // unhighlighted, so the highlight covers the range and not the whole line.
  EXPECT_NE(dc.At(view.left + editor->GetCaretCharPos().x + 20, y) & 0x00FFFFFF, highlight);
  Focus(false);
  EXPECT_FALSE(selectionShown());
  Focus(true);
  EXPECT_TRUE(selectionShown());
  editor->SetHideSelect(false);
  Focus(false);
  EXPECT_TRUE(selectionShown());
}

TEST_F(TextEditWindow, AStatusImageThatFailsIsForgotten) {
  Open(false);
  editor->SetFocusedImage(L"no-such-image.png");
  editor->SetNormalImage(L"no-such-normal.png");
  // Focus makes the focused image the first choice; when it cannot be loaded, the same paint goes
  // on to the normal image.
  Focus(true);
  Paint();
  EXPECT_EQ(editor->GetFocusedImage(), nullptr);
  EXPECT_EQ(editor->GetNormalImage(), nullptr) << "the normal image was tried in its place";
}

TEST_F(TextEditWindow, ReadOnlyCutCopiesAndKeepsTheText) {
  Open(false);
  editor->SetReadOnly(true);
  editor->Select(0, 0, 0, 5);
  // The clipboard is seeded with other text, so finding "first" there later proves that the
  // read-only cut did copy.
  ASSERT_TRUE(SetClipboardText(nullptr, L"before"));
  tagUIEVENT cut = kivtest::KeyEvent(UIEVENT_KEYDOWN, 'X', UIKEY_CONTROL);
  editor->DoEvent(cut);
  EXPECT_TRUE(cut.handled);
  EXPECT_STREQ(editor->GetClipboardText(), L"first");
  EXPECT_EQ(editor->Lines(), (std::vector<std::wstring>{L"first line", L"second"}));

  // Paste takes the clipboard's lines; a menu handler that answers true stops the command.
  editor->SetReadOnly(false);
  editor->PutCaret(1, 6);
  tagUIEVENT paste = kivtest::KeyEvent(UIEVENT_KEYDOWN, 'V', UIKEY_CONTROL);
  editor->DoEvent(paste);
  EXPECT_EQ(editor->Lines(), (std::vector<std::wstring>{L"first line", L"secondfirst"}));
  editor->SetMenuShown(true);
  auto answer = [](void* param) { return static_cast<tagUINOTIFY*>(param)->code == UITEXTBOX_MENU_PASTE; };
  // The unary plus turns the lambda into a plain function pointer, so the later -= names the same
  // handler that was added here.
  editor->OnUINotify += +answer;
  // Notify answers true both when the handler stops the paste and when the paste runs, so only the
  // line's text tells the two apart.
  EXPECT_TRUE(editor->Notify(UINOTIFY_MENUCOMMAND, 0, UITEXTBOX_MENU_PASTE));
  EXPECT_EQ(editor->GetLineText(1), CKivString(L"secondfirst"));
  editor->OnUINotify -= +answer;
  EXPECT_TRUE(editor->Notify(UINOTIFY_MENUCOMMAND, 0, UITEXTBOX_MENU_PASTE));
  EXPECT_EQ(editor->GetLineText(1), CKivString(L"secondfirstfirst"));
}

}  // namespace
