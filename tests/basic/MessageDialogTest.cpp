/*
 * Runs message boxes through their real modal loops and checks what they show and the code they
 * return. One group builds the box in code, queues the messages it should meet and then enters the
 * loop, so the outcome follows from the order of the queue. The other calls the static message box
 * function, which blocks, so a thread timer set beforehand fires inside the loop, records the box
 * and clicks a button. What is recorded there lives in function-level statics that outlast a test
 * and are reset before use. Hooks, the system box function and the layout file are process-wide
 * settings, so each test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/ControlTestSupport.h"
#include "window/KivWndTestSupport.h"
#include "kivlib/basic/HtmlTextUI.h"
#include "kivlib/basic/MessageDialog.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/SystemMessageBox.h"

using namespace KivLib;
using kivtest::FakeWindowTimers;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// Remembers every text it was given.
class TextRecorder : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  // Keeps the whole history, so passing captions can be checked that GetText would no longer show
  // at the end. A null text is recorded as an empty one.
  void SetText(const wchar_t* text) override {
    texts.push_back(text ? text : L"");
    CControlUI::SetText(text);
  }
  std::vector<std::wstring> texts;
};

// A message box whose layout is built in code with the names the shipped layouts use.
class CodeBuiltBox : public CMessageDialog {
 public:
  CodeBuiltBox() : CMessageDialog(nullptr, nullptr, nullptr) {
    TestContainer* root = new TestContainer;
    title = root->Add(new TextRecorder(L"dlgtitle"));
    // The subtitle has two parts: the text goes to the child named title, while hiding applies to
    // the container around it.
    subtitle = root->Add(new TestContainer);
    subtitle->SetName(L"dlgsubtitle");
    subtitleText = subtitle->Add(new TextRecorder(L"title"));
    message = root->Add(new TextRecorder(L"dlgmessage"));
    icon = root->Add(new RecordingControl(L"dlgicon"));
    ok = root->Add(new TextRecorder(L"dlgok"));
    ok->SetText(L"确定");
    // Forgets the caption just set, so that the history holds only what the box itself writes. The
    // caption stays on the button, and the count-down adds its seconds to it.
    ok->texts.clear();
    AttachClientUI(root);
    m_szInit = {200, 120};
  }
  // The window is destroyed while the object is still whole: the messages this sends come through
  // HandleMessage below, which uses members of this class.
  ~CodeBuiltBox() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  // After each tick of the count-down: the code of the close the box has posted by then, or -1.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The box handles the tick first; only then can a close posted by that tick be found in the
    // queue.
    const LRESULT result = CMessageDialog::HandleMessage(message, wParam, lParam);
    if (message == WM_TIMER && wParam == UITIMER_ELAPSECLOSE)
      closes.push_back(kivtest::QueuedCloseCode(GetHWND()));
    return result;
  }
  std::vector<int> closes;
  TextRecorder* title;
  TestContainer* subtitle;
  TextRecorder* subtitleText;
  TextRecorder* message;
  RecordingControl* icon;
  TextRecorder* ok;
};

// The strings are copies, so they can be compared after the call that passed them has returned.
struct SystemBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
};

std::vector<SystemBox>& SystemBoxes() {
  static std::vector<SystemBox> boxes;
  return boxes;
}

// Answers No without showing anything, so a test can see that this very answer comes back from
// ShowModalDialog.
int RecordSystemBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  SystemBoxes().push_back({owner, text, caption, style});
  return IDNO;
}

}  // namespace

TEST(MessageDialog, InitialisationFillsTheBoundControls) {
  CodeBuiltBox box;
  box.SetTitle(L"标题");
  box.SetSubTitle(L"副标题");
  box.SetMessage(L"消息");
  box.SetMessageIcon(L"icon.png");
  // Creating the window is enough to fill the controls: the checks below run without the modal
  // loop.
  ASSERT_NE(box.CreateKivDialog(), nullptr);
  EXPECT_STREQ(box.title->GetText(), L"标题");
  EXPECT_STREQ(box.subtitleText->GetText(), L"副标题");
  EXPECT_TRUE(box.subtitle->IsVisible());
  EXPECT_STREQ(box.message->GetText(), L"消息");
  // The default icon bind reaches the icon control through the root.
  EXPECT_STREQ(box.icon->GetBkImage(), L"icon.png");
}

TEST(MessageDialog, AnEmptySubtitleHidesItsControl) {
  CodeBuiltBox box;
  box.SetSubTitle(L"");
  ASSERT_NE(box.CreateKivDialog(), nullptr);
  EXPECT_FALSE(box.subtitle->IsVisible());
}

TEST(MessageDialog, CountDownShowsTheSecondsAndClosesOnTheFifthTick) {
  // Declared before the box and so destroyed after it, which keeps the fake timers in place while
  // the box is torn down.
  FakeWindowTimers timers;
  CodeBuiltBox box;
  box.EnableAutoTimeClose(5);
  box.SetElapseTimeBindControlName(L"dlgok");
  ASSERT_NE(box.CreateKivDialog(), nullptr);
  // The ticks are queued by hand before the loop starts, and the loop then takes them in order
  // without waiting for real seconds.
  for (int tick = 0; tick < 5; ++tick) box.PostMessageW(WM_TIMER, UITIMER_ELAPSECLOSE, 0);
  EXPECT_EQ(box.ShowModalDialog(), int(UICLOSE_SELF));
  // Five ticks give six captions, because the first is written at the start, before a tick has
  // passed.
  EXPECT_EQ(box.ok->texts, (std::vector<std::wstring>{L"确定(5秒)", L"确定(4秒)", L"确定(3秒)", L"确定(2秒)",
                                                      L"确定(1秒)", L"确定(0秒)"}));
  // The close is posted by the tick that brings the count to 0, not by the one after it.
  EXPECT_EQ(box.closes, (std::vector<int>{-1, -1, -1, -1, int(UICLOSE_SELF)}));
  // One tick a second: the count is in seconds.
  EXPECT_EQ(timers.starts, (std::vector<std::pair<UINT_PTR, UINT>>{{UITIMER_ELAPSECLOSE, 1000u}}));
  EXPECT_TRUE(timers.running.empty());
}

TEST(MessageDialog, AClickEndsTheCountDownAndKeepsTheBoxOpen) {
  FakeWindowTimers timers;
  CodeBuiltBox box;
  box.EnableAutoTimeClose(5);
  box.SetElapseTimeBindControlName(L"dlgok");
  ASSERT_NE(box.CreateKivDialog(), nullptr);
  box.PostMessageW(WM_TIMER, UITIMER_ELAPSECLOSE, 0);
  box.PostMessageW(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  // Five more ticks would be enough to run the remaining 4 seconds out. If the click had not
  // stopped the count, the loop would end with UICLOSE_SELF instead of 42.
  for (int tick = 0; tick < 5; ++tick) box.PostMessageW(WM_TIMER, UITIMER_ELAPSECLOSE, 0);
  // Only this ends the loop.
  box.PostMessageW(WM_CLOSE, 42, 0);
  EXPECT_EQ(box.ShowModalDialog(), 42);
  EXPECT_EQ(box.ok->texts, (std::vector<std::wstring>{L"确定(5秒)", L"确定(4秒)", L"确定"}));
  EXPECT_TRUE(timers.running.empty());
}

TEST(MessageDialog, WithoutAWindowTheSystemBoxAnswers) {
  SystemBoxes().clear();
  const SYSTEMMESSAGEBOXFUNC previous = SetSystemMessageBox(RecordSystemBox);
  CMessageDialog box(nullptr, nullptr, nullptr);
  box.SetTitle(L"标题");
  // The dash belongs to the subtitle: the caption expected below is title and subtitle joined with
  // nothing between them.
  box.SetSubTitle(L"-副");
  box.SetMessage(L"要保存吗？");
  box.SetMessageType(9);
  EXPECT_EQ(box.ShowModalDialog(), IDNO);
  // Put back before the first ASSERT, which would leave the test on failure and keep the recorder
  // installed.
  SetSystemMessageBox(previous);
  ASSERT_EQ(SystemBoxes().size(), 1u);
  EXPECT_EQ(SystemBoxes()[0].style, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(SystemBoxes()[0].caption, L"标题-副");
  EXPECT_EQ(SystemBoxes()[0].text, L"要保存吗？");
}

namespace {

// Makes plain controls for the element names of the basic controls the shipped layout uses.
class StandInCreater : public IUICreater {
 public:
  virtual ~StandInCreater() {}
  // Returns a new plain control for the two known names and null for every other name, null names
  // included.
  CControlUI* CreateControlUI(const wchar_t* name) override {
    for (const wchar_t* known : {L"Button", L"Label"})
      if (name && ::wcscmp(name, known) == 0) return new CControlUI;
    return nullptr;
  }
  CControlUI* CreateControlUI(unsigned int) override { return nullptr; }
  bool DeleteControlUI(CControlUI* control) override {
    delete control;
    return true;
  }
};

// What the open box showed, read from inside its modal loop.
struct OpenBox {
  // Everything here is a copy, because the box and its controls are gone by the time the message
  // box call returns.
  std::wstring title;
  std::wstring message;
  bool hasOk = false;
  bool hasCancel = false;
  bool hasCustom = false;
  // Tells a box that was never found from one that was found with empty texts and no buttons.
  bool seen = false;
  RECT window = {};
  // The height the layout gave the message, and below it the height its lines would need.
  int messageHeight = 0;
  int neededHeight = 0;
};

// A timer procedure gets no pointer of the caller's, so the result travels through this static.
OpenBox& Seen() {
  static OpenBox box;
  return box;
}

// A missing control and a control without text both give an empty string; the has flags tell
// whether a button exists.
std::wstring TextOf(CKivWnd* window, const wchar_t* name) {
  CControlUI* control = window->GetControlByName(name);
  return control && control->GetText() ? control->GetText() : L"";
}

// Runs inside the box's loop: records the box, then clicks its cancel button (or its OK one).
void CALLBACK InspectAndAnswer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND hwnd = ::FindWindowW(L"KivDialog", nullptr);
  // The window's user data holds its CKivWnd. The dynamic cast gives null when no window was found
  // or when it is another kind of dialog.
  auto* box =
      dynamic_cast<CMessageDialog*>(reinterpret_cast<CKivWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
  if (!box) return;
  OpenBox& seen = Seen();
  seen.seen = true;
  seen.title = TextOf(box, L"dlgtitle");
  seen.message = TextOf(box, L"dlgmessage");
  CControlUI* ok = box->GetControlByName(L"dlgok");
  CControlUI* cancel = box->GetControlByName(L"dlgcancel");
  seen.hasOk = ok != nullptr;
  seen.hasCancel = cancel != nullptr;
  seen.hasCustom = box->GetControlByName(L"custombox") != nullptr;
  ::GetWindowRect(hwnd, &seen.window);
  CControlUI* message = box->GetControlByName(L"dlgmessage");
  // The control is asked for its interface by name, and null means it is not of that type. The two
  // branches write the same fields, so the later one would win if both applied.
  if (auto* text = message ? static_cast<CTextUI*>(message->GetInterface(L"Text")) : nullptr) {
    const int lines = text->GetLineCount();
    seen.messageHeight = text->GetHeight();
    // There is one gap fewer than there are lines: 3 lines of 16 with a padding of 2 need 52.
    seen.neededHeight = lines * text->GetLineHeight() + (lines - 1) * text->GetLinePadding();
  }
  if (auto* markup = message ? static_cast<CHtmlTextUI*>(message->GetInterface(L"HtmlText")) : nullptr) {
    const int lines = markup->GetLineCount();
    seen.messageHeight = markup->GetHeight();
    seen.neededHeight = (lines - 1) * markup->GetLinePadding();
    // Markup lines can differ in height, so they are summed one by one.
    for (int i = 0; i < lines; ++i) seen.neededHeight += markup->GetLineHeight(i);
  }
  // Cancel comes first, so the returned code also shows whether the template had that button:
  // UICLOSE_CANCEL with it, UICLOSE_OK without.
  tagUINOTIFY click = {UINOTIFY_CLICK, cancel ? cancel : ok, 0, {}, 0, 0, nullptr};
  if (click.sender) box->HandleNotify(click);
}

class ShippedMessageBox : public testing::Test {
 protected:
  void SetUp() override {
    Seen() = OpenBox();
    // With no hook set, the call reaches the library's own box; the old hook is kept for TearDown.
    previousHook = CKivWnd::SetMessageBoxHook(nullptr);
    owner.AddUICreater(&creater);
    owner.GetResourceManager()->SetResourcePath(L"resources\\");
    ASSERT_TRUE(owner.Open());
  }
  // Runs after a failed assertion too, so a custom layout file cannot leak into the next test.
  void TearDown() override {
    CKivWnd::SetMessageBoxXmlFile(nullptr);
    CKivWnd::SetMessageBoxHook(previousHook);
  }
  // The timer must be set before the call, which returns only once the box is closed. It belongs
  // to the thread, not to a window, so the box's own loop dispatches it.
  int Ask(UINT type) {
    ::SetTimer(nullptr, 0, 10, InspectAndAnswer);
    return CKivWnd::MessageBoxUI(L"日历", L"提醒", L"删除这个事件吗？", type, &owner);
  }

  MESSAGEBOXHOOK previousHook = nullptr;
  // Declared before the owner, which holds its address, and therefore destroyed after it.
  StandInCreater creater;
  kivtest::TestWindow owner;
};

// Writes the layout to a temporary file and makes it the message-box file; empty on failure.
std::wstring UseMessageBoxFile(const wchar_t* name, const char* layout) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + name;
  // CREATE_ALWAYS overwrites a file left by an earlier run.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  DWORD written = 0;
  ::WriteFile(handle, layout, DWORD(strlen(layout)), &written, nullptr);
  ::CloseHandle(handle);
  // The file is closed by now; it was opened without sharing, so it could not be read while the
  // handle was open.
  CKivWnd::SetMessageBoxXmlFile(file.c_str());
  return file;
}

}  // namespace

TEST_F(ShippedMessageBox, TheQuestionBoxFallsBackToTheShippedTemplate) {
  EXPECT_EQ(Ask(4), int(UICLOSE_CANCEL));
  ASSERT_TRUE(Seen().seen);
  EXPECT_EQ(Seen().title, L"日历");
  EXPECT_EQ(Seen().message, L"删除这个事件吗？");
  EXPECT_TRUE(Seen().hasOk);
  EXPECT_TRUE(Seen().hasCancel);
  // The owner must accept input again once the box has closed.
  EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
}

TEST_F(ShippedMessageBox, EveryTypeFindsATemplateWithAnOKButton) {
  for (UINT type : {1u, 2u, 3u}) {
    // Cleared for each type, so that the buttons of the box before cannot answer for this one.
    Seen() = OpenBox();
    EXPECT_EQ(Ask(type), int(UICLOSE_OK)) << type;
    EXPECT_TRUE(Seen().hasOk) << type;
    EXPECT_FALSE(Seen().hasCancel) << type;
  }
}

TEST_F(ShippedMessageBox, ASetMessageBoxFileIsUsedWithItsNumberedTemplate) {
  // The 2 in the template's name is the type passed to Ask below, and custombox is the mark
  // InspectAndAnswer looks for.
  const char* layout =
      "<Resources><Templates><Templ name=\"msgdlg_2\" type=\"window\"><Window>"
      "<Panel name=\"custombox\"><Button name=\"dlgok\"/></Panel>"
      "</Window></Templ></Templates></Resources>";
  const std::wstring file = UseMessageBoxFile(L"kiv-custom-msgbox.kiv", layout);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Ask(2), int(UICLOSE_OK));
  EXPECT_TRUE(Seen().hasCustom);
  ::DeleteFileW(file.c_str());
}

TEST_F(ShippedMessageBox, ATallMessageGrowsTheBoxAndCentresIt) {
  // The plain multi-line text and the markup text measure their lines each their own way.
  for (const char* element : {"Text", "HtmlText"}) {
    SCOPED_TRACE(element);
    Seen() = OpenBox();
    // The message is fixed at 120 by 20, so the long text has to wrap and needs more than its
    // height.
    const std::string layout =
        std::string(
            "<Resources><Templates><Templ name=\"msgdlg_2\" type=\"window\"><Window size=\"300,150\">"
            "<VertiPanel><") +
        element +
        " name=\"dlgmessage\" multiline=\"true\" width=\"120\" height=\"20\"/>"
        "<Button name=\"dlgok\"/></VertiPanel>"
        "</Window></Templ></Templates></Resources>";
    const std::wstring file = UseMessageBoxFile(L"kiv-tall-msgbox.kiv", layout.c_str());
    ASSERT_FALSE(file.empty());
    // Late enough for the first paint, which lays the box out and fits it to the message.
    ::SetTimer(nullptr, 0, 500, InspectAndAnswer);
    CKivWnd::MessageBoxUI(L"日历", L"提醒",
                          L"这是一条很长的提醒消息，它一行放不下，需要折成好几行才能显示完整。", 2, &owner);
    ::DeleteFileW(file.c_str());
    ASSERT_TRUE(Seen().seen);
    EXPECT_EQ(Seen().messageHeight, 20);
    // Makes sure the text really overflows, since otherwise the height check below would prove no
    // growth.
    ASSERT_GT(Seen().neededHeight, 20);
    const RECT& window = Seen().window;
    // The box grows by what the message lacks plus 10: lines needing 80 in a control of 20 turn a
    // height of 150 into 220.
    EXPECT_EQ(window.bottom - window.top, 150 + Seen().neededHeight - 20 + 10);
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Compares the middles with a small tolerance, because halving drops odd pixels.
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 2);
  }
}
