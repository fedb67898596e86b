#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/LayoutTestSupport.h"
#include "core/TestHttpServer.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/basic/MessageDialog.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MainFrame.h"
#include "quillmere/MessagePump.h"
#include "quillmere/StepPlayer.h"
#include "quillmere/UpdateCheck.h"
#include "support/ScopedRestore.h"
#include "support/TestText.h"
#include "window/KivWndTestSupport.h"

namespace {

using KivLib::CControlUI;
using KivLib::CKivWnd;

// A frame whose server is not started, so no port is bound.
class CQuietFrame : public CMainFrame {
 public:
  bool StartServer() override { return true; }
  bool StopServer() override { return true; }
};

struct BoxCall {
  std::wstring title, subtitle, message;
  UINT type;
  CKivWnd* owner;
};
std::vector<BoxCall> g_boxes;

int RecordBox(const wchar_t* title, const wchar_t* subtitle, const wchar_t* message, UINT type,
              CKivWnd* owner) {
  g_boxes.push_back({title ? title : L"", subtitle ? subtitle : L"", message ? message : L"", type, owner});
  return 1;
}

std::wstring Attribute(CControlUI* control, const wchar_t* name) {
  KivLib::tagUIXVALUE value = {};
  if (!control || !control->GetAttributeValue(name, &value)) return L"(none)";
  return std::wstring(value.text.GetData());
}

// This machine's client id, worked out here: "01" and the four parts of the first IPv4 address of
// the machine's name in reverse order, two upper-case hexadecimal digits each; empty when the name
// has no IPv4 address, and then the requests carry no uid at all.
std::string MachineClientUid() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return "";
  std::string uid;
  char name[256] = {};
  const hostent* host = ::gethostname(name, sizeof(name)) == 0 ? ::gethostbyname(name) : nullptr;
  if (host && host->h_addrtype == AF_INET && host->h_addr_list && host->h_addr_list[0]) {
    const auto* b = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
    char text[16];
    std::snprintf(text, sizeof(text), "01%02X%02X%02X%02X", b[3], b[2], b[1], b[0]);
    uid = text;
  }
  ::WSACleanup();
  return uid;
}

class UpdateDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dialogs' layouts lie in resource\ beside the test program.
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    KivLib::CResourceManager::SetApplicationResourcePath(KivLib::CResourceManager::GetInstancePath() +
                                                         L"resource");
    quillmeretest::DrainMessages();
    ASSERT_TRUE(server_.IsListening());
    ASSERT_NE(nullptr, frame_.CreateFrameWindow());
    UseService(server_.Port());
    g_boxes.clear();
    previousHook_ = CKivWnd::SetMessageBoxHook(RecordBox);
    const std::string uid = MachineClientUid();
    const std::string tail = uid.empty() ? "" : "&uid=" + uid;
    update_ = "/update.php?app=quillmere&ver=2017061901" + tail;
    clock_ = "/update.php?app=horvik&ver=2011051501" + tail;
  }
  void TearDown() override {
    CKivWnd::SetMessageBoxHook(previousHook_);
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    frame_.Close();
    quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return !frame_.IsWindow(); });
    quillmeretest::DrainMessages();
  }
  static void UseService(unsigned short port) {
    ::SetEnvironmentVariableW(kUpdateServiceVariable, kivtest::TestHttpServer::UrlOn(port, "").c_str());
  }
  void Reply(const std::string& target, const std::string& json) {
    kivtest::HttpReply reply;
    reply.body = json;
    server_.Answer(target, reply);
  }
  // The user's part in the frame's dialog: look is shown the dialog, which is then closed with 确定
  // unless close is false; the dialogs seen are counted in visits.
  std::vector<quillmeretest::tagPLAYSTEP> Visit(std::function<void(CKivWnd*, HWND)> look, bool close,
                                                int& visits) {
    const HWND owner = frame_.GetHWND();
    std::vector<quillmeretest::tagPLAYSTEP> steps = {
        quillmeretest::InDialog(owner, "the dialog looked at", [look, &visits](CKivWnd* dialog) {
          ++visits;
          if (look) look(dialog, dialog->GetHWND());
        })};
    if (close)
      steps.push_back(quillmeretest::InDialog(owner, "the dialog closed with 确定",
                                              [](CKivWnd* dialog) { dialog->Close(KivLib::UICLOSE_OK); }));
    return steps;
  }
  // Runs the check while the play looks at its dialog; the number of dialogs seen. A reply that
  // shows a box instead ends the check before the play has begun.
  int Check(bool silent, std::function<void(CKivWnd*, HWND)> look = nullptr, bool close = true) {
    int visits = 0;
    quillmeretest::CStepPlayer play(Visit(std::move(look), close, visits));
    // The check returns at once and shows what the reply says when it has come.
    frame_.CheckUpdate(silent, &frame_);
    EXPECT_TRUE(quillmeretest::DispatchUpdateReply(frame_.GetHWND()));
    return visits;
  }

  kivtest::TestHttpServer server_;
  CQuietFrame frame_;
  KivLib::MESSAGEBOXHOOK previousHook_ = nullptr;
  std::string update_, clock_;
};

