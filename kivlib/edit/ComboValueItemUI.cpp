/*
 * Builds a grid row whose header shows a joined value and whose panel beneath holds one sub-row
 * for each editable part. The item format creates the parts, so values and defaults can be split
 * into parts only once a format is set. A set value goes to the display box first, then into the
 * parts, then into the sub-rows; an edited sub-row comes back through DoNotify, which updates its
 * part, rejoins the text and notifies. The expand button's selected state and the sub-row panel's
 * visibility both describe expansion and have to change together. The owner view supplies shared
 * widths, colours and images.
 */
#include "kivlib/edit/ComboValueItemUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

namespace {

constexpr int kDefaultSelButtonWidth = 20;

// Two nulls are equal, but null and an empty string are not, so going from no text to empty text
// counts as a change in ShowJoinedValue.
bool SameText(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return a == b;
  return ::wcscmp(a, b) == 0;
}

// A style may have given the button its images already; the view's only fill the gaps.
void SetImageWhenNone(CControlUI* button, const wchar_t* name, const wchar_t* image) {
  if (!button || !image) return;
  tagUIXVALUE current;
  if (button->GetAttributeValue(name, &current) && !current.text.IsEmpty()) return;
  button->SetAttribute(name, image);
}

}  // namespace

CComboValueItemUI::CComboValueItemUI()
    : m_bSelected(false),
      m_bReadOnly(false),
      m_bSelectDialog(false),
      m_bValueMenu(false),
      m_nSelButtonWidth(0),
      m_pstrValueMenuFile(nullptr),
      m_pstrValueMenuName(nullptr),
      m_pstrItemFormat(nullptr),
      m_pstrSeparator(nullptr),
      m_pstrDefaultValue(nullptr),
      m_pstrSelButtonText(nullptr),
      m_pstrSelButtonStyle(nullptr),
      m_pHeader(new CHorizPanelUI),
      m_pLabelCol(new CHorizPanelUI),
      m_pButton(MakeBuiltInControl(L"GroupButton")),
      m_pLabel(new CLabelUI),
      m_pValueCol(new CHorizPanelUI),
      m_pDisplayBox(new CEditBoxUI),
      m_pSelButton(nullptr),
      m_pSubItemPanel(new CVertiPanelUI),
      m_pContainer(new CPanelUI),
      m_pCurSubItem(nullptr),
      m_pOwnerView(nullptr) {
  // SplitValue and UpdateCombValue use the separator without a null check, so it is set before
  // anything can parse or join.
  SetTextBuffer(&m_pstrSeparator, L",");
  EnableLocalNotify(true);
  m_pLabel->SetTextStyle(DT_SINGLELINE | DT_VCENTER);
  m_pLabel->SetTextPadding(2, 2, 2, 2);
  // Focus and double-click are listened for on the label column, so the label inside it takes no
  // mouse input of its own.
  m_pLabel->EnableMouse(false);
  m_pLabelCol->Add(m_pLabel);
  m_pLabelCol->SetType(BYTE(2));
  m_pLabelCol->EnablePostUpdate(false);
  // The joined text is changed through the sub-rows or SetItemValue, not by typing, hence no caret
  // either.
  m_pDisplayBox->SetReadOnly(true);
  m_pDisplayBox->EnableCaret(false);
  m_pValueCol->Add(m_pDisplayBox);
  m_pValueCol->SetType(BYTE(2));
  if (m_pButton) m_pHeader->Add(m_pButton);
  m_pHeader->Add(m_pLabelCol);
  m_pHeader->Add(m_pValueCol);
  m_pSubItemPanel->SetVisible(false);
  m_pContainer->Add(m_pSubItemPanel);
  // The header goes in before the container, which puts the sub-rows below it. Both are children
  // of the row itself, not entries of the sub-row panel.
  CVertiPanelUI::AddAt(m_pHeader, -1);
  CVertiPanelUI::AddAt(m_pContainer, -1);
  m_pHeader->SetNotifyOwner(this);
  using Self = CDelegate<CComboValueItemUI, CComboValueItemUI>;
  m_pLabelCol->OnUIEvent += Self(this, &CComboValueItemUI::OnLabelColEvent);
  m_pDisplayBox->OnUIEvent += Self(this, &CComboValueItemUI::OnLabelColEvent);
  m_pLabelCol->OnUINotify += Self(this, &CComboValueItemUI::OnLabelColHandleMove);
}

