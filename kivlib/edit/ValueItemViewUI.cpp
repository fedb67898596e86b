/*
 * Runs the property grid as two stacked panels: an items panel holding ungrouped rows and groups,
 * and an optional prompt panel describing the selected row. Rows are made from a type code, placed
 * in a group found or created by name, and given the view as owner so that they can read colours
 * and sizes from it. They report back through DoNotify, which turns a select notification into
 * SelectItem, the step that moves the single current selection. That selection is a plain pointer,
 * so the removal methods clear it when its row goes. A label width dragged in one row is stored
 * here and passed to the others.
 */
#include "kivlib/edit/ValueItemViewUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/ComboValueItemUI.h"
#include "kivlib/edit/SelectValueItemUI.h"
#include "kivlib/edit/TextValueItemUI.h"
#include "kivlib/edit/ValueItemPanelUI.h"

namespace KivLib {

namespace {

constexpr int kPromptPanelHeight = 40;
constexpr int kPromptHandleHeight = 5;

bool NameMatches(CControlUI* control, const wchar_t* name) {
  return control->GetName() && ::_wcsicmp(control->GetName(), name) == 0;
}

// Keeps both columns visible: 0 becomes 5 and 120 becomes 95.
int ClampPercent(int percent) { return percent > 95 ? 95 : percent < 5 ? 5 : percent; }

}  // namespace

CValueItemViewUI::CValueItemViewUI()
    : m_nColHandleWidth(2),
      m_nItemSelButtonWidth(20),
      m_nItemChildPadding(1),
      m_bResizeColumns(false),
      m_bShowPromptPanel(false),
      m_uLabelColPercent(50),
      m_nLabelColWidth(0),
      m_uItemHeight(30),
      m_uButtonWidth(15),
      m_dwItemBorderColor(0xFF000000),
      m_dwItemBkColor(0x00000000),
      m_dwItemTextColor(0xFF000000),
      m_dwItemSelBkColor(0xFF0000FF),
      m_dwItemSelTextColor(0xFFFFFFFF),
      m_dwItemUnFocusSelBkColor(0xFFCCEEFF),
      m_dwItemUnFocusSelTextColor(0xFF000000),
      m_pstrItemSelButtonText(nullptr),
      m_pstrItemSelButtonStyle(nullptr),
      m_pstrButtonPlusImage(nullptr),
      m_pstrButtonMinusImage(nullptr),
      m_pCurSel(nullptr),
      m_pItemsPanel(new CVertiPanelUI),
      m_pPromptPanel(new CValueItemPromptPanelUI) {
  SetItemSelButtonText(L"...");
  SetItemSelButtonStyle(L"colorbutton");
  // A view refuses local notification, so it is switched on before the view becomes one.
  EnableLocalNotify(true);
  SetType(BYTE(2));
  EnableChildNameHash(false);
  // The base class AddAt makes the two panels direct children of the view, whereas the view's own
  // AddAt redirects rows and groups into the items panel. Adding the prompt panel second puts it
  // below the rows.
  CVertiPanelUI::AddAt(m_pItemsPanel, -1);
  CVertiPanelUI::AddAt(m_pPromptPanel, -1);
  m_pPromptPanel->SetFixedHeight(kPromptPanelHeight);
  m_pPromptPanel->SetVisible(false);
  m_pPromptPanel->SetBorderSize(0, 1, 0, 0);
  // Rows get their owner in the view's AddAt; the prompt panel did not pass through it, so its
  // owner is set here.
  m_pPromptPanel->SetOwner(this);
}

CValueItemViewUI::~CValueItemViewUI() {
  ReleaseBuffer(&m_pstrItemSelButtonText);
  ReleaseBuffer(&m_pstrItemSelButtonStyle);
  ReleaseBuffer(&m_pstrButtonPlusImage);
  ReleaseBuffer(&m_pstrButtonMinusImage);
}

bool CValueItemViewUI::IsClassID(UINT id) const { return id == UICLASSID_VALUEITEMVIEW; }

UINT CValueItemViewUI::GetClassID() const { return UICLASSID_VALUEITEMVIEW; }

const wchar_t* CValueItemViewUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"ValueItemView" : CVertiPanelUI::GetClass(level - 1);
}

