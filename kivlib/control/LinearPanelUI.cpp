/*
 * Arranges a panel's children in a row, in a column, or in the way a type byte selects. The layout
 * work is inherited; each class routes estimating, fixed-size calculation and arranging to the
 * horizontal, vertical or plain version of it. The three routes have to agree on the direction, or
 * a panel would be measured one way and arranged another. Attributes and interface names that a
 * class does not know go on to CPanelUI.
 */
#include "kivlib/control/LinearPanelUI.h"

#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// The class names of a panel that adds one level above "Panel".
const wchar_t* ClassAtLevel(int level, const wchar_t* own) {
  // Level 0 gives the class's own name, 1 gives Panel and 2 gives Control. Other levels, negative
  // ones included, give null, so a caller can count upwards until the chain ends.
  static const wchar_t* const kBases[] = {L"Panel", L"Control"};
  if (level == 0) return own;
  return level == 1 || level == 2 ? kBases[level - 1] : nullptr;
}

// The child padding scaled by the zoom the parent hands down on one axis.
int ZoomedPadding(const CControlUI& panel, int padding, bool vertical) {
  // The zoom comes from the parent, not from the panel itself, and counts only when the parent's
  // style includes UIZOOM_SIZE. Zero padding needs no lookup, as it stays zero at any zoom.
  if (padding == 0) return 0;
  const CPanelUI* parent = panel.GetParent();
  if (!parent || (parent->GetControlZoomStyle() & UIZOOM_SIZE) == 0) return padding;
  const SIZE zoom = parent->GetControlZoom();
  const int percent = vertical ? zoom.cy : zoom.cx;
  // A percentage of 100, or of zero and below, leaves the padding alone. Otherwise the division
  // drops the fraction: padding 5 at 150 percent is 750 / 100 = 7.
  return percent <= 0 || percent == 100 ? padding : percent * padding / 100;
}

}  // namespace

// ---- side by side ----

UINT CHorizPanelUI::GetClassID() const { return UICLASSID_HORIZPANEL; }

// Matches this exact id and does not ask the base class, unlike GetInterface, which passes other
// names on.
bool CHorizPanelUI::IsClassID(UINT id) const { return id == UICLASSID_HORIZPANEL; }

const wchar_t* CHorizPanelUI::GetClass(int level) const { return ClassAtLevel(level, L"HorizPanel"); }

// The comparison is case-sensitive. The result is an untyped pointer, so the caller has to cast it
// to the class that the name stands for.
LPVOID CHorizPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"HorizPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

