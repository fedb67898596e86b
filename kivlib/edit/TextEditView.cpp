// The text editor's view: the text view rectangle, scroll ranges and offsets, following the caret,
// the caret itself, events and painting.
#include <algorithm>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/ImeComposition.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

// A missing bar counts as not shown, so callers can pass either scroll bar member without a check
// of their own.
bool IsShown(const CScrollBarUI* bar) { return bar && bar->IsScrollBarShow(); }

// How far the ink of the first count characters of a line reaches past their measured width, as
// the arm of a last 'f' or the tail of an italic letter does. The characters are drawn as the
// memory DC draws the line, from the line's start so that every glyph keeps its place, on a
// surface with room to their right, and the ink is read back: neither the face's ABC widths nor
// one glyph drawn alone tell where the rendering puts the last column.
int InkOverhang(CMemDC* dc, CKivFont* font, const wchar_t* text, int count, int width, UINT format,
                DRAWTEXTPARAMS* params) {
  const HDC hdc = dc->GetHDC();
  const HFONT handle = font ? font->GetHFONT(hdc) : nullptr;
  // Without a font handle, characters or a usable width the overhang is 0, and the highlight then
  // simply ends at the measured width.
  if (!handle || count <= 0 || width < 0) return 0;
  TEXTMETRICW metrics = {};
  {
    CGdiSelection selection(hdc, handle);
    if (!::GetTextMetricsW(hdc, &metrics)) return 0;
  }
  // The surface holds the measured width, one widest character and one spare column. A width of 50
  // with a widest character of 20 gives 71 columns, of which 50 to 70 are searched for ink.
  const int room = width + metrics.tmMaxCharWidth + 1;
  const int height = metrics.tmHeight;
  CMemDC surface;
  if (height <= 0 || !surface.Create(hdc, UINT(room), UINT(height)) || !surface.GetBits()) return 0;
  // The search below takes any non-zero alpha for ink, so the surface must start out empty.
  surface.ClearBitmap();
  const RECT all = {0, 0, room, height};
  surface.DrawAlphaLineText(all, all, text, count, 0, 0xFFFFFFFF, font, format, 0, 0, params);
  const DWORD* pixels = reinterpret_cast<const DWORD*>(surface.GetBits());
  // Columns are searched from the right edge inwards, so the first one holding ink is the
  // farthest. With a width of 50 and the last ink in column 52 the result is 52 + 1 - 50 = 3 extra
  // columns.
  for (int x = room - 1; x >= width; --x)
    for (int y = 0; y < height; ++y)
      if (pixels[size_t(y) * size_t(room) + size_t(x)] >> 24) return x + 1 - width;
  return 0;
}

}  // namespace

bool CTextEditUI::IsLayered() const { return m_pManager && m_pManager->IsLayeredWindow(); }

DWORD CTextEditUI::CaretColorRule() const {
  // A colour of 0 means not set: the caret's own colour wins, then the text colour, then opaque
  // black.
  if (m_dwCaretColor) return m_dwCaretColor;
  return m_dwTextColor ? m_dwTextColor : 0xFF000000;
}

int CTextEditUI::ScrollRangeOf(bool horizontal) const {
  const CScrollBarUI* bar = horizontal ? m_pHorizontalScrollBar : m_pVerticalScrollBar;
  return bar ? bar->GetScrollRange() : 0;
}

// ---- geometry ----

void CTextEditUI::SetRect(const RECT& rect) {
  CPanelUI::SetRect(rect);
  // The order matters: RefreshScrollRange ends by updating the text view rectangle, and
  // RefreshCaretRect(true) decides against that rectangle how far to scroll, so the caret comes
  // last.
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

bool CTextEditUI::UpdatePos(const int& dx, const int& dy) {
  if (!CPanelUI::UpdatePos(dx, dy)) return false;
  // The caret rectangle is kept relative to the text area, so a move does not change it. Only its
  // place in the window has to be worked out again from the moved item rectangle.
  SetCaretPos();
  UpdateTextViewRect();
  return true;
}

SIZE CTextEditUI::EstimateSize(SIZE) {
  SIZE size = {m_nFixedWidth, m_nFixedHeight};
  // A height is estimated only when none is fixed. It is one text line plus the vertical padding:
  // a font height of 16 with 4 above and 4 below gives 24.
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    CKivFont* font = GetFont();
    HDC dc = GetMeasureTextDC();
    if (font && dc)
      size.cy = font->GetTextMetricHeight(dc);
    else if (m_pResourceManager)
      size.cy = m_pResourceManager->GetDefaultTextMetricHeight(dc);
    size.cy += m_rcTextPadding.top + m_rcTextPadding.bottom;
  }
  return size;
}

