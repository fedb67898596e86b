// The end-to-end tests' eyes on the desktop: lists the windows of one class, top-level or not, or
// every top-level window ("all", for a failure to say what it found instead); waits for a class
// to appear, for a window of it to be shown or for it to vanish; moves one; posts a message to a window of a
// class, or sends one and waits until the window's thread has handled it ("sync" sends one that
// does nothing); brings a window of a class to the foreground as a real click would; prints the
// work area, the cursor position or the machine's IPv4 address; holds a named semaphore for a
// given time, or stands in for a running instance whose exit begins when a second start signals
// it; ends a window's session the way Windows does; reads the footprint of a window's process and
// the texts of a test build's message box; prints the desktop folder and the target of a shortcut
// in it; and prints the Windows version that Wine reports to it, which a copy under another
// program's file name reports for that name. One line per window, fields separated by tabs; exit
// code 0 on success, 1 on a time-out or when no window matched, 2 on bad arguments. "serve" runs
// these commands one per line of standard input.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "kivlib/basic/MessageDialogTexts.h"
#include "kivlib/core/Platform.h"
#include "quillmere/PaintCounters.h"
// Needs the Windows types first; it includes no Windows header itself.
#include <psapi.h>

namespace {

// How long "send" and "sync" wait for the window's thread, and "foreground" for the window to come
// to the front: the outer bound of a wait for an event.
constexpr UINT kSendWaitMs = 60000;

// Returns once the window's thread has finished what it was doing and looked at its messages
// again, however busy the machine: a thread that is slow to look at its queue is not hung.
bool ThreadCaughtUp(HWND window) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendWaitMs, &result) != 0;
}

std::string Utf8(const wchar_t* text) {
  char buffer[1024] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
  return buffer;
}

struct tagCLASSSEARCH {
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  tagCLASSSEARCH* search = reinterpret_cast<tagCLASSSEARCH*>(context);
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 255);
  if (wcscmp(name, search->className) == 0) search->found.push_back(window);
  return TRUE;
}

// A top-level window and every window below it: an embedded calendar lives inside the desktop's
// windows.
BOOL CALLBACK CollectTree(HWND window, LPARAM context) {
  CollectWindow(window, context);
  ::EnumChildWindows(window, CollectWindow, context);
  return TRUE;
}

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

// EnumWindows takes a snapshot, so windows made or moved meanwhile cannot send the walk in a loop.
std::vector<HWND> WindowsOfClass(const wchar_t* className) {
  tagCLASSSEARCH search = {className, {}};
  ::EnumWindows(CollectTree, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PrintWindow(HWND window) {
  wchar_t name[256] = {}, caption[512] = {}, ownerClass[256] = {}, parentClass[256] = {};
  ::GetClassNameW(window, name, 255);
  ::GetWindowTextW(window, caption, 511);
  if (HWND owner = ::GetWindow(window, GW_OWNER)) ::GetClassNameW(owner, ownerClass, 255);
  if (HWND parent = ::GetAncestor(window, GA_PARENT)) ::GetClassNameW(parent, parentClass, 255);
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  printf(
      "class=%s\tcaption=%s\tstyle=%08lX\texstyle=%08lX\tvisible=%d\trect=%ld,%ld,%ld,%ld\towner=%s\tparent=%"
      "s\t"
      "pid=%lu\tproperty=%lld\thwnd=%llx\n",
      Utf8(name).c_str(), Utf8(caption).c_str(),
      static_cast<unsigned long>(::GetWindowLongW(window, GWL_STYLE)),
      static_cast<unsigned long>(::GetWindowLongW(window, GWL_EXSTYLE)), ::IsWindowVisible(window) ? 1 : 0,
      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, Utf8(ownerClass).c_str(),
      Utf8(parentClass).c_str(), static_cast<unsigned long>(process),
      static_cast<long long>(reinterpret_cast<LONG_PTR>(::GetPropW(window, L"Quillmere"))),
      static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
}

// One line for tools/bench-quillmere: the paint counters a test build of the window's program keeps
// (0 when absent) and its process's peak and current working set in bytes.
int PrintFootprint(HWND window) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return 1;
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  const BOOL read = ::GetProcessMemoryInfo(process, &memory, sizeof(memory));
  ::CloseHandle(process);
  if (!read) return 1;
  tagPAINTCOUNTERS counters = {};
  wchar_t blockName[64];
  PaintCountersName(processId, blockName);
  if (HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, blockName)) {
    if (const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(counters))) {
      memcpy(&counters, view, sizeof(counters));
      ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
  }
  printf(
      "paints=%ld\tfirst_paint_at_us=%lld\tfirst_paint_us=%lld\tlast_paint_us=%lld\tmax_paint_us=%lld\t"
      "first_render_us=%lld\tlast_render_us=%lld\tclock_ticks=%ld\tnew_second_ticks=%ld\tsecond_paints=%ld\t",
      static_cast<long>(counters.paints), counters.firstPaintAt, counters.firstPaint, counters.lastPaint,
      counters.maxPaint, counters.firstRender, counters.lastRender, static_cast<long>(counters.clockTicks),
      static_cast<long>(counters.newSecondTicks), static_cast<long>(counters.secondPaints));
  // The probe's own working set is what any small program costs under this Wine: the floor beneath
  // the program's figure.
  PROCESS_MEMORY_COUNTERS own = {};
  own.cb = sizeof(own);
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &own, sizeof(own));
  printf("peak_working_set=%llu\tworking_set=%llu\tprobe_working_set=%llu\n",
         static_cast<unsigned long long>(memory.PeakWorkingSetSize),
         static_cast<unsigned long long>(memory.WorkingSetSize),
         static_cast<unsigned long long>(own.WorkingSetSize));
  return 0;
}

