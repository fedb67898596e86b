// The panel's attributes as one table of names and setters, the few it reads back, and the
// @child:attribute form that reaches a descendant by name.
#include <cwchar>
#include <initializer_list>

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// Leaves the meaning of an empty value to GetBoolValue's default, where BoolOn passes its own.
bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
// For the switches whose empty value means on.
bool BoolOn(const wchar_t* value) { return CKivString::GetBoolValue(value, true); }
int Int(const wchar_t* value) { return CKivString::GetIntValue(value); }
// Large numbers stop at 255 instead of wrapping, so 300 gives 255 and not 44. Empty text gives 0.
// A negative number is read by wcstoul as a very large unsigned one, so -1 also gives 255.
BYTE ByteClamped(const wchar_t* value) {
  const unsigned long number = CKivBaseClass::IsBufferEmpty(value) ? 0 : ::wcstoul(value, nullptr, 10);
  return number > 255 ? BYTE(255) : BYTE(number);
}

// Splits "@child:attribute" after the '@': leading ':' are skipped, the child name runs up to the
// next ':' and the attribute is the rest. Either may come back empty.
void SplitChildName(const wchar_t* name, CKivString& child, CKivString& attribute) {
  // The first character is skipped untested, so callers check for the '@' before they call.
  const wchar_t* start = name + 1;
  while (*start == L':') ++start;
  // Only the first colon after the child name splits: "@list:a:b" gives "list" and "a:b". Without
  // a colon the attribute comes back empty, which both callers refuse.
  const wchar_t* colon = ::wcschr(start, L':');
  child = CKivString(start, colon ? int(colon - start) : -1);
  attribute = colon ? CKivString(colon + 1) : CKivString();
}

}  // namespace

