/*
 * Runs two click areas inside one CButtonUI by cutting the control rectangle at the sub button's
 * width. DoEvent turns mouse input into two sets of state bits, m_uMainState and m_uSubState, kept
 * beside the control-wide m_uStatus, and the painting code reads a part's bits together with
 * m_uStatus to choose its images. A press marks one part as pushed and captured; a release, a
 * closing popup window or a lost focus takes those marks away again. Hits on the sub button are
 * tested against the rectangle stored by SetRect, so layout has to come before input. The added
 * image, icon and popup texts share one array indexed by SplitText.
 */
#include "kivlib/basic/SplitButtonUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

constexpr int kDefaultSubButtonWidth = 10;
// The two bits are set together on a press but mean different things: captured decides which part
// the coming release belongs to, pushed only whether that part is painted as pressed.
constexpr UINT kPartPressBits = UISTATE_PUSHED | UISTATE_CAPTURED;
constexpr BYTE kModalDialog = 1;
constexpr BYTE kModelessDialog = 2;
constexpr BYTE kPopupWindow = 3;

// A plain range test, so the three window type constants have to stay consecutive.
bool IsPopupWindowType(BYTE type) { return type >= kModalDialog && type <= kPopupWindow; }

// The parameter points into the event itself, so a handler that needs the position after the event
// must copy it.
WPARAM PointParam(tagUIEVENT& event) { return reinterpret_cast<WPARAM>(&event.point); }

bool AnySide(const RECT& size) { return size.left || size.top || size.right || size.bottom; }

}  // namespace

// The texts start as null pointers, which the setters and the destructor rely on when they hand a
// slot's address to the buffer functions.
CSplitButtonUI::CSplitButtonUI()
    : m_aTexts{},
      m_rcSubBackMargin{0, 0, 0, 0},
      m_rcSubIconPadding{0, 0, 0, 0},
      m_rcSubButton{0, 0, 0, 0},
      m_nSubButtonWidth(kDefaultSubButtonWidth),
      m_nSubIconWidth(0),
      m_nSubIconHeight(0),
      m_bSubIcon(false),
      m_bySubIconAlign(UISUBICON_OVERLAY),
      m_uMainState(0),
      m_uSubState(0) {}

CSplitButtonUI::~CSplitButtonUI() {
  for (wchar_t*& text : m_aTexts) ReleaseBuffer(&text);
}

// Matches its own id only; the id of the plain button is not accepted here.
bool CSplitButtonUI::IsClassID(UINT id) const { return id == UICLASSID_SPLITBUTTON; }
UINT CSplitButtonUI::GetClassID() const { return UICLASSID_SPLITBUTTON; }

// Level 0 names this class and each higher level goes one base class up, so level 1 asks CButtonUI
// for its level 0. A negative level gives null.
const wchar_t* CSplitButtonUI::GetClass(int level) const {
  return level == 0 ? L"SplitButton" : level > 0 ? CButtonUI::GetClass(level - 1) : nullptr;
}

// The result travels as an untyped pointer, so a caller asking for "SplitButton" must cast it back
// to exactly CSplitButtonUI*.
LPVOID CSplitButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SplitButton") == 0) return this;
  return CButtonUI::GetInterface(name);
}

// Calls CControlUI directly, bypassing the CButtonUI level, and then sends the main part's own
// notification. When the control refuses activation nothing is sent.
bool CSplitButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  Notify(UINOTIFY_SPLITMAINACTIVATE, 0, 0);
  return true;
}

bool CSplitButtonUI::ActivateSubButton() {
  if (!CControlUI::Activate()) return false;
  Notify(UINOTIFY_SPLITSUBACTIVATE, 0, 0);
  return true;
}

// The part bits have to go when disabling, because DoEvent ignores a release and keeps the hover
// bits while the control is disabled; a press in progress would otherwise still be there after
// enabling again.
void CSplitButtonUI::Enable(bool enable) {
  if (!enable) m_uMainState = m_uSubState = 0;
  CButtonUI::Enable(enable);
}

// The half is an integer division: a stored -1 in a control 81 wide gives 40. It follows the
// control's current width, so it changes with every layout.
int CSplitButtonUI::GetSubButtonWidth() const {
  return m_nSubButtonWidth < 0 ? GetWidth() / 2 : m_nSubButtonWidth;
}

RECT CSplitButtonUI::MainRect(const RECT& rect) const {
  RECT main = rect;
  main.right -= GetSubButtonWidth();
  return main;
}