CComboValueItemUI::~CComboValueItemUI() {
  // The parts are heap objects held as bare pointers, so the array alone would not free them.
  RemoveAllValues();
  for (wchar_t** text : {&m_pstrValueMenuFile, &m_pstrValueMenuName, &m_pstrItemFormat, &m_pstrSeparator,
                         &m_pstrDefaultValue, &m_pstrSelButtonText, &m_pstrSelButtonStyle})
    ReleaseBuffer(text);
}

bool CComboValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_COMBOVALUEITEM; }

UINT CComboValueItemUI::GetClassID() const { return UICLASSID_COMBOVALUEITEM; }

const wchar_t* CComboValueItemUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"ComboValueItem" : CVertiPanelUI::GetClass(level - 1);
}

LPVOID CComboValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ComboValueItem") == 0) return this;
  // IValueItemUI is the second base and its address differs from this. The cast must happen before
  // the pointer becomes untyped, or the asker would cast back to the wrong address.
  if (name && ::wcscmp(name, L"IValueItem") == 0) return static_cast<IValueItemUI*>(this);
  return CVertiPanelUI::GetInterface(name);
}

void CComboValueItemUI::SetOwner(CControlUI* owner) {
  // Only an owner that answers to ValueItemView is kept. The pointer may therefore be null, and
  // the code that uses the view tests it first.
  m_pOwnerView = owner ? static_cast<CValueItemViewUI*>(owner->GetInterface(L"ValueItemView")) : nullptr;
  if (!m_pOwnerView) return;
  for (int i = 0; i < GetSubItemCount(); ++i) SubItemAt(i)->SetOwner(owner);
}

