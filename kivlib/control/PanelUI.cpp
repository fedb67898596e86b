#include "kivlib/control/PanelUI.h"

namespace KivLib {

CPanelUI::CPanelUI() : m_bTabGroup(false) { SetType(BYTE(1)); }

CPanelUI::~CPanelUI() {}

UINT CPanelUI::GetClassID() const { return 3; }

bool CPanelUI::IsClassID(UINT id) const { return id == 3; }

const wchar_t* CPanelUI::GetClass(int level) const {
  if (level == 0) return L"Panel";
  return level == 1 ? CControlUI::GetClass(0) : nullptr;
}

LPVOID CPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Panel") == 0) return this;
  return CControlUI::GetInterface(name);
}

bool CPanelUI::IsSurportScroll(bool) const { return false; }

bool CPanelUI::FloatControl(CControlUI* control) { return control && control->GetParent() == this; }

RECT CPanelUI::GetWorkRect() { return GetClientRect(); }

RECT CPanelUI::GetFloatClientRect() {
  RECT rc = GetWorkRect();
  const RECT margin = GetFloatMargin();
  rc.left += margin.left;
  rc.top += margin.top;
  rc.right -= margin.right;
  rc.bottom -= margin.bottom;
  return rc;
}

void CPanelUI::EnsureVisible(const RECT&) {}

bool CPanelUI::AddToTabGroup(CControlUI* control) {
  if (!control || m_aTabGroup.Find(control) >= 0) return false;
  return m_aTabGroup.Add(control);
}

bool CPanelUI::RemoveFromTabGroup(CControlUI* control) {
  const int index = m_aTabGroup.Find(control);
  return index >= 0 && m_aTabGroup.Remove(index);
}

CControlUI* CPanelUI::GetNextTabControl(CControlUI* focus, bool previous) {
  const int count = m_aTabGroup.GetSize();
  if (count == 0) return nullptr;
  const int index = m_aTabGroup.Find(focus);
  if (index < 0) return static_cast<CControlUI*>(m_aTabGroup.GetAt(previous ? count - 1 : 0));
  return static_cast<CControlUI*>(m_aTabGroup.GetAt((index + (previous ? count - 1 : 1)) % count));
}

}  // namespace KivLib