// Looks the name up in the panel's own rows first and leaves the rest to CControlUI, so a name
// known to both is taken by the panel.
bool CPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Rows that write a member directly do no more than store the value; the others go through a
  // setter. Each scroll position row passes the other axis's current position along, so setting
  // one leaves the other where it was. The four corner flags are ordered left top, right top, left
  // bottom, right bottom, the order SetLocalRoundConer also uses.
  static const tagATTRIBUTEROW<CPanelUI> kRows[] = {
      {L"margin", [](CPanelUI& p, const wchar_t* v) { p.SetMargin(CKivString::GetRectValue(v)); }},
      {L"childidhash", [](CPanelUI& p, const wchar_t* v) { p.EnableChildIDHash(Bool(v)); }},
      {L"childnamehash", [](CPanelUI& p, const wchar_t* v) { p.EnableChildNameHash(Bool(v)); }},
      {L"floatmargin", [](CPanelUI& p, const wchar_t* v) { p.SetFloatMargin(CKivString::GetRectValue(v)); }},
      {L"buttongroup", [](CPanelUI& p, const wchar_t* v) { p.EnableButtonGroup(Bool(v)); }},
      {L"tabstop", [](CPanelUI& p, const wchar_t* v) { p.EnableTabStop(Bool(v)); }},
      {L"tabgroup", [](CPanelUI& p, const wchar_t* v) { p.EnableTabGroup(Bool(v)); }},
      {L"localpaint", [](CPanelUI& p, const wchar_t* v) { p.EnableLocalPaint(Bool(v), nullptr); }},
      {L"localalphablend", [](CPanelUI& p, const wchar_t* v) { p.m_bLocalAlphaBlend = Bool(v); }},
      {L"localblendalpha", [](CPanelUI& p, const wchar_t* v) { p.m_byLocalBlendAlpha = ByteClamped(v); }},
      {L"localbackblur", [](CPanelUI& p, const wchar_t* v) { p.m_bLocalBlur = Bool(v); }},
      {L"localblurpos",
       [](CPanelUI& p, const wchar_t* v) { p.m_ptLocalBlurPos = CKivString::GetPointValue(v); }},
      {L"localblursize",
       [](CPanelUI& p, const wchar_t* v) { p.m_szLocalBlurSize = CKivString::GetSizeValue(v); }},
      {L"localblurradius",
       [](CPanelUI& p, const wchar_t* v) { p.m_szLocalBlurRadius = CKivString::GetSizeValue(v); }},
      {L"localround", [](CPanelUI& p, const wchar_t* v) { p.m_bLocalRound = Bool(v); }},
      {L"roundradius",
       [](CPanelUI& p, const wchar_t* v) {
         // Only an empty value gets the default radius of 6; text that does not start with a
         // number reads as 0.
         p.m_uLocalRoundRadius = IsBufferEmpty(v) ? 6u : UINT(::wcstoul(v, nullptr, 10));
       }},
      {L"roundlefttop", [](CPanelUI& p, const wchar_t* v) { p.m_bRoundCorner[0] = Bool(v); }},
      {L"roundrighttop", [](CPanelUI& p, const wchar_t* v) { p.m_bRoundCorner[1] = Bool(v); }},
      {L"roundleftbottom", [](CPanelUI& p, const wchar_t* v) { p.m_bRoundCorner[2] = Bool(v); }},
      {L"roundrightbottom", [](CPanelUI& p, const wchar_t* v) { p.m_bRoundCorner[3] = Bool(v); }},
      {L"fixedalign", [](CPanelUI& p, const wchar_t* v) { p.SetFixedItemAlgin(v); }},
      {L"fixedvalign", [](CPanelUI& p, const wchar_t* v) { p.SetFixedItemVAlgin(v); }},
      {L"mousechild", [](CPanelUI& p, const wchar_t* v) { p.EnableChildMouse(BoolOn(v)); }},
      {L"estimatechildsize", [](CPanelUI& p, const wchar_t* v) { p.EnableEstimateChildSize(BoolOn(v)); }},
      {L"estimatechildwidth", [](CPanelUI& p, const wchar_t* v) { p.m_bEstimateChildWidth = BoolOn(v); }},
      {L"estimatechildheight", [](CPanelUI& p, const wchar_t* v) { p.m_bEstimateChildHeight = BoolOn(v); }},
      {L"vscrollbar", [](CPanelUI& p, const wchar_t* v) { p.EnableVertScrollBar(Bool(v)); }},
      {L"vscrollbarpos", [](CPanelUI& p, const wchar_t* v) { p.SetScrollPos(p.GetScrollPos().cx, Int(v)); }},
      {L"vscrollbarstyle", [](CPanelUI& p, const wchar_t* v) { p.SetVertScrollBarStyle(v); }},
      {L"hscrollbar", [](CPanelUI& p, const wchar_t* v) { p.EnableHorzScrollBar(Bool(v)); }},
      {L"hscrollbarpos", [](CPanelUI& p, const wchar_t* v) { p.SetScrollPos(Int(v), p.GetScrollPos().cy); }},
      {L"hscrollbarstyle", [](CPanelUI& p, const wchar_t* v) { p.SetHorzScrollBarStyle(v); }},
      {L"childpadding", [](CPanelUI& p, const wchar_t* v) { p.SetChildPadding(Int(v)); }},
      {L"lastpaintindex", [](CPanelUI& p, const wchar_t* v) { p.SetLastPaintIndex(Int(v)); }},
      {L"resizepostupdate", [](CPanelUI& p, const wchar_t* v) { p.EnablePostUpdate(Bool(v)); }},
      {L"resizehandlewidth", [](CPanelUI& p, const wchar_t* v) { p.SetResizeHandleWidth(Int(v)); }},
      {L"resizehandleheight", [](CPanelUI& p, const wchar_t* v) { p.SetResizeHandleHeight(Int(v)); }},
      {L"backstatus", [](CPanelUI& p, const wchar_t* v) { p.EnableBackStatus(Bool(v)); }},
      {L"backhotimage", [](CPanelUI& p, const wchar_t* v) { p.SetBackHotImage(v); }},
      {L"backpushedimage", [](CPanelUI& p, const wchar_t* v) { p.SetBackPushedImage(v); }},
      {L"backfocusedimage", [](CPanelUI& p, const wchar_t* v) { p.SetBackFocusedImage(v); }},
      {L"backdisabledimage", [](CPanelUI& p, const wchar_t* v) { p.SetBackDisabledImage(v); }},
      {L"backhotcolor",
       [](CPanelUI& p, const wchar_t* v) { p.SetBackHotColor(CKivString::GetColorValue(v)); }},
      {L"backpushedcolor",
       [](CPanelUI& p, const wchar_t* v) { p.SetBackPushedColor(CKivString::GetColorValue(v)); }},
      {L"backfocusedcolor",
       [](CPanelUI& p, const wchar_t* v) { p.SetBackFocusedColor(CKivString::GetColorValue(v)); }},
      {L"childtemplate", [](CPanelUI& p, const wchar_t* v) { p.SetChildTemplateName(v); }},
      {L"loadchildtemplatebyinit",
       [](CPanelUI& p, const wchar_t* v) { p.EnableLoadChildTemplateByInit(Bool(v)); }},
      {L"includefile", [](CPanelUI& p, const wchar_t* v) { p.SetIncludeFile(v); }},
      {L"loadincludefilebyinit",
       [](CPanelUI& p, const wchar_t* v) { p.EnableLoadIncludeFileByInit(Bool(v)); }},
      {L"autowidth", [](CPanelUI& p, const wchar_t* v) { p.SetAutoWidth(Bool(v)); }},
      {L"autoheight", [](CPanelUI& p, const wchar_t* v) { p.SetAutoHeight(Bool(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

// The scroll bar switches and styles are stored by SaveAttributeToArray; any other name, the
// scroll positions included, takes the base class's path.
bool CPanelUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // The bars need the managers, which a control made from a layout gets after its attributes.
  for (const wchar_t* deferred : {L"vscrollbar", L"vscrollbarstyle", L"hscrollbar", L"hscrollbarstyle"})
    if (IsTextEqual(name, deferred)) return SaveAttributeToArray(name, value);
  return CControlUI::SaveAttribute(name, value);
}

// Names are compared case-sensitively, so they have to arrive in lower case.
// GetControlAttributeValue lowers them for its '@' form only; for a plain name that is up to its
// caller.
bool CPanelUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  using Getter = bool (*)(CPanelUI&, tagUIXVALUE*);
  // Each getter reports success by its return value. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  struct Row {
    const wchar_t* name;
    Getter read;
  };
  // The two scroll bar switches report whether a bar object exists, not a stored flag. The child
  // padding is read through the virtual getter, so in a horizontal or vertical panel it includes
  // the parent's zoom: 10 set under a size zoom of 150 percent reads back as 15.
  static const Row kRows[] = {
      {L"margin", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.GetMargin()); }},
      {L"mousechild", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_bChildMouse); }},
      {L"vscrollbar",
       [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_pVerticalScrollBar != nullptr); }},
      {L"hscrollbar",
       [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_pHorizontalScrollBar != nullptr); }},
      {L"vscrollbarpos", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, int(p.GetScrollPos().cy)); }},
      {L"hscrollbarpos", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, int(p.GetScrollPos().cx)); }},
      {L"vscrollbarstyle",
       [](CPanelUI& p, tagUIXVALUE* x) {
         return GetXValue(x, static_cast<const wchar_t*>(p.m_pstrVertScrollBarStyle));
       }},
      {L"hscrollbarstyle",
       [](CPanelUI& p, tagUIXVALUE* x) {
         return GetXValue(x, static_cast<const wchar_t*>(p.m_pstrHorzScrollBarStyle));
       }},
      {L"childpadding", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.GetChildPadding()); }},
      {L"resizepostupdate", [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_bPostUpdate); }},
      {L"resizehandlewidth",
       [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_nResizeHandleWidth); }},
      {L"resizehandleheight",
       [](CPanelUI& p, tagUIXVALUE* x) { return GetXValue(x, p.m_nResizeHandleHeight); }},
      {L"fixedalign",
       [](CPanelUI& p, tagUIXVALUE* x) {
         // The horizontal alignment is the lower 16 bits of the shared value.
         return GetXValue(x, (unsigned long)(p.m_dwFixedItemAlign & 0xFFFF), false);
       }},
      {L"fixedvalign",
       [](CPanelUI& p, tagUIXVALUE* x) {
         // The vertical alignment is masked but not shifted down, so it reads back in the same
         // position in which SetFixedItemVAlgin stored it.
         return GetXValue(x, (unsigned long)(p.m_dwFixedItemAlign & 0xFFFF0000), false);
       }},
  };
  // A name found here settles the answer: with a null value the result is false, and the base
  // class is not asked.
  for (const Row& row : kRows)
    if (::wcscmp(row.name, name) == 0) return value && row.read(*this, value);
  return CControlUI::GetAttributeValue(name, value);
}

