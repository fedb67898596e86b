/*
 * Ties the visibility of another control to a button's selection. The bound item is looked up by
 * name each time it is needed, so no pointer to it is kept that could go stale. Selected changes
 * the expanded flag and calls UpdateExpandStatus, which shows or hides the item, then either lays
 * out again or resizes the window, and then sends the notification.
 */
#include "kivlib/basic/ExpandButtonUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

enum ExpandWindowSize : unsigned { kExpandNone = 0, kExpandWidth = 1, kExpandHeight = 2 };

}  // namespace

CExpandButtonUI::CExpandButtonUI()
    : m_bExpanded(false),
      m_bBindWidth(false),
      m_bBindHeight(false),
      m_uExpandWindow(kExpandNone),
      m_pstrBind(nullptr),
      m_pstrBindParent(nullptr) {}

CExpandButtonUI::~CExpandButtonUI() {
  ReleaseBuffer(&m_pstrBind);
  ReleaseBuffer(&m_pstrBindParent);
}

const wchar_t* CExpandButtonUI::GetClass(int level) const {
  return level == 0 ? L"ExpandButton" : level > 0 ? CGroupButtonUI::GetClass(level - 1) : nullptr;
}

LPVOID CExpandButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ExpandButton") == 0) return this;
  return CGroupButtonUI::GetInterface(name);
}

bool CExpandButtonUI::IsClassID(UINT id) const { return id == UICLASSID_EXPANDBUTTON; }
UINT CExpandButtonUI::GetClassID() const { return UICLASSID_EXPANDBUTTON; }

void CExpandButtonUI::EnableExpandWindowSize(const wchar_t* mode) {
  // Reset first, so null or an unknown word turns window resizing off.
  m_uExpandWindow = kExpandNone;
  if (mode && ::wcscmp(mode, L"width") == 0) m_uExpandWindow = kExpandWidth;
  if (mode && ::wcscmp(mode, L"height") == 0) m_uExpandWindow = kExpandHeight;
}

CPanelUI* CExpandButtonUI::GetExpandParent() const {
  if (IsBufferEmpty(m_pstrBindParent)) return nullptr;
  CControlUI* parent = GetParent(m_pstrBindParent);
  if (!parent) parent = FindWindowControl(m_pstrBindParent);
  // The result is null as well when the control found is not a panel.
  return parent ? static_cast<CPanelUI*>(parent->GetInterface(L"Panel")) : nullptr;
}

CControlUI* CExpandButtonUI::GetExpandItem() const {
  if (IsBufferEmpty(m_pstrBind) || !m_pManager) return nullptr;
  // A bind parent narrows the search, but an item missing from it is still looked for in the whole
  // window.
  if (CPanelUI* parent = GetExpandParent()) {
    if (CControlUI* item = parent->GetControlByName(m_pstrBind)) return item;
  }
  return FindWindowControl(m_pstrBind);
}

void CExpandButtonUI::UpdateExpandItem() {
  if (CControlUI* item = GetExpandItem()) item->SetVisible(m_bExpanded);
}

void CExpandButtonUI::UpdateExpandStatus() {
  CControlUI* item = GetExpandItem();
  if (!item) return;
  item->SetVisible(m_bExpanded);
  if (m_uExpandWindow == kExpandNone) {
    if (CPanelUI* root = GetUpdatePaintRootParent())
      root->UpdateControlPos(true);
    else
      item->UpdateParentPos(true);
  } else {
    CKivWnd* window = GetAttachedWindow();
    if (!window) return;
    const bool width = m_uExpandWindow == kExpandWidth;
    int amount = width ? item->GetFixedWidth() : item->GetFixedHeight();
    // An item without a fixed size is measured once and the result stored as its fixed size, so
    // that collapsing takes away exactly what expanding added.
    if (amount == 0) {
      amount = width ? item->GetWidth() : item->GetHeight();
      if (amount == 0) return;
      if (width)
        item->SetFixedWidth(amount);
      else
        item->SetFixedHeight(amount);
    }
    const SIZE initial = window->GetInitSize();
    // With an initial height of 400 and an item 120 high, expanding gives 520 and collapsing
    // returns to 400.
    const int change = m_bExpanded ? amount : -amount;
    if (width)
      window->SetInitWidth(initial.cx + change);
    else
      window->SetInitHeight(initial.cy + change);
  }
  Notify(UINOTIFY_EXPANDED, m_bExpanded ? 1 : 0, 0);
}

void CExpandButtonUI::Selected(bool selected) {
  if (IsSelected() != selected) {
    SetSelected(selected);
    // Sent while the item is still in its old state; UINOTIFY_EXPANDED and UINOTIFY_SELECTCHANGED
    // follow once it has changed.
    Notify(UINOTIFY_EXPANDCHANGING, selected ? 1 : 0, 0);
    if (m_bGrouped && selected) DeselectOtherMembers();
    m_bExpanded = selected;
    UpdateExpandStatus();
    Notify(UINOTIFY_SELECTCHANGED, selected ? 1 : 0, 0);
  } else if (selected) {
    // Selecting a button that is already selected flips the item, so the button can be selected
    // while its item is collapsed. Deselecting one that is not selected does nothing.
    m_bExpanded = !m_bExpanded;
    UpdateExpandStatus();
  }
}

void CExpandButtonUI::DoInit() {
  CGroupButtonUI::DoInit();
  if (CControlUI* item = GetExpandItem()) {
    item->Enable(IsEnabled());
    // The starting state is applied directly, not through UpdateExpandStatus, so the window keeps
    // its size and no notification goes out.
    m_bExpanded = IsSelected();
    item->SetVisible(m_bExpanded);
  }
}

void CExpandButtonUI::Enable(bool enable) {
  CGroupButtonUI::Enable(enable);
  // Before initialisation the item is left alone; DoInit passes the enabled state on later.
  if (!IsInited()) return;
  if (CControlUI* item = GetExpandItem()) item->Enable(enable);
}

void CExpandButtonUI::SetVisible(bool visible) {
  CGroupButtonUI::SetVisible(visible);
  if (CControlUI* item = GetExpandItem()) item->SetVisible(visible);
}

void CExpandButtonUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CGroupButtonUI::SetRect(rect, zoom, zoomStyle);
  // The lookup by name is skipped unless a dimension is bound.
  CControlUI* item = (m_bBindWidth || m_bBindHeight) ? GetExpandItem() : nullptr;
  if (!item) return;
  // The item takes the button's size after the base has placed the button, so it follows each new
  // rectangle.
  if (m_bBindWidth) item->SetFixedWidth(GetWidth());
  if (m_bBindHeight) item->SetFixedHeight(GetHeight());
}

bool CExpandButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CExpandButtonUI> kRows[] = {
      {L"bind", [](CExpandButtonUI& b, const wchar_t* v) { b.BindExpandItem(v); }},
      {L"bindparent", [](CExpandButtonUI& b, const wchar_t* v) { b.SetExpandParent(v); }},
      {L"expandwindow", [](CExpandButtonUI& b, const wchar_t* v) { b.EnableExpandWindowSize(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CGroupButtonUI::SetAttribute(name, value);
}

bool CExpandButtonUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (name && value && ::wcscmp(name, L"bind") == 0) return GetXValue(value, m_pstrBind ? m_pstrBind : L"");
  return CGroupButtonUI::GetAttributeValue(name, value);
}

}  // namespace KivLib
