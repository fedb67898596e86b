/*
 * Runs a bar that resizes or hides a neighbouring control and paints itself by state. OnButtonDown
 * finds the two neighbours and starts either an icon press or a drag, recorded as status bits.
 * While the drag bit is set, mouse moves go to OnMouseMove, which resizes the neighbour chosen by
 * m_byResizeFlag; releasing a press over the icon flips m_bState and lets OnButtonClick apply it
 * as that neighbour's visibility. Painting picks images and icons by m_bState and the look by the
 * status bits, falling back to the normal look.
 */
#include "kivlib/control/SplitBarUI.h"

#include <cwchar>

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

const wchar_t* const kLookNames[UISPLITBAR_LOOKS] = {L"normal", L"hot", L"pushed", L"focused", L"disabled"};

// The look named between prefix and suffix ("buttonselhotcolor": "buttonsel", "color"); -1 for none.
int LookIndex(const wchar_t* name, const wchar_t* prefix, const wchar_t* suffix) {
  const size_t length = ::wcslen(name), head = ::wcslen(prefix), tail = ::wcslen(suffix);
  // The length test comes first, so that prefix and suffix cannot overlap and the suffix pointer
  // stays inside the name.
  if (length <= head + tail || ::wcsncmp(name, prefix, head) != 0 ||
      ::wcscmp(name + length - tail, suffix) != 0)
    return -1;
  for (int look = 0; look < UISPLITBAR_LOOKS; ++look) {
    const size_t size = ::wcslen(kLookNames[look]);
    // The middle must match in full: buttonselhotcolor has 17 characters, and without the 9 of
    // buttonsel and the 5 of color the 3 of hot remain.
    if (size == length - head - tail && ::wcsncmp(name + head, kLookNames[look], size) == 0) return look;
  }
  return -1;
}

// Fully opaque colours are copied; everything else, opaque black included, is blended.
bool BlendsOver(DWORD color) { return color <= 0xFF000000; }

}  // namespace

CSplitBarUI::CSplitBarUI()
    : m_bState(true),
      m_bDraggable(true),
      m_bButtonClick(false),
      m_byResizeFlag(1),
      m_ptDragPoint(),
      m_pstrImages(),
      m_dwColors(),
      m_dwButtonColors(),
      m_rcIconPadding(),
      m_nIconWidth(0),
      m_nIconHeight(0),
      m_pstrIcons(),
      m_pPrevious(nullptr),
      m_pNext(nullptr),
      m_bCursorSet(false) {}

// Every image and icon slot owns its text, so both sets are emptied here.
CSplitBarUI::~CSplitBarUI() {
  for (int set = 0; set < 2; ++set) {
    for (int look = 0; look < UISPLITBAR_LOOKS; ++look) {
      SetTextBuffer(&m_pstrImages[set][look], nullptr);
      SetTextBuffer(&m_pstrIcons[set][look], nullptr);
    }
  }
}

bool CSplitBarUI::IsClassID(UINT id) const { return id == UICLASSID_SPLITBAR; }

UINT CSplitBarUI::GetClassID() const { return UICLASSID_SPLITBAR; }

const wchar_t* CSplitBarUI::GetClass(int level) const {
  // The chain is spelled out and ends after level 1, without asking the base class.
  return level == 0 ? L"SplitBar" : level == 1 ? L"Control" : nullptr;
}

LPVOID CSplitBarUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SplitBar") == 0) return this;
  return CControlUI::GetInterface(name);
}

UINT CSplitBarUI::GetFlags() const { return IsEnabled() ? UINT(UIFLAG_SETCURSOR) : 0u; }

// ---- attributes ----