bool CComboValueItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  using R = CComboValueItemUI;
  // EnableSelectDialog reads the button's width, text and style when it runs, while their setters
  // only store them. The three selbutton attributes therefore have to precede dialogselect to
  // shape the button.
  static const tagATTRIBUTEROW<R> kRows[] = {
      {L"itemtext", [](R& r, const wchar_t* v) { r.SetItemText(v); }},
      {L"itemvalue", [](R& r, const wchar_t* v) { r.SetItemValue(v); }},
      {L"itemformat", [](R& r, const wchar_t* v) { r.SetItemFormat(v); }},
      {L"itemtip", [](R& r, const wchar_t* v) { r.SetItemTip(v); }},
      {L"dialogselect", [](R& r, const wchar_t* v) { r.EnableSelectDialog(CKivString::GetBoolValue(v)); }},
      {L"selbuttonwidth", [](R& r, const wchar_t* v) { r.SetSelButtonWidth(int(CKivString::GetLongValue(v))); }},
      {L"selbuttonstyle", [](R& r, const wchar_t* v) { r.SetSelButtonStyle(v); }},
      {L"selbuttontext", [](R& r, const wchar_t* v) { r.SetSelButtonText(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CVertiPanelUI::SetAttribute(name, value);
}

void CComboValueItemUI::SetChildPadding(int padding) { m_pSubItemPanel->SetChildPadding(padding); }

void CComboValueItemUI::SetAutoHeight(bool on) {
  CVertiPanelUI::SetAutoHeight(on);
  m_pSubItemPanel->SetAutoHeight(on);
}

void CComboValueItemUI::EnableToolTip(bool enable) {
  m_pLabelCol->EnableToolTip(enable);
  for (int i = 0; i < GetSubItemCount(); ++i) SubItemAt(i)->EnableToolTip(enable);
}

// ---- sub-rows ----

bool CComboValueItemUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CComboValueItemUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  IValueItemUI* item = AsValueItem(control);
  if (!item) return CVertiPanelUI::AddAt(control, index);
  // A sub-row added late still takes on the read-only state and view the row already has. For a
  // value item the index counts within the sub-row panel; for other controls it counts among the
  // row's own children, after header and container are included.
  item->SetItemReadOnly(m_bReadOnly);
  if (m_pOwnerView) control->SetOwner(m_pOwnerView);
  return m_pSubItemPanel->AddAt(control, index);
}

int CComboValueItemUI::GetSubItemCount() const { return m_pSubItemPanel->GetLayoutItemCount(); }

IValueItemUI* CComboValueItemUI::GetSubItem(const wchar_t* name) const {
  for (int i = 0; i < GetSubItemCount(); ++i) {
    IValueItemUI* item = AsValueItem(SubItemAt(i));
    // The first match wins, so a later sub-row with the same name can be reached only by index.
    if (item && SameText(item->GetItemName(), name)) return item;
  }
  return nullptr;
}

IValueItemUI* CComboValueItemUI::GetSubItem(int index) const { return AsValueItem(SubItemAt(index)); }

const wchar_t* CComboValueItemUI::GetSubItemName(int index) const {
  IValueItemUI* item = GetSubItem(index);
  return item ? item->GetItemName() : nullptr;
}

const wchar_t* CComboValueItemUI::GetSubItemText(const wchar_t* name) const {
  IValueItemUI* item = GetSubItem(name);
  return item ? item->GetItemText() : nullptr;
}

const wchar_t* CComboValueItemUI::GetSubItemValue(const wchar_t* name) const {
  IValueItemUI* item = GetSubItem(name);
  return item ? item->GetItemValue() : nullptr;
}

const wchar_t* CComboValueItemUI::GetSubItemTip(const wchar_t* name) const {
  IValueItemUI* item = GetSubItem(name);
  return item ? item->GetItemTip() : nullptr;
}

bool CComboValueItemUI::SetSubItemText(const wchar_t* name, const wchar_t* text) {
  IValueItemUI* item = GetSubItem(name);
  if (item) item->SetItemText(text);
  return item != nullptr;
}

// The result tells whether a sub-row of that name exists, not whether its value changed.
bool CComboValueItemUI::SetSubItemValue(const wchar_t* name, const wchar_t* value) {
  IValueItemUI* item = GetSubItem(name);
  if (item) item->SetItemValue(value);
  return item != nullptr;
}

bool CComboValueItemUI::SetSubItemTip(const wchar_t* name, const wchar_t* tip) {
  IValueItemUI* item = GetSubItem(name);
  if (item) item->SetItemTip(tip);
  return item != nullptr;
}

// ---- the contract ----

const wchar_t* CComboValueItemUI::GetItemText() const { return m_pLabel->GetText(); }

const wchar_t* CComboValueItemUI::GetItemValue() const { return m_pDisplayBox->GetText(); }

const wchar_t* CComboValueItemUI::GetItemTip() const { return m_pLabelCol->GetToolTipText(); }

void CComboValueItemUI::SetItemText(const wchar_t* text) { m_pLabel->SetText(text); }

void CComboValueItemUI::SetItemTip(const wchar_t* tip) { m_pLabelCol->SetToolTipText(tip); }

void CComboValueItemUI::SetItemValue(const wchar_t* value) {
  // The display box must be filled first, because UpdateCombValue tests its text to decide between
  // clearing the sub-rows and pushing parts. With format "x,y", the value "3,4" gives x the value
  // 3 and y the value 4, and sub-rows of those names receive them.
  m_pDisplayBox->SetText(value);
  ParseCombValue(value, false);
  UpdateCombValue(true);
}

void CComboValueItemUI::SetItemReadOnly(bool readOnly) {
  // The flag is remembered as well as passed on, since AddAt gives it to sub-rows added
  // afterwards.
  m_bReadOnly = readOnly;
  for (int i = 0; i < GetSubItemCount(); ++i)
    if (IValueItemUI* item = GetSubItem(i)) item->SetItemReadOnly(readOnly);
}

void CComboValueItemUI::SetItemDefaultValue(const wchar_t* value) {
  // The text is kept because there may be no parts yet; SetItemFormat parses it again once they
  // exist.
  SetTextBuffer(&m_pstrDefaultValue, value);
  ParseCombValue(m_pstrDefaultValue, true);
}

// ---- parts ----

const tagCOMBVALUEPART* CComboValueItemUI::GetPart(int index) const {
  return index >= 0 && index < m_aParts.GetSize() ? Part(index) : nullptr;
}

// Each piece is a new CKivString that the caller must delete. Every character of the separator
// string separates on its own. For ",10,,20," the pieces are "10" and "20".
void CComboValueItemUI::SplitValue(const wchar_t* text, CKivPtrArray& pieces) const {
  if (!text) return;
  const wchar_t* at = text;
  while (*at) {
    // Runs of separators count as one, so empty pieces never appear.
    while (*at && ::wcschr(m_pstrSeparator, *at)) ++at;
    // Trailing separators end here: after the last one is skipped nothing is left to make a piece
    // from.
    if (!*at) break;
    const size_t length = ::wcscspn(at, m_pstrSeparator);
    CKivString* piece = new CKivString;
    piece->Assign(at, int(length));
    pieces.Add(piece);
    at += length;
  }
}

void CComboValueItemUI::RemoveAllValues() {
  for (int i = 0; i < m_aParts.GetSize(); ++i) delete Part(i);
  // The array is emptied after the deletes so that no later loop meets a freed part.
  m_aParts.Empty();
}

void CComboValueItemUI::ClearAllValues() {
  for (int i = 0; i < m_aParts.GetSize(); ++i) Part(i)->value.Empty();
}

bool CComboValueItemUI::ParseItemFormat() {
  // Old parts go even when there is no new format. Their links to sub-rows go with them and are
  // found again by name at the next reported change.
  RemoveAllValues();
  if (!m_pstrItemFormat) return false;
  CKivPtrArray pieces;
  SplitValue(m_pstrItemFormat, pieces);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    CKivString* piece = static_cast<CKivString*>(pieces.GetAt(i));
    // The part takes its own copy of the name, so the piece can be freed straight away.
    m_aParts.Add(new tagCOMBVALUEPART{*piece, CKivString(), CKivString(), nullptr});
    delete piece;
  }
  return true;
}

bool CComboValueItemUI::ParseCombValue(const wchar_t* text, bool asDefault) {
  // Null text empties the part values and succeeds even when no format has made any parts. Other
  // text needs parts to go into, and fails without them.
  if (!text) {
    ClearAllValues();
    return true;
  }
  if (m_aParts.GetSize() == 0) return false;
  CKivPtrArray pieces;
  SplitValue(text, pieces);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    CKivString* piece = static_cast<CKivString*>(pieces.GetAt(i));
    // Pieces match parts by position. Pieces beyond the last part are dropped, and parts beyond
    // the last piece keep what they held.
    if (i < m_aParts.GetSize()) (asDefault ? Part(i)->defaultValue : Part(i)->value) = *piece;
    delete piece;
  }
  return true;
}