// Reaches one column further left than MainRect ends. For a control from 0 to 100 with a width of
// 10, the main part ends at 90 and the sub button starts at 89; OnPartPress tests the sub button
// first, so a press in column 89 goes to it.
RECT CSplitButtonUI::SubRect(const RECT& rect) const {
  // Without a width there is no sub button at all, so nothing may hit or paint it.
  const int width = GetSubButtonWidth();
  if (width == 0) return RECT{rect.right, rect.top, rect.right, rect.top};
  return RECT{rect.right - width - 1, rect.top, rect.right, rect.bottom};
}

// The base call comes first because the sub button is derived from m_rcItem. A width changed later
// reaches the stored rectangle only with the next call.
void CSplitButtonUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CButtonUI::SetRect(rect, zoom, zoomStyle);
  m_rcSubButton = SubRect(m_rcItem);
}

// The position in the table is the stored value, so the order of the words must match
// UISUBICON_ALIGN. The default is set beforehand and stays for a null or unknown word.
void CSplitButtonUI::SetSubIconAlign(const wchar_t* align) {
  static const wchar_t* const kAligns[] = {L"overlay", L"right", L"top"};
  m_bySubIconAlign = UISUBICON_OVERLAY;
  for (BYTE i = 0; i < 3; ++i)
    if (align && ::wcscmp(align, kAligns[i]) == 0) m_bySubIconAlign = i;
}

// Widens the button's own estimate only when the width is estimated and not fixed. With an
// estimate of 60, a 16 wide icon, text on the left and a sub button of 10, the result is 60 + 16 +
// 10 = 86.
SIZE CSplitButtonUI::EstimateSize(SIZE available) {
  SIZE size = CButtonUI::EstimateSize(available);
  if (m_bEstimateWidth && m_nFixedWidth == 0) {
    // The button counts the icon beside a text on its right only; here a text on its left too.
    if (IsHasIcon() && m_byTextModel == UITEXT_LEFT) size.cx += m_nIconWidth;
    // With a negative stored width this adds half of the width the control has now, not half of
    // the width being estimated.
    size.cx += GetSubButtonWidth();
  }
  return size;
}

// ---- attributes ----

