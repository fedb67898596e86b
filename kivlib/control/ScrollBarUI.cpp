/*
 * Implements a scroll bar that keeps a range and a position, lays out its buttons and thumb from
 * them, and turns mouse input into scrolling. With an owner panel the mouse paths ask the panel to
 * scroll; without one the bar moves its own position. A press sets bits in the state of the part
 * it hits and starts a timer, whose ticks apply thumb drags and repeat held presses until the
 * button is released. The layout is worked out for a vertical bar and transposed for a horizontal
 * one, and must be redone when the bar's rectangle, range or position changes.
 */
#include "kivlib/control/ScrollBarUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

constexpr UINT kPartHot = UISTATE_HOT;
constexpr UINT kPartPushed = UISTATE_PUSHED;
// The pushed bit selects the pressed look; the captured bit marks a drag, and is what OnMouseMove,
// OnTimer and OnButtonUp test for.
constexpr UINT kThumbDragging = UISTATE_PUSHED | UISTATE_CAPTURED;

// Swaps the x and y axes: {1, 2, 3, 4} becomes {2, 1, 4, 3}. Applying it twice gives the first
// rectangle back, so it serves both on the way into the vertical layout and on the way out.
RECT Transposed(const RECT& rc) { return {rc.top, rc.left, rc.bottom, rc.right}; }

bool IsZeroRect(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }

// Ranges of virtual lists reach millions of pixels: the products below are taken in 64 bits so
// that the thumb stays in place and drags do not jump.
int MulDivTrunc(long long a, long long b, long long c) { return c == 0 ? 0 : int(a * b / c); }

bool BoolOf(const wchar_t* value) { return CKivString::GetBoolValue(value); }
RECT RectOf(const wchar_t* value) { return CKivString::GetRectValue(value); }
DWORD ColorOf(const wchar_t* value) { return DWORD(CKivString::GetColorValue(value)); }

}  // namespace

// A new bar is vertical, has no owner and shows only when needed; as its range is 0, it stays
// hidden until it is given one.
CScrollBarUI::CScrollBarUI()
    : m_byShowType(UISCROLLBAR_AUTO),
      m_bHorizontal(false),
      m_nRange(0),
      m_nScrollPos(0),
      m_nLineSize(8),
      m_dwBackBorderColor(0xFF0080C0),
      m_dwButtonBorderColor(0xFF0080C0),
      m_dwRailBackColor(0xFF808080),
      m_dwRailBorderColor(0),
      m_dwThumbBackColor(0xFFB0B0B0),
      m_dwThumbBorderColor(0),
      m_rcBackBorderSize{2, 2, 2, 2},
      m_rcButtonBorderSize{2, 2, 2, 2},
      m_rcRailBorderSize{2, 2, 2, 2},
      m_rcThumbBorderSize{2, 2, 2, 2},
      m_pOwner(nullptr),
      m_ptLastMouse{0, 0},
      m_nLastScrollPos(0),
      m_nLastScrollOffset(0),
      m_nScrollRepeatDelay(0),
      m_pstrBackImages{},
      m_bShowButton1(true),
      m_rcButton1{},
      m_uButton1State(0),
      m_pstrButton1Image{},
      m_bShowButton2(true),
      m_rcButton2{},
      m_uButton2State(0),
      m_pstrButton2Image{},
      m_rcThumb{},
      m_rcThumbMargin{},
      m_uThumbState(0),
      m_pstrThumbImage{},
      m_bShowRail(true),
      m_rcRailMargin{},
      m_pstrRailImage{},
      m_ptPaintOffset{} {
  // Only the width is set, since the bar starts vertical; SetHorizontal supplies a height if there
  // is none by then.
  m_nFixedWidth = 16;
}

CScrollBarUI::~CScrollBarUI() {
  // Each array holds four strings, one per state. An image array added to the class has to be
  // added to this list too.
  for (wchar_t** images :
       {m_pstrBackImages, m_pstrButton1Image, m_pstrButton2Image, m_pstrThumbImage, m_pstrRailImage})
    for (int i = 0; i < 4; ++i) SetTextBuffer(&images[i], nullptr);
}

// ---- identity and owner ----

bool CScrollBarUI::IsClassID(UINT id) const { return id == UICLASSID_SCROLLBAR; }

UINT CScrollBarUI::GetClassID() const { return UICLASSID_SCROLLBAR; }