void CTextEditUI::UpdateTextViewRect() {
  // An empty item rectangle leaves the last text view in place instead of turning it inside out by
  // the padding.
  if (::IsRectEmpty(&m_rcItem)) return;
  RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
             m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  // A bar takes room only while it is shown. An item from 0 to 200 with a padding of 5 and a
  // vertical bar of 16 gives a view from 5 to 179.
  if (IsShown(m_pVerticalScrollBar)) rc.right -= m_pVerticalScrollBar->GetVertScrollBarWidth();
  if (IsShown(m_pHorizontalScrollBar)) rc.bottom -= m_pHorizontalScrollBar->GetHorzScrollBarHeight();
  m_rcTextView = rc;
}

void CTextEditUI::RefreshScrollRange() {
  CScrollBarUI* vbar = m_pVerticalScrollBar;
  CScrollBarUI* hbar = m_pHorizontalScrollBar;
  const int viewWidth = GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right;
  const int viewHeight = GetHeight() - m_rcTextPadding.top - m_rcTextPadding.bottom;
  // The range is the part of the content that does not fit: 500 pixels of content in a view of 300
  // leave 200 to scroll. Zero or less means that everything fits. A direction without a bar has no
  // range.
  int v = vbar ? int(m_dwContentHeight) - viewHeight : 0;
  int h = hbar ? int(m_dwContentWidth) - viewWidth : 0;
  // Only with both bars present are the two ranges worked out together, from the vertical bar's
  // width and the horizontal bar's height.
  if (vbar && hbar) BalanceScrollRanges(h, v, vbar->GetFixedWidth(), hbar->GetFixedHeight());
  if (hbar) hbar->SetScrollRange(h > 0 ? h : 0);
  if (vbar) vbar->SetScrollRange(v > 0 ? v : 0);
  // The shown state is read after both ranges are set, so the placing below and the text view go
  // by the bars as they stand under the new ranges.
  const bool vShown = IsShown(vbar);
  const bool hShown = IsShown(hbar);
  // Each bar stops short of the corner by the other's thickness whenever the other bar exists,
  // whether or not it is shown.
  if (hShown)
    hbar->SetRect({m_rcItem.left, m_rcItem.bottom - hbar->GetFixedHeight(),
                   m_rcItem.right - (vbar ? vbar->GetFixedWidth() : 0), m_rcItem.bottom});
  if (vShown)
    vbar->SetRect({m_rcItem.right - vbar->GetFixedWidth(), m_rcItem.top, m_rcItem.right,
                   m_rcItem.bottom - (hbar ? hbar->GetFixedHeight() : 0)});
  UpdateTextViewRect();
}

void CTextEditUI::RefreshScrollPos(bool horizontal, bool vertical) {
  // This passes the stored offsets on to the bars and does not read anything back, unlike
  // SetScrollPos, which stores what the bars return.
  if (horizontal && IsShown(m_pHorizontalScrollBar)) m_pHorizontalScrollBar->SetScrollPos(int(m_dwScrollX));
  if (vertical && IsShown(m_pVerticalScrollBar)) m_pVerticalScrollBar->SetScrollPos(int(m_dwScrollY));
}

