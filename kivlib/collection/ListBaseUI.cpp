// The list look's defaults, its attributes through two tables, and the column table helpers.
#include "kivlib/collection/ListBaseUI.h"

#include "kivlib/collection/ListHeaderUI.h"
#include "kivlib/core/AttributeRows.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <cwchar>

namespace KivLib {

namespace {

DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }
bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
// The separator sizes read an empty value as 0.
unsigned int Count(const wchar_t* value) {
  // wcstoul stops at the first character that is not a digit, so "12px" gives 12 and text that
  // starts with no number gives 0.
  return CKivBaseClass::IsBufferEmpty(value) ? 0u : unsigned(::wcstoul(value, nullptr, 10));
}

}  // namespace

void DrawSolidLine(HDC dc, POINT from, POINT to, int width, DWORD color) {
  // The colour is 0xAARRGGBB while GDI wants red in the lowest byte, so the channels are taken out
  // one by one and alpha is dropped: 0xFFE0F0FF becomes RGB(0xE0, 0xF0, 0xFF).
  HPEN pen = ::CreatePen(PS_SOLID, width, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
  if (!pen) return;
  // The previous pen is kept so that it can be selected back before DeleteObject; GDI does not
  // delete a pen that is still selected into a device context. LineTo leaves out the end point
  // itself.
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, from.x, from.y, nullptr);
  ::LineTo(dc, to.x, to.y);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

bool ResetListColumns(tagUILISTINFO* info, int count) {
  if (!info) return false;
  // The pointer and the count are cleared before anything below can fail, so an early return
  // leaves an empty table rather than a dangling pointer that the destructor would free again.
  std::free(info->columns);
  info->columns = nullptr;
  info->columnCount = 0;
  if (count <= 0) return false;
  info->columns = static_cast<tagUILISTCOLUMN*>(std::calloc(size_t(count), sizeof(tagUILISTCOLUMN)));
  if (!info->columns) return false;
  // Set only once the allocation has succeeded, so a positive count from here means that a table
  // of that many records exists.
  info->columnCount = count;
  return true;
}

// Asking for the present count changes nothing and so keeps the widths already set; any other
// accepted count replaces the table and zeroes every width. Unlike ResetListColumns, this needs a
// non-null info.
void SetListColumnCount(tagUILISTINFO* info, const CListHeaderUI* header, int count) {
  if (count == info->columnCount || (header && header->GetColumnCount() > 0)) return;
  ResetListColumns(info, count);
}

// The table decides whether the index is valid. The heading is only updated along with it, so the
// result is true even when there is no header or no heading at that index.
bool SetListColumnWidth(tagUILISTINFO* info, CListHeaderUI* header, int index, int width) {
  if (index < 0 || index >= info->columnCount || !info->columns) return false;
  info->columns[index].width = width;
  if (header)
    if (CControlUI* column = header->GetColumnAt(index)) column->SetFixedWidth(width);
  return true;
}

// With three columns, "80;;120" sets column 0 to 80, leaves column 1 as it was, sets column 2 to
// 120 and returns 3. Null or empty text returns 0 and changes nothing.
int SetListColumnWidths(tagUILISTINFO* info, CListHeaderUI* header, const wchar_t* widths) {
  if (CKivBaseClass::IsBufferEmpty(widths)) return 0;
  // The result starts at 1 because n separators delimit n + 1 fields.
  int column = 0, result = 1;
  const wchar_t* field = widths;
  while (column < info->columnCount) {
    const wchar_t* end = ::wcschr(field, L';');
    // A field is empty either when the separator stands at its very start or when the text ends
    // there, as after the last ';' in "80;". No copy of the field is needed, since wcstoul stops
    // at the ';' by itself.
    if (end != field && (end || *field))
      SetListColumnWidth(info, header, column, int(::wcstoul(field, nullptr, 10)));
    if (!end) break;
    ++result;
    ++column;
    field = end + 1;
  }
  return result;
}

CListBaseUI::CListBaseUI()
    : m_nCurSel(-1),
      m_nHotItem(-1),
      m_nItemHeight(30),
      m_bShowGridLine(false),
      m_bScrollHotItem(false),
      m_bScrollSelect(false) {
  // Routing first: the panel leaves a view's notifications alone once its type is set.
  m_bLocalEventOwner = true;
  EnableLocalNotify(true);
  SetType(BYTE(2));
  EnableChildNameHash(false);
  // The look is plain data and is not in the initializer list, so it is zeroed before the defaults
  // go in. The text and column pointers must start as null, because the setters and the destructor
  // work on whatever they hold. Row background, separator and grid line colours stay 0, which
  // HasAlpha reports as drawing nothing.
  std::memset(&m_ListInfo, 0, sizeof(m_ListInfo));
  m_ListInfo.fontIndex = -1;
  // The two alignment bits remain 0, which is left alignment, so rows start out left-aligned and
  // vertically centred.
  m_ListInfo.textStyle = UILISTTEXT_VCENTER;
  m_ListInfo.hotBkColor = 0xFFE0F0FF;
  m_ListInfo.selBkColor = 0xFFC0E0FF;
  m_ListInfo.disabledBkColor = 0xFFFFFFFF;
  m_ListInfo.textColor = 0xFF000000;
  m_ListInfo.hotTextColor = 0xFF000000;
  m_ListInfo.selTextColor = 0xFF000000;
  m_ListInfo.disabledTextColor = 0xFFC0C0C0;
}

// The column table came from calloc and goes back through free, while the texts were stored by
// SetTextBuffer and go through ReleaseBuffer. A new text field in tagUILISTINFO has to join this
// list or it leaks. The font pointer is not released here.
CListBaseUI::~CListBaseUI() {
  std::free(m_ListInfo.columns);
  for (wchar_t** text :
       {&m_ListInfo.fontName, &m_ListInfo.bkImage, &m_ListInfo.altBkImage, &m_ListInfo.hotImage,
        &m_ListInfo.hotBkImage, &m_ListInfo.selImage, &m_ListInfo.selBkImage, &m_ListInfo.disabledBkImage})
    ReleaseBuffer(text);
}

// Level 0 names this class and each further level moves one base up, so level 1 here is level 0 of
// CVertiPanelUI.
const wchar_t* CListBaseUI::GetClass(int level) const {
  return level == 0 ? L"ListBase" : CVertiPanelUI::GetClass(level - 1);
}

// The result carries no type, so a caller that asked for "ListBase" must cast it back to exactly
// CListBaseUI.
LPVOID CListBaseUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListBase") == 0) return this;
  return CVertiPanelUI::GetInterface(name);
}

