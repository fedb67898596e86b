// The main frame's side of the display modes: every change closes the calendar window and creates
// a new one in the wanted mode, with the normal or the Windows 10 translucent layout.
#include <algorithm>

#include "kivlib/core/ResourceManager.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/DisplayModes.h"
#include "quillmere/MainFrame.h"
#include "quillmere/PlatformProbes.h"

using KivLib::CKivString;

namespace {

// Create clears WS_BORDER and adds the clipping bits; the window then takes its layout's size and
// its place from calendar.ini.
constexpr DWORD kCalendarStyle = 0x80880000;
constexpr RECT kCreationRect = {100, 100, 400, 200};

HWND FindEmbedHost(EmbedHost host) {
  switch (host) {
    case EMBEDHOST_LISTVIEW:
      return FindDesktopListView();
    case EMBEDHOST_DESKTOP:
      return FindDesktopHostWindow();
    case EMBEDHOST_SHELLVIEW:
      return FindDesktopShellView();
    case EMBEDHOST_FRAME:
      break;
  }
  return nullptr;
}

// Whether the window an embedded calendar goes into exists now.
bool EmbedHostExists(const tagEMBEDPLAN& plan) {
  return plan.host == EMBEDHOST_FRAME || FindEmbedHost(plan.host) != nullptr;
}

// hosted tells whether an embedded window went into a desktop window (or the frame).
HWND CreateCalendarWindow(CMainFrame* frame, CDesktopCalendar* calendar, bool& hosted) {
  hosted = false;
  if (calendar->m_nDisplayMode != DISPLAYMODE_EMBEDDED) {
    const HWND window =
        calendar->Create(nullptr, L"Dalvenor", kCalendarStyle, WS_EX_TOOLWINDOW, kCreationRect);
    if (window && calendar->m_nDisplayMode == DISPLAYMODE_TOPMOST)
      ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return window;
  }
  const tagEMBEDPLAN plan = PlanEmbedding(ReadEmbedFacts());
  if (plan.host == EMBEDHOST_FRAME) {
    hosted = true;
    return calendar->Create(frame, plan.pstrCaption, kCalendarStyle, WS_EX_TOOLWINDOW, kCreationRect);
  }
  // Without a host the window stays a top-level window.
  const HWND host = FindEmbedHost(plan.host);
  calendar->SetOwnerWnd(host);
  const HWND window =
      calendar->Create(nullptr, plan.pstrCaption, kCalendarStyle, WS_EX_TOOLWINDOW, kCreationRect);
  if (!window) return nullptr;
  if (!plan.bLayered) calendar->EnableLayeredWindow(false);
  // The window placed itself on the screen while it was made; inside the host the same numbers
  // would count from the host's corner, which lies left of or above the screen's origin when a
  // monitor does. A host that went meanwhile (the shell ending) leaves the window where it was.
  // Its place stays as it was read, a spot on a monitor that may come back later among it.
  const RECT placed = calendar->GetWindowRect();
  hosted = ::SetParent(window, host) != nullptr && host != nullptr;
  if (hosted && calendar->IsWindow()) calendar->ShowAt({placed.left, placed.top});
  return window;
}

}  // namespace

bool CMainFrame::ChangeDisplayMode(int mode, bool aero) {
  AssertMainThread("ChangeDisplayMode");
  // A calendar the shell took away is toggled from the mode it went in, as its window would be.
  return RemakeCalendar(ResolveDisplayMode(std::max(CurrentDisplayMode(), 0), mode), aero);
}

