// The control commands as the frame carries them out. OnCommand runs on pool threads: it reads
// the request there and hands everything that touches a window to the main thread, as a timer or
// as a posted copy of the command that RunFrameCommand carries out.
#include <wchar.h>

#include "quillmere/DesktopCalendar.h"
#include "quillmere/MainFrame.h"

using KivLib::CKivString;

namespace {

// A missing parameter reads as an empty text.
const wchar_t* Param(tagHTTPREQUEST* request, const wchar_t* name) {
  const wchar_t* value = GetRequestParam(request, name);
  return value ? value : L"";
}

// A null window would send the post to the calling pool thread's own queue.
bool PostToFrame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return frame && ::PostMessageW(frame, message, wParam, lParam) != FALSE;
}

bool Is(const wchar_t* word, const wchar_t* expected) { return _wcsicmp(word, expected) == 0; }

// "mid": hexadecimal after 0x, octal after a leading 0, else decimal.
UINT MenuIdParam(tagHTTPREQUEST* request) {
  return static_cast<UINT>(CKivString::GetDoubleWordValue(Param(request, L"mid"), 0));
}

struct tagALPHACOMMAND {
  const wchar_t* word;
  FrameCommandKind kind;
};
const tagALPHACOMMAND kAlphaCommands[] = {
    {L"alpha", FRAMECMD_ALPHA},
    {L"backalpha", FRAMECMD_BACKALPHA},
    {L"forealpha", FRAMECMD_FOREALPHA},
};

}  // namespace

bool CMainFrame::OnCommand(tagHTTPREQUEST* request) {
  if (!request) return false;
  if (request->strName.CompareNoCase(L"system") == 0) return OnSystemCommand(request);
  if (request->strName.CompareNoCase(L"mainframe") == 0) return OnMainFrameCommand(request);
  if (request->strName.CompareNoCase(L"calendar") == 0) return OnCalendarCommand(request);
  return false;
}

bool CMainFrame::OnSystemCommand(tagHTTPREQUEST* request) {
  const wchar_t* command = Param(request, L"cmd");
  if (!command[0]) return false;
  if (Is(command, L"exit")) {
    // Timers belong to the window's thread, so the main thread starts this one.
    return PostToFrame(m_hWnd, WM_STARTFRAMETIMER, TIMER_EXIT, 0);
  }
  if (Is(command, L"show")) return HandOver(FRAMECMD_SHOW);
  if (Is(command, L"hide")) return HandOver(FRAMECMD_HIDE);
  if (Is(command, L"restart")) return RestartModule(Param(request, L"modal"));
  if (Is(command, L"skin")) {
    const wchar_t* name = Param(request, L"name");
    return name[0] && HandOver(FRAMECMD_SKIN, 0, name);
  }
  if (Is(command, L"traymenu")) {
    // Read as the other menus read it; nothing is settled for it to do.
    MenuIdParam(request);
    return false;
  }
  return false;
}

bool CMainFrame::RestartModule(const wchar_t* modal) {
  if (!modal || !modal[0]) return false;
  if (Is(modal, L"calendar")) return HandOver(FRAMECMD_RESTART_CALENDAR);
  if (Is(modal, L"trayclock")) return PostToFrame(m_hWnd, WM_STARTFRAMETIMER, TIMER_STOPCOMPANION, 0);
  return false;
}

bool CMainFrame::OnCalendarCommand(tagHTTPREQUEST* request) {
  const wchar_t* command = Param(request, L"cmd");
  if (!command[0]) return false;
  if (Is(command, L"traymenu")) {
    const UINT id = MenuIdParam(request);
    if (id < IDM_MODE_NORMAL || id > IDM_MODE_DESKTOP) return false;
    return HandOver(FRAMECMD_DISPLAY_MODE, static_cast<int>(id - IDM_MODE_NORMAL));
  }
  if (Is(command, L"display")) return HandOver(FRAMECMD_TOGGLE_DISPLAY);
  return false;
}