// Returns -1 for a column that does not exist, which keeps it apart from a real width of 0. A
// negative index passed in turns into a huge unsigned number and fails the same range check.
int CListBaseUI::GetColumnWidth(unsigned int index) const {
  if (!m_ListInfo.columns || index >= unsigned(m_ListInfo.columnCount)) return -1;
  return m_ListInfo.columns[index].width;
}

void CListBaseUI::SetItemFont(const wchar_t* name) {
  SetTextBuffer(&m_ListInfo.fontName, name);
  // This pointer belongs to the previous font name, so it is dropped together with that name.
  m_ListInfo.font = nullptr;
}

// The words are searched for as case-sensitive substrings and tested in a fixed order, so the last
// match wins: "left right" gives right. Only the low two bits change; with style 0x8004, "center"
// gives 0x8005 and keeps the end ellipsis and vertical centring. Text with none of the words
// leaves the style alone.
void CListBaseUI::SetItemTextAlign(const wchar_t* words) {
  if (!words) return;
  UINT style = m_ListInfo.textStyle;
  if (::wcsstr(words, L"left")) style &= ~UINT(UILISTTEXT_ALIGNMASK);
  if (::wcsstr(words, L"center")) style = (style & ~UINT(UILISTTEXT_ALIGNMASK)) | 1u;
  if (::wcsstr(words, L"right")) style = (style & ~UINT(UILISTTEXT_ALIGNMASK)) | 2u;
  m_ListInfo.textStyle = style;
}