// Level 0 is this class, level 1 its base, and anything else gives null, which ends a walk up the
// names.
const wchar_t* CScrollBarUI::GetClass(int level) const {
  if (level == 0) return L"ScrollBar";
  return level == 1 ? CControlUI::GetClass(0) : nullptr;
}

LPVOID CScrollBarUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ScrollBar") == 0) return this;
  return CControlUI::GetInterface(name);
}

// Only a control that answers to "Panel" becomes the owner; any other leaves m_pOwner null and the
// bar scrolls by itself. The interface comes back as an untyped pointer, so it must really point
// to a CPanelUI for this cast to hold.
void CScrollBarUI::SetOwner(CControlUI* owner) {
  m_pOwner = owner ? static_cast<CPanelUI*>(owner->GetInterface(L"Panel")) : nullptr;
}

// Tells the owner, or the parent when there is no owner, that its bars need fitting again. A bar
// with neither has nobody to tell.
void CScrollBarUI::MarkPanel() {
  if (CPanelUI* panel = m_pOwner ? m_pOwner : m_pParent) panel->SetScrollBarsMoved(true);
}

// ---- visibility, show type and thickness ----

bool CScrollBarUI::IsVisible() const { return m_bVisible && m_bInternVisible; }

void CScrollBarUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // A bar that has been hidden so far may not be initialized yet, so this is done before it first
  // shows.
  if (visible && !IsInited()) Init();
  m_bFocused = false;
  m_bVisible = visible;
  // The owner refits its bars itself; a full layout pass of the window is not needed.
  m_bUpdateNeeded = true;
  MarkPanel();
}

// UISCROLLBAR_ALWAYS ignores the range and UISCROLLBAR_NEVER hides the bar whatever the range. Any
// other type acts as automatic and needs something to scroll.
bool CScrollBarUI::ShowsWithRange() const {
  return m_bVisible &&
         (m_byShowType == UISCROLLBAR_ALWAYS || (m_byShowType != UISCROLLBAR_NEVER && m_nRange > 0));
}

// Decides whether BeginPaint lets the bar paint. SetScrollRange stores no negative range, so the
// answer agrees with ShowsWithRange.
bool CScrollBarUI::IsScrollBarShow() const {
  return m_bVisible &&
         (m_byShowType == UISCROLLBAR_ALWAYS || (m_byShowType != UISCROLLBAR_NEVER && m_nRange != 0));
}

// Gives 0 for a horizontal or hidden bar, so that UpdateRectFromOwner can subtract the result
// without further tests.
int CScrollBarUI::GetVertScrollBarWidth() const {
  return !m_bHorizontal && ShowsWithRange() ? m_nFixedWidth : 0;
}

int CScrollBarUI::GetHorzScrollBarHeight() const {
  return m_bHorizontal && ShowsWithRange() ? m_nFixedHeight : 0;
}

void CScrollBarUI::SetScrollBarShowType(BYTE type) {
  m_byShowType = type;
  MarkPanel();
}

// Null, empty text and "true" mean automatic, "false" means never, and other text is read as the
// number of a show type.
void CScrollBarUI::SetScrollBarShowType(const wchar_t* type) {
  BYTE show = UISCROLLBAR_AUTO;
  if (!IsBufferEmpty(type)) {
    CKivString text(type);
    text.MakeLower();
    if (text == L"true") {
      show = UISCROLLBAR_AUTO;
    } else if (text == L"false") {
      show = UISCROLLBAR_NEVER;
    } else {
      const long number = ::wcstol(text.GetData(), nullptr, 10);
      // Numbers too large for a BYTE are held at 255; a plain cast would wrap 256 round to 0.
      show = number > 255 ? BYTE(255) : BYTE(number);
    }
  }
  SetScrollBarShowType(show);
}

// Returns true only when the direction changed. The thickness for the new direction is set to 16
// only if it is still zero, so one chosen earlier is kept.
bool CScrollBarUI::SetHorizontal(bool horizontal) {
  if (m_bHorizontal == horizontal) return false;
  m_bHorizontal = horizontal;
  if (horizontal && m_nFixedHeight == 0) SetFixedSize(0, 16);
  if (!horizontal && m_nFixedWidth == 0) SetFixedSize(16, 0);
  NeedUpdatePos();
  MarkPanel();
  return true;
}

// ---- range and position ----

