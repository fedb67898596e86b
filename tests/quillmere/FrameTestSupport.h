// A main frame for the in-process tests: its server is recorded instead of started, and the
// shell, the companion and the dialogs are stand-ins that record what the frame asked of them.
#pragma once

#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/HttpRequest.h"
#include "quillmere/MainFrame.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/MessagePump.h"
#include "quillmere/SingleInstance.h"
#include "support/EventWait.h"

namespace quillmeretest {

// One call of the shell's Shell_NotifyIconW.
struct tagSHELLCALL {
  DWORD message;
  NOTIFYICONDATAW record;
  bool iconValid;  // the icon handle named an icon at the time of the call
};

// What the stand-ins answer and what they saw. Reset by Install.
struct tagFAKEPLATFORM {
  // What the shell answers to an add and to a modify: FALSE as a shell that has no taskbar yet.
  BOOL addResult = TRUE;
  // A shell that keeps the icons it shows, as one does that says "TaskbarCreated" without having
  // restarted: it refuses to add an icon it shows, modifies only those, and deletes them.
  bool keepsIcons = false;
  std::vector<std::pair<HWND, UINT>> shownIcons;
  // Runs while the frame waits for the shell's answer to each call, as a message sent meanwhile
  // would.
  std::function<void(DWORD message)> whileShellAnswers;
  bool semaphore = false;
  HWND clock = nullptr;
  bool clockAnswers = true;
  DWORD_PTR clockAnswer = 0;
  // Runs while the frame waits for the clock window's answer, as a message sent meanwhile would.
  std::function<void()> whileClockAnswers;
  std::vector<tagSHELLCALL> shellCalls;
  std::vector<WPARAM> clockAsked;
  std::vector<bool> updateChecks;  // the silent flag of each
  int aboutBoxes = 0;
  std::vector<std::string> wrongThreads;
  // Each timer the frame started: its id and the period it asked for. The timers do run, every
  // runTimersEvery milliseconds when that is set, else at the period asked for.
  std::vector<std::pair<UINT_PTR, UINT>> timers;
  UINT runTimersEvery = 0;
  // Each timer the frame stopped, with the number of timers it had started by then.
  std::vector<std::pair<UINT_PTR, size_t>> killed;
  // How often the frame marked its process as the instance that is ending.
  int endingMarks = 0;
  // How often the frame started the program anew, and how often it had marked itself ending by the
  // first time (-1: never started anew); runs whenStartedAnew then.
  int startsAnew = 0;
  int endingMarksAtStartAnew = -1;
  std::function<void()> whenStartedAnew;

  int Count(DWORD message) const {
    int n = 0;
    for (const tagSHELLCALL& call : shellCalls) n += call.message == message ? 1 : 0;
    return n;
  }
};

inline tagFAKEPLATFORM& FakePlatform() {
  static tagFAKEPLATFORM fake;
  return fake;
}

class CRecordingFrame : public CMainFrame {
 public:
  bool StartServer() override {
    steps.push_back("start");
    return true;
  }
  bool StopServer() override {
    steps.push_back(m_bTrayIconShown ? "stop with icon" : "stop");
    return true;
  }
  // The dialogs are recorded, not opened, unless a test reaches them through the menus as a user
  // does and sets realDialogs.
  void CheckUpdate(bool silent, KivLib::CKivWnd* owner) override {
    if (realDialogs) return CMainFrame::CheckUpdate(silent, owner);
    FakePlatform().updateChecks.push_back(silent);
  }
  void ShowAboutDialog() override {
    if (realDialogs) return CMainFrame::ShowAboutDialog();
    ++FakePlatform().aboutBoxes;
  }
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    steps.push_back(m_bTrayIconShown ? "destroy with icon" : "destroy");
    return CMainFrame::OnDestroy(message, wParam, lParam, handled);
  }
  std::vector<std::string> steps;
  bool realDialogs = false;
};