// What a test build's message box shows: "title=", "subtitle=" and "message=" with its texts, tab
// separated; 1 when the box keeps no record of them.
int PrintMessageTexts(HWND box) {
  wchar_t name[64];
  KivLib::MessageDialogTextsName(box, name);
  HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, name);
  if (!mapping) return 1;
  std::vector<std::string> texts;
  if (const auto* view = static_cast<const wchar_t*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))) {
    const std::wstring all(view, KivLib::kMessageDialogTextsChars);
    for (size_t at = 0; texts.size() < 3 && at < all.size(); at = all.find(L'\0', at) + 1)
      texts.push_back(Utf8(all.c_str() + at));
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(mapping);
  if (texts.size() < 3) return 1;
  printf("title=%s\tsubtitle=%s\tmessage=%s\n", texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
  return 0;
}

// Ends the session of a window's process as Windows does: WM_QUERYENDSESSION and WM_ENDSESSION
// sent, and the process stopped the moment the second returns, before it runs anything more of its
// own. While it is stopped the shell is asked whether the window's tray icon is still there (a
// modification of it that changes nothing succeeds only for an icon the shell holds; Wine's shell
// drops the icons of a window whose process has ended, so it is asked before the end), then the
// process is ended. Prints "query=<result>\ticon=<0|1>".
int EndSession(HWND window, UINT iconId) {
  using SuspendProcessFn = LONG(WINAPI*)(HANDLE);
  const auto suspend = reinterpret_cast<SuspendProcessFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtSuspendProcess")));
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | PROCESS_SUSPEND_RESUME | SYNCHRONIZE, FALSE, processId);
  if (!process || !suspend) return 1;
  DWORD_PTR query = 0;
  ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kSendWaitMs, &query);
  DWORD_PTR ignored = 0;
  const bool sent = ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                          kSendWaitMs, &ignored) != 0;
  const bool stopped = suspend(process) >= 0;
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = iconId;
  const bool shown = ::Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, kSendWaitMs);
  ::CloseHandle(process);
  if (!sent || !stopped) return 1;
  printf("query=%lld\ticon=%d\n", static_cast<long long>(query), shown ? 1 : 0);
  return 0;
}

// A stand-in for a running instance: holds the semaphore and shows a hidden window with the
// frame's property. The second start's message 1126 begins its exit, as it may for a real one that
// was told to exit a moment before: it marks itself ending, prints "1126" and returns 0, the answer
// of a frame that did not take the start. It ends at the line "end" or at the end of its input, in
// a real instance's order: its window first, then the semaphore, the ending mark last.
const wchar_t* g_endingMark = nullptr;
HANDLE g_ending = nullptr;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 102) {
    if (!g_ending) g_ending = ::CreateMutexW(nullptr, TRUE, g_endingMark);
    printf("1126\n");
    fflush(stdout);
    return 0;
  }
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI CloseAtTheEnd(void* window) {
  char line[64];
  while (fgets(line, sizeof(line), stdin) && strncmp(line, "end", 3) != 0) {
  }
  ::PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
  return 0;
}

int StandInInstance(const wchar_t* semaphoreName, const wchar_t* endingMark) {
  HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, semaphoreName);
  if (!semaphore || ::GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  g_endingMark = endingMark;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = StandInProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuillmereStandIn";
  ::RegisterClassW(&windowClass);
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 1;
  ::SetPropW(window, L"Quillmere", reinterpret_cast<HANDLE>(1));
  HANDLE reader = ::CreateThread(nullptr, 0, CloseAtTheEnd, window, 0, nullptr);
  printf("ready\n");
  fflush(stdout);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  ::CloseHandle(semaphore);
  if (g_ending) {
    ::ReleaseMutex(g_ending);
    ::CloseHandle(g_ending);
  }
  if (reader) ::CloseHandle(reader);
  return 0;
}

