#include "kivlib/control/PanelUI.h"

#include "kivlib/control/ScrollBarUI.h"

namespace KivLib {

CPanelUI::CPanelUI()
    : m_bTabGroup(false),
      m_bScrollBarsMoved(false),
      m_bHorzScrollBarRequested(false),
      m_bVertScrollBarRequested(false),
      m_bAutoWidth(false),
      m_bAutoHeight(false),
      m_pstrVertScrollBarStyle(nullptr),
      m_pstrHorzScrollBarStyle(nullptr),
      m_pVerticalScrollBar(nullptr),
      m_pHorizontalScrollBar(nullptr) {
  SetType(BYTE(1));
}

CPanelUI::~CPanelUI() {
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
  SetTextBuffer(&m_pstrVertScrollBarStyle, nullptr);
  SetTextBuffer(&m_pstrHorzScrollBarStyle, nullptr);
}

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

bool CPanelUI::FloatControl(CControlUI* control) { return control && control->GetParent() == this; }

RECT CPanelUI::GetWorkRect() {
  RECT rc = GetClientRect();
  if (m_pVerticalScrollBar) rc.right -= m_pVerticalScrollBar->GetVertScrollBarWidth();
  if (m_pHorizontalScrollBar) rc.bottom -= m_pHorizontalScrollBar->GetHorzScrollBarHeight();
  return rc;
}

RECT CPanelUI::GetFloatClientRect() {
  RECT rc = GetWorkRect();
  const RECT margin = GetFloatMargin();
  rc.left += margin.left;
  rc.top += margin.top;
  rc.right -= margin.right;
  rc.bottom -= margin.bottom;
  return rc;
}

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
