/*
 * Edits a rectangle through sub-rows for its edges, width and height, kept in step with a joined
 * text of the form left,top,right,bottom. SetItemValue takes the joined text and splits it into
 * the sub-rows through UpdateCombValue(true). An edit in a sub-row arrives in DoNotify, which runs
 * the rule for that side and then joins the edges again. The rule has to run before the join,
 * because it may rewrite an edge. Width and height are derived and do not enter the joined text.
 */
#include <cwchar>

#include "kivlib/edit/ComboValueItemUI.h"
#include "kivlib/edit/TextValueItemUI.h"

namespace KivLib {

namespace {

// Indexed like m_pSides and the rule table in DoNotify, so all three must keep one order.
const wchar_t* const kSideNames[6] = {L"左坐标", L"上坐标", L"右坐标", L"下坐标", L"宽度", L"高度"};

}  // namespace

CRectValueItemUI::CRectValueItemUI() {
  for (int i = 0; i < kSideCount; ++i) {
    CTextValueItemUI* side = m_pSides[i] = new CTextValueItemUI;
    Add(side);
    side->SetItemName(kSideNames[i]);
    side->SetItemText(kSideNames[i]);
    side->SetNumOnly(true);
  }
}

bool CRectValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_RECTVALUEITEM; }

UINT CRectValueItemUI::GetClassID() const { return UICLASSID_RECTVALUEITEM; }

const wchar_t* CRectValueItemUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"RectValueItem" : CComboValueItemUI::GetClass(level - 1);
}

LPVOID CRectValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"RectValueItem") == 0) return this;
  return CComboValueItemUI::GetInterface(name);
}

void CRectValueItemUI::DoInit() { CComboValueItemUI::DoInit(); }

void CRectValueItemUI::SetItemValue(const wchar_t* value) {
  m_pDisplayBox->SetText(value);
  UpdateCombValue(true);
}

int CRectValueItemUI::SideValue(Side side) const { return CKivString::GetIntValue(m_pSides[side]->GetItemValue()); }

void CRectValueItemUI::SetSide(Side side, int value) {
  m_pSides[side]->SetItemValue(CKivString::GetString(value).GetData());
}

// With true, 10,20,110,70 fills the edges and gives width 100 and height 50. With false only the
// edges are read, so an edited width reaches the text through the far edge that OnSpanChanged
// wrote.
void CRectValueItemUI::UpdateCombValue(bool toSubItems) {
  if (toSubItems) {
    const RECT rect = CKivString::GetRectValue(GetItemValue());
    SetSide(kLeft, rect.left);
    SetSide(kTop, rect.top);
    SetSide(kRight, rect.right);
    SetSide(kBottom, rect.bottom);
    // A span that would be negative stays empty.
    if (rect.right >= rect.left)
      SetSide(kWidth, rect.right - rect.left);
    else
      m_pSides[kWidth]->SetItemValue(nullptr);
    if (rect.bottom >= rect.top)
      SetSide(kHeight, rect.bottom - rect.top);
    else
      m_pSides[kHeight]->SetItemValue(nullptr);
    return;
  }
  CKivString value;
  value.Format(L"%d,%d,%d,%d", SideValue(kLeft), SideValue(kTop), SideValue(kRight), SideValue(kBottom));
  ShowJoinedValue(value.GetData());
}

bool CRectValueItemUI::OnNearEdgeChanged(Side nearSide, Side farSide, Side span) {
  if (SideValue(nearSide) == 0) {
    SetSide(nearSide, 0);
    SetSide(farSide, SideValue(farSide));
    SetSide(span, SideValue(farSide));
    return true;
  }
  // The far edge stays put: left 10 and right 110 give width 100, and moving left to 120 gives 0,
  // not -10.
  const int length = SideValue(farSide) - SideValue(nearSide);
  SetSide(span, length < 0 ? 0 : length);
  return true;
}

bool CRectValueItemUI::OnFarEdgeChanged(Side nearSide, Side farSide, Side span) {
  // An emptied far edge leaves the span as it was.
  if (IsBufferEmpty(m_pSides[farSide]->GetItemValue())) return false;
  const int length = SideValue(farSide) - SideValue(nearSide);
  SetSide(span, length < 0 ? 0 : length);
  return true;
}

bool CRectValueItemUI::OnSpanChanged(Side nearSide, Side farSide, Side span) {
  const wchar_t* length = m_pSides[span]->GetItemValue();
  if (IsBufferEmpty(length)) return false;
  // The near edge stays and the far one moves: left 10 and width 100 give right 110. The sum is
  // unsigned, so a huge length wraps instead of overflowing a signed int.
  SetSide(farSide, int(::wcstoul(length, nullptr, 10) + unsigned(SideValue(nearSide))));
  return true;
}

bool CRectValueItemUI::OnLeftPosChanged() { return OnNearEdgeChanged(kLeft, kRight, kWidth); }

bool CRectValueItemUI::OnTopPosChanged() { return OnNearEdgeChanged(kTop, kBottom, kHeight); }

bool CRectValueItemUI::OnRightPosChanged() { return OnFarEdgeChanged(kLeft, kRight, kWidth); }

bool CRectValueItemUI::OnBottomPosChanged() { return OnFarEdgeChanged(kTop, kBottom, kHeight); }

bool CRectValueItemUI::OnWidthChanged() { return OnSpanChanged(kLeft, kRight, kWidth); }

bool CRectValueItemUI::OnHeightChanged() { return OnSpanChanged(kTop, kBottom, kHeight); }

bool CRectValueItemUI::DoNotify(tagUINOTIFY& notify) {
  // The row's own change notice goes to the base class, so it is not mistaken for an edit in a
  // sub-row.
  if (notify.code != UINOTIFY_VALUECHANGED || notify.sender == this) return CComboValueItemUI::DoNotify(notify);
  // Each rule writes through the sub-rows' SetItemValue, which notifies nothing: one edit, one pass.
  bool (CRectValueItemUI::*const kRules[kSideCount])() = {
      &CRectValueItemUI::OnLeftPosChanged,  &CRectValueItemUI::OnTopPosChanged, &CRectValueItemUI::OnRightPosChanged,
      &CRectValueItemUI::OnBottomPosChanged, &CRectValueItemUI::OnWidthChanged,  &CRectValueItemUI::OnHeightChanged};
  for (int i = 0; i < kSideCount; ++i)
    if (notify.sender == m_pSides[i]) (this->*kRules[i])();
  UpdateCombValue(false);
  return true;
}

}  // namespace KivLib
