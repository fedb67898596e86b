/*
 * Builds two composite panels of the property grid: a collapsible group of rows, and a prompt
 * panel that shows one row's name, text and tip. The group stacks a header (button and caption)
 * above a container whose inner panel holds the rows; controls with a row interface are routed to
 * that inner panel, others become children of the group itself. Both panels find their view in
 * SetOwner and read its colours and sizes in DoInit, so the owner has to be set before
 * initialisation for these to apply. Notifications travel the other way: a row's selection request
 * is passed on to the view, and a toggle of the button expands or collapses the rows and has the
 * view lay itself out again.
 */
#include "kivlib/edit/ValueItemPanelUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

namespace {

// Single line, vertically centred.
constexpr unsigned kLineTextStyle = DT_SINGLELINE | DT_VCENTER;

// Two null texts count as equal, but null and an empty string do not.
bool SameText(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return a == b;
  return ::wcscmp(a, b) == 0;
}

// The padding is the same on all four sides. The label is a bare heap object, which each caller
// puts into a panel.
CLabelUI* MakeLineLabel(long padding) {
  CLabelUI* label = new CLabelUI;
  label->SetTextStyle(kLineTextStyle);
  label->SetTextPadding(padding, padding, padding, padding);
  return label;
}

}  // namespace

// ---- the group ----

CValueItemPanelUI::CValueItemPanelUI()
    : m_bLabelVisible(true),
      m_pHeader(new CHorizPanelUI),
      m_pRowsPanel(new CVertiPanelUI),
      m_pContainer(new CPanelUI),
      m_pCaption(MakeLineLabel(2)),
      m_pButton(MakeBuiltInControl(L"GroupButton")),
      m_pOwnerView(nullptr) {
  // The mouse is switched off for the group and its inner panels but not for the caption, whose
  // double click has to arrive through OnUIEvent.
  EnableMouse(false);
  EnableLocalNotify(true);
  m_pHeader->EnableMouse(false);
  m_pRowsPanel->EnableMouse(false);
  m_pContainer->EnableMouse(false);
  // The factory may yield no button, so each use of m_pButton is guarded; without one the group
  // can still be toggled by its caption.
  if (m_pButton) {
    // Selected means collapsed.
    m_pButton->SetStatus(UISTATE_SELECTED, 0);
    m_pHeader->Add(m_pButton);
  }
  m_pHeader->Add(m_pCaption);
  // A new group starts collapsed, and the hidden rows must agree with the selected state given to
  // the button above.
  m_pRowsPanel->SetVisible(false);
  m_pContainer->Add(m_pRowsPanel);
  // Named through the base so that the two fixed parts go into the group directly, the header
  // first and therefore on top.
  CVertiPanelUI::AddAt(m_pHeader, -1);
  CVertiPanelUI::AddAt(m_pContainer, -1);
  m_pCaption->OnUIEvent += CDelegate<CValueItemPanelUI, CValueItemPanelUI>(this, &CValueItemPanelUI::OnPanelLabelEvent);
}

bool CValueItemPanelUI::IsClassID(UINT id) const { return id == UICLASSID_VALUEITEMPANEL; }

UINT CValueItemPanelUI::GetClassID() const { return UICLASSID_VALUEITEMPANEL; }

// Level 0 is this class, and each higher level is passed to the base less one, so level 1 is the
// base's own level 0.
const wchar_t* CValueItemPanelUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"ValueItemPanel" : CVertiPanelUI::GetClass(level - 1);
}

LPVOID CValueItemPanelUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"ValueItemPanel") == 0 || ::wcscmp(name, L"VertiPanel") == 0)) return this;
  return CPanelUI::GetInterface(name);
}

// Rows already present are handed the new owner here; rows added later get it in AddAt. With a
// null owner, or one that is not a view, m_pOwnerView becomes null and the rows keep the owner
// they had.
void CValueItemPanelUI::SetOwner(CControlUI* owner) {
  m_pOwnerView = owner ? static_cast<CValueItemViewUI*>(owner->GetInterface(L"ValueItemView")) : nullptr;
  if (!m_pOwnerView) return;
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i) m_pRowsPanel->GetControlAt(i, false)->SetOwner(owner);
}