void CScrollBarUI::SetScrollRange(int range) {
  if (m_nRange == range) return;
  // A range of zero or less is stored as 0 and sends the position back to the start. A smaller
  // range pulls the position in with it: at position 400 of 500, a new range of 300 leaves
  // position 300.
  if (range <= 0) {
    m_nRange = 0;
    m_nScrollPos = 0;
  } else {
    m_nRange = range;
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
  }
  // The length and the place of the thumb both depend on the range. The panel is told as well,
  // because an automatic bar may now have to appear or go.
  UpdatePartsRect();
  MarkPanel();
}

// Returns the position that was kept, held between 0 and the range: with range 300, 350 gives 300
// and -5 gives 0. It changes this bar alone and sends no notification; SetPosition is the way that
// goes through the owner.
int CScrollBarUI::SetScrollPos(int position) {
  if (m_nScrollPos == position) return position;
  m_nScrollPos = position < 0 ? 0 : position > m_nRange ? m_nRange : position;
  UpdatePartsRect();
  return m_nScrollPos;
}

void CScrollBarUI::SetLineSize(int size) {
  m_nLineSize = size;
  NeedUpdatePos();
}

void CScrollBarUI::SetShowButton1(bool show) {
  m_bShowButton1 = show;
  NeedUpdatePos();
}

void CScrollBarUI::SetShowButton2(bool show) {
  m_bShowButton2 = show;
  NeedUpdatePos();
}

// ---- state ----

void CScrollBarUI::Enable(bool enable) {
  // Disabling drops the hot, pushed and drag bits of all three parts, so that none of them still
  // looks pressed or hot when the bar is enabled again.
  CControlUI::Enable(enable);
  if (enable) return;
  m_uButton1State = 0;
  m_uButton2State = 0;
  m_uThumbState = 0;
}

void CScrollBarUI::SetFocus() {
  if (m_pOwner)
    m_pOwner->SetFocus();
  else
    CControlUI::SetFocus();
}

// ---- geometry ----

tagSCROLLBARPARTS CScrollBarUI::CalcVerticalParts(const RECT& rc, int s, bool button1, bool button2,
                                                  int range, int position) {
  // The thickness s is also the length of a full button and the least length of a thumb. A hidden
  // button becomes an empty rectangle at its end of the bar, so the thumb can be placed between
  // button1.bottom and button2.top in either case.
  tagSCROLLBARPARTS parts = {};
  const int height = rc.bottom - rc.top;
  const int avail = height - (button1 ? s : 0) - (button2 ? s : 0);
  // With both buttons, s 16 and height 40, only 8 pixels are left, so the thumb stays all zero,
  // which the other methods read as "no thumb". The buttons keep 16 each; at height 20 they shrink
  // to 10 each and meet in the middle.
  if (avail <= s) {
    // No room for a thumb: the buttons share the bar, each at most square.
    const int half = height / 2 < s ? height / 2 : s;
    parts.button1 =
        button1 ? RECT{rc.left, rc.top, rc.left + s, rc.top + half} : RECT{rc.left, rc.top, rc.left, rc.top};
    parts.button2 = button2 ? RECT{rc.left, rc.bottom - half, rc.left + s, rc.bottom}
                            : RECT{rc.left, rc.bottom, rc.left, rc.bottom};
    return parts;
  }
  parts.button1 =
      button1 ? RECT{rc.left, rc.top, rc.left + s, rc.top + s} : RECT{rc.left, rc.top, rc.left, rc.top};
  parts.button2 = button2 ? RECT{rc.left, rc.bottom - s, rc.left + s, rc.bottom}
                          : RECT{rc.left, rc.bottom, rc.left, rc.bottom};
  parts.thumb.left = rc.left;
  parts.thumb.right = rc.left + s;
  // With nothing to scroll the thumb fills the whole track.
  if (range < 1) {
    parts.thumb.top = parts.button1.bottom;
    parts.thumb.bottom = parts.button2.top;
    return parts;
  }
  // The thumb takes the same share of the track as the visible height takes of the whole content,
  // which is range plus height. With height 200, both buttons at 16 and range 600, the track is
  // 168 and the length 200 * 168 / 800 = 42.
  int length = MulDivTrunc(height, avail, (long long)range + height);
  // Keeps the thumb large enough to grab in long content: in the same bar, range 10000 would give
  // 3 pixels, and s raises it to 16.
  if (length < s) length = s;
  // The position is spread over what the thumb leaves free of the track, so the full range ends
  // exactly at the second button. Continuing the example, position 300 gives 16 + 126 * 300 / 600
  // = 79, and position 600 gives 142, with the bottom at 184.
  parts.thumb.top = parts.button1.bottom + MulDivTrunc(avail - length, position, range);
  parts.thumb.bottom = parts.thumb.top + length;
  // Holds the thumb clear of the second button even if the position passed in lies beyond the
  // range.
  if (parts.thumb.bottom > parts.button2.top) {
    parts.thumb.bottom = parts.button2.top;
    parts.thumb.top = parts.thumb.bottom - length;
  }
  return parts;
}