void CTextEditUI::SetScrollPos(long cx, long cy) {
  // The offset stored is the position the bar returns, not the one asked for. A direction without
  // a bar keeps its offset.
  if (m_pHorizontalScrollBar) m_dwScrollX = DWORD(m_pHorizontalScrollBar->SetScrollPos(int(cx)));
  if (m_pVerticalScrollBar) m_dwScrollY = DWORD(m_pVerticalScrollBar->SetScrollPos(int(cy)));
  RefreshScrollPos(true, true);
  // The caret rectangle is only moved along here. Following the caret would undo a scroll that
  // takes it out of view.
  RefreshCaretRect(false);
}

void CTextEditUI::SetScrollPos(SIZE pos) { SetScrollPos(pos.cx, pos.cy); }

// ---- following the caret ----

int CTextEditUI::RefreshScrollXPos() {
  const tagTEXTEDITLINE* line = GetLine(m_caret.line);
  const float W = float(m_rcTextView.right - m_rcTextView.left);
  const int X = int(m_dwScrollX);
  const int o = GetLineTextLeftOffset(line);
  const int c = m_caret.x;
  const int L = line ? line->rcText.right - line->rcText.left : 0;
  // r is the caret's distance from the left edge of the view under the current offset; the tenths
  // of the view width W below decide whether the text has to move.
  const float r = float(c - X + o);
  // At the start of a line the result is the smaller of the current offset and the line's left
  // offset, so the line's beginning is not scrolled away.
  if (c == 0) return X < o ? X : o;
  // While the caret is in the middle eight tenths of the view nothing moves, which keeps the text
  // still during ordinary typing.
  if (r > 0.1f * W && r < 0.9f * W) return X;
  // A caret left of the view is brought to three tenths of the width. With W 200, o 0, X 300 and c
  // 250, r is -50 and the new offset 190, which puts the caret 60 pixels in. A caret still visible
  // in the first tenth moves the text back by three tenths from the current offset instead.
  if (r <= 0.1f * W) {
    const float v = r < 0 ? float(c) : float(X);
    return v > 0.3f * W ? int(v - 0.3f * W + float(o)) : o;
  }
  // Past the right edge, a line that goes on for more than three tenths of the view puts the caret
  // at about seven tenths: W 200, c 500 and L 1000 give 360. Otherwise the line's end is set at
  // the right edge: L 520 gives 320.
  if (r >= W) return float(L) > float(c) + 0.3f * W ? int(float(c) - W + 0.3f * W) : int(float(o + L) - W);
  // In the last tenth the text moves on by a tenth of the view, but only if at least that much of
  // the line follows the caret.
  return float(L + o) >= float(c + o) + 0.1f * W ? int(float(X) + 0.1f * W) : X;
}

int CTextEditUI::RefreshScrollYPos() {
  const tagTEXTEDITLINE* line = GetLine(m_caret.line);
  const int Y = int(m_dwScrollY);
  const int H = m_rcTextView.bottom - m_rcTextView.top;
  const int t = line ? line->top : 0;
  const int h = GetTextLineHeight();
  // Only the least movement is made: a line above the view becomes its top line, and one below is
  // aligned to the bottom edge. With H 100, Y 0, t 150 and h 20 the offset becomes 70.
  if (t < Y) return t;
  if (Y + H < t + h) return t + h - H;
  return Y;
}