TEST_F(UpdateDialogTest, NewerVersionFillsTheDialog) {
  Reply(update_,
        "{\"VER\":\"2017061902\",\"readme\":\"修复了若干问题\\n第二行\",\"url1\":\"http://127.0.0.1/one\","
        "\"url2\":\"本地@http://127.0.0.1/a\",\"url2_type\":\"2\",\"url4\":\"\","
        "\"url3_type\":\"0\"}");
  Reply(clock_,
        "{\"url1\":\"http://127.0.0.1/c1\",\"url2_type\":\"0\",\"url3\":\"钟@http://127.0.0.1/c3\","
        "\"url3_type\":\"2\",\"url4\":\"\"}");
  struct Seen {
    std::wstring app, last, readme;
    std::vector<std::wstring> buttons;
    std::wstring clock;
  } seen;
  EXPECT_EQ(1, Check(false, [&](CKivWnd* dialog, HWND window) {
              EXPECT_EQ(frame_.GetHWND(), ::GetWindow(window, GW_OWNER));
              seen.app = Attribute(dialog->FindControlFromNameMap(L"TXT_VERSION_APP"), L"text");
              seen.last = Attribute(dialog->FindControlFromNameMap(L"TXT_VERSION_LAST"), L"text");
              seen.readme = Attribute(dialog->FindControlFromNameMap(L"TXT_UPDATE_README"), L"text");
              for (const wchar_t* name :
                   {L"BTN_DOWNLOAD_URL1", L"BTN_DOWNLOAD_URL2", L"BTN_DOWNLOAD_URL3", L"BTN_DOWNLOAD_URL4"}) {
                CControlUI* b = dialog->FindControlFromNameMap(name);
                seen.buttons.push_back(Attribute(b, L"visible") + L"|" + Attribute(b, L"text") + L"|" +
                                       Attribute(b, L"userdata") + L"|" + Attribute(b, L"tooltiptext") +
                                       L"|" + Attribute(b, L"uservalue"));
              }
              CControlUI* clock = dialog->FindControlFromNameMap(L"BTN_DOWNLOAD_CLOCK");
              seen.clock = Attribute(clock, L"text") + L"|" + Attribute(clock, L"userdata") + L"|" +
                           Attribute(clock, L"tooltiptext") + L"|" + Attribute(clock, L"uservalue");
              // An interactive check does not count down.
              EXPECT_EQ(L"确定", Attribute(dialog->FindControlFromNameMap(L"dlgok"), L"text"));
            }));
  EXPECT_EQ(L"2017061901(1.0.0)", seen.app);
  EXPECT_EQ(L"2017061902", seen.last);
  EXPECT_EQ(L"修复了若干问题\n第二行", seen.readme);
  const std::vector<std::wstring> buttons = {
      // No url1_type: the portable local download.
      L"true|本地下载(绿色版)|http://127.0.0.1/one|http://127.0.0.1/one|1",
      L"true|本地|http://127.0.0.1/a|http://127.0.0.1/a|2",
      // No url3 at all: hidden and without text, whatever its type says.
      L"false||||0",
      // An empty url4: hidden, its layout text kept.
      L"false|远程下载|||0",
  };
  EXPECT_EQ(buttons, seen.buttons);
  // The last non-empty companion link wins; the button's text stays the layout's.
  EXPECT_EQ(L"下载Horvik桌面时钟|http://127.0.0.1/c3|http://127.0.0.1/c3|2", seen.clock);
  EXPECT_TRUE(g_boxes.empty());

  // The two requests, each exactly as the service expects them.
  const std::vector<kivtest::HttpRequest> requests = server_.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(update_, requests[0].target);
  EXPECT_EQ(clock_, requests[1].target);
  EXPECT_EQ("GET", requests[0].method);
}