// Lays out the parts again from the item rectangle, range and position. The thumb margins are
// applied after transposing back, so left and top mean the same sides in both directions; the
// reduced thumb is the one that is painted and hit.
void CScrollBarUI::UpdatePartsRect() {
  const RECT rc = m_bHorizontal ? Transposed(m_rcItem) : m_rcItem;
  tagSCROLLBARPARTS parts =
      CalcVerticalParts(rc, Thickness(), m_bShowButton1, m_bShowButton2, m_nRange, m_nScrollPos);
  if (m_bHorizontal) {
    parts.button1 = Transposed(parts.button1);
    parts.button2 = Transposed(parts.button2);
    parts.thumb = Transposed(parts.thumb);
  }
  m_rcButton1 = parts.button1;
  m_rcButton2 = parts.button2;
  m_rcThumb = parts.thumb;
  // Margins would turn the all-zero rectangle into one that counts as a thumb.
  if (IsZeroRect(m_rcThumb)) return;
  m_rcThumb.left += m_rcThumbMargin.left;
  m_rcThumb.top += m_rcThumbMargin.top;
  m_rcThumb.right -= m_rcThumbMargin.right;
  m_rcThumb.bottom -= m_rcThumbMargin.bottom;
}

void CScrollBarUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  // The base goes first because the parts are laid out from m_rcItem.
  CControlUI::SetRect(rect, zoom, zoomStyle);
  UpdatePartsRect();
}

bool CScrollBarUI::UpdatePos(const POINT& point) {
  const bool moved = CControlUI::UpdatePos(point);
  UpdatePartsRect();
  return moved;
}

bool CScrollBarUI::UpdatePos(const int& dx, const int& dy) {
  // A plain shift changes no sizes, so the parts are moved along with the bar rather than laid out
  // again.
  if (!CControlUI::UpdatePos(dx, dy)) return false;
  ::OffsetRect(&m_rcButton1, dx, dy);
  ::OffsetRect(&m_rcButton2, dx, dy);
  // The all-zero thumb means "no thumb"; moving it would make one appear.
  if (!IsZeroRect(m_rcThumb)) ::OffsetRect(&m_rcThumb, dx, dy);
  return true;
}

// Places the bar along the right or bottom edge of its owner and leaves the corner free when the
// other bar shows. For an owner of 0, 0, 300, 200 with two shown bars 16 thick, the vertical one
// gets 284, 0, 300, 184 and the horizontal one 0, 184, 284, 200.
void CScrollBarUI::UpdateRectFromOwner() {
  if (!m_pOwner || !IsVisible() || m_byShowType == UISCROLLBAR_NEVER) return;
  RECT rc = m_pOwner->GetRect();
  if (m_bHorizontal) {
    rc.top = rc.bottom - m_nFixedHeight;
    if (CScrollBarUI* other = m_pOwner->GetVertScrollBar()) rc.right -= other->GetVertScrollBarWidth();
  } else {
    rc.left = rc.right - m_nFixedWidth;
    if (CScrollBarUI* other = m_pOwner->GetHorzScrollBar()) rc.bottom -= other->GetHorzScrollBarHeight();
  }
  SetRect(rc, m_szZoom, m_uZoomStyle);
}

// ---- scrolling ----

void CScrollBarUI::SetPosition(int position) {
  if (!m_pOwner) {
    SetScrollPos(position);
    return;
  }
  // Both axes are read first and only the bar's own is replaced, so the panel keeps its place
  // along the other. The bar's own position is left to the panel here.
  SIZE pos = m_pOwner->GetScrollPos();
  (m_bHorizontal ? pos.cx : pos.cy) = position;
  m_pOwner->SetScrollPos(pos);
}

