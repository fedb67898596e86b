// The simple list entries: hot tracking and selection by mouse and keys, the item background from
// the list look, and the label and column texts.
#include "kivlib/collection/ListItemUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

// Draws list entries from the look the owner list keeps and turns mouse and key events into hot
// marking and selection. Free functions pick colours and images from an item's state. A label
// item's DoPaint stores the visible part in m_rcPaint, draws the background and then calls
// DrawItemText, which reads that rectangle. The column-text item supplies its own DrawItemText and
// draws one text per entry of the list's column table. Without an owner there is no look, so
// drawing does nothing and size estimates return the fixed size.
IListOwnerUI* ListOwnerOf(CControlUI* owner) {
  return owner ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
}

// Control is tested before Shift, so with both held the click toggles. A list without multiple
// selection replaces the selection whatever keys are down.
unsigned int ClickSelectMode(IListOwnerUI* owner) {
  if (!owner || !owner->IsMultiSelectEnabled()) return UILISTSELECT_REPLACE;
  const UINT keys = CPaintManager::MapKeyState();
  if (keys & UIKEY_CONTROL) return UILISTSELECT_TOGGLE;
  if (keys & UIKEY_SHIFT) return UILISTSELECT_RANGE;
  return UILISTSELECT_REPLACE;
}

// With an owner the index is reported, and -1 clears it. An item whose own index is -1 cannot be
// told apart from that, so when the flag is set it carries the hot bit itself; other items under
// an owner leave their status alone here.
void ChangeHotItem(CControlUI* item, IListOwnerUI* owner, int index, bool hot, bool ownBitWithoutIndex) {
  if (owner) {
    owner->SetHotItem(hot ? index : -1);
    if (index != -1 || !ownBitWithoutIndex) return;
  }
  item->SetStatus(hot ? UINT(UISTATE_HOT) : 0u, hot ? 0u : UINT(UISTATE_HOT));
  item->Invalidate();
}

// False tells the caller to try its next image. A name that fails to draw is released through the
// pointer so that it is not tried again; for a name in the shared list info, that affects the
// whole list.
bool DrawListImage(CControlUI* item, HDC dc, wchar_t** image, const RECT& dest, const RECT& clip) {
  if (CKivBaseClass::IsBufferEmpty(*image)) return false;
  if (item->DrawImage(dc, *image, dest, clip, 255)) return true;
  CKivBaseClass::ReleaseBuffer(image);
  return false;
}

// Later tests override earlier ones: disabled beats selected, which beats hot, which beats the row
// colour. With a selection image set, being selected does not change the colour, since the image
// goes over it. Callers take 0 as no fill.
DWORD ListItemBkColor(const tagUILISTINFO* info, const tagLISTITEMSTATE& state) {
  DWORD color = state.AltRow(info) ? info->altBkColor : info->bkColor;
  if (state.hot) color = info->hotBkColor;
  if (state.selected && CKivBaseClass::IsBufferEmpty(info->selImage)) color = info->selBkColor;
  if (!state.enabled) color = info->disabledBkColor;
  return color;
}

// At most one image is drawn: the first that succeeds in the order disabled, selected, hot, own,
// list background. A missing or failing state image falls through to the next step.
void DrawListItemImages(CControlUI* item, HDC dc, tagUILISTINFO* info, wchar_t** ownImage,
                        const tagLISTITEMSTATE& state, const RECT& dest, const RECT& clip,
                        bool skipHotWhenSelected) {
  if (!state.enabled && DrawListImage(item, dc, &info->disabledBkImage, dest, clip)) return;
  if (state.selected && DrawListImage(item, dc, &info->selImage, dest, clip)) return;
  const bool hotHidden =
      skipHotWhenSelected && state.selected && !CKivBaseClass::IsBufferEmpty(info->selImage);
  if (state.hot && !hotHidden && DrawListImage(item, dc, &info->hotImage, dest, clip)) return;
  // An image of the item's own shuts out the list's background image, even on an alternate row,
  // where neither is drawn.
  if (!CKivBaseClass::IsBufferEmpty(*ownImage)) {
    if (!state.AltRow(info)) DrawListImage(item, dc, ownImage, dest, clip);
    return;
  }
  DrawListImage(item, dc, &info->bkImage, dest, clip);
}

