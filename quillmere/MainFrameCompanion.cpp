// What the frame knows of the companion tray clock: its semaphore, its taskbar clock window and
// its loopback HTTP interface, which decide whether the frame shows its own tray icon.
#include <cjson/cJSON.h>
#include <stdio.h>

#include "quillmere/DesktopCalendar.h"
#include "quillmere/JsonClient.h"
#include "quillmere/MainFrame.h"
#include "quillmere/MainFrameSeams.h"

namespace {

constexpr int kCompanionConnectSeconds = 1;
// The window waits for each request: a companion that answers slowly may keep it from painting
// for no longer than this.
constexpr long kCompanionExchangeSeconds = 1;
constexpr DWORD_PTR kClockHostsCalendar = 1;

// One GET on the companion's port; true when the reply body was a JSON document.
bool AskCompanion(unsigned short port, const char* target) {
  wchar_t url[96];
  swprintf(url, _countof(url), L"http://127.0.0.1:%u%hs", static_cast<unsigned>(port), target);
  cJSON* document = FetchJson(url, kCompanionConnectSeconds, kCompanionExchangeSeconds);
  if (!document) return false;
  cJSON_Delete(document);
  return true;
}

}  // namespace

DWORD_PTR CMainFrame::AskTrayClock() {
  HWND clock = FrameSeams().findTrayClockWindow();
  if (!clock) return 0;
  const WPARAM calendar = m_pCalendar ? reinterpret_cast<WPARAM>(m_pCalendar->GetHWND()) : 0;
  DWORD_PTR answer = 0;
  // A time-out or failure counts as no answer, as when no clock window is found.
  if (!FrameSeams().askTrayClock(clock, calendar, answer)) return 0;
  return answer;
}

bool CMainFrame::CheckCompanion() {
  AssertMainThread("CheckCompanion");
  if (!FrameSeams().companionSemaphoreExists()) {
    if (!m_bTrayIconShown) AddTrayIcon();
    return false;
  }
  const DWORD_PTR answer = AskTrayClock();
  const bool clickThrough = m_pCalendar && m_pCalendar->m_nMouseMode == MOUSEMODE_CLICKTHROUGH;
  if (clickThrough || answer != kClockHostsCalendar) {
    if (!m_bTrayIconShown) AddTrayIcon();
  } else if (m_bTrayIconShown) {
    RemoveTrayIcon();
  }
  return true;
}

bool CMainFrame::OnCalendarClose() {
  AssertMainThread("OnCalendarClose");
  // A click held under a dialog while the shell took the calendar away is still the user's: with the
  // companion the calendar stays hidden when it comes back, else the program ends.
  if (!m_pCalendar && !IsCalendarAway()) return true;
  CDesktopCalendar* calendar = m_pCalendar;
  const CLiveness::Token alive = calendar ? calendar->GetLivenessToken() : CLiveness::Token();
  // Until the clock window answers, the click is what remains of this entry: a session's end that
  // comes meanwhile asks the clock window itself.
  m_running.bCloseButton = true;
  const tagCALENDARREQUEST request = CloseButtonRequest(AskTrayClock());
  m_running.bCloseButton = false;
  // The wait lets sent messages through: the window may have gone, or another taken its place.
  if (calendar && (!*alive || m_pCalendar != calendar)) return true;
  // The end of the program too runs now, in the click's turn, by the rule the session's end folds
  // the queue with: what waits behind the click never runs.
  SubmitRequest(request);
  return true;
}

tagCALENDARREQUEST CMainFrame::CloseButtonRequest(DWORD_PTR clockAnswer) {
  tagCALENDARREQUEST request;
  request.kind = clockAnswer != 0 ? CALREQ_HIDE_FOR_COMPANION : CALREQ_EXIT;
  return request;
}

bool CMainFrame::ProbeCompanion() { return AskCompanion(m_wTrayPort, "/query?cmd=version&modal=app"); }

bool CMainFrame::StopCompanion() {
  AskCompanion(m_wTrayPort, "/system?cmd=exit");
  return true;
}