// Moves one line back or forward. Going back needs no trimming without an owner, because
// SetScrollPos stops at 0.
void CScrollBarUI::ScrollLine(bool forward) {
  if (!forward) {
    if (!m_pOwner)
      SetScrollPos(m_nScrollPos - m_nLineSize);
    else if (m_bHorizontal)
      m_pOwner->LineScrollLeft();
    else
      m_pOwner->LineScrollUp();
    return;
  }
  // The last forward step is cut to what is left: with range 100 and line size 8, position 96
  // gives a step of 4, and position 100 a step of 0.
  int step = 0;
  if (m_nScrollPos < m_nRange - m_nLineSize)
    step = m_nLineSize;
  else if (m_nScrollPos < m_nRange)
    step = m_nRange - m_nScrollPos;
  // With an owner the step only tells whether there is anything left to scroll; the distance is
  // the panel's affair. At the end of the range the call goes to SetScrollPos with the present
  // position, which changes nothing.
  if (!m_pOwner || step < 1)
    SetScrollPos(m_nScrollPos + step);
  else if (m_bHorizontal)
    m_pOwner->LineScrollRight();
  else
    m_pOwner->LineScrollDown();
}

void CScrollBarUI::ScrollPage(bool forward) {
  if (!m_pOwner)
    SetScrollPos(m_nScrollPos + (forward ? Length() : -Length()));
  else if (m_bHorizontal)
    forward ? m_pOwner->PageRight() : m_pOwner->PageLeft();
  else
    forward ? m_pOwner->PageDown() : m_pOwner->PageUp();
}

// Pages towards the point and returns false once the point lies within the thumb's extent, which
// is how OnTimer knows when to stop. Only the coordinate along the bar counts.
bool CScrollBarUI::PageTowards(const POINT& point) {
  const int along = Along(point);
  if (along < (m_bHorizontal ? m_rcThumb.left : m_rcThumb.top)) {
    ScrollPage(false);
    return true;
  }
  if (along > (m_bHorizontal ? m_rcThumb.right : m_rcThumb.bottom)) {
    ScrollPage(true);
    return true;
  }
  return false;
}

// The owner is repainted rather than the bar alone, since its content moves too. The notification
// is sent even if the position stayed the same, as when the thumb is merely pressed.
void CScrollBarUI::AfterScroll() {
  if (m_pOwner)
    m_pOwner->Invalidate();
  else
    Invalidate();
  Notify(UINOTIFY_SCROLLBAR_SCROLLED, 0, 0);
}

// ---- events ----

