/*
 * Binds a skin's frame panel to a manager object and gives subclasses the helpers to fill it.
 * SetAttribute stores the folder and the panel name, and Load fails until the name is set. Load
 * finds the panel, hooks its notifications, rebuilds its content when the skin names a layout and
 * only then calls the subclass's LoadConfig, so that controls are looked up in the new content.
 * Notifications run from the panel through OnFramePanelNotify to the virtual OnEvent. The tracked
 * image setters gather rectangles in m_rcChanged until TakeChangedArea hands them over and resets
 * it.
 */
#include "quillmere/BaseFrameManager.h"

#include <cwchar>

#include "kivlib/basic/CalendarUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/IniFile.h"
#include "quillmere/DesktopCalendar.h"

using namespace KivLib;

namespace {

// Adding and removing each build a fresh delegate of this type from the same object and method;
// removal relies on the two comparing equal.
typedef CDelegate<CBaseFrameManager, CBaseFrameManager> CFrameDelegate;

}  // namespace

CBaseFrameManager::CBaseFrameManager(CDesktopCalendar* owner)
    : m_pOwner(owner), m_pFramePanel(nullptr), m_rcChanged() {}

CBaseFrameManager::~CBaseFrameManager() {
  if (m_pFramePanel)
    m_pFramePanel->OnUINotify -= CFrameDelegate(this, &CBaseFrameManager::OnFramePanelNotify);
}

bool CBaseFrameManager::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  if (CKivString(name).CompareNoCase(L"path") == 0) {
    m_strPath = value;
    return true;
  }
  if (CKivString(name).CompareNoCase(L"framepanel") == 0) {
    m_strFramePanelName = value;
    return true;
  }
  return false;
}

bool CBaseFrameManager::Load(int) {
  if (!m_pOwner || m_strFramePanelName.IsEmpty() || !m_pOwner->GetClientUI()) return false;
  CControlUI* control = m_pOwner->FindControlFromNameMap(m_strFramePanelName);
  if (!control) return false;
  CFramePanelUI* panel = static_cast<CFramePanelUI*>(control->GetInterface(L"FramePanel"));
  if (!panel) return false;
  // Only a different panel needs the removal here; on the same panel the Clear below does it.
  if (m_pFramePanel && m_pFramePanel != panel)
    m_pFramePanel->OnUINotify -= CFrameDelegate(this, &CBaseFrameManager::OnFramePanelNotify);
  m_pFramePanel = panel;
  // Drops every delegate on the panel, so that after a repeated Load, or when another manager
  // takes the panel over, a notification is heard once and not twice.
  panel->OnUINotify.Clear();
  panel->OnUINotify += CFrameDelegate(this, &CBaseFrameManager::OnFramePanelNotify);

  const CKivString folder = m_pOwner->GetResourcePath() + m_strPath;
  CIniFile config(folder + L"config.ini", true, 2);
  if (!config.LoadIniFile()) return false;
  const CKivString layout = config.GetParamValue(L"skin", L"layout", L"");
  // Without a layout entry the panel keeps the controls it has, and only the configuration is
  // read.
  if (!layout.IsEmpty()) {
    CResourceManager* local = panel->GetLocalResourceManager();
    local->ReleaseResources();
    panel->RemoveAll(true);
    local->SetSkinPath(m_strPath);
    panel->SetSourceFile(folder + layout);
    panel->LoadFromSourceFile(true);
  }
  LoadConfig(&config);
  return true;
}

bool CBaseFrameManager::OnEvent(tagUINOTIFY*) { return false; }

bool CBaseFrameManager::OnFramePanelNotify(void* notify) {
  return OnEvent(static_cast<tagUINOTIFY*>(notify));
}

CControlUI* CBaseFrameManager::FindInFramePanel(const wchar_t* name) const {
  return FindIn(m_pFramePanel, name);
}

CControlUI* CBaseFrameManager::FindIn(CControlUI* parent, const wchar_t* name) {
  if (!parent || IsBufferEmpty(name)) return nullptr;
  return parent->GetControlByName(name);
}

CKivString CBaseFrameManager::ReadText(const CIniFile* config, const wchar_t* section, const wchar_t* key,
                                       const wchar_t* def) {
  return config ? config->GetParamValue(section, key, def) : CKivString(def);
}

CKivString CBaseFrameManager::MakeImagePart(const wchar_t* list, int part) {
  CKivString reference;
  reference.Format(L"@%s:%d", list ? list : L"", part);
  return reference;
}

void CBaseFrameManager::SetImagePart(CControlUI* control, const wchar_t* list, int part) {
  if (control) SetBkImageTracked(control, MakeImagePart(list, part));
}

void CBaseFrameManager::SetImagePart(CControlUI* control, const wchar_t* list, const wchar_t* part) {
  if (!control) return;
  CKivString reference;
  reference.Format(L"@%s:%s", list ? list : L"", part);
  SetBkImageTracked(control, reference);
}

void CBaseFrameManager::SetBkImageTracked(CControlUI* control, const wchar_t* reference) {
  const wchar_t* current = control->GetBkImage();
  // A null and an empty reference count as the same, so clearing a control that has no image marks
  // nothing.
  const bool same =
      IsBufferEmpty(current) ? IsBufferEmpty(reference) : reference && wcscmp(current, reference) == 0;
  if (same) return;
  control->SetBkImage(reference);
  MarkChanged(control);
}

void CBaseFrameManager::MarkChanged(CControlUI* control) {
  if (!control) return;
  const RECT rect = control->GetRect();
  // UnionRect ignores an empty rectangle, so the first control after a reset gives just its own
  // bounds. Later ones widen the box: spans 0-10 and 20-30 become 0-30, gap included.
  RECT both;
  ::UnionRect(&both, &m_rcChanged, &rect);
  m_rcChanged = both;
}

RECT CBaseFrameManager::TakeChangedArea() {
  const RECT changed = m_rcChanged;
  m_rcChanged = RECT();
  return changed;
}

void CBaseFrameManager::SetDigitImages(CControlUI* const* digits, int count, const wchar_t* list,
                                       unsigned value) {
  // Works from the units upwards: 2024 with a count of 4 gives parts 4, 2, 0, 2 to digits[0] to
  // digits[3].
  for (int i = 0; i < count; ++i, value /= 10) SetImagePart(digits[i], list, static_cast<int>(value % 10));
}

bool CBaseFrameManager::GetLunarDate(WORD year, WORD month, WORD day, WORD& lunarYear, WORD& lunarMonth,
                                     WORD& lunarDay) {
  // The lunar date is found from a count of days based on 1 January 1901; a lunar year of 0 means
  // there is none.
  GetLunarDateFromDays(GetDaysBetweenDates(year, month, day, 1901, 1, 1), lunarYear, lunarMonth, lunarDay);
  return lunarYear != 0;
}

// A command carries its number in lParam and always counts as handled; an item carries its pointer
// in wParam, and the owner's answer is returned.
bool CBaseFrameManager::PassMenuNotify(const tagUINOTIFY* notify) {
  if (notify->code == UINOTIFY_MENUCOMMAND) {
    m_pOwner->MenuCommand(static_cast<unsigned>(notify->lParam));
    return true;
  }
  if (notify->code == UINOTIFY_MENUSHOWITEM)
    return m_pOwner->MenuItemInit(reinterpret_cast<CMenuItemUI*>(notify->wParam));
  return false;
}