bool CMainFrame::RemakeCalendar(int mode, bool aero, bool shown) {
  AssertMainThread("RemakeCalendar");
  if (CDesktopCalendar* old = m_pCalendar) {
    // Close only posts WM_CLOSE: the old window goes, and writes calendar.ini, after the new one
    // exists. Until it has gone the frame holds every other remake.
    KeepChoicesOf(old);
    m_pCalendar = nullptr;
    m_retiring.push_back(old);
    old->Close(KivLib::UICLOSE_SELF);
  }
  CDesktopCalendar* calendar = new CDesktopCalendar(this);
  calendar->m_nDisplayMode = mode;
  // The new window stands where the old one stood, as the user left it; calendar.ini is written
  // only when the old one goes, after this one exists.
  calendar->TakeOverChoices(m_calendarChoices);
  m_pCalendar = calendar;
  if (aero && IsWindows10OrLater()) {
    calendar->SetLayoutFile(m_settings.strAeroLayout);
    calendar->EnableAutoAeroGlass(true);
    calendar->SetAttribute(L"win10aerostate", CKivString::GetString(m_settings.nAeroState));
    calendar->SetAttribute(L"win10aerocolor", CKivString::GetColorString(m_settings.dwAeroColor));
    calendar->SetAttribute(L"win10aeroframe", CKivString::GetString(m_settings.rcAeroFrame));
  } else {
    calendar->SetLayoutFile(m_settings.strLayout);
  }
  calendar->SetResourcePath(CalendarResourcePath());
  // Putting the window into the desktop and its first show wait on the shell's windows, and the
  // messages sent meanwhile may end it (the shell ending): the object stays until this call has
  // returned, and is used only while its window is still there.
  CCallScope hold(calendar);
  bool hosted = false;
  const HWND window = CreateCalendarWindow(this, calendar, hosted);
  // The calendar is away until a window of it is really back in a desktop, or the user chose another
  // mode: one that could not be made, or that went with its desktop at once (which the frame heard
  // of on the way), still waits for the shell's desktop.
  const bool alive = window && m_pCalendar == calendar && calendar->IsWindow();
  if (mode != DISPLAYMODE_EMBEDDED || (alive && hosted)) m_bAwaitingDesktop = false;
  if (!window) {
    // A creation that failed after the window's first message has cleared the pointer on the way,
    // and the object goes when the hold ends; one that failed before it is deleted here.
    if (m_pCalendar == calendar) {
      m_pCalendar = nullptr;
      delete calendar;
    }
    return true;
  }
  if (alive && shown) calendar->ShowWindow(true, true, true);
  return true;
}

CKivString CMainFrame::CalendarResourcePath() {
  return KivLib::CResourceManager::GetInstancePath() + L"calendar\\";
}

void CMainFrame::KeepChoicesOf(CDesktopCalendar* calendar) {
  const tagCALENDARCHOICES choices = calendar->GetChoices();
  if (choices.bKnown)
    m_calendarChoices = choices;
  else
    // Whether the user hid it belongs to this run, also when calendar.ini could not be read: a hide
    // chosen while the shell had the calendar away holds for that return only.
    m_calendarChoices.bHidden = choices.bHidden;
}

void CMainFrame::ForgetCalendar(CDesktopCalendar* calendar) {
  if (m_pCalendar == calendar) {
    // The calendar that goes by itself (with the shell's desktop) comes back as it was.
    KeepChoicesOf(calendar);
    m_pCalendar = nullptr;
    // The program closes its calendar windows itself; an embedded one that goes otherwise went
    // with the desktop window it was in, and waits for the shell to make that again.
    if (!calendar->IsClosedByProgram() && calendar->m_nDisplayMode == DISPLAYMODE_EMBEDDED)
      m_bAwaitingDesktop = true;
  }
  const auto retired = std::find(m_retiring.begin(), m_retiring.end(), calendar);
  if (retired == m_retiring.end()) return;
  m_retiring.erase(retired);
  // The held remakes may go on now that the window of the last one has gone.
  ScheduleHeld();
}

void CMainFrame::EmbedCalendarAgain() {
  AssertMainThread("EmbedCalendarAgain");
  if (!m_bAwaitingDesktop || !EmbedHostExists(PlanEmbedding(ReadEmbedFacts()))) return;
  // As at start: in the embedded mode that config.ini still names, in the look the frame keeps, and
  // hidden when the user hid it; in its turn behind what waits.
  tagCALENDARREQUEST request;
  request.kind = CALREQ_SHELL_BACK;
  request.bNeedsCalendar = false;
  SubmitRequest(request);
}
