/*
 * Builds and runs one row of the property grid: a horizontal panel with a label column that
 * carries the selection colours and a value column that shows the value. Delegates hooked in the
 * constructor receive clicks and handle drags on the columns. They either send a select
 * notification, which the view answers by calling SelectItem on the row, or hand the view a new
 * label width. Colours, height and column widths come from the owner view, so SetOwner has to run
 * before DoInit and layout for them to apply.
 */
#include "kivlib/edit/ValueItemUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

tagVALUEITEMCOLORS ValueItemLabelColors(const CValueItemViewUI* view, bool selected) {
  if (view)
    return selected ? tagVALUEITEMCOLORS{view->GetItemSelBkColor(), view->GetItemSelTextColor()}
                    : tagVALUEITEMCOLORS{view->GetItemBkColor(), view->GetItemTextColor()};
  return selected ? tagVALUEITEMCOLORS{0xFF0000FF, 0xFFFFFFFF} : tagVALUEITEMCOLORS{0, 0xFF000000};
}

// The caller's pointer is filled on first use and reused afterwards, so repeated calls add no
// second button and only reapply width, text, style and visibility. When the factory yields no
// button, the pointer stays null and the column is unchanged.
void ShowSelectButton(CControlUI*& button, CPanelUI* column, CControlUI* owner, int width, const wchar_t* text,
                      const wchar_t* style) {
  if (!button) {
    if (!(button = MakeBuiltInControl(L"Button"))) return;
    column->Add(button);
    button->SetNotifyOwner(owner);
  }
  button->SetFixedWidth(width);
  button->SetText(text);
  button->SetControlStyle(style, nullptr);
  button->SetVisible(true);
}

CValueItemUI::CValueItemUI()
    : m_bSelected(false),
      m_bReadOnly(false),
      m_pstrValue(nullptr),
      m_pstrDefaultValue(nullptr),
      m_pLabel(new CLabelUI),
      m_pDisplayBox(new CEditBoxUI),
      m_pLabelCol(new CHorizPanelUI),
      m_pValueCol(new CHorizPanelUI),
      m_pSelButton(nullptr),
      m_pOwnerView(nullptr) {
  // Boxes and buttons inside the row report to it; what it does not handle goes on to its owner.
  EnableLocalNotify(true);
  m_pLabel->SetTextStyle(DT_SINGLELINE | DT_VCENTER);
  m_pLabel->SetTextPadding(2, 2, 2, 2);
  m_pLabel->EnableMouse(false);
  m_pDisplayBox->SetReadOnly(true);
  m_pDisplayBox->EnableMouse(false);
  m_pLabelCol->Add(m_pLabel);
  m_pLabelCol->EnableChildMouse(false);
  m_pLabelCol->EnablePostUpdate(false);
  m_pLabelCol->SetType(BYTE(2));
  m_pValueCol->Add(m_pDisplayBox);
  m_pValueCol->SetType(BYTE(2));
  CHorizPanelUI::AddAt(m_pLabelCol, -1);
  CHorizPanelUI::AddAt(m_pValueCol, -1);
  m_pLabelCol->SetNotifyOwner(this);
  // Hooked at once, so that a row selects itself whether or not its window has initialised it.
  m_pLabelCol->OnUIEvent += CDelegate<CValueItemUI, CValueItemUI>(this, &CValueItemUI::OnLabelColFocus);
  m_pLabelCol->OnUINotify += CDelegate<CValueItemUI, CValueItemUI>(this, &CValueItemUI::OnLabelColHandleMove);
  m_pValueCol->OnUIEvent += CDelegate<CValueItemUI, CValueItemUI>(this, &CValueItemUI::OnValueColButtonDown);
}

CValueItemUI::~CValueItemUI() {
  ReleaseBuffer(&m_pstrValue);
  ReleaseBuffer(&m_pstrDefaultValue);
}

bool CValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_VALUEITEM; }

UINT CValueItemUI::GetClassID() const { return UICLASSID_VALUEITEM; }

const wchar_t* CValueItemUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"ValueItem" : CHorizPanelUI::GetClass(level - 1);
}

// The result travels as a void pointer, so a caller must cast it back to exactly the type it asked
// for: the row and its IValueItemUI base lie at different addresses.
LPVOID CValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ValueItem") == 0) return this;
  if (name && ::wcscmp(name, L"IValueItem") == 0) return static_cast<IValueItemUI*>(this);
  return CHorizPanelUI::GetInterface(name);
}

void CValueItemUI::SetOwner(CControlUI* owner) {
  m_pOwnerView = owner ? static_cast<CValueItemViewUI*>(owner->GetInterface(L"ValueItemView")) : nullptr;
}

void CValueItemUI::EnableToolTip(bool enable) { m_pLabelCol->EnableToolTip(enable); }

