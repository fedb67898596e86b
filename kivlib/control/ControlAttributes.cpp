// The layout attributes that every control understands, as one table of names and setters, and
// the few that can be read back.
#include "kivlib/control/ControlUI.h"

#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// Shorthands used by the setter table below: an attribute value arrives as text, and each row
// parses it with one of these before calling its setter. This one serves switches such as float,
// menu and relativepos, which leave the reading of empty text to the parser's own default.
// Enabled, mouse, keyboard, visible, enablefocused and focustovisible go through BoolOn instead,
// so moving a row from one helper to the other changes what a bare attribute means in a layout.
bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
// For the switches whose empty value means on.
bool BoolOn(const wchar_t* value) { return CKivString::GetBoolValue(value, true); }
// Signed, so a row that needs another type casts the result itself. For tab, -1 turns into the
// UINT 4294967295. The four relative side types (left, top, right, bottom) cast to BYTE and keep
// only the low eight bits, so 257 arrives as 1 and -1 as 255.
int Int(const wchar_t* value) { return CKivString::GetIntValue(value); }
// Used by tooltipmaxwidth and usertag. The usertag row widens the 32-bit result to UINT_PTR before
// making it a pointer, so in a 64-bit build the upper half of the tag is zero. A tag given in a
// layout is therefore a number carried in a pointer field, not an address to follow.
UINT Uint(const wchar_t* value) { return CKivString::GetUintValue(value); }
// For small type codes: bordertype, hitmask, popupwindowtype and relativefindtype. The relative
// side types do not come this way but through Int and a cast.
BYTE Byte(const wchar_t* value) { return CKivString::GetByteValue(value); }
// Background colours and the hit mask colour are stored straight into their fields, while the
// border colours pass through setters. A side effect added to a border colour setter is thus
// reached from a layout, but one added to a background colour setter would not be until its row is
// changed to call it.
DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }
// Serves positions, paddings, margins and most border sizes. The plain bordersize row is the
// exception: it hands the raw text to SetBorderSize, which does its own reading, while the hot,
// focus and pushed sizes are parsed here first.
RECT Rect(const wchar_t* value) { return CKivString::GetRectValue(value); }
// Only popupwindowoffset needs a point.
POINT Point(const wchar_t* value) { return CKivString::GetPointValue(value); }
// Limits a percentage to 0 through 100 before it reaches SetPercentWidth or SetPercentHeight, so a
// layout cannot ask for a negative share or for more than the whole. Code that calls those setters
// directly does not get this limit.
int Percent(const wchar_t* value) {
  const int percent = Int(value);
  // Both ends are inclusive: -5 gives 0, 40 stays 40, 100 stays 100 and 150 gives 100.
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

}  // namespace