// Each pointer is cast to the named type before it becomes a void pointer, because the interface
// bases lie at other addresses than the view itself. Callers must cast back to that same type.
LPVOID CValueItemViewUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  if (name && ::wcscmp(name, L"ValueItemView") == 0) return this;
  if (name && ::wcscmp(name, L"IValueItemView") == 0) return static_cast<IValueItemViewUI*>(this);
  return CVertiPanelUI::GetInterface(name);
}

bool CValueItemViewUI::IsClass(const wchar_t* name) const { return name && ::wcscmp(name, L"ValueItemView") == 0; }

bool CValueItemViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  using V = CValueItemViewUI;
  // The scroll bar attributes go to the items panel, since that is the part that scrolls. The
  // value of labelcolwidth is a percentage, not a pixel width. Names missing from the table go on
  // to the base class, so an entry here takes precedence over a base attribute of the same name.
  static const tagATTRIBUTEROW<V> kRows[] = {
      {L"labelcolwidth", [](V& v, const wchar_t* t) { v.SetLabelColPercentWidth(CKivString::GetIntValue(t)); }},
      {L"itemheight", [](V& v, const wchar_t* t) { v.SetValueItemHeight(UINT(CKivString::GetIntValue(t))); }},
      {L"itemchildpadding", [](V& v, const wchar_t* t) { v.SetItemChildPadding(CKivString::GetIntValue(t)); }},
      {L"promptpanelheight", [](V& v, const wchar_t* t) { v.SetPromptItemHeight(CKivString::GetIntValue(t)); }},
      {L"buttonwidth", [](V& v, const wchar_t* t) { v.SetButtonWidth(UINT(CKivString::GetLongValue(t))); }},
      {L"buttonplusimage", [](V& v, const wchar_t* t) { v.SetButtonPlusImage(t); }},
      {L"buttonminusimage", [](V& v, const wchar_t* t) { v.SetButtonMinusImage(t); }},
      {L"promptpanel", [](V& v, const wchar_t* t) { v.EnablePromptPanel(CKivString::GetBoolValue(t)); }},
      {L"resizecolumns", [](V& v, const wchar_t* t) { v.EnableResizeColumns(CKivString::GetBoolValue(t)); }},
      {L"colhandlewidth", [](V& v, const wchar_t* t) { v.SetColHandleWidth(int(CKivString::GetLongValue(t))); }},
      {L"itembordercolor", [](V& v, const wchar_t* t) { v.SetItemBorderColor(CKivString::GetColorValue(t)); }},
      {L"itembkcolor", [](V& v, const wchar_t* t) { v.SetItemBkColor(CKivString::GetColorValue(t)); }},
      {L"itemtextcolor", [](V& v, const wchar_t* t) { v.SetItemTextColor(CKivString::GetColorValue(t)); }},
      {L"itemselbkcolor", [](V& v, const wchar_t* t) { v.SetItemSelBkColor(CKivString::GetColorValue(t)); }},
      {L"itemseltextcolor", [](V& v, const wchar_t* t) { v.SetItemSelTextColor(CKivString::GetColorValue(t)); }},
      {L"itemunfocusselbkcolor",
       [](V& v, const wchar_t* t) { v.SetItemUnFocusSelBkColor(CKivString::GetColorValue(t)); }},
      {L"itemunfocusseltextcolor",
       [](V& v, const wchar_t* t) { v.SetItemUnFocusSelTextColor(CKivString::GetColorValue(t)); }},
      {L"vscrollbar", [](V& v, const wchar_t* t) { v.m_pItemsPanel->EnableVertScrollBar(CKivString::GetBoolValue(t)); }},
      {L"vscrollbarstyle", [](V& v, const wchar_t* t) { v.m_pItemsPanel->SetVertScrollBarStyle(t); }},
      {L"hscrollbar", [](V& v, const wchar_t* t) { v.m_pItemsPanel->EnableHorzScrollBar(CKivString::GetBoolValue(t)); }},
      {L"hscrollbarstyle", [](V& v, const wchar_t* t) { v.m_pItemsPanel->SetHorzScrollBarStyle(t); }},
      {L"itemselbuttonwidth", [](V& v, const wchar_t* t) { v.SetItemSelButtonWidth(int(CKivString::GetLongValue(t))); }},
      {L"itemselbuttonstyle", [](V& v, const wchar_t* t) { v.SetItemSelButtonStyle(t); }},
      {L"itemselbuttontext", [](V& v, const wchar_t* t) { v.SetItemSelButtonText(t); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CVertiPanelUI::SetAttribute(name, value);
}

void CValueItemViewUI::SetLabelColPercentWidth(int percent) { m_uLabelColPercent = UINT(ClampPercent(percent)); }

// This is the fixed height, which DoNotify sets to 0 once the user has dragged the handle above
// the prompt panel.
int CValueItemViewUI::GetPromptItemHeight() const { return m_pPromptPanel->GetFixedHeight(); }

void CValueItemViewUI::SetPromptItemHeight(int height) { m_pPromptPanel->SetFixedHeight(height); }

// A dragged width wins over the percentage while it is not 0, and UpdateItemColWidth(0) brings the
// percentage back. By percentage, a client width of 333 at 50 gives 333 * 50 / 100 = 166, rounded
// down.
int CValueItemViewUI::CalcLabelColWidth() {
  if (m_nLabelColWidth != 0) return m_nLabelColWidth;
  const unsigned width = unsigned(GetClientWidth());
  const unsigned percent = m_uLabelColPercent ? m_uLabelColPercent : 50;
  return int(width * percent / 100);
}

void CValueItemViewUI::SetScrollPos(long cx, long cy) { m_pItemsPanel->SetScrollPos(cx, cy); }

// ---- children ----

bool CValueItemViewUI::Add(CControlUI* control) { return AddAt(control, -1); }

// Routes rows and groups into the items panel; anything else becomes a direct child of the view.
// Owner and tooltip state are set before insertion, so a row initialised afterwards finds its
// view. When this returns false the caller still owns the control, and MakeGroup and the row
// factory methods delete theirs.
bool CValueItemViewUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (!control->GetInterface(L"ValueItemPanel") && !AsValueItem(control))
    return CVertiPanelUI::AddAt(control, index);
  control->SetOwner(this);
  control->EnableToolTip(!m_bShowPromptPanel);
  return m_pItemsPanel->AddAt(control, index);
}

// The class id alone is not enough, because the prompt panel answers it too; the interface query
// decides and supplies the pointer. A null control gives null.
CValueItemPanelUI* CValueItemViewUI::AsGroup(CControlUI* control) {
  if (!control || !control->IsClassID(UICLASSID_VALUEITEMPANEL)) return nullptr;
  return static_cast<CValueItemPanelUI*>(control->GetInterface(L"ValueItemPanel"));
}

// The name serves both as the key that GetItemPanel compares and as the visible caption, so a
// group that is renamed later is no longer found under its caption.
CValueItemPanelUI* CValueItemViewUI::MakeGroup(const wchar_t* name, int index) {
  CValueItemPanelUI* group = new CValueItemPanelUI;
  if (!AddAt(group, index)) {
    delete group;
    return nullptr;
  }
  group->SetName(name);
  group->SetPanelText(name);
  group->SetControlStyle(nullptr, nullptr);
  return group;
}

// ---- the row factory ----

CControlUI* CValueItemViewUI::CreateValueItem(BYTE type) {
  // Unlisted codes get a text row, so there is a row for every code. The caller owns it until a
  // panel accepts it.
  switch (type) {
    case 0:
    case 13:
      return new CSelectValueItemUI;
    case 5:
      return new CColorValueItemUI;
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
      return new CComboValueItemUI;
    case 9:
      return new CRectValueItemUI;
    default:
      return new CTextValueItemUI;
  }
}

CControlUI* CValueItemViewUI::AddItem(const wchar_t* name, const wchar_t* text, const wchar_t* value,
                                      const wchar_t* tip, BYTE type, const wchar_t* panelName) {
  // The shorter overload deletes the row itself when it cannot be placed, so a null result needs
  // no clean-up here.
  CControlUI* control = AddItem(type, panelName);
  if (!control) return nullptr;
  IValueItemUI* item = AsValueItem(control);
  if (!item) {
    RemoveItem(control, true, false);
    return nullptr;
  }
  item->SetItemName(name);
  item->SetItemText(text);
  item->SetItemValue(value);
  item->SetItemTip(tip);
  return control;
}

// A named group is looked up without regard to case and created at the end when missing. An empty
// panel name inserts at index 0, so ungrouped rows added as A, B, C end up as C, B, A; the typed
// AddItemAt with index -1 appends instead.
CControlUI* CValueItemViewUI::AddItem(BYTE type, const wchar_t* panelName) {
  CControlUI* row = nullptr;
  if (!IsBufferEmpty(panelName)) {
    CValueItemPanelUI* group = GetItemPanel(panelName);
    if (!group && !(group = MakeGroup(panelName, -1))) return nullptr;
    row = CreateValueItem(type);
    if (!group->AddItem(row)) {
      delete row;
      return nullptr;
    }
  } else {
    row = CreateValueItem(type);
    // Rows without a group go on top, before every row and group.
    if (!AddItemAt(row, 0)) {
      delete row;
      return nullptr;
    }
  }
  row->SetControlStyle(nullptr, nullptr);
  return row;
}

// The item index counts within the group when a panel name is given, otherwise among the top-level
// rows and groups; -1 appends. The panel index matters only when the group has to be created.
CControlUI* CValueItemViewUI::AddItemAt(BYTE type, const wchar_t* panelName, int itemIndex, int panelIndex) {
  CControlUI* row = CreateValueItem(type);
  bool added = false;
  if (!IsBufferEmpty(panelName)) {
    CValueItemPanelUI* group = GetItemPanel(panelName);
    if (!group) group = MakeGroup(panelName, panelIndex);
    added = group && (itemIndex == -1 ? group->AddItem(row) : group->AddItemAt(row, itemIndex));
  } else {
    added = itemIndex == -1 ? Add(row) : AddAt(row, itemIndex);
  }
  if (!added) {
    delete row;
    return nullptr;
  }
  row->SetControlStyle(nullptr, nullptr);
  return row;
}

// ---- lookup ----

CValueItemPanelUI* CValueItemViewUI::GetItemPanel(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return nullptr;
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
    CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
    CValueItemPanelUI* group = AsGroup(child);
    if (group && NameMatches(child, name)) return group;
  }
  return nullptr;
}