void CValueItemPanelUI::EnableToolTip(bool enable) {
  m_bToolTipEnabled = enable;
  EnableItemToolTip(enable);
}

// Changes the rows only; the group's own flag stays as it is.
void CValueItemPanelUI::EnableItemToolTip(bool enable) {
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i)
    m_pRowsPanel->GetControlAt(i, false)->EnableToolTip(enable);
}

bool CValueItemPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"text") == 0) {
    SetPanelText(value);
    return true;
  }
  return CVertiPanelUI::SetAttribute(name, value);
}

void CValueItemPanelUI::SetAutoHeight(bool on) {
  CVertiPanelUI::SetAutoHeight(on);
  m_pRowsPanel->SetAutoHeight(on);
}

void CValueItemPanelUI::SetLabelVisible(bool show) {
  m_bLabelVisible = show;
  m_pHeader->SetVisible(show);
}

void CValueItemPanelUI::SetPanelText(const wchar_t* text) { m_pCaption->SetText(text); }

const wchar_t* CValueItemPanelUI::GetPanelText() const { return m_pCaption->GetText(); }

// Children of the rows panel without a row interface are skipped.
void CValueItemPanelUI::UpdateItemColWidth() {
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i)
    if (IValueItemUI* item = AsValueItem(m_pRowsPanel->GetControlAt(i, false))) item->UpdateItemColWidth();
}

// ---- expansion ----

bool CValueItemPanelUI::IsPanelExpand() const { return m_pRowsPanel->GetVisible(); }

// The button is selected while the group is collapsed, so a selected state equal to expand means
// the two disagree. Expanding with the button still selected gives true == true, and the bit is
// cleared; when they already agree the button is left alone, as its status need not change.
void CValueItemPanelUI::ExpandPanel(bool expand) {
  m_pRowsPanel->SetVisible(expand);
  if (m_pButton && m_pButton->IsStatus(UISTATE_SELECTED) == expand) {
    if (expand)
      m_pButton->SetStatus(0, UISTATE_SELECTED);
    else
      m_pButton->SetStatus(UISTATE_SELECTED, 0);
  }
  if (m_pOwnerView) m_pOwnerView->UpdateControlPos(true);
}

bool CValueItemPanelUI::OnPanelLabelEvent(void* param) {
  const tagUIEVENT* event = static_cast<tagUIEVENT*>(param);
  if (event->type != UIEVENT_DBLCLICK) return false;
  ExpandPanel(!IsPanelExpand());
  return true;
}

// ---- initialisation and size ----

void CValueItemPanelUI::DoInit() {
  // Without a view the group keeps its default look, but the base initialisation and the automatic
  // height below still take place.
  if (CValueItemViewUI* view = m_pOwnerView) {
    if (m_pButton) {
      // The plus image shows while collapsed, that is while the button is selected.
      if (view->GetButtonMinusImage()) m_pButton->SetAttribute(L"normalimage", view->GetButtonMinusImage());
      if (view->GetButtonPlusImage()) m_pButton->SetAttribute(L"selnormalimage", view->GetButtonPlusImage());
    }
    m_pRowsPanel->SetBorderSize(1);
    for (CControlUI* part : {static_cast<CControlUI*>(m_pRowsPanel), static_cast<CControlUI*>(m_pContainer),
                             static_cast<CControlUI*>(m_pHeader)})
      part->SetBorderColor(view->GetItemBorderColor());
    m_pCaption->SetTextColor(view->GetItemTextColor());
    // A width of zero leaves the defaults. Otherwise the container's left margin equals the
    // button's width, which indents the rows to where the caption begins: width 16 and rows
    // margins of 1 at top and bottom and 0 at right give (16, 1, 0, 1).
    if (const UINT width = view->GetButtonWidth()) {
      if (m_pButton) m_pButton->SetFixedWidth(int(width));
      const RECT rows = m_pRowsPanel->GetMargin();
      m_pContainer->SetMargin(int(width), rows.top, rows.right, rows.bottom);
    }
    if (const UINT height = view->GetValueItemHeight()) {
      if (m_pButton) m_pButton->SetFixedHeight(int(height));
      m_pHeader->SetFixedHeight(int(height));
    }
  }
  CVertiPanelUI::DoInit();
  // Sends the button's notifications to this group, where DoNotify turns them into ExpandPanel
  // calls.
  if (m_pButton) m_pButton->SetNotifyOwner(this);
  SetAutoHeight(true);
}