DWORD ListItemTextColor(const tagUILISTINFO* info, const tagLISTITEMSTATE& state) {
  DWORD color = info->textColor;
  if (state.hot) color = info->hotTextColor;
  if (state.selected) color = info->selTextColor;
  if (!state.enabled) color = info->disabledTextColor;
  return color;
}

// ---- the item base ----

const wchar_t* CListItemUI::GetClass(int level) const {
  return level == 0 ? L"ListItem" : CControlUI::GetClass(level - 1);
}

// The cast matters because the result is an untyped pointer: callers asking for "IListItem" get
// the address of the IListItemUI part, which may differ from that of the item.
LPVOID CListItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"IListItem") == 0) return static_cast<IListItemUI*>(this);
  if (name && ::wcscmp(name, L"ListItem") == 0) return this;
  return CControlUI::GetInterface(name);
}

// A disabled item refuses both selecting and deselecting. Just the flag changes here; repainting
// is left to the caller.
bool CListItemUI::Select(bool selected) {
  if (!IsEnabled()) return false;
  m_bSelected = selected;
  return true;
}

CKivFont* CListItemUI::GetFont(const wchar_t* alias) {
  if (!m_pResourceManager) return nullptr;
  tagUILISTINFO* info = m_pListOwner ? m_pListOwner->GetListInfo() : nullptr;
  if (info && !IsBufferEmpty(info->fontName)) {
    // The cached font is used only while its index still yields the same font. Otherwise it is
    // looked up by name and stored in the list info, where the list's other items find it. If that
    // fails, the default font is returned.
    if (info->font && info->fontIndex != -1 && m_pResourceManager->GetFont(info->fontIndex) == info->font)
      return info->font;
    info->font = m_pResourceManager->GetFont(info->fontName, &info->fontIndex, true);
    if (info->font) return info->font;
  }
  (void)alias;
  return m_pResourceManager->GetDefaultFont();
}

void CListItemUI::SetHotItem(bool hot) { ChangeHotItem(this, m_pListOwner, m_nIndex, hot, true); }

void CListItemUI::DoEvent(tagUIEVENT& event) {
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  // Moves are handled before the enabled test, so a disabled item still reports them. The
  // notification carries a pointer into the event, so it must not be kept beyond the event's
  // lifetime.
  if (event.type == UIEVENT_MOUSEMOVE) {
    if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, WPARAM(&event.point), 0);
    return;
  }
  if (!IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_DBLCLICK:
      // On a double click the notification goes out before OnItemSelect runs; on a single click,
      // below, it goes out after it.
      Notify(UINOTIFY_ITEMDBLCLICK, WPARAM(m_nIndex), 0);
      OnItemSelect();
      Invalidate();
      break;
    case UIEVENT_KEYDOWN:
      if (event.key != VK_RETURN) {
        DoParentEvent(event);
        break;
      }
      Activate();
      event.handled = true;
      OnItemSelect();
      Invalidate();
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      SetHotItem(event.type == UIEVENT_MOUSEENTER);
      if (IsMouseStatusNotify())
        Notify(event.type == UIEVENT_MOUSEENTER ? UINOTIFY_MOUSEENTER : UINOTIFY_MOUSELEAVE, event.wParam,
               event.lParam);
      break;
    case UIEVENT_BUTTONUP:
    case UIEVENT_ITEMSELECT:
      OnItemSelect();
      Notify(UINOTIFY_ITEMCLICK, WPARAM(m_nIndex), 0);
      Invalidate();
      break;
    default:
      break;
  }
}