bool CMainFrame::OnMainFrameCommand(tagHTTPREQUEST* request) {
  const wchar_t* command = Param(request, L"cmd");
  if (!command[0]) return false;
  for (const tagALPHACOMMAND& alpha : kAlphaCommands) {
    if (!Is(command, alpha.word)) continue;
    const wchar_t* value = Param(request, L"value");
    if (!value[0]) return false;
    return HandOver(alpha.kind, CKivString::GetByteValue(value, 255));
  }
  if (Is(command, L"traymenu")) return OnMainFrameTrayMenu(MenuIdParam(request));
  return false;
}

bool CMainFrame::OnMainFrameTrayMenu(UINT id) {
  if (id == IDM_UPDATE) return HandOver(FRAMECMD_SILENT_UPDATE);
  return id == IDM_NOTHING;
}

bool CMainFrame::OnQuery(tagHTTPREQUEST* request, char*, int) {
  const wchar_t* command = GetRequestParam(request, L"cmd");
  if (command && _wcsicmp(command, L"version") == 0) GetRequestParam(request, L"modal");
  return false;
}

bool CMainFrame::HandOver(FrameCommandKind kind, int value, const wchar_t* text) {
  tagFRAMECOMMAND* command = new tagFRAMECOMMAND{kind, value, CKivString(text ? text : L"")};
  if (PostToFrame(m_hWnd, WM_FRAMECOMMAND, 0, reinterpret_cast<LPARAM>(command))) return true;
  delete command;
  return false;
}

void CMainFrame::RunFrameCommand(const tagFRAMECOMMAND& command) {
  AssertMainThread("RunFrameCommand");
  tagCALENDARREQUEST request;
  if (CommandRequest(command, request)) {
    RunCalendarRequests({request});
    return;
  }
  switch (command.kind) {
    case FRAMECMD_ALPHA:
      m_PaintManager.SetAlpha(static_cast<BYTE>(command.nValue));
      Invalidate();
      return;
    case FRAMECMD_BACKALPHA:
      m_PaintManager.SetBackAlpha(static_cast<BYTE>(command.nValue));
      Invalidate();
      return;
    case FRAMECMD_FOREALPHA:
      m_PaintManager.SetForeAlpha(static_cast<BYTE>(command.nValue));
      Invalidate();
      return;
    case FRAMECMD_SILENT_UPDATE:
      CheckUpdate(true, this);
      return;
    default:
      return;
  }
}

bool CMainFrame::CommandRequest(const tagFRAMECOMMAND& command, tagCALENDARREQUEST& request) const {
  // The port sees nothing: its commands are taken in their turn against what the earlier requests
  // leave, and act on a calendar there is, the one the shell has away included.
  request.bNeedsCalendar = true;
  request.bFromPort = true;
  switch (command.kind) {
    case FRAMECMD_SHOW:
      request.kind = CALREQ_SHOW;
      return true;
    case FRAMECMD_HIDE:
      request.kind = CALREQ_HIDE;
      return true;
    case FRAMECMD_RESTART_CALENDAR:
      request.kind = CALREQ_RESTART;
      return true;
    case FRAMECMD_DISPLAY_MODE:
      request.kind = CALREQ_MODE_TOGGLE;
      request.nValue = command.nValue;
      return true;
    case FRAMECMD_TOGGLE_DISPLAY:
      // It makes a normal calendar where there is none.
      request.kind = CALREQ_DISPLAY;
      request.bNeedsCalendar = false;
      return true;
    case FRAMECMD_SKIN:
      request.kind = CALREQ_SKIN;
      request.strText = command.strText;
      // As from the menu: the calendar that is away comes back only with a skin it can find.
      return m_pCalendar || !IsCalendarAway() ||
             CDesktopCalendar::SkinExists(CalendarResourcePath(), command.strText);
    default:
      return false;
  }
}