// A fixed height wins outright; otherwise the visible parts are added up. With an item height of
// 24, no margins, no child padding in the group, and four rows of 24 with a row padding of 1, the
// expanded height is 24 + 96 + (4 - 2) * 1 = 122, and the collapsed one is 24. The header counts
// only when there is a view to give its height, and the width is just the fixed one.
SIZE CValueItemPanelUI::EstimateSize(SIZE available) {
  const SIZE fixed = GetFixedSize();
  if (fixed.cy > 0) return fixed;
  int height = 0;
  if (m_pOwnerView && m_pHeader->GetVisible()) height += int(m_pOwnerView->GetValueItemHeight());
  const RECT margin = GetMargin();
  if (m_pRowsPanel->GetVisible()) {
    height += GetChildPadding();
    // A fixed height of the rows panel replaces the sum over the rows, together with their
    // paddings and the panel's margins.
    if (m_pRowsPanel->GetFixedHeight() > 0) {
      height += m_pRowsPanel->GetFixedHeight();
    } else {
      const int count = m_pRowsPanel->GetLayoutItemCount();
      for (int i = 0; i < count; ++i) height += m_pRowsPanel->GetControlAt(i, false)->EstimateSize(available).cy;
      // One padding fewer than the gaps between the rows, as the grid has always measured it.
      if (count > 2) height += (count - 2) * m_pRowsPanel->GetChildPadding();
      const RECT rowsMargin = m_pRowsPanel->GetMargin();
      height += rowsMargin.top + rowsMargin.bottom;
    }
  }
  height += margin.top + margin.bottom;
  return {fixed.cx, height};
}

// ---- children ----

bool CValueItemPanelUI::Add(CControlUI* control) { return AddAt(control, -1); }

// The index counts among the rows for a row, but among the group's own children for any other
// control. A row gets its tool tip only while the view does not use the prompt panel.
bool CValueItemPanelUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (!AsValueItem(control)) return CPanelUI::AddAt(control, index);
  if (m_pOwnerView) {
    control->SetOwner(m_pOwnerView);
    control->EnableToolTip(!m_pOwnerView->IsShowPromptPanel());
  }
  return m_pRowsPanel->AddAt(control, index);
}

CControlUI* CValueItemPanelUI::GetItemAt(int index) const { return m_pRowsPanel->GetControlAt(index, false); }

int CValueItemPanelUI::GetItemCount() const { return m_pRowsPanel->GetLayoutItemCount(); }

bool CValueItemPanelUI::AddItem(CControlUI* control) { return AddItemAt(control, -1); }

// Stricter than AddAt: a control without a row interface is refused instead of landing beside the
// header.
bool CValueItemPanelUI::AddItemAt(CControlUI* control, int index) { return AsValueItem(control) && AddAt(control, index); }

int CValueItemPanelUI::GetItemIndex(CControlUI* control) const {
  return control ? m_pRowsPanel->GetControlIndex(control) : -1;
}

bool CValueItemPanelUI::SetItemIndex(CControlUI* control, int index) {
  return control && m_pRowsPanel->SetControlIndex(control, index);
}

// A null row stands for all rows of this group. The view's selection is cleared only when it is
// the given row or, for null, lies in this group; a selection elsewhere survives.
void CValueItemPanelUI::ForgetSelectionOf(CControlUI* row) {
  if (!m_pOwnerView || !m_pOwnerView->GetCurSelItem()) return;
  IValueItemUI* selected = m_pOwnerView->GetCurSelItem();
  const bool hit = row ? IsSameValueItem(row, selected) : GetItemIndex(selected) >= 0;
  if (hit) m_pOwnerView->SetSelectItem(nullptr);
}