bool CSplitButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The null check has to precede the table search, since wcscmp must not be given a null pointer.
  if (!name) return false;
  static const struct {
    const wchar_t* key;
    SplitText slot;
  } kTexts[] = {
      {L"hotmouseoutimage", HOTMOUSEOUTIMAGE},
      {L"pushedmouseoutimage", PUSHEDMOUSEOUTIMAGE},
      {L"hotmouseouticon", HOTMOUSEOUTICON},
      {L"pushedmouseoutiicon", PUSHEDMOUSEOUTICON},
      {L"subnormalimage", SUBNORMALIMAGE},
      {L"subhotmouseinimage", SUBHOTMOUSEINIMAGE},
      {L"subhotmouseoutimage", SUBHOTMOUSEOUTIMAGE},
      {L"subpushedmouseinimage", SUBPUSHEDMOUSEINIMAGE},
      {L"subpushedmouseoutimage", SUBPUSHEDMOUSEOUTIMAGE},
      {L"subfocusedimage", SUBFOCUSEDIMAGE},
      {L"subdisabledimage", SUBDISABLEDIMAGE},
      {L"subnormalicon", SUBNORMALICON},
      {L"subhoticon", SUBHOTICON},
      {L"subhotmouseouticon", SUBHOTMOUSEOUTICON},
      {L"subpushedicon", SUBPUSHEDICON},
      {L"subpushedmouseouticon", SUBPUSHEDMOUSEOUTICON},
      {L"subfocusedicon", SUBFOCUSEDICON},
      {L"subdisabledicon", SUBDISABLEDICON},
      {L"subbackimage", SUBBACKIMAGE},
      {L"subpopupwindowxmlfile", SUBPOPUPFILE},
      {L"subpopupwindowtemplate", SUBPOPUPTEMPLATE},
  };
  // Names are tried in three stages: the texts, which differ only in their slot, then the rows
  // with a conversion of their own, then CButtonUI. The comparison is case-sensitive.
  for (const auto& row : kTexts) {
    if (::wcscmp(row.key, name) != 0) continue;
    SetSplitText(row.slot, value);
    return true;
  }
  static const tagATTRIBUTEROW<CSplitButtonUI> kRows[] = {
      {L"subbackmargin",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_rcSubBackMargin = CKivString::GetRectValue(v); }},
      {L"subiconpadding",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_rcSubIconPadding = CKivString::GetRectValue(v); }},
      {L"subbuttonwidth",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_nSubButtonWidth = CKivString::GetIntValue(v); }},
      {L"subiconwidth",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_nSubIconWidth = CKivString::GetIntValue(v); }},
      {L"subiconheight",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_nSubIconHeight = CKivString::GetIntValue(v); }},
      {L"enablesubicon",
       [](CSplitButtonUI& c, const wchar_t* v) { c.m_bSubIcon = CKivString::GetBoolValue(v); }},
      {L"subiconalign", [](CSplitButtonUI& c, const wchar_t* v) { c.SetSubIconAlign(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CButtonUI::SetAttribute(name, value);
}

// ---- input ----

void CSplitButtonUI::OnPartPress(tagUIEVENT& event) {
  const bool dblclick = event.type == UIEVENT_DBLCLICK;
  // A press belongs to one part: the other one's press, kept while a popup was open, ends here.
  if (::PtInRect(&m_rcSubButton, event.point)) {
    m_uMainState &= ~kPartPressBits;
    m_uSubState |= kPartPressBits;
    ActivateSubButton();
    if (m_bButtonMenu) OnShowButtonMenu();
    if (IsPopupWindowType(m_byPopupWindowType)) OnShowPopupWindow(event.point);
    // The popup named by the sub texts is only the fallback: it opens when no handler returns
    // true. The button menu and the inherited popup window above are shown without asking.
    if (!Notify(UINOTIFY_SPLITSUBPRESS, 1, 0)) OnSubButtonPopupWindow();
  } else {
    const RECT main = MainRect(m_rcItem);
    if (::PtInRect(&main, event.point)) {
      m_uSubState &= ~kPartPressBits;
      m_uMainState |= kPartPressBits;
      Activate();
      Notify(UINOTIFY_SPLITMAINPRESS, 1, 0);
    }
  }
  // The control-wide bits are set as well because painting a part as pushed needs both them and
  // the part's own bit.
  m_uStatus |= kPartPressBits;
  Invalidate();
  if (m_bMouseStatusNotify)
    Notify(dblclick ? UINOTIFY_MOUSEDBLCLICK : UINOTIFY_MOUSEDOWN, PointParam(event), 0);
}

// The captured bit, not the position, picks the part being released; the position only decides
// whether it counts as a click. Pressing the main part and letting go over the sub button
// therefore clicks neither.
void CSplitButtonUI::OnPartRelease(tagUIEVENT& event) {
  // Read before any notification goes out, because a click handler may itself open or close a
  // popup window.
  const bool popupOpen = m_pPopupWindow != nullptr;
  if (m_uSubState & UISTATE_CAPTURED) {
    // While a popup window is open the sub button keeps its pressed look; DoNotify or the loss of
    // focus ends it later.
    if (!popupOpen) m_uSubState &= ~kPartPressBits;
    if (::PtInRect(&m_rcSubButton, event.point)) Notify(UINOTIFY_SPLITSUBCLICK, 0, 0);
  } else if (m_uMainState & UISTATE_CAPTURED) {
    const RECT main = MainRect(m_rcItem);
    if (::PtInRect(&main, event.point)) Notify(UINOTIFY_SPLITMAINCLICK, 0, 0);
    m_uMainState &= ~kPartPressBits;
  }
  if (!popupOpen && IsStatus(UISTATE_CAPTURED)) {
    m_uStatus &= ~kPartPressBits;
    Invalidate();
  }
}

// Updates the part states first and then lets CButtonUI handle moves, leaves and other events.
// Presses, releases and focus loss are finished here and do not reach CButtonUI::DoEvent.
void CSplitButtonUI::DoEvent(tagUIEVENT& event) {
  // Relies on the mouse event values lying in one unbroken range from UIEVENT_MOUSEMOVE to
  // UIEVENT_SCROLLWHEEL.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_MOUSEMOVE: {
      const RECT main = MainRect(m_rcItem);
      // Setting one part's hover bit clears the other's, so both parts are not hot at once. The
      // test for a bit already set avoids a repaint on every move within a part.
      if (!(m_uSubState & UISTATE_HOT) && ::PtInRect(&m_rcSubButton, event.point)) {
        m_uSubState |= UISTATE_HOT;
        m_uMainState &= ~UISTATE_HOT;
        Invalidate();
      } else if (!(m_uMainState & UISTATE_HOT) && ::PtInRect(&main, event.point)) {
        m_uMainState |= UISTATE_HOT;
        m_uSubState &= ~UISTATE_HOT;
        Invalidate();
      }
      // Dragging off drops only the pushed look. The captured bit stays, so OnPartRelease still
      // knows where the press began.
      if ((m_uSubState & UISTATE_CAPTURED) && !::PtInRect(&m_rcSubButton, event.point))
        m_uSubState &= ~UISTATE_PUSHED;
      else if ((m_uMainState & UISTATE_CAPTURED) && !::PtInRect(&m_rcItem, event.point))
        m_uMainState &= ~UISTATE_PUSHED;
      break;
    }
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        m_uMainState &= ~UISTATE_HOT;
        m_uSubState &= ~UISTATE_HOT;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) OnPartPress(event);
      return;
    case UIEVENT_BUTTONUP:
      if (IsEnabled()) OnPartRelease(event);
      return;
    case UIEVENT_KILLFOCUS:
      if (CKivWnd* open = m_pPopupWindow) {
        // A modal dialog opened by this control takes the focus as part of opening, so it must not
        // be closed for that; the focus and press states stay untouched as well.
        if (m_byPopupWindowType == kModalDialog && open->GetOwnerControl() == this) return;
        ForgetPopupWindow();
        open->Close(UICLOSE_SELF);
        // The window was let go of first, so its closing notice does not end the press here.
        m_uSubState &= ~kPartPressBits;
        m_uStatus &= ~kPartPressBits;
      }
      m_bFocused = false;
      Invalidate();
      return;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

void CSplitButtonUI::OnSubButtonPopupWindow() {
  OpenPopupWindow(m_aTexts[SUBPOPUPFILE], m_aTexts[SUBPOPUPTEMPLATE], POINT{0, 0});
}

// Only the closing of a window owned by this control is handled; a null window or another owner's
// returns false without asking CButtonUI.
bool CSplitButtonUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    CKivWnd* window = reinterpret_cast<CKivWnd*>(notify.wParam);
    if (!window || window->GetOwnerControl() != this) return false;
    // The sub button stayed pressed while its popup was open; a later release of the main part
    // must not be taken for the sub button's.
    m_uSubState &= ~kPartPressBits;
  }
  return CButtonUI::DoNotify(notify);
}