inline void InstallFakePlatform() {
  FakePlatform() = tagFAKEPLATFORM();
  static const tagMAINFRAMESEAMS seams = {
      [](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
        ICONINFO info = {};
        const bool valid = data->hIcon && ::GetIconInfo(data->hIcon, &info);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        tagFAKEPLATFORM& fake = FakePlatform();
        fake.shellCalls.push_back({message, *data, valid});
        if (fake.whileShellAnswers) fake.whileShellAnswers(message);
        if (!fake.keepsIcons) return message == NIM_DELETE ? TRUE : fake.addResult;
        const std::pair<HWND, UINT> icon(data->hWnd, data->uID);
        auto shown = std::find(fake.shownIcons.begin(), fake.shownIcons.end(), icon);
        const bool known = shown != fake.shownIcons.end();
        if (message == NIM_ADD && !known && fake.addResult) fake.shownIcons.push_back(icon);
        if (message == NIM_DELETE && known) fake.shownIcons.erase(shown);
        return message == NIM_ADD ? !known && fake.addResult : known;
      },
      [] { return FakePlatform().semaphore; },
      [] { return FakePlatform().clock; },
      [](HWND, WPARAM calendar, DWORD_PTR& answer) {
        FakePlatform().clockAsked.push_back(calendar);
        if (FakePlatform().whileClockAnswers) FakePlatform().whileClockAnswers();
        answer = FakePlatform().clockAnswers ? FakePlatform().clockAnswer : 0;
        return FakePlatform().clockAnswers;
      },
      [](const char* entry) { FakePlatform().wrongThreads.push_back(entry); },
      [](HWND window, UINT_PTR id, UINT elapse) {
        FakePlatform().timers.push_back({id, elapse});
        const UINT every = FakePlatform().runTimersEvery;
        return ::SetTimer(window, id, every ? every : elapse, nullptr);
      },
      [](HWND window, UINT_PTR id) {
        FakePlatform().killed.push_back({id, FakePlatform().timers.size()});
        return ::KillTimer(window, id);
      },
      [] {
        ++FakePlatform().endingMarks;
        return false;
      },
      [] {
        tagFAKEPLATFORM& fake = FakePlatform();
        if (fake.startsAnew++ == 0) fake.endingMarksAtStartAnew = fake.endingMarks;
        if (fake.whenStartedAnew) fake.whenStartedAnew();
        return true;
      },
  };
  CMainFrame::SetFrameSeams(&seams);
}

struct tagTHREADWINDOWSEARCH {
  const wchar_t* className;
  HWND owner;  // null: any owner
  std::vector<HWND> found;
};

// A lambda would not have the WINAPI calling convention that 32-bit builds need here.
inline BOOL CALLBACK NoteThreadWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<tagTHREADWINDOWSEARCH*>(data);
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 31);
  if (::wcscmp(name, search->className) == 0 &&
      (!search->owner || ::GetWindow(window, GW_OWNER) == search->owner))
    search->found.push_back(window);
  return TRUE;
}