// A row of another group or of the view is not this group's to remove, nor is the view's
// selection of it this group's to clear. The rows panel lays itself out again after a removal,
// as the view's own removal does, whatever the update flag says.
bool CValueItemPanelUI::RemoveItem(CControlUI* control, bool destroy, bool) {
  if (!AsValueItem(control)) return false;
  const int index = m_pRowsPanel->GetControlIndex(control);
  if (index < 0) return false;
  // Has to come before the removal: the view holds a pointer to the selected row, which would
  // dangle once the row is destroyed.
  ForgetSelectionOf(control);
  return m_pRowsPanel->RemoveAt(index, destroy, false);
}

bool CValueItemPanelUI::RemoveItemAt(int index, bool destroy, bool update) {
  CControlUI* row = GetItemAt(index);
  return row && RemoveItem(row, destroy, update);
}

// The selection is dropped while the rows still exist, since the check searches them. Here the
// update flag does count.
void CValueItemPanelUI::RemoveItemAll(bool destroy, bool update) {
  ForgetSelectionOf(nullptr);
  m_pRowsPanel->RemoveAll(destroy);
  if (update) UpdateControlPos(false);
}

bool CValueItemPanelUI::RemoveItem(const wchar_t* itemName, bool destroy, bool update) {
  CControlUI* row = GetItemByName(itemName);
  return row && RemoveItem(row, destroy, update);
}

// Searches by the control's own name and ignores case, whereas GetItemIndex with a string compares
// the row's item name exactly. The first match wins, and an empty name finds nothing.
CControlUI* CValueItemPanelUI::GetItemByName(const wchar_t* itemName) {
  if (IsBufferEmpty(itemName)) return nullptr;
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i) {
    CControlUI* row = m_pRowsPanel->GetControlAt(i, false);
    if (row->GetName() && ::_wcsicmp(row->GetName(), itemName) == 0) return row;
  }
  return nullptr;
}

// The first row with the same item name wins. A null argument matches a row whose item name is
// null.
int CValueItemPanelUI::GetItemIndex(const wchar_t* itemName) {
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i) {
    IValueItemUI* item = AsValueItem(m_pRowsPanel->GetControlAt(i, false));
    if (item && SameText(item->GetItemName(), itemName)) return i;
  }
  return -1;
}

// Compares interface pointers obtained the same way, because a row's interface address may differ
// from its control address.
int CValueItemPanelUI::GetItemIndex(IValueItemUI* item) {
  if (!item) return -1;
  for (int i = 0; i < m_pRowsPanel->GetLayoutItemCount(); ++i)
    if (AsValueItem(m_pRowsPanel->GetControlAt(i, false)) == item) return i;
  return -1;
}

bool CValueItemPanelUI::SetItemIndex(IValueItemUI* item, int index) {
  const int at = GetItemIndex(item);
  return at >= 0 && m_pRowsPanel->SetControlIndex(m_pRowsPanel->GetControlAt(at, false), index);
}

bool CValueItemPanelUI::DoNotify(tagUINOTIFY& notify) {
  // A wParam of 0 means the button is no longer selected, hence expand.
  if (notify.code == UINOTIFY_SELECTCHANGED && m_pButton && notify.sender == m_pButton) {
    ExpandPanel(notify.wParam == 0);
    return true;
  }
  // A row's request is consumed even when there is no view to carry it out; a sender that is not a
  // row falls through to the base.
  if (notify.code == UINOTIFY_ITEMSELECT) {
    if (IValueItemUI* item = AsValueItem(notify.sender)) {
      if (m_pOwnerView) m_pOwnerView->SelectItem(item);
      return true;
    }
  }
  return CVertiPanelUI::DoNotify(notify);
}

// ---- the prompt panel ----