// A plain name sets an attribute of this panel; a leading '@' sends it to a control found by name.
bool CPanelUI::SetControlAttribute(const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name)) return false;
  if (name[0] != L'@') return SetAttribute(name, value);
  CKivString child, attribute;
  SplitChildName(name, child, attribute);
  // Both parts are required, so "@list" and "@list:" are refused before any search.
  if (child.IsEmpty() || attribute.IsEmpty()) return false;
  CControlUI* control = GetControlByName(child.GetData(), UIFIND_PLAIN_TARGET);
  // The target gets SetAttribute, not SetControlAttribute, so a second '@' inside the attribute
  // part is not followed further down.
  return control && control->SetAttribute(attribute.GetData(), value);
}

// Follows the same '@' form as SetControlAttribute. False stands for an empty name, a null value,
// a missing part, a control that was not found, or an attribute the target could not deliver.
bool CPanelUI::GetControlAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (IsBufferEmpty(name) || !value) return false;
  if (name[0] != L'@') return GetAttributeValue(name, value);
  CKivString child, attribute;
  SplitChildName(name, child, attribute);
  if (child.IsEmpty() || attribute.IsEmpty()) return false;
  CControlUI* control = GetControlByName(child.GetData(), UIFIND_PLAIN_TARGET);
  if (!control) return false;
  // Trimmed and lowered because the lookup compares exact names: "@list: Margin" has to arrive as
  // "margin".
  attribute.Trim();
  attribute.MakeLower();
  return control->GetAttributeValue(attribute.GetData(), value);
}