bool CListItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CListItemUI> kRows[] = {
      // The value is not read: the attribute's presence selects.
      {L"selected", [](CListItemUI& item, const wchar_t*) { item.Select(true); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CControlUI::SetAttribute(name, value);
}

void CListItemUI::DrawItemBk(CMemDC* dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  if (const DWORD color = ListItemBkColor(info, State()))
    dc->FillColor(item, paint, color, IsAlphaBlendBackColor());
  DrawListItemImages(this, dc->GetHDC(), info, &m_pstrBackImage, State(), item, paint, false);
}

void CListItemUI::DrawItemBk(HDC dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  RECT part;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  // DrawColor is given no clip, so the fill is cut to the overlap first.
  if (const DWORD color = ListItemBkColor(info, State()); color && ::IntersectRect(&part, &item, &paint))
    CMemDC::DrawColor(dc, part, color);
  DrawListItemImages(this, dc, info, &m_pstrBackImage, State(), item, paint, false);
}

void CListItemUI::DrawListText(CMemDC* dc, HDC hdc, const RECT& item, const RECT& clip, const wchar_t* text,
                               bool alpha) {
  if (IsBufferEmpty(text) || !m_pListOwner) return;
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  RECT rc = {item.left + info->textPadding.left, item.top + info->textPadding.top,
             item.right - info->textPadding.right, item.bottom - info->textPadding.bottom};
  const UINT format = info->textStyle | DT_SINGLELINE;
  const DWORD color = ListItemTextColor(info, State());
  CKivFont* font = GetFont();
  if (dc) {
    // A paint clip left from where the item was last painted does not cover the rectangle it is
    // drawn in now (the select box draws its selected item in its own box): the item rectangle
    // bounds the text then.
    RECT bound = {};
    if (!::IntersectRect(&bound, &clip, &item)) bound = item;
    if (alpha)
      dc->DrawAlphaText(rc, bound, text, -1, color, font, format);
    else
      dc->DrawNormalText(rc, text, color, font, format);
    return;
  }
  if (!hdc || !font) return;
  if (alpha)
    CRenderEngine::DrawAlphaText(hdc, rc, text, color, font->GetHFONT(hdc), format, 0);
  else
    CRenderEngine::DrawNormalText(hdc, rc, text, color, font->GetHFONT(hdc), format, 0);
}

// ---- the label item ----

const wchar_t* CListLabelItemUI::GetClass(int level) const {
  return level == 0 ? L"ListLabelItem" : CListItemUI::GetClass(level - 1);
}

LPVOID CListLabelItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListLabelItem") == 0) return this;
  return CListItemUI::GetInterface(name);
}

bool CListLabelItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  return CListItemUI::SetAttribute(name, value);
}

void CListLabelItemUI::DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  DWORD color = (info->altBack && m_nIndex % 2 == 1) ? info->altBkColor : info->bkColor;
  // Here a zero colour in the look means unset and falls through, so a disabled item without a
  // disabled colour can still show the hot one. A selection goes over both, and with a selection
  // image the colour drops to 0 so that nothing is filled under it.
  if (!IsEnabled() && info->disabledBkColor)
    color = info->disabledBkColor;
  else if (IsItemHot() && info->hotBkColor)
    color = info->hotBkColor;
  if (m_bSelected) {
    if (!IsBufferEmpty(info->selImage))
      color = 0;
    else if (info->selBkColor)
      color = info->selBkColor;
  }
  if (color) dc->FillColor(item, paint, color, IsAlphaBlendBackColor());
  DrawListItemImages(this, dc->GetHDC(), m_pListOwner->GetListInfo(), &m_pstrBackImage, State(), item, paint,
                     false);
}

void CListLabelItemUI::DrawItemBack(HDC dc, const RECT& item, const RECT& paint, bool alpha) {
  DrawItemBk(dc, item, paint, alpha);
}

void CListLabelItemUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  // The overlap is stored before anything is drawn because DrawItemText clips to m_rcPaint. The
  // background has to come first or it would cover the text.
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, region, RGN_AND);
  DrawItemBack(dc, item, m_rcPaint, flag);
  DrawItemText(dc, item, flag);
}

void CListLabelItemUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc, m_rcPaint, region, RGN_AND);
  DrawItemBack(dc, item, m_rcPaint, flag);
  DrawItemText(dc, item, flag);
}

void CListLabelItemUI::DrawItemText(CMemDC* dc, const RECT& item, bool alpha) {
  DrawListText(dc, nullptr, item, m_rcPaint, GetText(), alpha);
}

void CListLabelItemUI::DrawItemText(HDC dc, const RECT& item, bool alpha) {
  DrawListText(nullptr, dc, item, m_rcPaint, GetText(), alpha);
}