CValueItemPromptPanelUI::CValueItemPromptPanelUI()
    : m_pNameBox(new CEditBoxUI),
      m_pTextLabel(MakeLineLabel(2)),
      m_pTipText(MakeBuiltInControl(L"HtmlText")),
      m_pHeader(new CHorizPanelUI),
      m_pParenthesis(new CHorizPanelUI),
      m_pBody(new CPanelUI),
      m_pOwnerView(nullptr) {
  SetType(BYTE(1));
  m_pNameBox->SetReadOnly(true);
  m_pTextLabel->EnableMouse(false);
  CLabelUI* open = MakeLineLabel(0);
  CLabelUI* close = MakeLineLabel(0);
  open->SetText(L"(");
  close->SetText(L")");
  for (CLabelUI* label : {open, close}) label->EnableMouse(false);
  // Sized to their texts, so the first line reads "name (text)" from the left instead of the
  // header row sharing its width out evenly among the parts.
  for (CControlUI* part : {static_cast<CControlUI*>(m_pNameBox), static_cast<CControlUI*>(m_pTextLabel),
                           static_cast<CControlUI*>(open), static_cast<CControlUI*>(close)})
    part->EnableEstimateWidth(true);
  m_pParenthesis->Add(open);
  m_pParenthesis->Add(m_pTextLabel);
  m_pParenthesis->Add(close);
  // Stays hidden until ShowItem has a text to put between the brackets.
  m_pParenthesis->SetVisible(false);
  m_pHeader->Add(m_pNameBox);
  m_pHeader->Add(m_pParenthesis);
  if (m_pTipText) {
    m_pTipText->SetAttribute(L"multiline", L"true");
    m_pBody->Add(m_pTipText);
  }
  CVertiPanelUI::AddAt(m_pHeader, -1);
  CVertiPanelUI::AddAt(m_pBody, -1);
}

// The prompt panel answers the group's class id on purpose; see the header.
bool CValueItemPromptPanelUI::IsClassID(UINT id) const { return id == UICLASSID_VALUEITEMPANEL; }

UINT CValueItemPromptPanelUI::GetClassID() const { return UICLASSID_VALUEITEMPANEL; }

// The class name does differ from the group's, so this and GetInterface tell the two panels apart
// where the class id cannot.
const wchar_t* CValueItemPromptPanelUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"PromptItem" : CVertiPanelUI::GetClass(level - 1);
}

LPVOID CValueItemPromptPanelUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"PromptItem") == 0 || ::wcscmp(name, L"VertiPanel") == 0)) return this;
  return CPanelUI::GetInterface(name);
}

void CValueItemPromptPanelUI::SetOwner(CControlUI* owner) {
  m_pOwnerView = owner ? static_cast<CValueItemViewUI*>(owner->GetInterface(L"ValueItemView")) : nullptr;
}

// The view's colours and item height are copied once, here; without a view only the base
// initialisation runs.
void CValueItemPromptPanelUI::DoInit() {
  CVertiPanelUI::DoInit();
  if (!m_pOwnerView) return;
  SetBorderColor(m_pOwnerView->GetItemBorderColor());
  m_pNameBox->SetTextColor(m_pOwnerView->GetItemTextColor());
  if (m_pTipText) m_pTipText->SetTextColor(m_pOwnerView->GetItemTextColor());
  m_pHeader->SetFixedHeight(int(m_pOwnerView->GetValueItemHeight()));
}

// The item must not be null, as it is used at once. A text that merely repeats the name is
// dropped: name "Width" with text "Width" shows "Width", while text "Pixels" shows "Width
// (Pixels)". A null or empty text hides the brackets too.
void CValueItemPromptPanelUI::ShowItem(IValueItemUI* item) {
  m_pNameBox->SetText(item->GetItemName());
  const wchar_t* text = item->GetItemText();
  if (SameText(text, item->GetItemName())) {
    m_pTextLabel->SetText(L"");
    m_pParenthesis->SetVisible(false);
  } else {
    m_pTextLabel->SetText(text);
    m_pParenthesis->SetVisible(!IsBufferEmpty(text));
  }
  // The parts are as wide as their texts, so the header must be laid out again after these change.
  m_pHeader->UpdateControlPos(false);
  if (m_pTipText) m_pTipText->SetText(item->GetItemTip());
  Invalidate();
}

}  // namespace KivLib