void CScrollBarUI::DoEvent(tagUIEVENT& event) {
  // While the mouse is disabled for the bar, mouse events go to the parent. The test relies on the
  // values from UIEVENT_MOUSEMOVE to UIEVENT_SCROLLWHEEL being in one unbroken run.
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press makes
    // rapid clicking on a button scroll each time.
    case UIEVENT_DBLCLICK:
      // A disabled bar swallows the press rather than passing it on.
      if (IsEnabled()) OnButtonDown(event);
      return;
    case UIEVENT_BUTTONUP:
      OnButtonUp();
      return;
    case UIEVENT_MOUSEMOVE:
      OnMouseMove(event);
      return;
    case UIEVENT_TIMER:
      // Timers with another ID go on to the base class.
      if (event.wParam != UISCROLLBAR_TIMER_ID) break;
      OnTimer();
      return;
    case UIEVENT_MOUSEENTER:
      OnMouseEnter(event);
      return;
    case UIEVENT_MOUSELEAVE:
      OnMouseLeave(event);
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

// The buttons are tested before the thumb, and a point that hits none of the three pages the
// track. A press on the track sets no state bit, which is how OnTimer later recognizes it.
void CScrollBarUI::OnButtonDown(tagUIEVENT& event) {
  m_nLastScrollOffset = 0;
  m_nScrollRepeatDelay = 0;
  const POINT pt = event.point;
  if (m_bShowButton1 && ::PtInRect(&m_rcButton1, pt)) {
    m_uButton1State |= kPartPushed;
    ScrollLine(false);
  } else if (m_bShowButton2 && ::PtInRect(&m_rcButton2, pt)) {
    m_uButton2State |= kPartPushed;
    ScrollLine(true);
  } else if (::PtInRect(&m_rcThumb, pt)) {
    m_uThumbState |= kThumbDragging;
    // These two values anchor the drag and stay fixed until the next press. Each move is measured
    // from them and not from the move before, so rounding does not add up.
    m_ptLastMouse = pt;
    m_nLastScrollPos = m_nScrollPos;
  } else {
    PageTowards(pt);
  }
  AfterScroll();
  if (m_bMouseStatusNotify)
    Notify(event.type == UIEVENT_BUTTONDOWN ? UINOTIFY_MOUSEDOWN : UINOTIFY_MOUSEDBLCLICK,
           reinterpret_cast<WPARAM>(&event.point), 0);
  // The same timer applies drags and repeats held presses, so it is started for whatever part was
  // hit.
  if (m_pManager) m_pManager->SetTimer(this, UISCROLLBAR_TIMER_ID, UISCROLLBAR_TIMER_ELAPSE);
}

void CScrollBarUI::OnButtonUp() {
  m_nScrollRepeatDelay = 0;
  m_nLastScrollOffset = 0;
  if (m_pManager) m_pManager->KillTimer(this, UISCROLLBAR_TIMER_ID, false);
  bool changed = true;
  // A press marks one part at most, so the first match is the one to clear. After a press on the
  // track no bit is set and no repaint is needed.
  if (m_uThumbState & UISTATE_CAPTURED)
    m_uThumbState &= ~kThumbDragging;
  else if (m_uButton1State & kPartPushed)
    m_uButton1State &= ~kPartPushed;
  else if (m_uButton2State & kPartPushed)
    m_uButton2State &= ~kPartPushed;
  else
    changed = false;
  if (changed) Invalidate();
}

void CScrollBarUI::OnMouseMove(tagUIEVENT& event) {
  const POINT pt = event.point;
  // A drag only records the offset here; OnTimer does the scrolling, so a burst of mouse moves
  // causes no more than one scroll per tick.
  if (m_uThumbState & UISTATE_CAPTURED) {
    const int thumbLength =
        m_bHorizontal ? m_rcThumb.right - m_rcThumb.left : m_rcThumb.bottom - m_rcThumb.top;
    const int thickness = m_bHorizontal ? GetFixedHeight() : GetFixedWidth();
    const int track =
        Length() - thumbLength - (m_bShowButton1 ? thickness : 0) - (m_bShowButton2 ? thickness : 0);
    // Scales mouse travel to range units by the distance the thumb can move. With length 200, a
    // thumb of 42 and two buttons of 16, the track is 126, so 21 pixels in a range of 600 make an
    // offset of 100. A thumb with no room to move gives 0.
    m_nLastScrollOffset = track < 1 ? 0 : MulDivTrunc(Along(pt) - Along(m_ptLastMouse), m_nRange, track);
  } else if (IsEnabled()) {
    struct Part {
      UINT* state;
      const RECT* rect;
    };
    const Part parts[] = {
        {&m_uThumbState, &m_rcThumb}, {&m_uButton1State, &m_rcButton1}, {&m_uButton2State, &m_rcButton2}};
    const Part* hot = nullptr;
    for (const Part& part : parts)
      if (!hot && (*part.state & kPartHot)) hot = &part;
    // One part at most is lit by these moves. While a part is hot, a move only checks whether the
    // mouse has left it; the part now under the mouse lights up on the next move.
    if (hot) {
      if (!::PtInRect(hot->rect, pt)) {
        *hot->state &= ~kPartHot;
        Invalidate();
      }
    } else {
      for (const Part& part : parts) {
        if (!::PtInRect(part.rect, pt)) continue;
        *part.state |= kPartHot;
        Invalidate();
        break;
      }
    }
  }
  if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0);
}

void CScrollBarUI::OnTimer() {
  ++m_nScrollRepeatDelay;
  if (m_uThumbState & UISTATE_CAPTURED) {
    // The target is the position at the press plus the whole offset, so repeated ticks with a
    // still mouse ask for the same place.
    SetPosition(m_nLastScrollPos + m_nLastScrollOffset);
  } else {
    // A held press repeats only after five quiet ticks.
    if (m_nScrollRepeatDelay < 6) return;
    if (m_uButton1State & kPartPushed) {
      ScrollLine(false);
    } else if (m_uButton2State & kPartPushed) {
      ScrollLine(true);
    } else {
      // A timer event is not used for a mouse point, so the cursor is read afresh and turned from
      // screen to client coordinates, which the thumb's rectangle uses. Returning when PageTowards
      // does nothing ends the paging at the cursor without a further notification.
      POINT cursor = {};
      const HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
      if (!window || !::GetCursorPos(&cursor) || !::ScreenToClient(window, &cursor)) return;
      if (!PageTowards(cursor)) return;
    }
  }
  AfterScroll();
}