// The rows capture nothing and receive the panel as an argument, so one static table serves all
// instances.
bool CHorizPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CHorizPanelUI> kRows[] = {
      {L"itemaveragewidth",
       [](CHorizPanelUI& p, const wchar_t* v) { p.EnabelItemAverageWidth(CKivString::GetBoolValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

SIZE CHorizPanelUI::EstimateSize(SIZE available) { return EstimateHorzLayoutSize(available); }

SIZE CHorizPanelUI::CalcFixedSize(SIZE available, bool width, bool height) {
  return CalcHorzFixedSize(available, width, height);
}

int CHorizPanelUI::GetChildPadding() const { return ZoomedPadding(*this, m_nChildPadding, false); }

// An empty panel skips the row layout but still updates its float rectangle and scroll bars, so
// neither is left as it was when children were present.
void CHorizPanelUI::LayoutChildren() {
  if (m_items.GetSize() > 0) {
    UpdateHorzLayoutRect();
    return;
  }
  UpdateFloatRect();
  UpdateScrollBar(m_rcItem, 0, 0);
}

// ---- one under the other ----

UINT CVertiPanelUI::GetClassID() const { return UICLASSID_VERTIPANEL; }

bool CVertiPanelUI::IsClassID(UINT id) const { return id == UICLASSID_VERTIPANEL; }

const wchar_t* CVertiPanelUI::GetClass(int level) const { return ClassAtLevel(level, L"VertiPanel"); }

// Works as in the horizontal panel: its own name first, then the names the base class knows.
LPVOID CVertiPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"VertiPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CVertiPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CVertiPanelUI> kRows[] = {
      {L"itemaverageheight",
       [](CVertiPanelUI& p, const wchar_t* v) { p.EnabelItemAverageHeight(CKivString::GetBoolValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

SIZE CVertiPanelUI::EstimateSize(SIZE available) { return EstimateVertLayoutSize(available); }

SIZE CVertiPanelUI::CalcFixedSize(SIZE available, bool width, bool height) {
  return CalcVertFixedSize(available, width, height);
}

// Uses the vertical zoom, because the padding here lies between children stacked from top to
// bottom.
int CVertiPanelUI::GetChildPadding() const { return ZoomedPadding(*this, m_nChildPadding, true); }

// Mirrors the horizontal panel, including the separate path for an empty one; a change to either
// usually belongs in both.
void CVertiPanelUI::LayoutChildren() {
  if (m_items.GetSize() > 0) {
    UpdateVertLayoutRect();
    return;
  }
  UpdateFloatRect();
  UpdateScrollBar(m_rcItem, 0, 0);
}

// ---- chosen by arrangement ----

CDynamicPanelUI::CDynamicPanelUI() : m_byArrangeType(UIDYNAPANEL_PLAIN) {}

UINT CDynamicPanelUI::GetClassID() const { return UICLASSID_DYNAMICPANEL; }

bool CDynamicPanelUI::IsClassID(UINT id) const { return id == UICLASSID_DYNAMICPANEL; }

const wchar_t* CDynamicPanelUI::GetClass(int level) const { return ClassAtLevel(level, L"DynamicPanel"); }

LPVOID CDynamicPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"DynamicPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CDynamicPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CDynamicPanelUI> kRows[] = {
      // A number only: the names of the text form read as 0 here.
      {L"arrangetype",
       [](CDynamicPanelUI& p, const wchar_t* v) {
         // An empty value gives 0, which is neither HORZ nor VERT and so lays out as plain. The
         // cast keeps the low byte, so 3 selects the vertical arrangement and 258 acts like 2.
         p.SetDynaPanelType(IsBufferEmpty(v) ? BYTE(0) : BYTE(::wcstoul(v, nullptr, 10)));
       }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

// Accepts the two names in any letter case; null, empty or unknown text selects the plain
// arrangement. It ends in the virtual BYTE overload, so a class that overrides that one sees both
// forms.
void CDynamicPanelUI::SetDynaPanelType(const wchar_t* type) {
  BYTE arrange = UIDYNAPANEL_PLAIN;
  if (!IsBufferEmpty(type)) {
    if (::_wcsicmp(type, L"horzpanel") == 0)
      arrange = UIDYNAPANEL_HORZ;
    else if (::_wcsicmp(type, L"vertpanel") == 0)
      arrange = UIDYNAPANEL_VERT;
  }
  SetDynaPanelType(arrange);
}

// Tests the same two type values as CalcFixedSize and LayoutChildren. A new arrangement type needs
// a branch in all three.
SIZE CDynamicPanelUI::EstimateSize(SIZE available) {
  if (m_byArrangeType == UIDYNAPANEL_HORZ) return EstimateHorzLayoutSize(available);
  if (m_byArrangeType == UIDYNAPANEL_VERT) return EstimateVertLayoutSize(available);
  return CPanelUI::EstimateSize(available);
}

SIZE CDynamicPanelUI::CalcFixedSize(SIZE available, bool width, bool height) {
  if (m_byArrangeType == UIDYNAPANEL_HORZ) return CalcHorzFixedSize(available, width, height);
  if (m_byArrangeType == UIDYNAPANEL_VERT) return CalcVertFixedSize(available, width, height);
  return CPanelUI::CalcFixedSize(available, width, height);
}

// The test for children comes before the type, so an empty panel is treated alike under each
// arrangement. The last branch takes the plain type and any unknown value.
void CDynamicPanelUI::LayoutChildren() {
  if (m_items.GetSize() == 0) {
    UpdateFloatRect();
    UpdateScrollBar(m_rcItem, 0, 0);
  } else if (m_byArrangeType == UIDYNAPANEL_HORZ) {
    UpdateHorzLayoutRect();
  } else if (m_byArrangeType == UIDYNAPANEL_VERT) {
    UpdateVertLayoutRect();
  } else {
    UpdatePlainLayoutRect();
  }
}

}  // namespace KivLib