// Finds the group that holds the row; a row lying directly in the items panel gives null.
CValueItemPanelUI* CValueItemViewUI::GetItemPanel(IValueItemUI* item) const {
  if (!item) return nullptr;
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
    CValueItemPanelUI* group = AsGroup(m_pItemsPanel->GetControlAt(i, false));
    if (group && group->GetItemIndex(item) >= 0) return group;
  }
  return nullptr;
}

// Walks the items panel in order and looks into each group as it comes to it, so of several rows
// with one name the first is returned.
IValueItemUI* CValueItemViewUI::GetItemByName(const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
    CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
    if (CValueItemPanelUI* group = AsGroup(child)) {
      if (IValueItemUI* found = AsValueItem(group->GetItemByName(name))) return found;
    } else if (IValueItemUI* item = AsValueItem(child)) {
      if (NameMatches(child, name)) return item;
    }
  }
  return nullptr;
}

// ---- IViewUI ----

CControlUI* CValueItemViewUI::GetItemAt(int index) const { return m_pItemsPanel->GetControlAt(index, false); }

int CValueItemViewUI::GetItemCount() const { return m_pItemsPanel->GetLayoutItemCount(); }

bool CValueItemViewUI::AddItem(CControlUI* control) { return Add(control); }

bool CValueItemViewUI::AddItemAt(CControlUI* control, int index) { return AddAt(control, index); }