// An empty name asks for the panel's own text. Otherwise a null result means that no control was
// found, so callers need to test for it before using the text.
const wchar_t* CPanelUI::GetControlText(const wchar_t* name) {
  if (IsBufferEmpty(name)) return GetText();
  CKivString target(name);
  if (name[0] == L'@') {
    const wchar_t* start = name + 1;
    const wchar_t* colon = ::wcschr(start, L':');
    // A colon after the child name ends it, and what follows is ignored: "@title:text" searches
    // for "title", just as "@title" does.
    target = colon && colon != start ? CKivString(start, int(colon - start)) : CKivString(start);
  }
  // The search receives the buffer of the local copy, so target has to stay alive and unchanged
  // until the call returns.
  CControlUI* found =
      FindControl(CPaintManager::__FindControlFromName, const_cast<wchar_t*>(target.GetData()), 0);
  return found ? found->GetText() : nullptr;
}

// ---- margins and alignment ----

void CPanelUI::SetMargin(int left, int top, int right, int bottom) {
  // Packs the four numbers so that both forms share the path through the RECT overload.
  SetMargin(RECT{left, top, right, bottom});
}

// The class qualifier is needed: without it the call would resolve to this same function and
// recurse without end.
void CPanelUI::SetMargin(const RECT& margin) { CControlUI::SetMargin(margin); }

void CPanelUI::SetFloatMargin(int left, int top, int right, int bottom) {
  SetFloatMargin(RECT{left, top, right, bottom});
}

// Qualified for the same reason as in SetMargin.
void CPanelUI::SetFloatMargin(const RECT& margin) { CControlUI::SetFloatMargin(margin); }

RECT CPanelUI::GetFloatMargin() const { return CControlUI::GetFloatMargin(); }

namespace {

// Relies on the three flags of an axis being neighbouring bits in the order of the names. "right"
// is entry 2, so it returns the first flag shifted left by two. Letter case is ignored, and empty
// or unknown text gives 0.
DWORD AlignFromText(const wchar_t* text, const wchar_t* const names[3], DWORD first) {
  if (CKivBaseClass::IsBufferEmpty(text)) return 0;
  for (int i = 0; i < 3; ++i)
    if (::_wcsicmp(text, names[i]) == 0) return first << i;
  return 0;
}

}  // namespace

// The order of the names has to follow the order of the flag bits. Since unknown text yields 0, it
// clears the horizontal alignment instead of keeping the old one.
void CPanelUI::SetFixedItemAlgin(const wchar_t* align) {
  static const wchar_t* const kNames[3] = {L"left", L"center", L"right"};
  SetFixedItemAlgin(AlignFromText(align, kNames, UIFIXEDALIGN_LEFT));
}

void CPanelUI::SetFixedItemAlgin(DWORD align) {
  // Both axes share one DWORD, so only the lower half is replaced: 0x00020001 with align 4 becomes
  // 0x00020004. The argument must have no bits in the upper half, or it would change the vertical
  // alignment too.
  m_dwFixedItemAlign = (m_dwFixedItemAlign & 0xFFFF0000) | align;
}

// As with the horizontal names, the order matters and unknown text clears the setting, here for
// the vertical axis alone.
void CPanelUI::SetFixedItemVAlgin(const wchar_t* align) {
  static const wchar_t* const kNames[3] = {L"top", L"middle", L"bottom"};
  SetFixedItemVAlgin(AlignFromText(align, kNames, UIFIXEDALIGN_TOP));
}

// The argument has to lie in the upper half already, as it is not shifted: 0x00020004 with
// 0x00010000 becomes 0x00010004.
void CPanelUI::SetFixedItemVAlgin(DWORD align) { m_dwFixedItemAlign = (m_dwFixedItemAlign & 0xFFFF) | align; }

// Each argument has three meanings: negative leaves the corner as it is, 0 makes it square and a
// positive number rounds it. With 1, 0, -1, -1 the left top corner is rounded, the right top is
// not, and the bottom two keep their state.
void CPanelUI::SetLocalRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom) {
  const int corners[4] = {leftTop, rightTop, leftBottom, rightBottom};
  for (int i = 0; i < 4; ++i)
    if (corners[i] >= 0) m_bRoundCorner[i] = corners[i] > 0;
}

}  // namespace KivLib