TEST_F(UpdateDialogTest, KindsNameTheButtonsAndAFailedCompanionQueryKeepsTheLayoutLink) {
  Reply(update_,
        "{\"ver\":\"3\",\"url1\":\"@http://127.0.0.1/b\",\"url1_type\":\"0\",\"url2\":\"http://127.0.0.1/2\","
        "\"url2_type\":\"2\",\"url3\":\"http://127.0.0.1/3\",\"url3_type\":\"9\",\"url4\":\"http://127.0.0.1/"
        "4\","
        "\"url4_type\":5}");
  std::vector<std::wstring> texts;
  std::wstring clock;
  EXPECT_EQ(1, Check(false, [&](CKivWnd* dialog, HWND) {
              for (const wchar_t* name :
                   {L"BTN_DOWNLOAD_URL1", L"BTN_DOWNLOAD_URL2", L"BTN_DOWNLOAD_URL3", L"BTN_DOWNLOAD_URL4"}) {
                CControlUI* b = dialog->FindControlFromNameMap(name);
                texts.push_back(Attribute(b, L"text") + L"|" + Attribute(b, L"userdata"));
              }
              CControlUI* b = dialog->FindControlFromNameMap(L"BTN_DOWNLOAD_CLOCK");
              clock = Attribute(b, L"userdata") + L"|" + Attribute(b, L"tooltiptext");
            }));
  const std::vector<std::wstring> expected = {
      L"立即更新|@http://127.0.0.1/b",
      L"本地下载(安装版)|http://127.0.0.1/2",
      L"远程下载|http://127.0.0.1/3",
      // A type that is not a string reads as empty: a remote download.
      L"远程下载|http://127.0.0.1/4",
  };
  EXPECT_EQ(expected, texts);
  EXPECT_EQ(L"http://www.verozo.invalid/horvik/|http://www.verozo.invalid/horvik/", clock);
}

TEST_F(UpdateDialogTest, NoUpdateOrNoServiceShowsABoxOnlyWhenAsked) {
  const unsigned short closed = kivtest::TestHttpServer::ClosedPort();
  const struct {
    const char* what;
    const char* reply;  // null: the service is down
    const wchar_t* message;
  } cases[] = {
      {"same version", "{\"ver\":\"2017061901\"}", L"未发现新版本!"},
      {"older version", "{\"ver\":\"2017061801\"}", L"未发现新版本!"},
      {"no ver", "{\"readme\":\"x\"}", L"未发现新版本!"},
      {"ver not a string", "{\"ver\":2017061902}", L"未发现新版本!"},
      {"not json", "<html>", L"无法连接更新服务器!"},
      {"service down", nullptr, L"无法连接更新服务器!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply)
      Reply(update_, c.reply);
    else
      UseService(closed);
    for (const bool silent : {false, true}) {
      g_boxes.clear();
      EXPECT_EQ(0, Check(silent));
      if (silent) {
        EXPECT_TRUE(g_boxes.empty());
        continue;
      }
      ASSERT_EQ(1u, g_boxes.size());
      EXPECT_EQ(L"Dalvenor", g_boxes[0].title);
      EXPECT_EQ(L"检查新版本", g_boxes[0].subtitle);
      EXPECT_EQ(c.message, g_boxes[0].message);
      EXPECT_EQ(2u, g_boxes[0].type);
      EXPECT_EQ(&frame_, g_boxes[0].owner);
    }
  }
}

TEST_F(UpdateDialogTest, SilentDialogCountsDownOnItsOkButtonAndClosesItselfOnTheSixthTick) {
  Reply(update_, "{\"ver\":\"2017061902\"}");
  // The count-down's timer is recorded, not started: the play delivers each tick itself.
  kivtest::FakeWindowTimers timers;
  std::vector<std::wstring> texts;
  // After each tick: the code of the close the dialog has posted, or -1 while it stays open.
  std::vector<int> closes;
  EXPECT_EQ(1, Check(
                   true,
                   [&](CKivWnd* dialog, HWND window) {
                     CControlUI* ok = dialog->FindControlFromNameMap(L"dlgok");
                     texts.push_back(Attribute(ok, L"text"));
                     for (int tick = 1; tick <= 6; ++tick) {
                       ::SendMessageW(window, WM_TIMER, KivLib::UITIMER_ELAPSECLOSE, 0);
                       texts.push_back(Attribute(ok, L"text"));
                       closes.push_back(kivtest::QueuedCloseCode(window));
                     }
                     // A dialog that counts on would keep the check waiting.
                     if (closes.back() < 0) dialog->Close(KivLib::UICLOSE_OK);
                   },
                   false));
  EXPECT_EQ((std::vector<std::wstring>{L"确定(6秒)", L"确定(5秒)", L"确定(4秒)", L"确定(3秒)", L"确定(2秒)",
                                       L"确定(1秒)", L"确定(0秒)"}),
            texts);
  // Open through five ticks; the sixth closes it with the library's own code.
  EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, -1, int(KivLib::UICLOSE_SELF)}), closes);
  // The ticks come once a second.
  std::vector<UINT> periods;
  for (const auto& start : timers.starts)
    if (start.first == KivLib::UITIMER_ELAPSECLOSE) periods.push_back(start.second);
  EXPECT_EQ(std::vector<UINT>{1000u}, periods);
  EXPECT_EQ(0u, timers.running.count(KivLib::UITIMER_ELAPSECLOSE));
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(UpdateDialogTest, AMissingLayoutShowsNothing) {
  Reply(update_, "{\"ver\":\"2017061902\"}");
  // A folder without dialog_update.kiv.
  KivLib::CResourceManager::SetApplicationResourcePath(KivLib::CResourceManager::GetInstancePath() +
                                                       L"calendar");
  kivtest::RecordSystemBoxes systemBoxes;
  EXPECT_EQ(0, Check(false));
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_TRUE(kivtest::RecordSystemBoxes::Boxes().empty());
  // The companion's link is fetched with the newer version, before the dialog is made.
  const std::vector<kivtest::HttpRequest> requests = server_.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(update_, requests[0].target);
  EXPECT_EQ(clock_, requests[1].target);
}