// ---- painting ----

bool CSplitButtonUI::DrawSplitImage(HDC dc, SplitText which, const RECT& rect) {
  return DrawStatusImage(dc, &m_aTexts[which], rect, 255);
}

// The button paints its background into the main part alone, and the sub background image is added
// after it, inset by its margin. An active m_bMemBackImage, a zero width or an empty text leaves
// the sub image out.
void CSplitButtonUI::PaintBkImage(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  CButtonUI::PaintBkImage(dc, MainRect(rect), alpha);
  if (m_bMemBackImage || GetSubButtonWidth() == 0 || IsBufferEmpty(m_aTexts[SUBBACKIMAGE])) return;
  DrawSplitImage(dc->GetHDC(), SUBBACKIMAGE, ShrinkRect(SubRect(rect), m_rcSubBackMargin));
}

void CSplitButtonUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  // Must run before the parts are painted, as both read the disabled and focused bits of
  // m_uStatus. The main part, the sub button and the icons then follow in that order, each over
  // the one before.
  RefreshFocusAndDisabledBits();
  PaintMainButton(dc, rect, alpha);
  PaintSubButton(dc, rect, alpha);
  PaintIcon(dc, rect, alpha);
}

void CSplitButtonUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  RefreshFocusAndDisabledBits();
  PaintMainButton(dc, rect, alpha);
  PaintSubButton(dc, rect, alpha);
}