void CScrollBarUI::OnMouseEnter(tagUIEVENT& event) {
  if (IsEnabled()) {
    const POINT pt = event.point;
    if (m_bShowButton1 && ::PtInRect(&m_rcButton1, pt))
      m_uButton1State |= kPartHot;
    else if (m_bShowButton2 && ::PtInRect(&m_rcButton2, pt))
      m_uButton2State |= kPartHot;
    else if (::PtInRect(&m_rcThumb, pt))
      m_uThumbState |= kPartHot;
    // This bit covers the bar as a whole, whichever part was entered; PaintBk reads it for the
    // background.
    m_uStatus |= UISTATE_HOT;
    Invalidate();
  }
  if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEENTER, event.wParam, event.lParam);
}

// Only the hot bits are cleared. The pushed and captured bits stay, so a drag or a held button
// goes on while the mouse is outside the bar.
void CScrollBarUI::OnMouseLeave(tagUIEVENT& event) {
  if (IsEnabled()) {
    m_uButton1State &= ~kPartHot;
    m_uButton2State &= ~kPartHot;
    m_uThumbState &= ~kPartHot;
    m_uStatus &= ~UINT(UISTATE_HOT);
    Invalidate();
  }
  if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
}

// ---- attributes ----

bool CScrollBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The table is built once and shared by all bars; names that match no row go to the base class.
  // Rows act at once, so "range" has to be set before "value": while the range is still 0, any
  // value is cut to 0.
  static const tagATTRIBUTEROW<CScrollBarUI> kRows[] = {
      {L"button1normalimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton1NormalImage(v); }},
      {L"button1hotimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton1HotImage(v); }},
      {L"button1pushedimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton1PushedImage(v); }},
      {L"button1disabledimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton1DisabledImage(v); }},
      {L"button2normalimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton2NormalImage(v); }},
      {L"button2hotimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton2HotImage(v); }},
      {L"button2pushedimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton2PushedImage(v); }},
      {L"button2disabledimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetButton2DisabledImage(v); }},
      {L"thumbmargin", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbMargin(RectOf(v)); }},
      {L"thumbnormalimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbNormalImage(v); }},
      {L"thumbhotimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbHotImage(v); }},
      {L"thumbpushedimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbPushedImage(v); }},
      {L"thumbdisabledimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbDisabledImage(v); }},
      {L"thumbbackcolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbBackColor(ColorOf(v)); }},
      {L"thumbbordercolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbBorderColor(ColorOf(v)); }},
      {L"railmargin", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailMargin(RectOf(v)); }},
      {L"railnormalimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailNormalImage(v); }},
      {L"railhotimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailHotImage(v); }},
      {L"railpushedimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailPushedImage(v); }},
      {L"raildisabledimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailDisabledImage(v); }},
      {L"railbackcolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailBackColor(ColorOf(v)); }},
      {L"railbordercolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailBorderColor(ColorOf(v)); }},
      {L"bknormalimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetBkNormalImage(v); }},
      {L"bkhotimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetBkHotImage(v); }},
      {L"bkpushedimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetBkPushedImage(v); }},
      {L"bkdisabledimage", [](CScrollBarUI& b, const wchar_t* v) { b.SetBkDisabledImage(v); }},
      {L"horz", [](CScrollBarUI& b, const wchar_t* v) { b.SetHorizontal(BoolOf(v)); }},
      {L"show", [](CScrollBarUI& b, const wchar_t* v) { b.SetScrollBarShowType(v); }},
      {L"linesize", [](CScrollBarUI& b, const wchar_t* v) { b.SetLineSize(CKivString::GetIntValue(v)); }},
      {L"range", [](CScrollBarUI& b, const wchar_t* v) { b.SetScrollRange(CKivString::GetIntValue(v)); }},
      {L"value", [](CScrollBarUI& b, const wchar_t* v) { b.SetScrollPos(CKivString::GetIntValue(v)); }},
      {L"showbutton1", [](CScrollBarUI& b, const wchar_t* v) { b.SetShowButton1(BoolOf(v)); }},
      {L"showbutton2", [](CScrollBarUI& b, const wchar_t* v) { b.SetShowButton2(BoolOf(v)); }},
      {L"showrail", [](CScrollBarUI& b, const wchar_t* v) { b.SetShowRail(BoolOf(v)); }},
      {L"backbordercolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetBackBorderColor(ColorOf(v)); }},
      {L"buttonbordercolor", [](CScrollBarUI& b, const wchar_t* v) { b.SetButtonBorderColor(ColorOf(v)); }},
      {L"railbordersize", [](CScrollBarUI& b, const wchar_t* v) { b.SetRailBorderSize(RectOf(v)); }},
      {L"thumbbordersize", [](CScrollBarUI& b, const wchar_t* v) { b.SetThumbBorderSize(RectOf(v)); }},
      {L"backbordersize", [](CScrollBarUI& b, const wchar_t* v) { b.SetBackBorderSize(RectOf(v)); }},
      {L"buttonbordersize", [](CScrollBarUI& b, const wchar_t* v) { b.SetButtonBorderSize(RectOf(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

bool CScrollBarUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  // Answers for fewer names than SetAttribute takes: colors, margins, border sizes and "show", for
  // instance, are passed to the base class. Names are compared exactly, including their case.
  if (!name || !value) return false;
  struct ImageRow {
    const wchar_t* name;
    wchar_t* const* image;
  };
  // The indexes follow the order that PaintPartImage expects: normal, hot, pushed, disabled.
  const ImageRow images[] = {
      {L"button1normalimage", &m_pstrButton1Image[0]}, {L"button1hotimage", &m_pstrButton1Image[1]},
      {L"button1pushedimage", &m_pstrButton1Image[2]}, {L"button1disabledimage", &m_pstrButton1Image[3]},
      {L"button2normalimage", &m_pstrButton2Image[0]}, {L"button2hotimage", &m_pstrButton2Image[1]},
      {L"button2pushedimage", &m_pstrButton2Image[2]}, {L"button2disabledimage", &m_pstrButton2Image[3]},
      {L"thumbnormalimage", &m_pstrThumbImage[0]},     {L"thumbhotimage", &m_pstrThumbImage[1]},
      {L"thumbpushedimage", &m_pstrThumbImage[2]},     {L"thumbdisabledimage", &m_pstrThumbImage[3]},
      {L"railnormalimage", &m_pstrRailImage[0]},       {L"railhotimage", &m_pstrRailImage[1]},
      {L"railpushedimage", &m_pstrRailImage[2]},       {L"raildisabledimage", &m_pstrRailImage[3]},
      {L"bknormalimage", &m_pstrBackImages[0]},        {L"bkhotimage", &m_pstrBackImages[1]},
      {L"bkpushedimage", &m_pstrBackImages[2]},        {L"bkdisabledimage", &m_pstrBackImages[3]},
  };
  for (const ImageRow& row : images)
    if (::wcscmp(row.name, name) == 0) return GetXValue(value, static_cast<const wchar_t*>(*row.image));
  if (::wcscmp(name, L"horz") == 0) return GetXValue(value, m_bHorizontal);
  if (::wcscmp(name, L"showbutton1") == 0) return GetXValue(value, m_bShowButton1);
  if (::wcscmp(name, L"showbutton2") == 0) return GetXValue(value, m_bShowButton2);
  if (::wcscmp(name, L"linesize") == 0) return GetXValue(value, m_nLineSize);
  if (::wcscmp(name, L"range") == 0) return GetXValue(value, m_nRange);
  if (::wcscmp(name, L"value") == 0) return GetXValue(value, m_nScrollPos);
  return CControlUI::GetAttributeValue(name, value);
}

// Paints the vertical bar and then the horizontal one; either may be null.
void PaintShownScrollBars(const CControlUI& owner, CScrollBarUI* vertical, CScrollBarUI* horizontal,
                          CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  for (CScrollBarUI* bar : {vertical, horizontal}) {
    if (!bar || !bar->IsVisible()) continue;
    RECT rc = bar->GetRect();
    // With an origin, the bar's rectangle is converted first so that it is compared with rect in
    // the same coordinates. Paint still gets the full rect, since BeginPaint cuts it to the bar.
    if (origin) owner.ClientToControl(rc, origin);
    RECT overlap;
    if (::IntersectRect(&overlap, &rc, &rect)) bar->Paint(dc, rect, flag, origin);
  }
}

}  // namespace KivLib