// Exit while a fetch runs: the frame waits for the fetch's thread before its window goes (the
// program shuts the network library down after that), and the reply the thread hands back
// meanwhile is freed with the queue.
TEST_F(UpdateDialogTest, ExitWaitsForTheFetchAndFreesItsReply) {
  kivtest::HttpReply late;
  late.delayMs = 1000;
  late.body = "{\"ver\":\"2017061902\"}";
  server_.AnswerOthers(late);
  frame_.CheckUpdate(false, &frame_);
  // The thread is inside its exchange with the service.
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs,
                                               [this] { return !server_.Requests().empty(); }));
  frame_.Close();
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return !frame_.IsWindow(); }));
  EXPECT_EQ(0, CMainFrame::GetLiveUpdateFetches());
  EXPECT_TRUE(g_boxes.empty());
}

// Exit while the service holds the request and never answers: the fetch is cancelled, so the
// frame's window goes before the service ends the exchange by itself, which it does sooner than the
// fetch's own bound. An exit that waited for the fetch to end would find the exchange ended.
TEST_F(UpdateDialogTest, ExitCancelsAFetchTheServiceNeverAnswers) {
  kivtest::HttpReply silent;
  // Shorter than the six seconds the fetch would take to give up.
  silent.stallMs = 5000;
  server_.AnswerOthers(silent);
  frame_.CheckUpdate(false, &frame_);
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs,
                                               [this] { return !server_.Requests().empty(); }));
  frame_.Close();
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return !frame_.IsWindow(); }));
  EXPECT_EQ(0, server_.Answered()) << "the exit waited for the service";
  EXPECT_EQ(0, CMainFrame::GetLiveUpdateFetches());
  EXPECT_TRUE(g_boxes.empty());
}