// The top-level windows of the class that this thread made, in the order the system lists them;
// with an owner, only the ones it owns. The frame, its calendar window, their menus and dialogs
// all belong to the test's thread.
inline std::vector<HWND> ThreadWindows(const wchar_t* className, HWND owner = nullptr) {
  tagTHREADWINDOWSEARCH search = {className, owner, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), NoteThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first of ThreadWindows(className, owner), or null.
inline HWND ThreadWindow(const wchar_t* className, HWND owner = nullptr) {
  const std::vector<HWND> found = ThreadWindows(className, owner);
  return found.empty() ? nullptr : found[0];
}

// The first of this thread's windows of the class that is shown, or null.
inline HWND ShownThreadWindow(const wchar_t* className) {
  for (HWND window : ThreadWindows(className))
    if (::IsWindowVisible(window)) return window;
  return nullptr;
}

// This thread's shown menu window, or null.
inline KivLib::CMenuWndUI* ShownMenu() {
  const HWND window = ShownThreadWindow(L"MenuWnd");
  auto* object =
      window ? reinterpret_cast<KivLib::CKivWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
  return dynamic_cast<KivLib::CMenuWndUI*>(object);
}

// The classes of what the program opens over its windows: menus, dialogs, pop-ups and tips.
constexpr const wchar_t* kOpenedWindowClasses[] = {L"MenuWnd", L"KivDialog", L"PopupWnd", L"ToolTipWnd"};

// For a test that cannot go on: ends this thread's open dialogs, menus, pop-ups and tips as their
// cancel does, so that a modal loop running below the test's pump returns and the stack unwinds
// to the next test instead of waiting for a click that never comes. True when one was open.
inline bool EndLeftOpen() {
  bool found = false;
  for (const wchar_t* name : kOpenedWindowClasses)
    for (HWND window : ThreadWindows(name)) {
      if (!::IsWindow(window)) continue;
      found = true;
      auto* object = reinterpret_cast<KivLib::CKivWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      if (object)
        object->Close(KivLib::UICLOSE_CANCEL);
      else
        ::PostMessageW(window, WM_CLOSE, KivLib::UICLOSE_CANCEL, 0);
    }
  return found;
}

inline LPARAM Centre(const RECT& rect) {
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Whether the pointer at a point of the window's client area reaches the controls there. The
// system asks the window first; where it answers with its caption, a press drags the window and
// the controls under the pointer hear nothing, neither the click nor the hover.
inline bool ReachesControls(HWND window, LPARAM at) {
  POINT screen = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ::ClientToScreen(window, &screen);
  return ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTCLIENT;
}

// A left click at a point of the window's client area, as the mouse sends it; false when the
// window would take it as a drag.
inline bool ClickAt(HWND window, LPARAM at) {
  if (!ReachesControls(window, at)) return false;
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(window, WM_LBUTTONUP, 0, at);
  return true;
}

// The menu's entry whose id, or else whose name, is the text; null when the menu has none or it
// is not laid out yet.
inline KivLib::CControlUI* LaidOutMenuEntry(KivLib::CMenuWndUI* menu, const wchar_t* idOrName) {
  KivLib::CListUI* list = menu ? menu->GetMenuHookList() : nullptr;
  for (int i = 0; list && i < list->GetItemCount(); ++i) {
    KivLib::CControlUI* entry = list->GetItemAt(i);
    const wchar_t* id = entry ? entry->GetID() : nullptr;
    const wchar_t* name = entry ? entry->GetName() : nullptr;
    if (!(id && std::wcscmp(id, idOrName) == 0) && !(name && std::wcscmp(name, idOrName) == 0)) continue;
    const RECT rect = entry->GetRect();
    return rect.bottom > rect.top ? entry : nullptr;
  }
  return nullptr;
}

// Moves the mouse over the menu's entry of that id and clicks it: the mouse messages go to the
// menu window's procedure as a click's do, and the command runs inside its handling of the
// release. They are sent, not posted: under Wine without a window manager the shown menu may lose
// the activation to an X event queued behind posted ones, and a menu that loses it closes. False
// when the menu has no such entry, it is not laid out yet, or the menu window would take the
// press for a drag.
inline bool ClickMenuEntry(KivLib::CMenuWndUI* menu, const wchar_t* id) {
  KivLib::CListUI* list = menu ? menu->GetMenuHookList() : nullptr;
  for (int i = 0; list && i < list->GetItemCount(); ++i) {
    KivLib::CControlUI* entry = list->GetItemAt(i);
    const wchar_t* own = entry ? entry->GetID() : nullptr;
    if (!own || std::wcscmp(own, id) != 0) continue;
    const RECT rect = entry->GetRect();
    if (rect.bottom <= rect.top) return false;
    return ClickAt(menu->GetHWND(), Centre(rect));
  }
  return false;
}

// Right-clicks the frame's tray icon, as the shell reports it, and clicks the tray menu's entry
// of that id once the menu has laid it out; false when no such entry came within the bound.
inline bool ChooseFromTrayMenu(CMainFrame& frame, const wchar_t* id) {
  ::SendMessageW(frame.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  return PumpMessagesUntil(kivtest::kEventWaitMs, [id] { return ClickMenuEntry(ShownMenu(), id); });
}

// Whether the menu entry shows its check mark: the shipped menus put it into the entry's icon
// picture, which is empty while the entry is unmarked.
inline bool IsMarked(KivLib::CControlUI* entry) {
  KivLib::CControlUI* icon = entry ? entry->GetControlByName(L"itemicon") : nullptr;
  return icon && icon->GetBkImage() && *icon->GetBkImage();
}

// Right-clicks the frame's tray icon and moves the mouse over the tray menu's entry of that name,
// which opens its sub-menu: the sub-menu once its entry of that id is laid out where a click
// reaches it, or null when that did not come within the bound.
inline KivLib::CMenuWndUI* ShowTraySubMenu(CMainFrame& frame, const wchar_t* opener, const wchar_t* id) {
  ::SendMessageW(frame.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  HWND root = nullptr;
  const bool hovered = PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    KivLib::CMenuWndUI* menu = ShownMenu();
    KivLib::CControlUI* entry = LaidOutMenuEntry(menu, opener);
    if (!entry) return false;
    root = menu->GetHWND();
    ::SendMessageW(root, WM_MOUSEMOVE, 0, Centre(entry->GetRect()));
    return true;
  });
  KivLib::CMenuWndUI* shown = nullptr;
  if (hovered)
    PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      for (HWND window : ThreadWindows(L"MenuWnd")) {
        if (window == root || !::IsWindowVisible(window)) continue;
        auto* object = reinterpret_cast<KivLib::CKivWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        auto* menu = dynamic_cast<KivLib::CMenuWndUI*>(object);
        KivLib::CControlUI* entry = LaidOutMenuEntry(menu, id);
        if (entry && ReachesControls(menu->GetHWND(), Centre(entry->GetRect()))) shown = menu;
      }
      return shown != nullptr;
    });
  return shown;
}