void CTextEditUI::RefreshCaretRect(bool scroll) {
  if (!m_bTextSelect) return;
  if (scroll) {
    CScrollBarUI* hbar = m_pHorizontalScrollBar;
    CScrollBarUI* vbar = m_pVerticalScrollBar;
    // A direction with no bar or nothing to scroll goes back to 0, so an offset left from longer
    // content does not linger. Negative results are raised to 0 before they go into the unsigned
    // members.
    const int x = hbar && hbar->GetScrollRange() ? RefreshScrollXPos() : 0;
    m_dwScrollX = DWORD(x > 0 ? x : 0);
    const int y = vbar && vbar->GetScrollRange() ? RefreshScrollYPos() : 0;
    m_dwScrollY = DWORD(y > 0 ? y : 0);
    RefreshScrollPos(true, true);
  }
  const tagTEXTEDITLINE* line = GetLine(m_caret.line);
  if (!line) return;
  const int height = GetTextLineHeight();
  // The rectangle is relative to the padded text area and already has the scroll offsets taken
  // off; SetCaretPos adds the item's origin and the padding.
  m_rcCaret.left = GetLineTextLeftOffset(line) + m_caret.x - int(m_dwScrollX);
  m_rcCaret.right = m_rcCaret.left + 1;
  const int top = line->top - int(m_dwScrollY);
  // A line with text takes the caret's top and bottom from its text rectangle, limited to the line
  // height. An empty line has no text to go by and uses the line padding instead.
  if (line->length) {
    m_rcCaret.top = top + (line->rcText.top >= 0 ? line->rcText.top : 0);
    m_rcCaret.bottom = top + (height < line->rcText.bottom ? height : line->rcText.bottom);
  } else if (m_nLinePadding > 0) {
    m_rcCaret.top = top + m_nLinePadding;
    m_rcCaret.bottom = top + m_nLinePadding + height;
  } else {
    m_rcCaret.top = top;
    // The padding is zero or negative here, so subtracting it can only lengthen the caret: a
    // height of 16 and a padding of -2 give 18.
    m_rcCaret.bottom = top + height - m_nLinePadding;
  }
  if (m_bFocused) SetCaretPos();
}

// ---- line scrolling ----

void CTextEditUI::FinishLineScroll() {
  // False keeps the new offset; following the caret would scroll straight back to the caret's
  // line.
  RefreshCaretRect(false);
  RefreshScrollPos(true, true);
  Invalidate();
  SetCaretPos();
}

void CTextEditUI::LineScrollUp() {
  if (m_dwScrollY == 0) return;
  const int height = GetTextLineHeight();
  // The subtraction is done in int, because the unsigned offset would wrap: 10 less a line of 16
  // is -6 and becomes 0.
  const int y = int(m_dwScrollY) - height;
  m_dwScrollY = DWORD(y > 0 ? y : 0);
  FinishLineScroll();
}

void CTextEditUI::LineScrollDown() {
  const int view = m_rcTextView.bottom - m_rcTextView.top;
  const int content = int(m_dwContentHeight);
  const int y = int(m_dwScrollY);
  // Nothing is left below when the rest of the content from the current offset fits into the view.
  if (view >= content - y) return;
  const int height = GetTextLineHeight();
  // The last step is shortened to end exactly at the content's end. With content 500, view 200, a
  // line of 30 and offset 280, the 220 left are less than 230, so the offset becomes 300 and not
  // 310.
  m_dwScrollY = DWORD(content - y < height + view ? content - view : y + height);
  FinishLineScroll();
}

void CTextEditUI::LineScrollLeft() {
  TEXTMETRICW tm;
  // A sideways step is the font's average character width, so without a font or its metrics there
  // is no scrolling.
  if (m_dwScrollX == 0 || !GetFont() || !GetMetrics(tm)) return;
  const int x = int(m_dwScrollX) - tm.tmAveCharWidth;
  m_dwScrollX = DWORD(x > 0 ? x : 0);
  FinishLineScroll();
}

void CTextEditUI::LineScrollRight() {
  TEXTMETRICW tm;
  const int view = m_rcTextView.right - m_rcTextView.left;
  const int content = int(m_dwContentWidth);
  const int x = int(m_dwScrollX);
  if (view >= content - x || !GetFont() || !GetMetrics(tm)) return;
  const int step = tm.tmAveCharWidth;
  m_dwScrollX = DWORD(content - x < step + view ? content - view : x + step);
  FinishLineScroll();
}

// ---- the caret ----

void CTextEditUI::SetCaretColor(DWORD color) {
  m_dwCaretColor = color;
  CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr;
  // The window's caret is shared between controls, so it is recoloured only while this control
  // owns it. Otherwise the new colour is used at the next OnShowCaret.
  if (caret && caret->GetOwner() == this) caret->SetColor(CaretColorRule());
}