// The check's reply is in the queue when the session ends, which begins the exit at once: the
// reply shows nothing, and the program ends with 0.
TEST_F(UpdateDialogTest, AReplyQueuedAsTheExitBeginsShowsNothing) {
  Reply(update_, "{\"ver\":\"2017061901\"}");
  const HWND frame = frame_.GetHWND();
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11001"));
  // Waits for the reply without taking it.
  MSG reply = {};
  quillmeretest::WaitForUpdateReply(frame, reply, PM_NOREMOVE);
  ASSERT_EQ(UINT(WM_UPDATEREPLY), reply.message) << "no reply came";
  EXPECT_NE(0, ::SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
  ::SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(quillmeretest::PumpUntilQuit()) << "no WM_QUIT with exit code 0";
  EXPECT_TRUE(g_boxes.empty()) << "a box showed during the exit";
  EXPECT_EQ(0, CMainFrame::GetLiveUpdateFetches());
}

struct ShellCall {
  std::wstring verb, file;
};
std::vector<ShellCall> g_opened;

HINSTANCE WINAPI RecordOpen(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*,
                            INT) {
  g_opened.push_back({verb ? verb : L"", file ? file : L""});
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

TEST_F(UpdateDialogTest, DownloadButtonMenuCopiesOrOpensItsLink) {
  SetShellExecuteFunction(RecordOpen);
  const kivtest::ScopedRestore restore([] { SetShellExecuteFunction(nullptr); });
  KivLib::CButtonUI button;
  button.OnUINotify += KivLib::CDelegate<CMainFrame, CMainFrame>(&frame_, &CMainFrame::OnDownloadButton);

  button.SetUserData(L"http://127.0.0.1/copied");
  ASSERT_TRUE(KivLib::SetClipboardText(nullptr, L"before"));
  EXPECT_TRUE(button.Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 1001));
  EXPECT_STREQ(L"http://127.0.0.1/copied", KivLib::GetClipboardText(nullptr));
  EXPECT_TRUE(g_opened.empty());

  const struct {
    const wchar_t* link;
    bool opened;
  } links[] = {{L"http://127.0.0.1/a", true}, {L"HTTPS://127.0.0.1/b", true},
               {L"file:///C:/x.exe", false},  {L"\\\\host\\share\\x.exe", false},
               {L"javascript:x", false},      {L"", false}};
  for (const auto& l : links) {
    g_opened.clear();
    button.SetUserData(l.link);
    EXPECT_TRUE(button.Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 1002)) << l.link;
    ASSERT_EQ(l.opened ? 1u : 0u, g_opened.size()) << l.link;
    if (l.opened) {
      EXPECT_EQ(l.link, g_opened[0].file);
    }
  }

  g_opened.clear();
  KivLib::tagUINOTIFY click = {KivLib::UINOTIFY_CLICK, &button, 0, {}, 0, 1002, nullptr};
  EXPECT_FALSE(frame_.OnDownloadButton(&click));
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(UpdateDialogTest, AboutBoxIsTopmostAndShowsTheVersion) {
  Reply(clock_, "{\"url2\":\"http://127.0.0.1/clock\",\"url2_type\":\"2\"}");
  std::wstring version, clock, tipClass, tipText;
  bool topmost = false;
  const auto look = [&](CKivWnd* dialog, HWND window) {
    topmost = (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    version = Attribute(dialog->GetControlByName(L"TXT_VERSION_APP"), L"text");
    CControlUI* download = dialog->GetControlByName(L"BTN_DOWNLOAD_CLOCK");
    clock = Attribute(download, L"userdata");
    // Resting the mouse on the link shows its address in the window's tooltip.
    if (!download) return;
    const RECT box = download->GetRect();
    ::SendMessageW(window, WM_MOUSEHOVER, 0,
                   MAKELPARAM(WORD((box.left + box.right) / 2), WORD((box.top + box.bottom) / 2)));
    KivLib::CToolTipWndUI* tip = dialog->GetPaintManager()->GetToolTip();
    if (!tip) return;
    wchar_t name[32] = {};
    ::GetClassNameW(tip->GetHWND(), name, 32);
    tipClass = name;
    tipText = Attribute(tip->GetToolTipLabel(), L"text");
  };
  int visits = 0;
  quillmeretest::CStepPlayer play(Visit(look, true, visits));
  frame_.ShowAboutDialog();
  EXPECT_TRUE(quillmeretest::DispatchUpdateReply(frame_.GetHWND()));
  ASSERT_FALSE(play.GaveUp());
  EXPECT_EQ(1, visits);
  EXPECT_TRUE(topmost);
  EXPECT_EQ(L"2017061901(1.0.0)", version);
  EXPECT_EQ(L"http://127.0.0.1/clock", clock);
  EXPECT_EQ(L"ToolTipWnd", tipClass);
  EXPECT_EQ(L"http://127.0.0.1/clock", tipText);
  ASSERT_EQ(1u, server_.Requests().size());
  EXPECT_EQ(clock_, server_.Requests()[0].target);
}

}  // namespace

namespace {

// A small window of this thread that notes each paint, and a thread that invalidates it again and
// again while a test runs and keeps the longest wait for the paint: the window's thread paints only
// when it is free to read its queue.
class CPaintProbe {
 public:
  CPaintProbe() {
    WNDCLASSW kind = {};
    kind.lpfnWndProc = Procedure;
    kind.hInstance = ::GetModuleHandleW(nullptr);
    kind.lpszClassName = L"QuillmerePaintProbe";
    ::RegisterClassW(&kind);
    s_painted = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_window =
        ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kind.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                          0, 0, 16, 16, nullptr, nullptr, kind.hInstance, nullptr);
  }
  ~CPaintProbe() {
    Stop();
    ::DestroyWindow(m_window);
    ::CloseHandle(s_painted);
  }
  CPaintProbe(const CPaintProbe&) = delete;
  CPaintProbe& operator=(const CPaintProbe&) = delete;

  void Start() {
    quillmeretest::DrainMessages();
    m_probing = std::thread([this] {
      while (!m_stop) {
        LARGE_INTEGER frequency, start, end;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&start);
        ::InvalidateRect(m_window, nullptr, FALSE);
        if (::WaitForSingleObject(s_painted, kivtest::kEventWaitMs) != WAIT_OBJECT_0) break;
        ::QueryPerformanceCounter(&end);
        const LONGLONG ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
        m_longest = std::max<LONGLONG>(m_longest, ms);
        ++m_paints;
      }
      m_done = true;
    });
  }
  void Stop() {
    m_stop = true;
    if (m_probing.joinable()) {
      // A last paint lets a probe that waits end.
      quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return m_done.load(); });
      m_probing.join();
    }
  }
  LONGLONG Longest() const { return m_longest; }
  int Paints() const { return m_paints; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return ::DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    ::BeginPaint(window, &paint);
    ::EndPaint(window, &paint);
    ::SetEvent(s_painted);
    return 0;
  }
  static HANDLE s_painted;
  HWND m_window = nullptr;
  std::thread m_probing;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::atomic<LONGLONG> m_longest{0};
  std::atomic<int> m_paints{0};
};
HANDLE CPaintProbe::s_painted = nullptr;