int CValueItemViewUI::GetItemIndex(CControlUI* control) const {
  return control ? m_pItemsPanel->GetControlIndex(control) : -1;
}

bool CValueItemViewUI::SetItemIndex(CControlUI* control, int index) {
  return control && m_pItemsPanel->SetControlIndex(control, index);
}

// Has to run before the removal, while the control and a group's rows still exist, or the
// selection could be left pointing at a destroyed row. Removing a group also counts when the
// selected row is inside it. The pointer is dropped without SelectItem, so no selection
// notification is sent.
void CValueItemViewUI::ForgetSelectionIn(CControlUI* control) {
  if (!m_pCurSel || !control) return;
  if (IsSameValueItem(control, m_pCurSel)) {
    m_pCurSel = nullptr;
  } else if (CValueItemPanelUI* group = AsGroup(control)) {
    if (group->GetItemIndex(m_pCurSel) >= 0) m_pCurSel = nullptr;
  }
}

bool CValueItemViewUI::RemoveItem(CControlUI* control, bool destroy, bool) {
  ForgetSelectionIn(control);
  return m_pItemsPanel->Remove(control, destroy);
}

bool CValueItemViewUI::RemoveItemAt(int index, bool destroy, bool) {
  CControlUI* child = m_pItemsPanel->GetControlAt(index, false);
  if (!child) return false;
  ForgetSelectionIn(child);
  return m_pItemsPanel->RemoveAt(index, destroy, false);
}