// Looks the name up in a table and lets the matching row parse the text and store it. Only the
// name is checked for null here; the value is passed on as it came, so what a null or empty value
// means is decided by the parser or setter of the row. The result tells the caller whether the
// attribute was taken.
bool CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Built once, on the first call, and shared by every control. That works because the lambdas
  // capture nothing and receive the control as an argument. The table sits inside the member
  // function so that the lambdas may write non-public fields directly. Setters are called through
  // a CControlUI reference, so an overridden one, such as EnableIDHash in the list's row template,
  // runs in its derived form. For example, percentwidth with the text 150 goes through Percent,
  // and SetPercentWidth receives 100.
  static const tagATTRIBUTEROW<CControlUI> kRows[] = {
      {L"id", [](CControlUI& c, const wchar_t* v) { c.SetID(v); }},
      {L"idhash", [](CControlUI& c, const wchar_t* v) { c.EnableIDHash(Bool(v)); }},
      {L"name", [](CControlUI& c, const wchar_t* v) { c.SetName(v); }},
      {L"namehash", [](CControlUI& c, const wchar_t* v) { c.EnableNameHash(Bool(v)); }},
      {L"type", [](CControlUI& c, const wchar_t* v) { c.SetType(v); }},
      {L"style", [](CControlUI& c, const wchar_t* v) { c.SetControlStyle(v, nullptr); }},
      {L"text", [](CControlUI& c, const wchar_t* v) { c.SetText(v); }},
      {L"textid", [](CControlUI& c, const wchar_t* v) { c.SetTextByID(v); }},
      {L"tab", [](CControlUI& c, const wchar_t* v) { c.SetTabIndex(UINT(Int(v))); }},
      {L"float", [](CControlUI& c, const wchar_t* v) { c.EnableFloat(Bool(v)); }},
      {L"floatpos", [](CControlUI& c, const wchar_t* v) { c.m_rcFloat = Rect(v); }},
      {L"floatmovetype", [](CControlUI& c, const wchar_t* v) { c.SetFloatMoveType(v); }},
      {L"floatrecttype", [](CControlUI& c, const wchar_t* v) { c.SetFloatMoveRectType(v); }},
      {L"floatcustomrect", [](CControlUI& c, const wchar_t* v) { c.m_rcFloatCustomMove = Rect(v); }},
      {L"floatmoveupdatepos", [](CControlUI& c, const wchar_t* v) { c.SetFloatMoveUpdatePosParentName(v); }},
      {L"padding", [](CControlUI& c, const wchar_t* v) { c.m_rcPadding = Rect(v); }},
      {L"bkcolor", [](CControlUI& c, const wchar_t* v) { c.m_dwBackColor = Color(v); }},
      {L"bkcolor2", [](CControlUI& c, const wchar_t* v) { c.m_dwBackColor2 = Color(v); }},
      {L"bkcolor3", [](CControlUI& c, const wchar_t* v) { c.m_dwBackColor3 = Color(v); }},
      {L"bkcoloralphablend", [](CControlUI& c, const wchar_t* v) { c.m_bAlphaBlendBackColor = Bool(v); }},
      {L"bkcolorgradient", [](CControlUI& c, const wchar_t* v) { c.SetBackColorGradientType(v); }},
      {L"bkmargin", [](CControlUI& c, const wchar_t* v) { c.m_rcBackMargin = Rect(v); }},
      {L"disabledbkcolor", [](CControlUI& c, const wchar_t* v) { c.m_dwDisabledBackColor = Color(v); }},
      {L"bordercolor", [](CControlUI& c, const wchar_t* v) { c.SetBorderColor(Color(v)); }},
      {L"hotbordercolor", [](CControlUI& c, const wchar_t* v) { c.SetHotBorderColor(Color(v)); }},
      {L"focusbordercolor", [](CControlUI& c, const wchar_t* v) { c.SetFocusBorderColor(Color(v)); }},
      {L"pushedbordercolor", [](CControlUI& c, const wchar_t* v) { c.SetPushedBorderColor(Color(v)); }},
      {L"dashedfocusborder", [](CControlUI& c, const wchar_t* v) { c.m_bDashedFocusBorder = Bool(v); }},
      {L"focusbordermargin", [](CControlUI& c, const wchar_t* v) { c.m_rcFocusBorderMargin = Rect(v); }},
      {L"bordertype", [](CControlUI& c, const wchar_t* v) { c.SetBorderType(Byte(v)); }},
      {L"bordersize", [](CControlUI& c, const wchar_t* v) { c.SetBorderSize(v); }},
      {L"hotbordersize", [](CControlUI& c, const wchar_t* v) { c.SetHotBorderSize(Rect(v)); }},
      {L"focusbordersize", [](CControlUI& c, const wchar_t* v) { c.SetFocusBorderSize(Rect(v)); }},
      {L"pushedbordersize", [](CControlUI& c, const wchar_t* v) { c.SetPushedBorderSize(Rect(v)); }},
      {L"bkimage", [](CControlUI& c, const wchar_t* v) { c.SetBkImage(v); }},
      {L"width", [](CControlUI& c, const wchar_t* v) { c.SetFixedWidth(Int(v)); }},
      {L"height", [](CControlUI& c, const wchar_t* v) { c.SetFixedHeight(Int(v)); }},
      {L"minwidth", [](CControlUI& c, const wchar_t* v) { c.SetMinWidth(Int(v)); }},
      {L"minheight", [](CControlUI& c, const wchar_t* v) { c.SetMinHeight(Int(v)); }},
      {L"maxwidth", [](CControlUI& c, const wchar_t* v) { c.SetMaxWidth(Int(v)); }},
      {L"maxheight", [](CControlUI& c, const wchar_t* v) { c.SetMaxHeight(Int(v)); }},
      {L"tooltippos", [](CControlUI& c, const wchar_t* v) { c.SetToolTipPos(v); }},
      {L"tooltiptext", [](CControlUI& c, const wchar_t* v) { c.SetToolTipText(v); }},
      {L"tooltipmaxwidth", [](CControlUI& c, const wchar_t* v) { c.SetToolTipMaxWidth(Uint(v)); }},
      {L"tooltiptemplate", [](CControlUI& c, const wchar_t* v) { c.SetToolTipTemplate(v); }},
      {L"tooltiphovercheck",
       [](CControlUI& c, const wchar_t* v) { c.EnableToolTipHoverChangedCheck(Bool(v)); }},
      {L"userdata", [](CControlUI& c, const wchar_t* v) { c.SetUserData(v); }},
      {L"usertag",
       [](CControlUI& c, const wchar_t* v) { c.m_pTagData = reinterpret_cast<void*>(UINT_PTR(Uint(v))); }},
      {L"uservalue", [](CControlUI& c, const wchar_t* v) { c.m_nUserValue = Int(v); }},
      {L"eventowner", [](CControlUI& c, const wchar_t* v) { c.SetEventOwner(v); }},
      {L"notifyowner", [](CControlUI& c, const wchar_t* v) { c.SetNotifyOwner(v); }},
      {L"estimatesize", [](CControlUI& c, const wchar_t* v) { c.EnableEstimateSize(Bool(v)); }},
      {L"estimateheight", [](CControlUI& c, const wchar_t* v) { c.m_bEstimateHeight = Bool(v); }},
      {L"estimatewidth", [](CControlUI& c, const wchar_t* v) { c.m_bEstimateWidth = Bool(v); }},
      {L"enabled", [](CControlUI& c, const wchar_t* v) { c.Enable(BoolOn(v)); }},
      {L"mouse", [](CControlUI& c, const wchar_t* v) { c.EnableMouse(BoolOn(v)); }},
      {L"mousestatusnotify", [](CControlUI& c, const wchar_t* v) { c.m_bMouseStatusNotify = Bool(v); }},
      {L"keyboard", [](CControlUI& c, const wchar_t* v) { c.m_bKeyboardEnabled = BoolOn(v); }},
      {L"visible", [](CControlUI& c, const wchar_t* v) { c.SetVisible(BoolOn(v)); }},
      {L"enablefocused", [](CControlUI& c, const wchar_t* v) { c.m_bFocusEnabled = BoolOn(v); }},
      {L"focustovisible", [](CControlUI& c, const wchar_t* v) { c.EnableFocusEnsureVisible(BoolOn(v)); }},
      {L"menu", [](CControlUI& c, const wchar_t* v) { c.EnableContextMenu(Bool(v)); }},
      {L"useparentmenu", [](CControlUI& c, const wchar_t* v) { c.UseParentMenu(Bool(v)); }},
      {L"menuname", [](CControlUI& c, const wchar_t* v) { c.SetMenuName(v); }},
      {L"menuxml", [](CControlUI& c, const wchar_t* v) { c.SetMenuFile(v); }},
      {L"hitmask", [](CControlUI& c, const wchar_t* v) { c.SetHitMask(Byte(v)); }},
      {L"hitmaskbitmap", [](CControlUI& c, const wchar_t* v) { c.SetHitMaskBitmap(v); }},
      {L"hitmaskcolor", [](CControlUI& c, const wchar_t* v) { c.m_dwHitMaskColor = Color(v); }},
      {L"popupwindowtype", [](CControlUI& c, const wchar_t* v) { c.SetPopupWindowType(Byte(v)); }},
      {L"popupownerhidden", [](CControlUI& c, const wchar_t* v) { c.m_bPopupOwnerHidden = Bool(v); }},
      {L"enablepopupwindowalign", [](CControlUI& c, const wchar_t* v) { c.m_bPopupWindowAlign = Bool(v); }},
      {L"popupwindowxmlfile",
       [](CControlUI& c, const wchar_t* v) { SetTextBuffer(&c.m_pstrPopupWindowFile, v); }},
      {L"popupwindowtemplate",
       [](CControlUI& c, const wchar_t* v) { SetTextBuffer(&c.m_pstrPopupWindowTemplate, v); }},
      {L"popupwindowalign", [](CControlUI& c, const wchar_t* v) { c.SetPopupWindowAlign(v); }},
      {L"popupwindowoffset", [](CControlUI& c, const wchar_t* v) { c.m_ptPopupWindowOffset = Point(v); }},
      {L"updateparent",
       [](CControlUI& c, const wchar_t* v) { SetTextBuffer(&c.m_pstrUpdateRootParentName, v); }},
      {L"percentwidth", [](CControlUI& c, const wchar_t* v) { c.SetPercentWidth(Percent(v)); }},
      {L"percentheight", [](CControlUI& c, const wchar_t* v) { c.SetPercentHeight(Percent(v)); }},
      {L"useparenttextcolor", [](CControlUI& c, const wchar_t* v) { c.m_bUseParentTextColor = Bool(v); }},
      {L"textcolorparentname", [](CControlUI& c, const wchar_t* v) { c.SetTextColorParentName(v); }},
      {L"relativepos", [](CControlUI& c, const wchar_t* v) { c.m_bRelativePos = Bool(v); }},
      {L"relativefindtype", [](CControlUI& c, const wchar_t* v) { c.SetRelativeFindType(Byte(v)); }},
      {L"relativelefttype", [](CControlUI& c, const wchar_t* v) { c.SetRelativeLeftType(BYTE(Int(v))); }},
      {L"relativetoptype", [](CControlUI& c, const wchar_t* v) { c.SetRelativeTopType(BYTE(Int(v))); }},
      {L"relativerighttype", [](CControlUI& c, const wchar_t* v) { c.SetRelativeRightType(BYTE(Int(v))); }},
      {L"relativebottomtype", [](CControlUI& c, const wchar_t* v) { c.SetRelativeBottomType(BYTE(Int(v))); }},
      {L"relativeparentname", [](CControlUI& c, const wchar_t* v) { c.SetRelativeParentName(v); }},
      {L"relativeleftname", [](CControlUI& c, const wchar_t* v) { c.SetRelativeLeftName(v); }},
      {L"relativetopname", [](CControlUI& c, const wchar_t* v) { c.SetRelativeTopName(v); }},
      {L"relativerightname", [](CControlUI& c, const wchar_t* v) { c.SetRelativeRightName(v); }},
      {L"relativebottomname", [](CControlUI& c, const wchar_t* v) { c.SetRelativeBottomName(v); }},
  };
  // The control is passed along as the lambdas' first argument. Since the lookup is driven by the
  // table alone, supporting another attribute takes one more row and no change here.
  return ApplyAttributeRow(kRows, *this, name, value);
}