// "desktop=<folder>" and, for a shortcut file named in that folder, "target=<path>"; 1 when the
// desktop folder or the shortcut cannot be read.
int PrintShortcut(const wchar_t* linkName) {
  wchar_t desktop[MAX_PATH + 1] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) return 1;
  printf("desktop=%s\n", Utf8(desktop).c_str());
  if (!linkName) return 0;
  std::wstring path = desktop;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += linkName;
  const HRESULT com = ::CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  wchar_t target[MAX_PATH + 1] = {};
  // The step that failed and its status, so that a check that finds no target says why.
  const char* step = "CoCreateInstance";
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) {
    step = "QueryInterface";
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
      step = "Load";
      result = file->Load(path.c_str(), STGM_READ);
      if (SUCCEEDED(result)) {
        step = "GetPath";
        result = link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      }
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (FAILED(result)) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    printf("error=%s failed with 0x%08lx; the file is %s\n", step, static_cast<unsigned long>(result),
           attributes == INVALID_FILE_ATTRIBUTES ? "not there" : "there");
    return 1;
  }
  printf("target=%s\n", Utf8(target).c_str());
  return 0;
}

int RunCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"shortcut") == 0) return PrintShortcut(argc >= 3 ? argv[2] : nullptr);
  if (argc >= 2 && wcscmp(argv[1], L"workarea") == 0) {
    RECT area = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    printf("%ld,%ld,%ld,%ld\n", area.left, area.top, area.right, area.bottom);
    return 0;
  }
  if (argc >= 2 && wcscmp(argv[1], L"hostaddress") == 0) {
    // The first IPv4 address of this machine's name, dotted, or an empty line when it has none.
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    char name[256] = {};
    const hostent* host = ::gethostname(name, sizeof(name)) == 0 ? ::gethostbyname(name) : nullptr;
    if (host && host->h_addrtype == AF_INET && host->h_addr_list && host->h_addr_list[0]) {
      const auto* b = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
      printf("%u.%u.%u.%u\n", b[0], b[1], b[2], b[3]);
    } else {
      printf("\n");
    }
    ::WSACleanup();
    return 0;
  }
  if (argc >= 2 && wcscmp(argv[1], L"version") == 0) {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!::GetVersionExW(&version)) return 1;
    printf("%lu.%lu\n", version.dwMajorVersion, version.dwMinorVersion);
    return 0;
  }
  if (argc >= 2 && wcscmp(argv[1], L"cursor") == 0) {
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    printf("%ld,%ld\n", cursor.x, cursor.y);
    return 0;
  }
  if (argc >= 2 && wcscmp(argv[1], L"all") == 0) {
    std::vector<HWND> windows;
    ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) PrintWindow(window);
    return 0;
  }
  if (argc >= 4 && wcscmp(argv[1], L"hold") == 0) {
    // Holds a named semaphore for a while, as a running instance would.
    HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, argv[2]);
    if (!semaphore) return 1;
    printf("held\n");
    fflush(stdout);
    ::Sleep(wcstoul(argv[3], nullptr, 10));
    ::CloseHandle(semaphore);
    return 0;
  }
  if (argc >= 4 && wcscmp(argv[1], L"instance") == 0) return StandInInstance(argv[2], argv[3]);
  if (argc < 3) return 2;
  const std::wstring command = argv[1];
  const wchar_t* className = argv[2];
  if (command == L"list") {
    const std::vector<HWND> windows = WindowsOfClass(className);
    for (HWND window : windows) PrintWindow(window);
    return windows.empty() ? 1 : 0;
  }
  if (command == L"texts") {
    for (HWND window : WindowsOfClass(className))
      if (::IsWindowVisible(window)) return PrintMessageTexts(window);
    return 1;
  }
  if (command == L"footprint") {
    const std::vector<HWND> windows = WindowsOfClass(className);
    return windows.empty() ? 1 : PrintFootprint(windows[0]);
  }
  if ((command == L"appear" || command == L"shown" || command == L"vanish") && argc >= 4) {
    const DWORD timeout = wcstoul(argv[3], nullptr, 10);
    const DWORD start = ::GetTickCount();
    const bool appear = command != L"vanish";
    // "shown" waits for a window as a user sees it: one that exists but is still being set up may
    // not carry its final styles yet. "appear" also counts hidden windows, such as a program's
    // message frame.
    auto present = [&] {
      const std::vector<HWND> windows = WindowsOfClass(className);
      if (command != L"shown") return !windows.empty();
      for (HWND window : windows)
        if (::IsWindowVisible(window)) return true;
      return false;
    };
    while (present() != appear) {
      if (::GetTickCount() - start >= timeout) return 1;
      ::Sleep(50);
    }
    return 0;
  }
  if (command == L"foreground") {
    // A posted click does not activate its window as a real one does; a late activation change
    // would then close a pop-up that the click opens.
    const std::vector<HWND> windows = WindowsOfClass(className);
    if (windows.empty()) return 1;
    // The window's thread first finishes what it is doing. A menu is listed as shown a moment
    // before its own thread makes it active; asked for from here in that moment, Wine answers
    // after the thread's own activation by taking the activation away and giving it back, and
    // the menu closes on that loss of focus as it must on any other.
    if (!ThreadCaughtUp(windows[0])) return 1;
    if (::GetForegroundWindow() != windows[0]) ::SetForegroundWindow(windows[0]);
    for (const DWORD start = ::GetTickCount();
         ::GetForegroundWindow() != windows[0] && ::GetTickCount() - start < kSendWaitMs;)
      ::Sleep(20);
    return ::GetForegroundWindow() == windows[0] ? 0 : 1;
  }
  if ((command == L"post" || command == L"send") && argc >= 4) {
    const std::vector<HWND> windows = WindowsOfClass(className);
    if (windows.empty()) return 1;
    // Input meant for the class goes to the one the user sees: a closed sub-menu stays behind,
    // hidden, in front of its root menu.
    HWND target = windows[0];
    for (HWND window : windows) {
      if (::IsWindowVisible(window)) {
        target = window;
        break;
      }
    }
    const UINT message = static_cast<UINT>(wcstoul(argv[3], nullptr, 0));
    const WPARAM wParam = argc >= 5 ? static_cast<WPARAM>(wcstoull(argv[4], nullptr, 0)) : 0;
    const LPARAM lParam = argc >= 6 ? static_cast<LPARAM>(wcstoll(argv[5], nullptr, 0)) : 0;
    if (command == L"post") return ::PostMessageW(target, message, wParam, lParam) ? 0 : 1;
    // Returns once the window's thread has handled it, however busy the machine: a thread that
    // is slow to look at its queue is not hung.
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, kSendWaitMs, &result) ? 0 : 1;
  }
  if (command == L"move" && argc >= 5) {
    // As a drag would leave it: the window's top-left corner at x,y, its size and place in the
    // z-order kept.
    const std::vector<HWND> windows = WindowsOfClass(className);
    const int x = static_cast<int>(wcstol(argv[3], nullptr, 10));
    const int y = static_cast<int>(wcstol(argv[4], nullptr, 10));
    return !windows.empty() &&
                   ::SetWindowPos(windows[0], nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (command == L"endsession" && argc >= 4) {
    const std::vector<HWND> windows = WindowsOfClass(className);
    return windows.empty() ? 1 : EndSession(windows[0], static_cast<UINT>(wcstoul(argv[3], nullptr, 0)));
  }
  if (command == L"sync") {
    // The work a test started on the thread of the class's first window has run its course.
    const std::vector<HWND> windows = WindowsOfClass(className);
    return !windows.empty() && ThreadCaughtUp(windows[0]) ? 0 : 1;
  }
  return 2;
}

// Serves one command per line of standard input, its arguments separated by tabs, in UTF-8. Each
// command's output is followed by a line of the record separator 0x1E and its exit code. Starting
// Wine for every look at the desktop took most of an end-to-end script's time on a busy machine.
int Serve(wchar_t* self) {
  char line[8192];
  while (fgets(line, sizeof(line), stdin)) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::vector<std::wstring> words;
    size_t start = 0;
    for (;;) {
      const size_t tab = text.find('\t', start);
      const std::string word = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      std::wstring wide(word.size() + 1, L'\0');
      const int length = ::MultiByteToWideChar(CP_UTF8, 0, word.c_str(), static_cast<int>(word.size()),
                                               &wide[0], static_cast<int>(wide.size()));
      wide.resize(length > 0 ? length : 0);
      words.push_back(wide);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    std::vector<wchar_t*> args = {self};
    for (std::wstring& word : words) args.push_back(&word[0]);
    // A blocking hold has no place in a shared server: it runs as a program of its own.
    const int code = words[0] == L"hold" || words[0] == L"serve" || words[0] == L"instance"
                         ? 2
                         : RunCommand(static_cast<int>(args.size()), args.data());
    printf("\x1e%d\n", code);
    fflush(stdout);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"serve") == 0) return Serve(argv[0]);
  return RunCommand(argc, argv);
}