void CValueItemViewUI::RemoveItemAll(bool destroy, bool) {
  m_pItemsPanel->RemoveAll(destroy);
  m_pCurSel = nullptr;
}

bool CValueItemViewUI::RemoveItem(const wchar_t* itemName, const wchar_t* panelName, bool destroy, bool) {
  // Both names together remove a row from that group, an item name alone removes an ungrouped row,
  // a panel name alone removes the whole group, and two empty names remove nothing.
  const bool hasItem = !IsBufferEmpty(itemName);
  const bool hasPanel = !IsBufferEmpty(panelName);
  if (hasItem && hasPanel) {
    CValueItemPanelUI* group = GetItemPanel(panelName);
    if (!group || !group->RemoveItem(itemName, destroy, false)) return false;
    // The destroy flag applies to the row; a group emptied by its removal is destroyed in either
    // case.
    if (group->GetItemCount() == 0) RemoveItem(group, true, false);
    return true;
  }
  if (hasItem) {
    for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
      CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
      if (!AsGroup(child) && NameMatches(child, itemName)) return RemoveItem(child, destroy, false);
    }
    return false;
  }
  if (hasPanel) {
    CValueItemPanelUI* group = GetItemPanel(panelName);
    return group && RemoveItem(group, destroy, false);
  }
  return false;
}

// ---- selection ----

IValueItemUI* CValueItemViewUI::SelectItem(IValueItemUI* item) {
  IValueItemUI* previous = m_pCurSel;
  // Selecting the current row again does nothing, so listeners are told only of real changes.
  if (item == previous) return previous;
  if (previous) previous->SelectItem(false);
  m_pCurSel = item;
  // A null item clears the selection but leaves the prompt panel showing the last row.
  if (item) {
    item->SelectItem(true);
    m_pPromptPanel->ShowItem(item);
  }
  Notify(UINOTIFY_VALUEITEMSELCHANGED, reinterpret_cast<WPARAM>(item), 0);
  return previous;
}

// ---- groups, the prompt panel and column widths ----

bool CValueItemViewUI::ExpandItemPanel(const wchar_t* name, bool expand) {
  CValueItemPanelUI* group = GetItemPanel(name);
  if (!group) return false;
  group->ExpandPanel(expand);
  return true;
}

void CValueItemViewUI::ExpandItemPanelAll(bool expand) {
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i)
    if (CValueItemPanelUI* group = AsGroup(m_pItemsPanel->GetControlAt(i, false))) group->ExpandPanel(expand);
}

void CValueItemViewUI::EnablePromptPanel(bool show) {
  // Stored first because AddAt reads the flag to set the tooltips of rows added later.
  m_bShowPromptPanel = show;
  m_pPromptPanel->SetVisible(show);
  // The handle at the bottom of the rows lets the user drag the boundary to the prompt panel.
  m_pItemsPanel->SetType(BYTE(show ? 2 : 1));
  // The bottom margin equals the handle height, which keeps the rows clear of the strip where the
  // handle lies.
  m_pItemsPanel->SetMargin(0, 0, 0, show ? kPromptHandleHeight : 0);
  m_pItemsPanel->SetResizeHandleHeight(show ? kPromptHandleHeight : 0);
  // While the prompt panel shows the tip, rows show no tooltips.
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
    CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
    if (CValueItemPanelUI* group = AsGroup(child))
      group->EnableItemToolTip(!show);
    else if (AsValueItem(child))
      child->EnableToolTip(!show);
  }
}