void CComboValueItemUI::SetItemFormat(const wchar_t* format) {
  SetTextBuffer(&m_pstrItemFormat, format);
  if (!ParseItemFormat()) return;
  // Rebuilding the parts lost their defaults and values, so both are parsed again from the stored
  // default and the shown text. This lets a value be set before its format: "1,2" followed by
  // format "x,y" still fills x with 1 and y with 2.
  if (m_pstrDefaultValue) ParseCombValue(m_pstrDefaultValue, true);
  if (ParseCombValue(GetItemValue(), false)) UpdateCombValue(true);
}

void CComboValueItemUI::UpdateCombValue(bool toSubItems) {
  if (toSubItems) {
    // Without shown text every sub-row is cleared, including those that no part names.
    if (!GetItemValue()) {
      for (int i = 0; i < GetSubItemCount(); ++i)
        if (IValueItemUI* item = GetSubItem(i)) item->SetItemValue(nullptr);
      return;
    }
    if (!m_pstrItemFormat) return;
    for (int i = 0; i < m_aParts.GetSize(); ++i) {
      tagCOMBVALUEPART* part = Part(i);
      // A part needs no sub-row; one whose name is not found in the panel is passed over.
      if (IValueItemUI* item = AsValueItem(m_pSubItemPanel->GetControlByName(part->name.GetData())))
        item->SetItemValue(part->value.GetData());
    }
    return;
  }
  if (!m_pstrItemFormat || m_aParts.GetSize() == 0) return;
  CKivString joined;
  for (int i = 0; i < m_aParts.GetSize(); ++i) {
    const tagCOMBVALUEPART* part = Part(i);
    if (!joined.IsEmpty()) joined += m_pstrSeparator;
    // An empty part is shown by its default. With x at 3 and y empty but defaulting to 7, the
    // header reads "3,7", while y's own value stays empty.
    joined += part->value.IsEmpty() ? part->defaultValue.GetData() : part->value.GetData();
  }
  // The box is written directly rather than through SetItemValue, which would parse the text and
  // push it back down into the sub-row that is reporting.
  m_pDisplayBox->SetText(joined.GetData());
  Invalidate();
}