bool CTextEditUI::SetCaretPos() {
  if (!m_pManager || !m_bTextSelect) return false;
  const POINT at = {m_rcItem.left + m_rcTextPadding.left + m_rcCaret.left,
                    m_rcItem.top + m_rcTextPadding.top + m_rcCaret.top};
  const int height = m_rcCaret.bottom - m_rcCaret.top;
  if (IsLayered()) {
    // In a layered window the caret is drawn by the library, and a control that does not hold it
    // must not move it.
    if (!HoldsDrawnCaret(this)) return false;
    if (::IsRectEmpty(&m_rcItem)) return true;
    // An empty caret rectangle falls back to the line height, so the drawn caret does not vanish.
    PlaceDrawnCaret(this, at, height ? height : GetTextLineHeight(), m_rcPaint);
  } else {
    const RECT box = {at.x, at.y, at.x + m_textCaret.nWidth, at.y + height};
    PlaceSystemCaret(m_pManager->GetPaintWindow(), m_textCaret, box, m_rcPaint, false);
  }
  // Read-only text takes no input, so the input method's window is not moved along with its caret.
  if (!m_bReadOnly) FollowCaretWithIme(this);
  return true;
}

void CTextEditUI::OnShowCaret() {
  if (!m_pManager) return;
  // The height comes from the caret rectangle, so RefreshCaretRect has to run first, as the focus
  // event does.
  m_textCaret.nHeight = m_rcCaret.bottom - m_rcCaret.top;
  ShowTextCaret(this, m_textCaret, IsLayered(), CaretColorRule(),
                [](CControlUI* owner) { static_cast<CTextEditUI*>(owner)->SetCaretPos(); });
}

void CTextEditUI::OnHideCaret() { HideTextCaret(this, m_textCaret, IsLayered()); }

void CTextEditUI::OnPaintCaret() {
  // The control is repainted only when BlinkDrawnCaret reports true and text selection is on, not
  // at every timer tick.
  if (m_bTextSelect && BlinkDrawnCaret(this, m_textCaret)) Invalidate();
}

// ---- events ----

void CTextEditUI::ScrollWhileDragging(POINT point) {
  // Dragging outside the view pulls the text along by the distance the pointer is outside it.
  CScrollBarUI* hbar = m_pHorizontalScrollBar;
  CScrollBarUI* vbar = m_pVerticalScrollBar;
  const RECT& view = m_rcTextView;
  if (hbar) {
    // The text is pulled only while there is something left to scroll that way. With the view's
    // left edge at 10, the pointer at 4 and an offset of 50, the new offset asked for is 44.
    int x = int(m_dwScrollX);
    if (point.x < view.left && x > 0)
      x += point.x - view.left;
    else if (point.x > view.right && x < hbar->GetScrollRange())
      x += point.x - view.right;
    if (x != int(m_dwScrollX)) m_dwScrollX = DWORD(hbar->SetScrollPos(x));
  }
  if (vbar) {
    int y = int(m_dwScrollY);
    if (point.y < view.top && y > 0)
      y += point.y - view.top;
    else if (point.y > view.bottom && y < vbar->GetScrollRange())
      y += point.y - view.bottom;
    if (y != int(m_dwScrollY)) m_dwScrollY = DWORD(vbar->SetScrollPos(y));
  }
}