// A positive wrapWidth breaks lines within that width; 0 measures a single line. It needs a list
// owner, which the EstimateSize methods check first. Empty text has width 0 and the height of one
// font line, so an empty item still gets a usable height.
SIZE CListLabelItemUI::MeasureText(const wchar_t* text, int wrapWidth) const {
  HDC dc = GetMeasureTextDC();
  CKivFont* font = const_cast<CListLabelItemUI*>(this)->GetFont();
  if (!dc || !font) return {0, 0};
  HGDIOBJ old = ::SelectObject(dc, font->GetHFONT(dc));
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  RECT rc = {0, 0, wrapWidth > 0 ? wrapWidth : 9999, 9999};
  UINT format = DT_CALCRECT | DT_NOPREFIX;
  format |=
      wrapWidth > 0 ? UINT(DT_WORDBREAK) : ((info->textStyle & ~UINT(UILISTTEXT_ALIGNMASK)) | DT_SINGLELINE);
  if (IsBufferEmpty(text)) {
    TEXTMETRICW metric = {};
    ::GetTextMetricsW(dc, &metric);
    rc.right = 0;
    rc.bottom = metric.tmHeight;
  } else {
    ::DrawTextW(dc, text, -1, &rc, format);
  }
  ::SelectObject(dc, old);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

SIZE CListLabelItemUI::EstimateFromText(SIZE size, const wchar_t* text, SIZE available) {
  const RECT padding = m_pListOwner->GetListInfo()->textPadding;
  if (IsEstimateWidth() && size.cx == 0) size.cx = MeasureText(text, 0).cx + padding.left + padding.right;
  if (IsEstimateHeight() && size.cy == 0) {
    // The floor of 1 matters because MeasureText reads 0 as no wrapping: 10 pixels available with
    // 6 of padding on each side would give -2.
    const int wrap = std::max(1, int(available.cx) - int(padding.left) - int(padding.right));
    size.cy = MeasureText(text, IsBufferEmpty(text) ? 0 : wrap).cy + padding.top + padding.bottom;
  }
  return size;
}

SIZE CListLabelItemUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  if (!m_pListOwner) return size;
  size = EstimateFromText(size, GetText(), available);
  if (size.cy == 0) size.cy = m_pListOwner->GetItemHeight();
  return size;
}

// ---- the column-text item ----

CListTextItemUI::CListTextItemUI() : m_pstrDelimiter(nullptr) { SetTextBuffer(&m_pstrDelimiter, L";"); }

CListTextItemUI::~CListTextItemUI() {
  RemoveAllTexts();
  ReleaseBuffer(&m_pstrDelimiter);
}

const wchar_t* CListTextItemUI::GetClass(int level) const {
  return level == 0 ? L"ListTextItem" : CListLabelItemUI::GetClass(level - 1);
}

LPVOID CListTextItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListTextItem") == 0) return this;
  return CListLabelItemUI::GetInterface(name);
}

// The item owns the strings, and the array holds bare pointers to them. After the first loop the
// slots are stale, so they must be removed before anything reads them.
void CListTextItemUI::RemoveAllTexts() {
  for (int i = 0; i < m_aTexts.GetSize(); ++i) {
    wchar_t* text = static_cast<wchar_t*>(m_aTexts.GetAt(i));
    ReleaseBuffer(&text);
  }
  while (m_aTexts.GetSize()) m_aTexts.Remove(m_aTexts.GetSize() - 1);
}

const wchar_t* CListTextItemUI::GetText(int column) const {
  return column >= 0 && column < m_aTexts.GetSize() ? static_cast<const wchar_t*>(m_aTexts.GetAt(column))
                                                    : nullptr;
}

// The columns must already exist in the list's table, since the index is checked against its
// count. The array is filled up with nulls first: with 4 columns, setting column 2 leaves at least
// 4 slots.
bool CListTextItemUI::SetText(int column, const wchar_t* text) {
  if (!m_pListOwner || column < 0) return false;
  const int columns = m_pListOwner->GetListInfo()->columnCount;
  if (column >= columns) return false;
  while (m_aTexts.GetSize() < columns) m_aTexts.Add(nullptr);
  wchar_t* slot = static_cast<wchar_t*>(m_aTexts.GetAt(column));
  if (IsTextEqual(slot, text)) return true;
  SetTextBuffer(&slot, text);
  // slot is a local copy that SetTextBuffer may change, so it has to be stored back.
  m_aTexts.SetAt(column, slot);
  return true;
}