// 检查更新 and 关于 chosen from the tray menu while the service says nothing for two seconds: the
// window's thread keeps painting throughout, and each dialog comes with its reply. A paint that
// waited for the service would wait two seconds or more; half of that tells the two apart on a busy
// machine, as for the silent checks below.
TEST_F(UpdateDialogTest, MenuChecksLeaveTheWindowPainting) {
  kivtest::HttpReply silentFirst;
  silentFirst.delayMs = 2000;
  silentFirst.body = "{\"ver\":\"2017061902\",\"url1\":\"http://127.0.0.1/q.exe\"}";
  server_.AnswerOthers(silentFirst);
  for (const wchar_t* item : {L"11001", L"11003"}) {
    SCOPED_TRACE(kivtest::Narrow(item));
    CPaintProbe probe;
    probe.Start();
    int visits = 0;
    quillmeretest::CStepPlayer play(Visit(nullptr, true, visits));
    EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, item));
    // Each step has a bound of its own, which ends the play before this outer one.
    EXPECT_TRUE(quillmeretest::PumpMessagesUntil(3 * kivtest::kEventWaitMs, [&play] { return play.Over(); }));
    play.Stop();
    probe.Stop();
    // A play that gave up has failed the test already; the next item would only wait as long again.
    ASSERT_FALSE(play.GaveUp());
    EXPECT_EQ(1, visits);
    EXPECT_GT(probe.Paints(), 0);
    EXPECT_LT(probe.Longest(), LONGLONG(silentFirst.delayMs / 2));
  }
  EXPECT_TRUE(g_boxes.empty());
}

// Four silent checks queued while the service says nothing for a second: one asks it, the others
// find it asking, and the window's thread keeps painting throughout. A paint that waited for the
// service would wait the whole second; a busy machine delays one by far less, so half of it tells
// the two apart.
TEST_F(UpdateDialogTest, SilentChecksLeaveTheWindowPainting) {
  kivtest::HttpReply silence;
  silence.stallMs = 1000;
  server_.AnswerOthers(silence);
  CPaintProbe probe;
  probe.Start();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, "/mainframe?cmd=traymenu&mid=11001"));
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
    return !server_.Requests().empty() && server_.Answered() == static_cast<int>(server_.Requests().size()) &&
           !frame_.IsSilentUpdateCheckRunning();
  }));
  probe.Stop();
  EXPECT_GT(probe.Paints(), 0);
  EXPECT_LT(probe.Longest(), LONGLONG(silence.stallMs / 2));
  EXPECT_EQ(1u, server_.Requests().size());
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