// Tries the states from strongest to weakest: pushed, hot, focused, normal. A state whose images
// do not draw falls through to the next, except disabled, which ends the search either way.
void CSplitButtonUI::PaintMainImages(HDC dc, const RECT& mainArea, const RECT& subArea, bool subShown) {
  if (IsStatus(UISTATE_DISABLED)) {
    DrawStatusImage(dc, &m_pstrDisabledImage, mainArea, 255);
    return;
  }
  // Each of the two images is tried, and either one drawing settles the state.
  auto pair = [&](wchar_t** main, SplitText sub) {
    // Both results are stored before they are combined; joining the calls directly with || would
    // skip the second image whenever the first one drew.
    const bool drewMain = DrawStatusImage(dc, main, mainArea, 255);
    const bool drewSub = subShown && DrawSplitImage(dc, sub, subArea);
    return drewMain || drewSub;
  };
  if (IsStatus(UISTATE_PUSHED) && (m_uMainState & UISTATE_PUSHED) &&
      pair(&m_pstrPushedImage, SUBPUSHEDMOUSEOUTIMAGE))
    return;
  if (IsStatus(UISTATE_HOT) && (m_uMainState & UISTATE_HOT) && pair(&m_pstrHotImage, SUBHOTMOUSEOUTIMAGE))
    return;
  if (IsStatus(UISTATE_FOCUSED) && DrawStatusImage(dc, &m_pstrFocusedImage, mainArea, 255)) return;
  DrawStatusImage(dc, &m_pstrNormalImage, mainArea, 255);
}

// Mirror of PaintMainImages for a pushed or hot sub button. As PaintStatus runs it second, the
// mouse-out image for the main part lands on top of what that part has already painted.
void CSplitButtonUI::PaintSubImages(HDC dc, const RECT& mainArea, const RECT& subArea) {
  if (IsStatus(UISTATE_DISABLED)) {
    DrawSplitImage(dc, SUBDISABLEDIMAGE, subArea);
    return;
  }
  auto pair = [&](SplitText main, SplitText sub) {
    const bool drewMain = DrawSplitImage(dc, main, mainArea);
    const bool drewSub = DrawSplitImage(dc, sub, subArea);
    return drewMain || drewSub;
  };
  if (IsStatus(UISTATE_PUSHED) && (m_uSubState & UISTATE_PUSHED) &&
      pair(PUSHEDMOUSEOUTIMAGE, SUBPUSHEDMOUSEINIMAGE))
    return;
  if (IsStatus(UISTATE_HOT) && (m_uSubState & UISTATE_HOT) && pair(HOTMOUSEOUTIMAGE, SUBHOTMOUSEINIMAGE))
    return;
  if (IsStatus(UISTATE_FOCUSED) && DrawSplitImage(dc, SUBFOCUSEDIMAGE, subArea)) return;
  DrawSplitImage(dc, SUBNORMALIMAGE, subArea);
}

void CSplitButtonUI::PaintMainButton(CMemDC* dc, const RECT& rect, bool) {
  if (dc) PaintMainImages(dc->GetHDC(), MainRect(rect), SubRect(rect), true);
}

void CSplitButtonUI::PaintMainButton(HDC dc, const RECT& rect, bool) {
  PaintMainImages(dc, rect, SubRect(rect), GetSubButtonWidth() != 0);
}

void CSplitButtonUI::PaintSubButton(CMemDC* dc, const RECT& rect, bool) {
  if (dc && GetSubButtonWidth() != 0) PaintSubImages(dc->GetHDC(), MainRect(rect), SubRect(rect));
}

void CSplitButtonUI::PaintSubButton(HDC dc, const RECT& rect, bool) {
  if (GetSubButtonWidth() != 0) PaintSubImages(dc, rect, SubRect(rect));
}

void CSplitButtonUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  CButtonUI::PaintText(dc, MainRect(rect), alpha);
}