bool CComboValueItemUI::ShowJoinedValue(const wchar_t* value) {
  if (SameText(value, m_pDisplayBox->GetText())) return false;
  // The new text is in place before the notification, so a listener that calls GetItemValue reads
  // the changed value.
  m_pDisplayBox->SetText(value);
  Invalidate();
  Notify(UINOTIFY_VALUECHANGED, reinterpret_cast<WPARAM>(this), 0);
  return true;
}

// ---- expansion and selection ----

void CComboValueItemUI::ExpandValue(bool expand) {
  m_pSubItemPanel->SetVisible(expand);
  // Opening a selected row moves the selection to its first sub-row unless one is already current.
  // With no sub-rows the current one stays null.
  if (expand && m_bSelected && !m_pCurSubItem && (m_pCurSubItem = GetSubItem(0)) != nullptr)
    m_pCurSubItem->SelectItem(true);
}

void CComboValueItemUI::SelectItem(bool select) {
  m_bSelected = select;
  // Deselecting forgets the current sub-row, so the next selection of an expanded row begins at
  // the first one again.
  if (!select && m_pCurSubItem) {
    m_pCurSubItem->SelectItem(false);
    m_pCurSubItem = nullptr;
  }
  const bool expanded = m_pButton && m_pButton->IsStatus(UISTATE_SELECTED);
  if (select && expanded && !m_pCurSubItem && (m_pCurSubItem = GetSubItem(0)) != nullptr)
    m_pCurSubItem->SelectItem(true);
  UpdateItemStatus();
  Invalidate();
}

// The colours derive from m_bSelected and the panel's visibility, so this has to run after either
// of them changes.
void CComboValueItemUI::UpdateItemStatus() {
  // An expanded selected row shows the selection on its current sub-row instead.
  const tagVALUEITEMCOLORS colors = ValueItemLabelColors(m_pOwnerView, m_bSelected && !IsValueExpanded());
  if (m_pButton) m_pButton->SetBkColor(colors.back);
  m_pLabelCol->SetBkColor(colors.back);
  m_pLabel->SetTextColor(colors.text);
}

bool CComboValueItemUI::OnLabelColEvent(void* param) {
  const tagUIEVENT* event = static_cast<tagUIEVENT*>(param);
  if (event->type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    // The row only announces the wish to be selected; m_bSelected changes in SelectItem. A row
    // already selected stays quiet.
    if (!m_bSelected) Notify(UINOTIFY_ITEMSELECT, 0, 0);
    return true;
  }
  if (event->type == UIEVENT_DBLCLICK) {
    // Through the button, whose 611 expands or collapses the row.
    if (IGroupMemberUI* button = InterfaceOf<IGroupMemberUI>(m_pButton, L"IGroupMember"))
      button->Selected(!m_pButton->IsStatus(UISTATE_SELECTED));
    return true;
  }
  return false;
}

void CComboValueItemUI::EnableSelectDialog(bool on) {
  m_bSelectDialog = on;
  if (!on) {
    // The button is hidden rather than destroyed, and m_pSelButton keeps pointing to it.
    if (m_pSelButton) m_pSelButton->SetVisible(false);
    return;
  }
  // Width, text and style each fall back from the row's own setting to the view's and then to a
  // built-in one. An own width of 0 with a view width of 24 gives 24; with both at 0 it gives 20.
  int width = m_nSelButtonWidth;
  if (width <= 0 && m_pOwnerView) width = m_pOwnerView->GetItemSelButtonWidth();
  if (width <= 0) width = kDefaultSelButtonWidth;
  const wchar_t* text = m_pstrSelButtonText;
  if (IsBufferEmpty(text) && m_pOwnerView) text = m_pOwnerView->GetItemSelButtonText();
  if (IsBufferEmpty(text)) text = L"...";
  const wchar_t* style = m_pstrSelButtonStyle;
  if (IsBufferEmpty(style) && m_pOwnerView) style = m_pOwnerView->GetItemSelButtonStyle();
  if (IsBufferEmpty(style)) style = L"colorbutton";
  ShowSelectButton(m_pSelButton, m_pValueCol, this, width, text, style);
}

// ---- layout ----