// The same, and clicks the sub-menu's entry of that id; marked, when given, tells whether the
// user saw the entry marked.
inline bool ChooseFromTraySubMenu(CMainFrame& frame, const wchar_t* opener, const wchar_t* id,
                                  bool* marked = nullptr) {
  KivLib::CMenuWndUI* menu = ShowTraySubMenu(frame, opener, id);
  if (marked) *marked = IsMarked(LaidOutMenuEntry(menu, id));
  return ClickMenuEntry(menu, id);
}

// Windows 8 as GetVersionExW shows it to the program (its manifest stops the version there), so
// that the embedded calendar goes into the desktop's list view.
inline bool ReportsWindows8(OSVERSIONINFOEXW& info) {
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 2;
  info.wProductType = VER_NT_WORKSTATION;
  return true;
}

// Windows 10 as ntdll tells it, so that the translucency item is offered.
inline bool ReportsWindows10(DWORD& major, DWORD& minor, DWORD& build) {
  major = 10;
  minor = 0;
  build = 19045;
  return true;
}

// A right click at a point of the window's client area, as the mouse sends it.
inline void RightClickAt(HWND window, LPARAM at) {
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, at);
  ::SendMessageW(window, WM_RBUTTONUP, 0, at);
}

// Right-clicks the panel of the calendar window and clicks the entry of the menu that opens; false
// when the panel or the entry did not come within the bound. marked, when given, tells whether the
// user saw the entry marked.
inline bool ChooseFromPanelMenu(CDesktopCalendar* calendar, const wchar_t* panelName, const wchar_t* id,
                                bool* marked = nullptr) {
  KivLib::CControlUI* panel = calendar ? calendar->GetControlByName(panelName) : nullptr;
  if (!panel) return false;
  RightClickAt(calendar->GetHWND(), Centre(panel->GetRect()));
  return PumpMessagesUntil(kivtest::kEventWaitMs, [id, marked] {
    KivLib::CMenuWndUI* menu = ShownMenu();
    if (marked) *marked = IsMarked(LaidOutMenuEntry(menu, id));
    return ClickMenuEntry(menu, id);
  });
}