// Paints the main icon and, when sub icons are enabled, the sub icon. Each part may also lay a
// mouse-out icon over the other's while it is hot.
void CSplitButtonUI::PaintIcon(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  HDC hdc = dc->GetHDC();
  RECT main = rect;
  if (m_bSubIcon) main.right -= GetSubButtonWidth();
  // Without a set icon size the icon gets a square cell as large as the shorter side. A 90 by 24
  // area with the text on the right reserves the leftmost 24 columns for it.
  const int side = std::min(main.right - main.left, main.bottom - main.top);
  if (m_byTextModel == UITEXT_RIGHT) main.right = main.left + (m_nIconWidth ? m_nIconWidth : side);
  if (m_byTextModel == UITEXT_BOTTOM) main.bottom = main.top + (m_nIconHeight ? m_nIconHeight : side);
  main = ShrinkRect(main, m_rcIconPadding);
  const bool disabled = !IsEnabled();
  // The order is the order of preference: disabled, then pushed before hot, then normal. A null
  // entry stands for a state that does not apply or has no icon.
  wchar_t** mainIcons[] = {
      disabled && m_pstrDisabledIcon ? &m_pstrDisabledIcon : nullptr,
      (m_uMainState & UISTATE_PUSHED) && m_pstrPushedIcon ? &m_pstrPushedIcon
      : (m_uMainState & UISTATE_HOT) && m_pstrHotIcon     ? &m_pstrHotIcon
                                                          : nullptr,
      &m_pstrNormalIcon,
  };
  DrawFirstIcon(hdc, main, mainIcons, 3);
  if (!m_bSubIcon) return;
  if (m_uSubState & UISTATE_HOT) DrawSplitImage(hdc, HOTMOUSEOUTICON, main);
  const RECT subButton = SubRect(rect);
  RECT sub = ShrinkRect(subButton, m_rcSubIconPadding);
  // The cast gives std::min two arguments of the same type, as RECT members are LONG.
  const int subSide = std::min(GetSubButtonWidth(), int(subButton.bottom - subButton.top));
  const int width = m_nSubIconWidth ? m_nSubIconWidth : subSide;
  // Right keeps the right edge and left keeps the left one; overlay matches neither test and uses
  // the whole padded area.
  if (m_bySubIconAlign == UISUBICON_RIGHT) sub.left = sub.right - width;
  if (m_bySubIconAlign == UISUBICON_LEFT) sub.right = sub.left + width;
  wchar_t** subIcons[] = {
      disabled && m_aTexts[SUBDISABLEDICON] ? &m_aTexts[SUBDISABLEDICON] : nullptr,
      (m_uSubState & UISTATE_PUSHED) && m_aTexts[SUBPUSHEDICON] ? &m_aTexts[SUBPUSHEDICON]
      : (m_uSubState & UISTATE_HOT) && m_aTexts[SUBHOTICON]     ? &m_aTexts[SUBHOTICON]
                                                                : nullptr,
      &m_aTexts[SUBNORMALICON],
  };
  DrawFirstIcon(hdc, sub, subIcons, 3);
  if (m_uMainState & UISTATE_HOT) DrawSplitImage(hdc, SUBHOTMOUSEOUTICON, sub);
}

// Borders follow the control-wide state, not the part bits, so hovering over either part gives
// both parts their hot border.
void CSplitButtonUI::DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc || !IsHasBordor()) return;
  const RECT rc = GetRect(origin);
  // Also stores the clipped area in m_rcPaint, which the drawing calls below use; without an
  // overlap nothing is drawn.
  if (!::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  const RECT normal = GetBorderSize();
  struct StateBorder {
    bool applies;
    DWORD color;
    RECT size;
  };
  // The order sets the priority for the main part and the drawing order for the sub button. While
  // hot and focused, the main part shows only the hot border, whereas the sub button draws hot,
  // then focus, then normal. A colour of 0 means the state has no border.
  const StateBorder states[] = {
      {IsStatus(UISTATE_HOT) && m_dwHotBorderColor != 0, m_dwHotBorderColor, m_rcHotBorderSize},
      {IsStatus(UISTATE_PUSHED) && m_dwPushedBorderColor != 0, m_dwPushedBorderColor, m_rcPushedBorderSize},
      {IsFocused() && m_dwFocusBorderColor != 0, m_dwFocusBorderColor, m_rcFocusBorderSize},
  };
  auto sizeOf = [&](const RECT& own) { return AnySide(own) ? own : normal; };
  // The main part takes the first state that applies, else the normal border.
  const RECT main = MainRect(rc);
  const StateBorder* chosen = nullptr;
  for (const StateBorder& state : states)
    if (!chosen && state.applies) chosen = &state;
  const DWORD mainColor = chosen ? chosen->color : m_dwBorderColor;
  const RECT mainSize = chosen ? sizeOf(chosen->size) : normal;
  if (mainColor && AnySide(mainSize)) dc->DrawRect(main, m_rcPaint, mainSize, mainColor, m_byBorderType);
  const int width = GetSubButtonWidth();
  if (width == 0) return;
  // The sub button draws every state that applies, each over the last, and the normal border.
  const RECT sub = {rc.right - width, rc.top, rc.right, rc.bottom};
  for (const StateBorder& state : states) {
    if (!state.applies) continue;
    const RECT size = sizeOf(state.size);
    if (!AnySide(size)) return;
    dc->DrawRect(sub, m_rcPaint, size, state.color, m_byBorderType);
  }
  if (m_dwBorderColor && AnySide(normal))
    dc->DrawRect(sub, m_rcPaint, normal, m_dwBorderColor, m_byBorderType);
}

}  // namespace KivLib