void CComboValueItemUI::FitLabelCol(int rowWidth) {
  if (!m_pOwnerView) return;
  const int buttonWidth = m_pButton ? m_pButton->GetFixedWidth() : 0;
  // Keeps the column divider in one line at every nesting depth. With a view 300 wide, a label
  // column of 120 and a button of 16, a top row gets 300 - 300 + 120 - 16 = 104. A sub-row
  // indented by 16 is 284 wide and gets 88, so its label also ends at 120.
  m_pLabelCol->SetFixedWidth(rowWidth - m_pOwnerView->GetClientWidth() + m_pOwnerView->CalcLabelColWidth() -
                             buttonWidth);
}

void CComboValueItemUI::SetRect(const RECT& rect) {
  // The label width must be fixed before the base class lays out the header's children with it.
  FitLabelCol(rect.right - rect.left);
  CVertiPanelUI::SetRect(rect);
}

void CComboValueItemUI::UpdateItemColWidth() {
  FitLabelCol(GetWidth());
  // Only the header is laid out again here; each sub-row then refits itself in the same way.
  m_pHeader->UpdateControlPos(false);
  for (int i = 0; i < GetSubItemCount(); ++i)
    if (IValueItemUI* item = GetSubItem(i)) item->UpdateItemColWidth();
}

bool CComboValueItemUI::OnLabelColHandleMove(void* param) {
  const tagUINOTIFY* notify = static_cast<tagUINOTIFY*>(param);
  if (notify->code != UINOTIFY_RESIZED) return false;
  if (m_pOwnerView) {
    const int distance = int(INT_PTR(notify->wParam));
    // The label width is shared, so the drag goes to the view instead of to this column. With a
    // client width of 300 and a value column of 180, a move of 20 gives 300 - (180 - 20) = 140.
    m_pOwnerView->UpdateItemColWidth(m_pOwnerView->GetClientWidth() - (m_pValueCol->GetWidth() - distance));
  }
  return true;
}

SIZE CComboValueItemUI::EstimateSize(SIZE available) {
  const SIZE fixed = GetFixedSize();
  // A fixed height overrides everything, even when the row is expanded.
  if (fixed.cy > 0) return fixed;
  int height = m_pOwnerView ? int(m_pOwnerView->GetValueItemHeight()) : 0;
  const RECT margin = GetMargin();
  if (IsValueExpanded()) {
    if (m_pSubItemPanel->GetFixedHeight() > 0) {
      height += CVertiPanelUI::GetChildPadding() + m_pSubItemPanel->GetFixedHeight();
    } else {
      const int count = GetSubItemCount();
      // Asking each sub-row lets a nested expanded row count in full. A header of 24 and three
      // sub-rows of 24 with a padding of 1 make 24 + 72 + 2 = 98 before margins.
      for (int i = 0; i < count; ++i) height += SubItemAt(i)->EstimateSize(available).cy;
      if (count > 1) height += (count - 1) * m_pSubItemPanel->GetChildPadding();
      const RECT panelMargin = m_pSubItemPanel->GetMargin();
      height += panelMargin.top + panelMargin.bottom;
    }
  }
  height += margin.top + margin.bottom;
  return {fixed.cx, height};
}

void CComboValueItemUI::DoInit() {
  if (CValueItemViewUI* view = m_pOwnerView) {
    SetImageWhenNone(m_pButton, L"normalimage", view->GetButtonPlusImage());
    SetImageWhenNone(m_pButton, L"selnormalimage", view->GetButtonMinusImage());
    // These are the three parts that receive borders further down, so they share the view's border
    // colour.
    for (CControlUI* part : {static_cast<CControlUI*>(this), static_cast<CControlUI*>(m_pValueCol),
                             static_cast<CControlUI*>(m_pSubItemPanel)})
      part->SetBorderColor(view->GetItemBorderColor());
    m_pLabel->SetTextColor(view->GetItemTextColor());
    m_pDisplayBox->SetTextColor(view->GetItemTextColor());
    if (const UINT height = view->GetValueItemHeight()) m_pHeader->SetFixedHeight(int(height));
    if (const UINT width = view->GetButtonWidth()) {
      // The button width is fixed before the label column below subtracts it.
      if (m_pButton) m_pButton->SetFixedWidth(int(width));
      const RECT panel = m_pSubItemPanel->GetMargin();
      // Indents the sub-rows by the button's width, so they begin where the header's label does.
      m_pContainer->SetMargin(int(width), panel.top, panel.right, panel.bottom);
    }
    // The button stands before the label column in the header.
    m_pLabelCol->SetFixedWidth(view->CalcLabelColWidth() - (m_pButton ? m_pButton->GetFixedWidth() : 0));
    // A handle width of 0 leaves nothing to drag when the view's columns are not resizable.
    m_pLabelCol->SetResizeHandleWidth(view->IsColumnResizable() ? view->GetColHandleWidth() : 0);
  }
  SetBorderSize(0, 0, 0, 1);
  m_pValueCol->SetBorderSize(1, 0, 0, 0);
  m_pSubItemPanel->SetBorderSize(0, 1, 0, 0);
  CVertiPanelUI::DoInit();
  if (m_pButton) {
    m_pButton->SetNotifyOwner(this);
    // Every row starts collapsed. The button is reset along with the panel because SelectItem
    // reads the button while IsValueExpanded reads the panel.
    m_pButton->SetStatus(0, UISTATE_SELECTED);
  }
  m_pSubItemPanel->SetVisible(false);
  SetAutoHeight(true);
  // The menu setters only store their values, which reach the display box here, so they have to be
  // called before initialisation.
  m_pDisplayBox->EnableContextMenu(m_bValueMenu);
  if (m_bValueMenu) {
    m_pDisplayBox->SetMenuFile(m_pstrValueMenuFile);
    m_pDisplayBox->SetMenuName(m_pstrValueMenuName);
  }
}