// This thread's shown menu once it has laid out its entries, else null.
inline KivLib::CMenuWndUI* LaidOutShownMenu() {
  KivLib::CMenuWndUI* menu = ShownMenu();
  KivLib::CListUI* list = menu ? menu->GetMenuHookList() : nullptr;
  if (!list || list->GetItemCount() == 0) return nullptr;
  const RECT first = list->GetItemAt(0)->GetRect();
  return first.bottom > first.top ? menu : nullptr;
}

// Whether the calendar window lies inside the desktop whose top-level window is given.
inline bool InsideDesktop(CDesktopCalendar* calendar, HWND desktop) {
  return calendar && calendar->IsWindow() && desktop &&
         ::GetAncestor(calendar->GetHWND(), GA_ROOT) == desktop;
}

// The update check and the about box ask the service on a thread of their own: waits for the
// reply the frame is told of, taken from the queue or left there as remove says (PeekMessage's
// PM_REMOVE or PM_NOREMOVE). False when no reply came within the bound.
inline bool WaitForUpdateReply(HWND frame, MSG& reply, UINT remove) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < kivtest::kEventWaitMs) {
    if (::PeekMessageW(&reply, frame, WM_UPDATEREPLY, WM_UPDATEREPLY, remove)) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
  }
  return false;
}

// Waits for the reply and dispatches it, which shows what it says (a dialog's loop runs inside).
inline bool DispatchUpdateReply(HWND frame) {
  MSG reply;
  if (!WaitForUpdateReply(frame, reply, PM_REMOVE)) return false;
  ::DispatchMessageW(&reply);
  return true;
}

// Counts the messages of one kind that the window takes from its queue, in all and by their
// wParam; a message taken is dispatched before the next tick of a play.
class CTakenMessages {
 public:
  CTakenMessages(HWND window, UINT message) {
    s_window = window;
    s_message = message;
    s_taken.clear();
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CTakenMessages() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
  }
  CTakenMessages(const CTakenMessages&) = delete;
  CTakenMessages& operator=(const CTakenMessages&) = delete;
  bool Hooked() const { return m_hook != nullptr; }
  int Taken() const { return static_cast<int>(s_taken.size()); }
  int Taken(WPARAM wParam) const {
    return static_cast<int>(std::count(s_taken.begin(), s_taken.end(), wParam));
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->hwnd == s_window &&
        message->message == s_message)
      s_taken.push_back(message->wParam);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND s_window = nullptr;
  static inline UINT s_message = 0;
  static inline std::vector<WPARAM> s_taken;
  HHOOK m_hook = nullptr;
};

