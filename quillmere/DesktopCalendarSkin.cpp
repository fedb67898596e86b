// The calendar window's side of the skins: reading a skin file into the window's attributes and
// the two frame managers, and handing the managers the clock's tick, the jumps of the system's
// clock and the month view's notifications.
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/IniFile.h"
#include "quillmere/CalendarFrameManager.h"
#include "quillmere/ClockFrameManager.h"
#include "quillmere/DesktopCalendar.h"

using namespace KivLib;

namespace {

constexpr int kMaxSkinNameLength = 32;

}  // namespace

// The skin name becomes part of a file path, and a skin file names the folders that layouts and
// images load from: only names of letters, digits, '_' and '-' keep both inside calendar\skin\. A
// device name would open the device instead of a file, on the window's thread.
bool IsSkinName(const wchar_t* name) {
  if (!name || !*name) return false;
  int length = 0;
  for (const wchar_t* c = name; *c; ++c, ++length) {
    const bool allowed = (*c >= L'a' && *c <= L'z') || (*c >= L'A' && *c <= L'Z') ||
                         (*c >= L'0' && *c <= L'9') || *c == L'_' || *c == L'-';
    if (!allowed || length >= kMaxSkinNameLength) return false;
  }
  return !CResourceManager::NamesDosDevice(name);
}

namespace {

// Calls apply with each key of the section whose value is not empty, in file order.
template <typename Apply>
void ForEachSkinKey(const CIniFile& skin, const wchar_t* section, Apply apply) {
  int position = skin.GetSectionPos(section);
  if (position < 0) return;
  ++position;
  CKivString key, value;
  while (skin.GetSectionNextParam(position, key, value)) {
    if (!value.IsEmpty()) apply(key, value);
  }
}

template <typename Manager>
void LoadManager(Manager* manager) {
  if (!manager) return;
  manager->Load(0);
  if (KivLib::CControlUI* panel = manager->GetFramePanel()) panel->UpdateControlPos(false);
}

CKivString SkinFilePath(const wchar_t* resourcePath, const wchar_t* name) {
  return CKivString(resourcePath) + L"skin\\" + name + L".ini";
}

}  // namespace

bool CDesktopCalendar::SkinExists(const wchar_t* resourcePath, const wchar_t* name) {
  if (!IsSkinName(name)) return false;
  CIniFile skin(SkinFilePath(resourcePath, name), true, 0);
  return skin.LoadIniFile();
}

bool CDesktopCalendar::ApplySkin(const wchar_t* name) {
  if (!IsSkinName(name)) return false;
  CIniFile skin(SkinFilePath(GetResourcePath(), name), true, 0);
  if (!skin.LoadIniFile()) return false;
  // A load may show a box of the library's, whose loop may end this window: the window object,
  // and with it the managers, stay until the skin code has returned.
  CCallScope call(this);
  // A skin makes the managers anew, but the zone the user chose for the clock is the window's.
  if (m_pClockManager && !m_pClockManager->ShowsSystemZone()) {
    m_bClockZoneChosen = true;
    m_nClockZone = m_pClockManager->GetZoneOffset();
  }
  DeleteFrameManagers();
  m_strSkinName = name;
  ForEachSkinKey(skin, L"window",
                 [this](const CKivString& key, const CKivString& value) { SetAttribute(key, value); });
  ForEachSkinKey(skin, L"clock", [this](const CKivString& key, const CKivString& value) {
    if (!m_pClockManager) {
      m_pClockManager = new CClockFrameManager(this);
      if (m_bClockZoneChosen) m_pClockManager->SetZoneOffset(m_nClockZone);
    }
    m_pClockManager->SetAttribute(key, value);
  });
  ForEachSkinKey(skin, L"calendar", [this](const CKivString& key, const CKivString& value) {
    SetCalendarAttribute(key, value);
  });
  LoadManager(m_pClockManager);
  if (!m_hWnd) return false;
  LoadManager(m_pCalendarManager);
  if (!m_hWnd) return false;
  m_PaintManager.NeedUpdatePos();
  m_PaintManager.InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

bool CDesktopCalendar::SetCalendarAttribute(const wchar_t* name, const wchar_t* value) {
  if (!m_pCalendarManager) m_pCalendarManager = new CCalendarFrameManager(this);
  return m_pCalendarManager->SetAttribute(name, value);
}

void CDesktopCalendar::TickClock() {
  if (m_pClockManager) {
    BOOL handled = TRUE;
    m_pClockManager->ClockTick(WM_TIMER, TIMER_CLOCK, 0, handled);
  }
  // The month view looks at its own day at every tick: its midnight is the system zone's, which
  // may come at another tick than the clock's.
  if (m_pCalendarManager) m_pCalendarManager->FollowToday();
}

void CDesktopCalendar::FollowClockJump() {
  if (m_pClockManager) m_pClockManager->FollowSystemZone();
  if (m_pCalendarManager) m_pCalendarManager->FollowToday();
}

void CDesktopCalendar::PassToCalendarManager(tagUINOTIFY& notify) {
  if (m_pCalendarManager) m_pCalendarManager->OnEvent(&notify);
}

void CDesktopCalendar::DeleteFrameManagers() {
  delete m_pClockManager;
  m_pClockManager = nullptr;
  delete m_pCalendarManager;
  m_pCalendarManager = nullptr;
}