// ---- notifications ----

bool CComboValueItemUI::DoNotify(tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  // The row's own notifications skip the switch; otherwise its value change could be taken for one
  // from a sub-row.
  if (sender != this) {
    switch (notify.code) {
      case UINOTIFY_SELECTCHANGED:
        if (m_pButton && sender == m_pButton) {
          // The panel is switched first because the header colours depend on it, and the view is
          // laid out last because the row's height has changed.
          ExpandValue(m_pButton->IsStatus(UISTATE_SELECTED));
          UpdateItemStatus();
          if (m_pOwnerView) m_pOwnerView->UpdateControlPos(true);
          return true;
        }
        break;
      case UINOTIFY_VALUECHANGED:
        if (IValueItemUI* item = AsValueItem(sender)) {
          for (int i = 0; i < m_aParts.GetSize(); ++i) {
            tagCOMBVALUEPART* part = Part(i);
            const bool linked = part->subItem == sender;
            // A linked part accepts only its own sub-row; an unlinked one accepts the first
            // reporter with its name. With format "x,y" and value "3,4", a sub-row y reporting 9
            // passes over x, links to y and makes the header "3,9".
            if (!linked && (part->subItem || !SameText(part->name.GetData(), item->GetItemName()))) continue;
            part->subItem = sender;
            part->value = item->GetItemValue();
            UpdateCombValue(false);
            Notify(UINOTIFY_VALUECHANGED, reinterpret_cast<WPARAM>(this), 0);
            break;
          }
          return true;
        }
        break;
      case UINOTIFY_ITEMSELECT:
        if (IValueItemUI* item = AsValueItem(sender)) {
          if (item != m_pCurSubItem) {
            if (m_pCurSubItem) m_pCurSubItem->SelectItem(false);
            // The current sub-row is recorded before the row asks for its own selection. A
            // SelectItem(true) made in answer then finds it set and does not jump to the first
            // sub-row.
            m_pCurSubItem = item;
            item->SelectItem(true);
          }
          if (!m_bSelected) Notify(UINOTIFY_ITEMSELECT, 0, 0);
          UpdateItemStatus();
          Invalidate();
          return true;
        }
        break;
      case UINOTIFY_PRESS:
        // The press comes before the click, so selection is requested before the dialog is.
        if (m_pSelButton && sender == m_pSelButton) return Notify(UINOTIFY_ITEMSELECT, 0, 0);
        break;
      case UINOTIFY_CLICK:
        if (m_pSelButton && sender == m_pSelButton) return Notify(UINOTIFY_VALUEITEMDIALOG, 0, 0);
        break;
      case UINOTIFY_MENUCOMMAND:
      case UINOTIFY_MENUSHOWITEM:
        if (sender == m_pDisplayBox) {
          // The command is sent on in the row's name, with the display box in place of the
          // original lParam.
          Notify(notify.code, notify.wParam, reinterpret_cast<LPARAM>(m_pDisplayBox));
          return true;
        }
        break;
      default:
        break;
    }
  }
  return CPanelUI::DoNotify(notify);
}

}  // namespace KivLib