// Splits with the delimiter held at the time of the call. Empty pieces are kept as null so later
// texts stay in their columns: with ";" the text "a;;b" gives a, null, b. A trailing delimiter
// adds no slot, so "a;b;" gives two.
void CListTextItemUI::SetTextList(const wchar_t* text) {
  RemoveAllTexts();
  if (IsBufferEmpty(text)) return;
  auto add = [this](const wchar_t* start, size_t length) {
    wchar_t* piece = nullptr;
    if (length) SetTextBuffer(&piece, CKivString(start, int(length)).GetData());
    m_aTexts.Add(piece);
  };
  const size_t delimiterLength = m_pstrDelimiter ? ::wcslen(m_pstrDelimiter) : 0;
  // wcsstr finds an empty delimiter at the start of any text, so the loop below would never
  // advance; the whole text goes into the first column instead.
  if (delimiterLength == 0) {
    add(text, ::wcslen(text));
    return;
  }
  const wchar_t* start = text;
  while (const wchar_t* found = ::wcsstr(start, m_pstrDelimiter)) {
    add(start, size_t(found - start));
    start = found + delimiterLength;
  }
  if (*start) add(start, ::wcslen(start));
}

bool CListTextItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CListTextItemUI> kRows[] = {
      {L"textlist", [](CListTextItemUI& item, const wchar_t* v) { item.SetTextList(v); }},
      {L"textdelimiter", [](CListTextItemUI& item, const wchar_t* v) { item.SetTextDelimiter(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  // "@text:2" and the like; the length check keeps a short key from being read past its end.
  if (name[0] == L'@' && name[1] == L't' && ::wcslen(name) >= 6 && name[5] == L':') {
    // Columns in attribute names count from 1, so "@text:2" sets column 1. A number that is 0,
    // negative or unreadable changes nothing, yet the attribute counts as handled.
    const long column = ::wcstol(name + 6, nullptr, 10);
    if (column > 0) SetText(int(column - 1), value);
    return true;
  }
  return CListLabelItemUI::SetAttribute(name, value);
}

void CListTextItemUI::DrawColumnTexts(CMemDC* dc, HDC hdc, const RECT& item, bool alpha) {
  if (!m_pListOwner) return;
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  if (!info->columns || info->columnCount == 0) {
    if (dc) DrawListText(dc, nullptr, item, m_rcPaint, CControlUI::GetText(), alpha);
    return;
  }
  for (int j = 0; j < info->columnCount; ++j) {
    const RECT cell = {info->columns[j].left, item.top, info->columns[j].left + info->columns[j].width,
                       item.bottom};
    RECT meet;
    if (dc && !::IntersectRect(&meet, &cell, &m_rcPaint)) continue;
    // With no column texts at all, the item's own text appears in each column; with some, a column
    // without one stays blank.
    const wchar_t* text = m_aTexts.GetSize() ? GetText(j) : CControlUI::GetText();
    DrawListText(dc, hdc, cell, m_rcPaint, text, alpha);
  }
}

void CListTextItemUI::DrawItemText(CMemDC* dc, const RECT& item, bool alpha) {
  DrawColumnTexts(dc, nullptr, item, alpha);
}

void CListTextItemUI::DrawItemText(HDC dc, const RECT& item, bool alpha) {
  DrawColumnTexts(nullptr, dc, item, alpha);
}

// Measures the columns that have both a table entry and a text slot: 3 columns and 2 texts give 2.
// Widths of non-empty texts add up, each with its padding. The height comes from the tallest text
// wrapped in its column; a column of 80 with padding 4 and 4 wraps at 72.
SIZE CListTextItemUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  if (!m_pListOwner) return size;
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  const int shared = std::min(info->columnCount, m_aTexts.GetSize());
  if (shared == 0) return CListLabelItemUI::EstimateSize(available);
  const RECT padding = info->textPadding;
  if (IsEstimateWidth() && size.cx == 0) {
    for (int j = 0; j < shared; ++j)
      if (!IsBufferEmpty(GetText(j))) size.cx += MeasureText(GetText(j), 0).cx + padding.left + padding.right;
  }
  if (IsEstimateHeight() && size.cy == 0) {
    int tallest = 0;
    for (int j = 0; j < shared; ++j) {
      const int wrap = std::max(1, int(info->columns[j].width - padding.left - padding.right));
      tallest = std::max(tallest, int(MeasureText(GetText(j), IsBufferEmpty(GetText(j)) ? 0 : wrap).cy));
    }
    // If measuring yields 0, the padding alone must not count as a height, so the list's row
    // height is used.
    if (tallest >= 1) size.cy = tallest + padding.top + padding.bottom;
  }
  if (size.cy == 0) size.cy = m_pListOwner->GetItemHeight();
  return size;
}

}  // namespace KivLib