bool CValueItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CValueItemUI> kRows[] = {
      {L"itemtext", [](CValueItemUI& r, const wchar_t* v) { r.SetItemText(v); }},
      {L"itemtip", [](CValueItemUI& r, const wchar_t* v) { r.SetItemTip(v); }},
      {L"itemvalue", [](CValueItemUI& r, const wchar_t* v) { r.SetItemValue(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CHorizPanelUI::SetAttribute(name, value);
}

// ---- the contract ----

const wchar_t* CValueItemUI::GetItemTip() const { return m_pLabelCol->GetToolTipText(); }

void CValueItemUI::SetItemText(const wchar_t* text) {
  SetText(text);
  m_pLabel->SetText(text);
}

// A null stored value makes the box fall back to the default. The default is read at this moment,
// so it must be set before this call to appear.
void CValueItemUI::SetItemValue(const wchar_t* value) {
  SetTextBuffer(&m_pstrValue, value);
  m_pDisplayBox->SetText(EffectiveValue());
}

void CValueItemUI::SetItemTip(const wchar_t* tip) { m_pLabelCol->SetToolTipText(tip); }

// Changes only this row's flag and look. The view's SelectItem calls it on the old and the new row
// and keeps the current selection itself, so a direct call would leave the two out of step.
void CValueItemUI::SelectItem(bool select) {
  m_bSelected = select;
  UpdateItemStatus();
  Invalidate();
}

void CValueItemUI::UpdateItemStatus() {
  const tagVALUEITEMCOLORS colors = ValueItemLabelColors(m_pOwnerView, m_bSelected);
  m_pLabelCol->SetBkColor(colors.back);
  m_pLabel->SetTextColor(colors.text);
}

// ---- columns and size ----

void CValueItemUI::FitLabelCol(int rowWidth) {
  if (!m_pOwnerView) return;
  // With a view 400 wide, a label width of 200 and a row indented to 385, the column gets 385 -
  // 400 + 200 = 185. It starts 15 further right and so still ends at 200.
  const int viewWidth = m_pOwnerView->GetClientWidth();
  // Measured on the row, so an indented row gets a shorter label column and its value column
  // starts where every other row's does.
  m_pLabelCol->SetFixedWidth(rowWidth - viewWidth + m_pOwnerView->CalcLabelColWidth());
}

// The label width is set before the base class lays out the columns, so that layout already uses
// it.
void CValueItemUI::SetRect(const RECT& rect) {
  FitLabelCol(rect.right - rect.left);
  CHorizPanelUI::SetRect(rect);
}

void CValueItemUI::UpdateItemColWidth() {
  if (!m_pOwnerView) return;
  FitLabelCol(GetWidth());
  UpdateControlPos(false);
}

SIZE CValueItemUI::EstimateSize(SIZE available) {
  SIZE size = CHorizPanelUI::EstimateSize(available);
  // A row with no height of its own takes the view's item height; without a view it stays 0.
  if (size.cy == 0 && m_pOwnerView) size.cy = int(m_pOwnerView->GetValueItemHeight());
  return size;
}

void CValueItemUI::DoInit() {
  CHorizPanelUI::DoInit();
  SetBorderSize(1, 0, 1, 1);
  // The value column's left border is the line between the columns.
  m_pValueCol->SetBorderSize(1, 0, 0, 0);
  if (!m_pOwnerView) return;
  SetBorderColor(m_pOwnerView->GetItemBorderColor());
  m_pValueCol->SetBorderColor(m_pOwnerView->GetItemBorderColor());
  m_pLabel->SetTextColor(m_pOwnerView->GetItemTextColor());
  m_pDisplayBox->SetTextColor(m_pOwnerView->GetItemTextColor());
  if (const UINT height = m_pOwnerView->GetValueItemHeight()) SetFixedHeight(int(height));
  m_pLabelCol->SetResizeHandleWidth(m_pOwnerView->IsColumnResizable() ? m_pOwnerView->GetColHandleWidth() : 0);
}

// The part starts hidden, so the display box keeps the column until a derived row shows its
// editor.
void CValueItemUI::AddValuePart(CControlUI* part) {
  part->SetVisible(false);
  part->EnableEstimateWidth(false);
  m_pValueCol->Add(part);
}

// ---- selection and editing ----

bool CValueItemUI::OnLabelColFocus(void* param) {
  const tagUIEVENT* event = static_cast<tagUIEVENT*>(param);
  if (event->type != UIEVENT_SETFOCUS) return false;
  m_bFocused = true;
  UpdateItemStatus();
  Invalidate();
  Notify(UINOTIFY_ITEMSELECT, 0, 0);
  return true;
}

// Opens the editor first, then asks for the selection. A press on a row without a view is consumed
// with no other effect.
bool CValueItemUI::OnValueColButtonDown(void* param) {
  const tagUIEVENT* event = static_cast<tagUIEVENT*>(param);
  if (event->type != UIEVENT_BUTTONDOWN) return false;
  if (m_pOwnerView) {
    OnValueItemFocus();
    Notify(UINOTIFY_ITEMSELECT, 0, 0);
  }
  return true;
}

bool CValueItemUI::OnLabelColHandleMove(void* param) {
  const tagUINOTIFY* notify = static_cast<tagUINOTIFY*>(param);
  if (notify->code != UINOTIFY_RESIZED) return false;
  if (m_pOwnerView) {
    // The value column shrinks by the distance dragged, and the rest of the view becomes the label
    // width: for a client width of 400, a value column of 200 and a drag of 30, 400 - (200 - 30) =
    // 230. Measuring from the right gives the same result for indented rows.
    const int distance = int(INT_PTR(notify->wParam));
    m_pOwnerView->UpdateItemColWidth(m_pOwnerView->GetClientWidth() - (m_pValueCol->GetWidth() - distance));
  }
  return true;
}

}  // namespace KivLib