// A frame of the test program's folder (resource\ and the stand-in calendar\ layouts beside it)
// with the stand-ins installed; calendar windows it opens are destroyed before it closes.
class FrameTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallFakePlatform();
    // The program folder is the test program's, and the icon comes from it, as in the program.
    // Both are process-wide; what the tests after these expect comes back in TearDown.
    previousInstance_ = KivLib::CResourceManager::m_hInstance;
    previousResources_ = KivLib::CResourceManager::GetApplicationResourcePath();
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    const KivLib::CKivString folder = KivLib::CResourceManager::GetInstancePath();
    KivLib::CResourceManager::SetApplicationResourcePath(folder + L"resource");
    ::CreateDirectoryW(folder + L"data", nullptr);
    ::DeleteFileW(GetCalendarIniPath());
  }
  void TearDown() override {
    if (frame_.m_pCalendar && frame_.m_pCalendar->IsWindow()) ::DestroyWindow(frame_.m_pCalendar->GetHWND());
    frame_.m_pCalendar = nullptr;
    if (frame_.IsWindow()) {
      frame_.Close();
      PumpUntilQuitCode(kivtest::kEventWaitMs);
    }
    CMainFrame::SetFrameSeams(nullptr);
    ::DeleteFileW(GetCalendarIniPath());
    KivLib::CResourceManager::m_hInstance = previousInstance_;
    KivLib::CResourceManager::SetApplicationResourcePath(previousResources_);
    if (frameMadeMain_) KivLib::CResourceManager::SetMainWindow(mainBeforeFrame_);
  }
  // Makes the frame the main window, as in the program, which closes the calendar window with it;
  // TearDown gives the role back to the window that had it.
  void MakeFrameMainWindow() {
    if (!frameMadeMain_) mainBeforeFrame_ = KivLib::CResourceManager::GetMainWindow();
    frameMadeMain_ = true;
    KivLib::CResourceManager::SetMainWindow(&frame_);
  }
  HWND Create() {
    HWND window = frame_.CreateFrameWindow();
    EXPECT_NE(nullptr, window);
    return window;
  }
  // The frame as the program starts it, without the companion check's timer, once its calendar
  // window shows with its month view.
  bool CreateWithCalendar() {
    if (!Create()) return false;
    ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
    return PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      CDesktopCalendar* calendar = frame_.m_pCalendar;
      return calendar && calendar->IsWindow() && calendar->IsVisible() && calendar->m_pCalendarManager;
    });
  }
  // A calendar window in the given mode, from the stand-in layout.
  CDesktopCalendar* Open(int mode = DISPLAYMODE_NORMAL) {
    frame_.ChangeDisplayMode(mode, false);
    return frame_.m_pCalendar;
  }
  static bool PumpUntilQuitCode(DWORD timeoutMs) {
    WPARAM code = 1;
    return PumpMessagesUntil(
               timeoutMs, [] { return false; }, &code) &&
           code == 0;
  }
  CRecordingFrame frame_;
  HINSTANCE previousInstance_ = nullptr;
  KivLib::CKivString previousResources_;
  bool frameMadeMain_ = false;
  KivLib::CKivWnd* mainBeforeFrame_ = nullptr;
};

// True when WM_QUIT comes with code 0 within the time.
inline bool PumpUntilQuit(DWORD timeoutMs = kivtest::kEventWaitMs) {
  WPARAM code = 1;
  return PumpMessagesUntil(
             timeoutMs, [] { return false; }, &code) &&
         code == 0;
}

// Ends a frame that a test started as the program runs it: its calendar window goes first, then
// the frame closes and its WM_QUIT is taken.
inline void EndStartedFrame(CMainFrame& frame) {
  if (!frame.IsWindow()) return;
  if (frame.m_pCalendar && frame.m_pCalendar->IsWindow()) ::DestroyWindow(frame.m_pCalendar->GetHWND());
  frame.m_pCalendar = nullptr;
  frame.Close();
  PumpUntilQuit();
}

// A second start of the program, as its start-up signals the running one from a process of its
// own: the signal goes from a thread of its own while this thread runs the frame's messages, until
// the start has its answer or WM_QUIT comes (kept in quit and quitCode: a start that ends the
// program is answered before the program quits). False when neither came within the bound.
inline bool SecondStart(HWND frame, LRESULT& answer, bool& quit, WPARAM& quitCode) {
  std::atomic<bool> done(false);
  std::thread start([&] {
    SignalRunningFrame(frame, answer);
    done = true;
  });
  const bool answered =
      PumpUntilDoneOrQuit([&] { return done.load(); }, kivtest::kEventWaitMs, quit, quitCode);
  start.join();
  return answered;
}

// Runs the request through OnCommand on a thread of its own, as the server's pool does.
inline bool CommandFromPool(CMainFrame& frame, const char* path) {
  bool taken = false;
  std::thread pool([&] {
    tagHTTPREQUEST* request = ParseRequest(path);
    taken = frame.OnCommand(request);
    FreeRequest(request);
  });
  pool.join();
  return taken;
}

}  // namespace quillmeretest