void CValueItemViewUI::UpdateItemColWidth(int width) {
  // Has to come before the loop: each row works out its column from CalcLabelColWidth, which
  // returns this value. With 230 stored and a view 400 wide, a row 385 wide gets 385 - 400 + 230 =
  // 215.
  m_nLabelColWidth = width;
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount(); ++i) {
    CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
    if (CValueItemPanelUI* group = AsGroup(child))
      group->UpdateItemColWidth();
    else if (IValueItemUI* item = AsValueItem(child))
      item->UpdateItemColWidth();
  }
  Invalidate();
}

void CValueItemViewUI::InitItemView() {
  m_pItemsPanel->SetBorderColor(m_dwItemBorderColor);
  m_pItemsPanel->SetChildPadding(m_nItemChildPadding);
  // Running the switch again brings the panels and the rows added so far in line with the flag,
  // whichever of them was set up first.
  EnablePromptPanel(m_bShowPromptPanel);
}

void CValueItemViewUI::DoInit() {
  CVertiPanelUI::DoInit();
  InitItemView();
}

void CValueItemViewUI::EnsureItemVisible(const wchar_t* name) {
  if (IsBufferEmpty(name)) return;
  CControlUI* target = nullptr;
  // The first match ends the search. If it lies in a collapsed group, that group is opened, since
  // the row could not be seen otherwise.
  for (int i = 0; i < m_pItemsPanel->GetLayoutItemCount() && !target; ++i) {
    CControlUI* child = m_pItemsPanel->GetControlAt(i, false);
    if (CValueItemPanelUI* group = AsGroup(child)) {
      CControlUI* row = group->GetItemByName(name);
      if (row && AsValueItem(row)) {
        target = row;
        if (!group->IsPanelExpand()) group->ExpandPanel(true);
      }
    } else if (AsValueItem(child) && NameMatches(child, name)) {
      target = child;
    }
  }
  if (!target) return;
  const RECT row = target->GetRect();
  const RECT panel = m_pItemsPanel->GetRect();
  if (row.top > panel.top && row.bottom < panel.bottom) return;
  const SIZE scroll = m_pItemsPanel->GetScrollPos();
  // Row positions are shifted by the current scrolling, so adding the offset back gives the place
  // within the content. With a panel from 100 to 500, a row at 700 and a scroll offset of 50, top
  // is 650 and half is 200, so position 450 is requested, which puts the row's top mid-panel. A
  // row less than half a panel from the start scrolls to 0 instead.
  const int top = row.top - panel.top + scroll.cy;
  if (top <= 0) return;
  const int half = (panel.bottom - panel.top) / 2;
  m_pItemsPanel->SetScrollPos(scroll.cx, top < half ? 0 : top - half);
  m_pItemsPanel->Invalidate();
}

// ---- notifications ----

bool CValueItemViewUI::DoNotify(tagUINOTIFY& notify) {
  switch (notify.code) {
    case UINOTIFY_VALUECHANGED:
      // A value change sent by a row counts as handled and is not passed to the base class.
      if (AsValueItem(notify.sender)) return true;
      break;
    case UINOTIFY_ITEMSELECT:
      // The row only asks to be selected; SelectItem first clears the old row and then marks this
      // one, which keeps the selection single.
      if (IValueItemUI* item = AsValueItem(notify.sender)) SelectItem(item);
      return true;
    case UINOTIFY_RESIZED:
      // The rows' handle was dragged: the prompt panel takes whatever height the rows leave.
      if (notify.sender == m_pItemsPanel) m_pPromptPanel->SetFixedHeight(0);
      return false;
    default:
      break;
  }
  return CVertiPanelUI::DoNotify(notify);
}

}  // namespace KivLib