// Reads an attribute back into the caller's variant. It covers fewer names than SetAttribute:
// hotbordercolor, percentwidth and the relative names, for instance, can be set but not read. A
// false result covers an unknown name, a null argument and a row that declines, and the caller
// cannot tell these apart.
bool CControlUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  // Both pointers are needed: the name goes to wcscmp, which does not accept null, and the value
  // is where the rows put their answer.
  if (!name || !value) return false;
  using Getter = bool (*)(CControlUI&, tagUIXVALUE*);
  struct Row {
    const wchar_t* name;
    // Its result becomes the result of the whole call, so a row can know a name and still answer
    // false.
    Getter read;
  };
  // The rows for relativepos and shortcut always answer false, so those names are recognised but
  // yield no value. Most rows read through a getter or a field of the matching setter; visible
  // asks IsVisible(true) instead of reading a flag. The gradient and hit mask types are bytes and
  // are cast to int, so they are handed over as numbers like uservalue.
  static const Row kRows[] = {
      {L"floatpos", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_rcFloat); }},
      {L"relativepos", [](CControlUI&, tagUIXVALUE*) { return false; }},
      {L"padding", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_rcPadding); }},
      {L"bkcolor", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_dwBackColor, true); }},
      {L"bkcolor2", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_dwBackColor2, true); }},
      {L"bkcolor3", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_dwBackColor3, true); }},
      {L"bordercolor", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_dwBorderColor, true); }},
      {L"focusbordercolor",
       [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_dwFocusBorderColor, true); }},
      {L"bordersize", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetBorderSize()); }},
      {L"bkimage", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_pstrBackImage); }},
      {L"width", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetFixedWidth()); }},
      {L"height", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetFixedHeight()); }},
      {L"minwidth", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMinWidth()); }},
      {L"minheight", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMinHeight()); }},
      {L"maxwidth", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMaxWidth()); }},
      {L"maxheight", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMaxHeight()); }},
      {L"name", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_pstrName); }},
      {L"id", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_pstrID); }},
      {L"text", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetText()); }},
      {L"tooltiptext", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetToolTipText()); }},
      {L"userdata", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetUserData()); }},
      {L"enabled", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_bEnabled); }},
      {L"mouse", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_bMouseEnabled); }},
      {L"keyboard", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_bKeyboardEnabled); }},
      {L"visible", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.IsVisible(true)); }},
      {L"float", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_bFloat); }},
      {L"shortcut", [](CControlUI&, tagUIXVALUE*) { return false; }},
      {L"menu", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.IsContextMenuUsed()); }},
      {L"useparentmenu", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.IsUseParentMenu()); }},
      {L"menuname", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMenuName()); }},
      {L"menuxml", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetMenuFile()); }},
      {L"bkcolorgradient",
       [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, int(c.m_byBackGradientType)); }},
      {L"hitmask", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, int(c.m_byHitMaskType)); }},
      {L"hitmaskbitmap", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.GetHitMaskBitmap()); }},
      {L"uservalue", [](CControlUI& c, tagUIXVALUE* x) { return GetXValue(x, c.m_nUserValue); }},
  };
  // The comparison is exact and case-sensitive: width is found, Width is not. The first match ends
  // the search, so a second row with the same name would never be reached.
  for (const Row& row : kRows)
    if (::wcscmp(row.name, name) == 0) return row.read(*this, value);
  // No row matched, and the caller's variant has not been touched.
  return false;
}

}  // namespace KivLib