void CTextEditUI::DoEvent(tagUIEVENT& event) {
  // This relies on the mouse events being numbered without a break from UIEVENT_MOUSEMOVE to
  // UIEVENT_SCROLLWHEEL. A control closed to the mouse hands them to its parent.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && (!IsEnabled() || !IsMouseEnabled())) {
    DoParentEvent(event);
    return;
  }
  const bool inView = ::PtInRect(&m_rcTextView, event.point) != FALSE;
  switch (event.type) {
    case UIEVENT_MOUSEMOVE:
      if (IsEnabled() && m_bLButtonDown) {
        // The scrolling comes first, so that the selection is extended against the offsets the
        // user is about to see.
        if (!inView) ScrollWhileDragging(event.point);
        if (m_bTextSelect) OnMouseMoved(event.point);
        Invalidate();
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        m_uStatus &= ~UINT(UISTATE_HOT);
        Invalidate();
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uStatus |= UISTATE_HOT;
        Invalidate();
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled() && inView) {
        OnLButtonDown(event.point);
        // A drag starts only with a press inside the text view, but a release anywhere ends it.
        m_bLButtonDown = true;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bLButtonDown = false;
      return;
    case UIEVENT_DBLCLICK:
      if (IsEnabled() && inView) {
        // Without text selection there is no word to select, so the second click counts as another
        // press.
        if (m_bTextSelect)
          OnMouseDoubleClick(event.point);
        else
          OnLButtonDown(event.point);
        Invalidate();
      }
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      m_uStatus = 0;
      OnHideCaret();
      Invalidate();
      break;
    case UIEVENT_SETFOCUS:
      // The flag must be set before RefreshCaretRect, which places the caret only when focused,
      // and OnShowCaret then needs the height worked out there.
      m_bFocused = true;
      RefreshCaretRect(true);
      OnShowCaret();
      m_uStatus |= UISTATE_FOCUSED;
      Invalidate();
      break;
    case UIEVENT_KEYDOWN: {
      using KeyAction = void (CTextEditUI::*)();
      struct KeyRow {
        UINT key;
        KeyAction action;
      };
      static const KeyRow kControlKeys[] = {{'A', &CTextEditUI::OnSelectAll},
                                            {'C', &CTextEditUI::OnCopy},
                                            {'V', &CTextEditUI::OnPaste},
                                            {'X', &CTextEditUI::OnCut}};
      static const KeyRow kKeys[] = {
          {VK_BACK, &CTextEditUI::OnKeyBack},    {VK_RETURN, &CTextEditUI::OnKeyReturn},
          {VK_END, &CTextEditUI::EndRight},      {VK_HOME, &CTextEditUI::HomeLeft},
          {VK_LEFT, &CTextEditUI::LineLeft},     {VK_UP, &CTextEditUI::LineUp},
          {VK_RIGHT, &CTextEditUI::LineRight},   {VK_DOWN, &CTextEditUI::LineDown},
          {VK_DELETE, &CTextEditUI::OnKeyDelete}};
      // With Ctrl only the clipboard keys; any other key goes on to the panel.
      const bool control = (event.keyState & UIKEY_CONTROL) != 0;
      const KeyRow* rows = control ? kControlKeys : kKeys;
      const size_t count = control ? sizeof(kControlKeys) / sizeof(KeyRow) : sizeof(kKeys) / sizeof(KeyRow);
      for (size_t i = 0; i < count; ++i) {
        // Keys are compared as virtual key codes, which for letters are the capital letters, so
        // Shift and Caps Lock make no difference.
        if (rows[i].key != UINT(event.key)) continue;
        (this->*rows[i].action)();
        event.handled = true;
        return;
      }
      break;
    }
    case UIEVENT_SCROLLWHEEL:
      // A wParam of 0 scrolls up and 1 scrolls down by one line; any other value goes on to the
      // panel.
      if (event.wParam == 0) {
        LineScrollUp();
        return;
      }
      if (event.wParam == 1) {
        LineScrollDown();
        return;
      }
      break;
    case UIEVENT_CHAR:
      if (m_bReadOnly) return;
      if (OnChar(wchar_t(event.key))) event.handled = true;
      return;
    case UIEVENT_TIMER:
      if (event.wParam == UICARET_TIMERID) {
        OnPaintCaret();
        return;
      }
      break;
    default:
      break;
  }
  CPanelUI::DoEvent(event);
}

// ---- painting ----

void CTextEditUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT item = m_rcItem;
  if (origin) ClientToControl(item, origin);
  // The paint rectangle is stored in the member because the painters below and the caret placing
  // read it later. It is set even when there is no DC to paint into.
  if (!::IntersectRect(&m_rcPaint, &item, &paintRect) || !dc) return;
  HDC hdc = dc->GetHDC();
  HRGN old = ::CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only if the DC had a clip region. The copy is put back at the end;
  // without one, selecting null removes the clipping set here.
  const bool hadClip = ::GetClipRgn(hdc, old) == 1;
  ::IntersectClipRect(hdc, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right, m_rcPaint.bottom);
  // The painters get the control's rectangle in the DC's coordinates, as the base control gives
  // it, and clip to the paint rectangle: drawn into a bitmap of its own the control lies at 0, 0.
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  PaintStatus(dc, item, flag);
  PaintText(dc, item, flag);
  // The bars and the border come after the text, so they lie on top of it.
  PaintScrollBar(dc, m_rcPaint, flag, origin);
  DoPaintBorder(dc, m_rcPaint, flag, origin);
  ::SelectClipRgn(hdc, hadClip ? old : nullptr);
  ::DeleteObject(old);
}

void CTextEditUI::PaintScrollBar(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  PaintShownScrollBars(*this, m_pVerticalScrollBar, m_pHorizontalScrollBar, dc, rect, flag, origin);
}

bool CTextEditUI::PaintStatusImage(HDC dc, const RECT& rect) {
  if (m_bFocused)
    m_uStatus |= UISTATE_FOCUSED;
  else
    m_uStatus &= ~UINT(UISTATE_FOCUSED);
  if (!m_bEnabled)
    m_uStatus |= UISTATE_DISABLED;
  else
    m_uStatus &= ~UINT(UISTATE_DISABLED);
  // Disabled goes before focused, and focused before hot. The address of the member is kept so
  // that a failed image is released in the member it belongs to.
  wchar_t** image = nullptr;
  if (m_uStatus & UISTATE_DISABLED)
    image = &m_pstrDisabledImage;
  else if (m_uStatus & UISTATE_FOCUSED)
    image = &m_pstrFocusedImage;
  else if (m_uStatus & UISTATE_HOT)
    image = &m_pstrHotImage;
  if (image && *image) {
    if (DrawImage(dc, *image, rect, m_rcPaint, 255)) return true;
    // An image that cannot be drawn is not tried again.
    ReleaseBuffer(image);
  }
  // The normal image serves every state that has no image of its own or whose image failed. False
  // means that nothing was painted.
  if (!m_pstrNormalImage) return false;
  if (DrawImage(dc, m_pstrNormalImage, rect, m_rcPaint, 255)) return true;
  ReleaseBuffer(&m_pstrNormalImage);
  return false;
}

void CTextEditUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  if (dc) PaintStatusImage(dc->GetHDC(), rect);
}

void CTextEditUI::PaintStatus(HDC dc, const RECT& rect, bool) { PaintStatusImage(dc, rect); }