// Each row calls a setter through the object, and those setters are virtual, so an override in a
// derived list also takes effect for attributes set by name. A name without a row goes on to the
// vertical panel.
bool CListBaseUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CListBaseUI> kRows[] = {
      {L"colsepcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetColSepColor(Color(v)); }},
      {L"rowsepcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetRowSepColor(Color(v)); }},
      {L"colsepwidth", [](CListBaseUI& l, const wchar_t* v) { l.SetColSepWidth(Count(v)); }},
      {L"rowsepheight", [](CListBaseUI& l, const wchar_t* v) { l.SetRowSepHeight(Count(v)); }},
      {L"showgridline", [](CListBaseUI& l, const wchar_t* v) { l.SetListGridLineVisible(Bool(v)); }},
      {L"gridlinecolor", [](CListBaseUI& l, const wchar_t* v) { l.SetListGridLineColor(Color(v)); }},
      {L"itemheight", [](CListBaseUI& l, const wchar_t* v) { l.SetItemHeight(CKivString::GetIntValue(v)); }},
      {L"itemfont", [](CListBaseUI& l, const wchar_t* v) { l.SetItemFont(v); }},
      {L"itemalign", [](CListBaseUI& l, const wchar_t* v) { l.SetItemTextAlign(v); }},
      {L"itemendellipsis", [](CListBaseUI& l, const wchar_t* v) { l.EnableItemTextEndEllipsis(Bool(v)); }},
      {L"itempathellipsis", [](CListBaseUI& l, const wchar_t* v) { l.EnableItemTextPathEllipsis(Bool(v)); }},
      {L"itemtextpadding",
       [](CListBaseUI& l, const wchar_t* v) { l.SetItemTextPadding(CKivString::GetRectValue(v)); }},
      {L"itemtextcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetItemTextColor(Color(v)); }},
      {L"itemhottextcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetHotItemTextColor(Color(v)); }},
      {L"itemseltextcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetSelItemTextColor(Color(v)); }},
      {L"itemdisabledtextcolor",
       [](CListBaseUI& l, const wchar_t* v) { l.SetDisabledItemTextColor(Color(v)); }},
      {L"itemaltbk", [](CListBaseUI& l, const wchar_t* v) { l.EnableItemAltBack(Bool(v)); }},
      {L"itembkcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetItemBkColor(Color(v)); }},
      {L"itemaltbkcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetItemAltBkColor(Color(v)); }},
      {L"itemhotbkcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetHotItemBkColor(Color(v)); }},
      {L"itemselbkcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetSelItemBkColor(Color(v)); }},
      {L"itemdisabledbkcolor", [](CListBaseUI& l, const wchar_t* v) { l.SetDisabledItemBkColor(Color(v)); }},
      {L"itembkimage", [](CListBaseUI& l, const wchar_t* v) { l.SetItemBkImage(v); }},
      {L"itemaltbkimage", [](CListBaseUI& l, const wchar_t* v) { l.SetItemAltBkImage(v); }},
      {L"itemhotbkimage", [](CListBaseUI& l, const wchar_t* v) { l.SetHotItemBkImage(v); }},
      {L"itemselbkimage", [](CListBaseUI& l, const wchar_t* v) { l.SetSelItemBkImage(v); }},
      {L"itemdisabledimage", [](CListBaseUI& l, const wchar_t* v) { l.SetDisabledItemBkImage(v); }},
      {L"itemselimage", [](CListBaseUI& l, const wchar_t* v) { l.SetSelItemImage(v); }},
      {L"itemhotimage", [](CListBaseUI& l, const wchar_t* v) { l.SetHotItemImage(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CVertiPanelUI::SetAttribute(name, value);
}

// Reads the look back by name, first through two tables of member pointers and then through single
// comparisons. A known name with a null value returns false at once and is not passed on to the
// base.
bool CListBaseUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  const tagUILISTINFO& info = m_ListInfo;
  // A pointer to member lets one loop read any colour of the look; a new colour needs only a row
  // here, beside its setter row in SetAttribute.
  struct ColorRow {
    const wchar_t* name;
    DWORD tagUILISTINFO::*color;
  };
  static const ColorRow kColors[] = {
      {L"itemtextcolor", &tagUILISTINFO::textColor},
      {L"itemhottextcolor", &tagUILISTINFO::hotTextColor},
      {L"itemseltextcolor", &tagUILISTINFO::selTextColor},
      {L"itemdisabledtextcolor", &tagUILISTINFO::disabledTextColor},
      {L"itembkcolor", &tagUILISTINFO::bkColor},
      {L"itemaltbkcolor", &tagUILISTINFO::altBkColor},
      {L"itemhotbkcolor", &tagUILISTINFO::hotBkColor},
      {L"itemselbkcolor", &tagUILISTINFO::selBkColor},
      {L"itemdisabledbkcolor", &tagUILISTINFO::disabledBkColor},
      {L"gridlinecolor", &tagUILISTINFO::gridLineColor},
      {L"colsepcolor", &tagUILISTINFO::colSepColor},
      {L"rowsepcolor", &tagUILISTINFO::rowSepColor},
  };
  struct TextRow {
    const wchar_t* name;
    wchar_t* tagUILISTINFO::*text;
  };
  static const TextRow kTexts[] = {
      {L"itemfont", &tagUILISTINFO::fontName},
      {L"itembkimage", &tagUILISTINFO::bkImage},
      {L"itemaltbkimage", &tagUILISTINFO::altBkImage},
      {L"itemhotimage", &tagUILISTINFO::hotImage},
      {L"itemselimage", &tagUILISTINFO::selImage},
      {L"itemdisabledimage", &tagUILISTINFO::disabledBkImage},
  };
  for (const ColorRow& row : kColors)
    if (::wcscmp(row.name, name) == 0)
      return value && GetXValue(value, (unsigned long)(info.*row.color), true);
  // A text that was never set is null and is reported as an empty string, so the reader cannot
  // tell the two apart.
  for (const TextRow& row : kTexts)
    if (::wcscmp(row.name, name) == 0)
      return value && GetXValue(value, info.*row.text ? info.*row.text : L"");
  // Gives the whole style word as a number, not the words that SetItemTextAlign takes. The default
  // look yields 4, the vertical centring bit; the alignment alone is the part under
  // UILISTTEXT_ALIGNMASK.
  if (::wcscmp(name, L"itemalign") == 0) return value && GetXValue(value, int(info.textStyle));
  if (::wcscmp(name, L"itemendellipsis") == 0)
    return value && GetXValue(value, (info.textStyle & UILISTTEXT_ENDELLIPSIS) != 0);
  if (::wcscmp(name, L"itempathellipsis") == 0)
    return value && GetXValue(value, (info.textStyle & UILISTTEXT_PATHELLIPSIS) != 0);
  if (::wcscmp(name, L"itemaltbk") == 0) return value && GetXValue(value, info.altBack != FALSE);
  if (::wcscmp(name, L"colsepwidth") == 0) return value && GetXValue(value, info.colSepWidth);
  if (::wcscmp(name, L"rowsepheight") == 0) return value && GetXValue(value, info.rowSepHeight);
  return CPanelUI::GetAttributeValue(name, value);
}

}  // namespace KivLib