bool CSplitBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // LookIndex measures the name and needs it non-null.
  if (!name) return false;
  static const tagATTRIBUTEROW<CSplitBarUI> kRows[] = {
      {L"dragable",
       [](CSplitBarUI& b, const wchar_t* v) { b.EnableDrag(CKivString::GetBoolValue(v, false)); }},
      {L"buttonclick",
       [](CSplitBarUI& b, const wchar_t* v) { b.EnableButtonClick(CKivString::GetBoolValue(v, false)); }},
      {L"iconwidth",
       [](CSplitBarUI& b, const wchar_t* v) { b.m_nIconWidth = CKivString::GetIntValue(v, 0); }},
      {L"iconheight",
       [](CSplitBarUI& b, const wchar_t* v) { b.m_nIconHeight = CKivString::GetIntValue(v, 0); }},
      {L"iconpadding",
       [](CSplitBarUI& b, const wchar_t* v) { b.SetIconPadding(CKivString::GetRectValue(v)); }},
      {L"resizeflag",
       [](CSplitBarUI& b, const wchar_t* v) { b.SetResizeFlag(CKivString::GetByteValue(v, 0, 10)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  // The image, colour and icon families: a look name between a prefix and a suffix. The sel images
  // of the bar have no attribute.
  int look = LookIndex(name, L"", L"image");
  if (look >= 0) {
    SetTextBuffer(&m_pstrImages[0][look], value);
    return true;
  }
  struct Colors {
    const wchar_t* prefix;
    DWORD* set;
  };
  // The order of the families does not matter: no look name begins with button or sel, so a name
  // fits at most one prefix.
  for (const Colors& family : {Colors{L"", m_dwColors}, Colors{L"button", m_dwButtonColors[0]},
                               Colors{L"buttonsel", m_dwButtonColors[1]}}) {
    look = LookIndex(name, family.prefix, L"color");
    if (look < 0) continue;
    family.set[look] = CKivString::GetColorValue(value, 0);
    return true;
  }
  for (int set = 0; set < 2; ++set) {
    look = LookIndex(name, set == 0 ? L"" : L"sel", L"icon");
    if (look < 0) continue;
    SetTextBuffer(&m_pstrIcons[set][look], value);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

bool CSplitBarUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  const int look = LookIndex(name, L"", L"image");
  // An unset image is reported as empty text rather than as null.
  if (look >= 0) return GetXValue(value, m_pstrImages[0][look] ? m_pstrImages[0][look] : L"");
  if (IsTextEqual(name, L"normalicon")) return GetXValue(value, GetNormalIcon() ? GetNormalIcon() : L"");
  if (IsTextEqual(name, L"iconpadding")) return GetXValue(value, m_rcIconPadding);
  if (IsTextEqual(name, L"dragable")) return GetXValue(value, m_bDraggable);
  if (IsTextEqual(name, L"buttonclick")) return GetXValue(value, m_bButtonClick);
  return CControlUI::GetAttributeValue(name, value);
}

// ---- geometry ----

bool CSplitBarUI::IsParent(const wchar_t* kind) const { return m_pParent && m_pParent->GetInterface(kind); }

// A bar without a fixed size gets a thickness of 5 along its panel's direction; the other
// dimension stays 0 if it is not fixed.
SIZE CSplitBarUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  if (size.cx == 0 && IsParent(L"HorizPanel")) size.cx = 5;
  if (size.cy == 0 && IsParent(L"VertiPanel")) size.cy = 5;
  return size;
}

// Centres the icon, taking the bar's shorter side for a dimension that is not set, and then cuts
// the padding off. A bar from (100, 0) to (106, 200) gives a 6 by 6 icon from (100, 97) to (106,
// 103). A set size may exceed the bar: width 16 there spans 95 to 111.
RECT CSplitBarUI::IconRectIn(const RECT& rect) const {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int shorter = width < height ? width : height;
  const int w = m_nIconWidth != 0 ? m_nIconWidth : shorter;
  const int h = m_nIconHeight != 0 ? m_nIconHeight : shorter;
  const int x0 = (rect.left + rect.right - w) / 2, y0 = (rect.top + rect.bottom - h) / 2;
  return {x0 + m_rcIconPadding.left, y0 + m_rcIconPadding.top, x0 + w - m_rcIconPadding.right,
          y0 + h - m_rcIconPadding.bottom};
}

RECT CSplitBarUI::GetIconRect() const { return IconRectIn(m_rcItem); }

bool CSplitBarUI::FindNeighbours(CControlUI*& previous, CControlUI*& next) const {
  // Cleared first, so the early returns leave null. When only one sibling is found it stays set
  // although the result is false, so callers must go by the result.
  previous = next = nullptr;
  if (!m_pParent) return false;
  IPanelUI* panel = m_pParent;
  const int index = panel->GetControlIndex(const_cast<CSplitBarUI*>(this));
  if (index < 1 || m_pParent->GetLastControl(false) == this) return false;
  previous = panel->GetControlAt(index - 1, false);
  next = panel->GetControlAt(index + 1, false);
  return previous && next;
}

// ---- input ----

void CSplitBarUI::SetCursorOf(const wchar_t* cursor) { ::SetCursor(::LoadCursorW(nullptr, cursor)); }

void CSplitBarUI::DoEvent(tagUIEVENT& event) {
  // A bar closed to the mouse hands the whole range of mouse events to its parent.
  if (!m_bMouseEnabled && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_MOUSEMOVE:
      // A handler that returns true for the dragging notification takes the move over, and the bar
      // resizes nothing.
      if (IsStatus(UISPLITBAR_DRAGGING) && !Notify(UINOTIFY_SPLITBAR_DRAGGING, 0, 0))
        OnMouseMove(event.point);
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        // The first argument sets bits and the second clears them. The press and drag bits are
        // left alone, so a drag goes on when the pointer leaves the thin bar.
        SetStatus(0, UISTATE_HOT | UISTATE_PUSHED);
        Invalidate();
      }
      // The arrow comes back only if the bar had set a cursor of its own, and not during a drag,
      // which keeps the resize cursor.
      if (m_bCursorSet && !IsStatus(UISPLITBAR_DRAGGING)) {
        m_bCursorSet = false;
        SetCursorOf(IDC_ARROW);
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        SetStatus(UISTATE_HOT, 0);
        Invalidate();
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_BUTTONDOWN:
      OnButtonDown(event);
      return;
    case UIEVENT_BUTTONUP:
      OnButtonUp(event);
      return;
    case UIEVENT_SETCURSOR:
      OnSetCursor(event);
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CSplitBarUI::OnButtonDown(const tagUIEVENT& event) {
  if (!IsEnabled()) return;
  CControlUI *previous, *next;
  // Without a control on both sides the bar neither drags nor acts as a button.
  if (!FindNeighbours(previous, next)) return;
  // Kept for the moves and the click that follow; OnMouseMove and OnButtonClick do nothing without
  // them.
  m_pPrevious = previous;
  m_pNext = next;
  const RECT icon = GetIconRect();
  // The button goes before the drag. With button clicks turned off, the icon area drags like the
  // rest of the bar.
  if (m_bButtonClick && ::PtInRect(&icon, event.point)) {
    SetStatus(UISTATE_PUSHED | UISPLITBAR_BUTTONPRESSED, 0);
    Invalidate();
    Notify(UINOTIFY_SPLITBAR_BUTTONDOWN, 0, 0);
    if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEDOWN, reinterpret_cast<WPARAM>(&event.point), 0);
  } else if (m_bDraggable) {
    m_ptDragPoint = event.point;
    SetStatus(UISPLITBAR_DRAGGING, 0);
  }
}

void CSplitBarUI::OnButtonUp(const tagUIEVENT& event) {
  if (IsStatus(UISPLITBAR_BUTTONPRESSED)) {
    SetStatus(0, UISTATE_PUSHED | UISPLITBAR_BUTTONPRESSED);
    const RECT icon = GetIconRect();
    // Releasing outside the icon cancels the click; the pressed bits are already cleared by then.
    if (m_bButtonClick && ::PtInRect(&icon, event.point)) {
      Notify(UINOTIFY_SPLITBAR_BUTTONUP, 0, 0);
      // Flipped before the notification, so a handler and OnButtonClick both see the new state. A
      // handler that returns true keeps OnButtonClick from running. The state starts true, so the
      // first click makes it false and hides the neighbour.
      m_bState = !m_bState;
      if (!Notify(UINOTIFY_SPLITBAR_STATECHANGED, m_bState ? 1 : 0, 0)) OnButtonClick();
    }
  } else if (IsStatus(UISPLITBAR_DRAGGING)) {
    // The pointers serve one drag only; the next press looks the neighbours up again.
    m_pPrevious = m_pNext = nullptr;
    SetStatus(0, UISPLITBAR_DRAGGING);
  }
}

void CSplitBarUI::OnSetCursor(const tagUIEVENT& event) {
  CControlUI *previous, *next;
  if (!FindNeighbours(previous, next)) return;
  const bool horizontal = IsParent(L"HorizPanel");
  if (!horizontal && !IsParent(L"VertiPanel")) {
    m_bCursorSet = false;
    SetCursorOf(IDC_ARROW);
    return;
  }
  m_bCursorSet = true;
  const RECT icon = GetIconRect();
  if (::PtInRect(&icon, event.point)) {
    SetCursorOf(IDC_HAND);
  } else if (m_bDraggable) {
    SetCursorOf(horizontal ? IDC_SIZEWE : IDC_SIZENS);
  } else {
    // The cursor is left as it is, and the flag tells the leave event that there is nothing to
    // restore.
    m_bCursorSet = false;
  }
}

void CSplitBarUI::OnMouseMove(POINT point) {
  // Resize flags other than 1 (the previous neighbour) and 2 (the next one) turn resizing off.
  if (!m_pParent || !m_pPrevious || !m_pNext || (m_byResizeFlag != 1 && m_byResizeFlag != 2)) return;
  const bool horizontal = IsParent(L"HorizPanel");
  const LONG coordinate = horizontal ? point.x : point.y;
  // A reference into m_ptDragPoint, so the corrections below change the member itself.
  LONG& dragCoordinate = horizontal ? m_ptDragPoint.x : m_ptDragPoint.y;
  if (coordinate == dragCoordinate) return;
  CControlUI* neighbour = m_byResizeFlag == 1 ? m_pPrevious : m_pNext;
  const int size = horizontal ? neighbour->GetWidth() : neighbour->GetHeight();
  const int low = horizontal ? neighbour->GetMinWidth() : neighbour->GetMinHeight();
  const int high = horizontal ? neighbour->GetMaxWidth() : neighbour->GetMaxHeight();
  // The previous neighbour grows as the bar moves on, the next one as it moves back. When a limit
  // stops it, the drag point moves only as far as the size did, so the pointer must come back.
  const int grow = m_byResizeFlag == 1 ? int(coordinate - dragCoordinate) : int(dragCoordinate - coordinate);
  const int direction = m_byResizeFlag == 1 ? 1 : -1;
  int newSize = size + grow;
  if (grow > 0) {
    // At the limit already: the drag point stays where it is and no layout is run.
    if (size == high) return;
    if (newSize > high) {
      newSize = high;
      // With flag 1, size 100, maximum 120 and a drag from 300 to 350, the size stops at 120 and
      // the drag point at 320. Growth is refused until the pointer is back below 320, and at 310
      // the size becomes 110. With flag 2 the direction is -1 and the point moves the other way.
      dragCoordinate += direction * (high - size);
    } else {
      m_ptDragPoint = point;
    }
  } else {
    if (size == low) return;
    if (newSize < low) {
      newSize = low;
      // The mirror case at the minimum: size 100, minimum 80 and a drag from 300 to 250 with flag
      // 1 give size 80 and drag point 280.
      dragCoordinate -= direction * (size - low);
    } else {
      m_ptDragPoint = point;
    }
  }
  if (horizontal)
    neighbour->SetFixedWidth(newSize);
  else
    neighbour->SetFixedHeight(newSize);
  if (m_byResizeFlag == 1)
    m_pParent->UpdateParentPos(true);
  else
    m_pParent->UpdateControlPos(true);
}

void CSplitBarUI::OnButtonClick() {
  if (!m_pParent || !m_pPrevious || !m_pNext) return;
  CControlUI* neighbour = m_byResizeFlag == 1 ? m_pPrevious : m_byResizeFlag == 2 ? m_pNext : nullptr;
  if (!neighbour) return;
  neighbour->SetVisible(m_bState);
  m_pParent->UpdateControlPos(true);
}

// ---- painting ----

int CSplitBarUI::ActiveLook() const {
  if (IsStatus(UISTATE_PUSHED)) return UISPLITBAR_PUSHED;
  if (IsStatus(UISTATE_HOT)) return UISPLITBAR_HOT;
  if (IsStatus(UISTATE_FOCUSED)) return UISPLITBAR_FOCUSED;
  return -1;
}

bool CSplitBarUI::DrawLook(CMemDC* dc, wchar_t** image, const RECT& dest) {
  if (IsBufferEmpty(*image)) return false;
  if (DrawImage(dc->GetHDC(), *image, dest, m_rcPaint, 255)) return true;
  // The argument is the address of the member's slot, so this empties the member itself and later
  // paints go straight to the fallback.
  SetTextBuffer(image, nullptr);
  return false;
}

bool CSplitBarUI::FillLook(CMemDC* dc, const RECT& rect, DWORD color) {
  // Colour 0 means none and lets the caller fall back. A set colour returns true even when nothing
  // of rect needs painting, so no second fill follows.
  if (color == 0) return false;
  RECT fill;
  if (::IntersectRect(&fill, &rect, &m_rcPaint)) dc->FillPixelColor(fill, color, BlendsOver(color));
  return true;
}

void CSplitBarUI::PaintStatus(CMemDC* dc, const RECT& rect, bool flag) {
  if (!dc) return;
  // Brings the focus and disabled bits into line with the control's flags before a look is chosen
  // from them.
  m_uStatus = m_bFocused ? m_uStatus | UISTATE_FOCUSED : m_uStatus & ~UINT(UISTATE_FOCUSED);
  m_uStatus = m_bEnabled ? m_uStatus & ~UINT(UISTATE_DISABLED) : m_uStatus | UISTATE_DISABLED;
  wchar_t** images = m_pstrImages[m_bState ? 0 : 1];
  bool painted = false;
  if (!m_bEnabled) {
    if (!IsBufferEmpty(images[UISPLITBAR_DISABLED]))
      painted = DrawLook(dc, &images[UISPLITBAR_DISABLED], rect);
    else
      painted = FillLook(dc, rect, m_dwColors[UISPLITBAR_DISABLED]);
  } else {
    const int look = ActiveLook();
    if (look >= 0) {
      // If the look's image fails to draw, this paint falls through to the normal look. DrawLook
      // has emptied the slot, so the next paint uses the look's colour instead.
      painted = !IsBufferEmpty(images[look]) ? DrawLook(dc, &images[look], rect)
                                             : FillLook(dc, rect, m_dwColors[look]);
    }
  }
  if (!painted && !DrawLook(dc, &images[UISPLITBAR_NORMAL], rect))
    FillLook(dc, rect, m_dwColors[UISPLITBAR_NORMAL]);
  // Painted last, so that the icon lies on top of the bar.
  PaintIcon(dc, rect, flag);
}

void CSplitBarUI::PaintIcon(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  const RECT icon = IconRectIn(rect);
  // The icons pair the other way round from the bar's images.
  const int set = m_bState ? 1 : 0;
  wchar_t** icons = m_pstrIcons[set];
  const DWORD* colors = m_dwButtonColors[set];
  if (!m_bEnabled) {
    if (DrawLook(dc, &icons[UISPLITBAR_DISABLED], icon)) return;
    if (FillLook(dc, icon, colors[UISPLITBAR_DISABLED])) return;
    // Only a bar in state true has this extra step: without a disabled colour in the sel set it
    // borrows the one from the plain set.
    if (m_bState && FillLook(dc, icon, m_dwButtonColors[0][UISPLITBAR_DISABLED])) return;
  } else {
    const int look = ActiveLook();
    // Unlike the bar itself, a failed icon image falls back to the same look's colour at once, and
    // only then to the normal look below.
    if (look >= 0 && (DrawLook(dc, &icons[look], icon) || FillLook(dc, icon, colors[look]))) return;
  }
  if (!DrawLook(dc, &icons[UISPLITBAR_NORMAL], icon)) FillLook(dc, icon, colors[UISPLITBAR_NORMAL]);
}

}  // namespace KivLib