void CTextEditUI::PaintText(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || GetTextLength(false) == 0) return;
  // The text view is kept in the window's coordinates; rect is the control in the DC's.
  RECT view = m_rcTextView;
  ::OffsetRect(&view, rect.left - m_rcItem.left, rect.top - m_rcItem.top);
  RECT clip;
  if (!::IntersectRect(&clip, &view, &m_rcPaint)) return;
  const DWORD color = GetTextPaintColor();
  CKivFont* font = GetFont();
  const int height = GetTextLineHeight();
  const tagTEXTEDITCHARPOS& first = GetSelCharPos(true);
  const tagTEXTEDITCHARPOS& last = GetSelCharPos(false);
  // A disabled control shows no selection, and one without focus shows it only if it is not set to
  // hide it.
  const bool selection = HasSelection() && IsEnabled() && (m_bFocused || !m_bHideSelect);
  const int viewLeft = view.left;
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    const tagTEXTEDITLINE* line = GetLine(i);
    const int top = view.top + line->top - int(m_dwScrollY);
    // The lines lie from top to bottom, so the first one that starts below the clip ends the loop.
    if (top >= clip.bottom) break;
    if (!line->length || top + height <= clip.top) continue;
    // The whole line is laid out from its own start in every run, so tabs keep their stops; each
    // run is the part of it between two positions. The box reaches to the end of the view: the
    // drawn glyphs may come out a pixel or two wider than they measured. The alignment is applied
    // here, so the drawing leaves it out.
    const int lineLeft = viewLeft + GetLineTextLeftOffset(line) - int(m_dwScrollX) + line->rcText.left;
    const int textRight = lineLeft + line->rcText.right - line->rcText.left;
    const RECT box = {lineLeft, top + line->rcText.top, std::max<LONG>(textRight, view.right),
                      top + line->rcText.bottom};
    const bool inside = selection && i >= first.line && i <= last.line;
    // With all three at the right end of the box, the first run covers the entire line and the
    // other three are empty. That is the case of a line without selection.
    int from = box.right;
    int to = box.right;
    int reach = box.right;
    const UINT format = m_dwTextStyle & ~UINT(DT_CENTER | DT_RIGHT);
    if (inside) {
      // Only the first and last selected lines are cut at a character position; lines between them
      // are selected from their start to the end of their text.
      from = i == first.line ? lineLeft + first.x - line->rcText.left : box.left;
      to = i == last.line ? lineLeft + last.x - line->rcText.left : textRight;
      // The selection ends at the last selected glyph's advance, but its ink may reach further;
      // the highlight goes on under that ink, or the glyph would stick out of it in the
      // unselected colours.
      const int end = i == last.line ? last.character : line->length;
      reach = to;
      if (end > 0 && to > from)
        reach += InkOverhang(dc, font, line->text, end, to - lineLeft, format, m_pTabParams);
    }
    enum RunKind { kPlain, kSelected, kOverhang };
    struct Run {
      int left;
      int right;
      RunKind kind;
    };
    // The runs join without gaps. For a view from 10 to 200, a selection from 40 to 70 and an
    // overhang of 2 they are 10-40, 40-70, 70-72 and 72-200.
    const Run runs[] = {
        {viewLeft, from, kPlain}, {from, to, kSelected}, {to, reach, kOverhang}, {reach, box.right, kPlain}};
    for (const Run& run : runs) {
      RECT runClip = {run.left, clip.top, run.right, clip.bottom};
      // This also drops empty runs, as IntersectRect fails for a rectangle without width.
      if (!::IntersectRect(&runClip, &runClip, &clip)) continue;
      if (run.kind == kSelected) {
        dc->DrawAlphaLineAllSelText(box, runClip, line->text, line->length, 0, m_dwSelTextColor, font, format,
                                    m_dwSelBkColor, 0, 0, m_pTabParams);
        continue;
      }
      DWORD ink = color;
      if (run.kind == kOverhang) {
        // The selected run's background stops at the advance, so here the highlight is laid
        // first and the glyphs are blended onto it in the selection's text colour; a following
        // glyph that reaches back into these few columns takes those colours too.
        RECT back = {run.left, box.top, run.right, box.bottom};
        CKivBitmap* bitmap = dc->GetBitmap();
        if (bitmap && ::IntersectRect(&back, &back, &runClip))
          bitmap->FillColor(back.left, back.top, back.right - back.left, back.bottom - back.top,
                            m_dwSelBkColor, true);
        ink = m_dwSelTextColor;
      }
      dc->DrawAlphaLineText(box, runClip, line->text, line->length, 0, ink, font, format, 0, 0, m_pTabParams);
    }
  }
}

void CTextEditUI::PaintText(HDC dc, const RECT&, bool flag) {
  if (m_bFocused) SetCaretPos();
  const wchar_t* text = CControlUI::GetText();
  CKivFont* font = GetFont();
  if (IsBufferEmpty(text) || !font) return;
  RECT clip = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
               m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  RECT rc = m_rcText;
  // Saving and restoring the DC takes back the clip set for the padded text area, which the
  // caller's later painting must not inherit.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  const UINT format = m_dwTextStyle | DT_SINGLELINE;
  if (flag)
    CRenderEngine::DrawAlphaText(dc, rc, text, GetTextPaintColor(), font->GetHFONT(dc), format, 0);
  else
    CRenderEngine::DrawNormalText(dc, rc, text, GetTextPaintColor(), font->GetHFONT(dc), format, 0);
  ::RestoreDC(dc, saved);
}

}  // namespace KivLib
