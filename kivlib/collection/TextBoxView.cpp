// The text box's display: text view, scroll ranges, following the caret, the caret, painting and
// the event dispatch.
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/ImeComposition.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// A missing bar and a hidden one count alike, so after a true result the caller may use the
// pointer without testing it again.
bool IsBarShown(const CScrollBarUI* bar) { return bar && bar->IsVisible(); }

}  // namespace

CScrollBarUI* CTextBoxUI::ScrollBarIfAny(bool horizontal) const {
  return horizontal ? m_pHorizontalScrollBar : m_pVerticalScrollBar;
}

// A box without the bar reads as scrolled to 0, which lets the geometry below run without asking
// whether bars exist.
int CTextBoxUI::ScrollPosOf(bool horizontal) const {
  const CScrollBarUI* bar = ScrollBarIfAny(horizontal);
  return bar ? bar->GetScrollPos() : 0;
}

bool CTextBoxUI::IsLayered() const { return m_pManager && m_pManager->IsLayeredWindow(); }

// Zero stands for "not set" at both steps: the caret's own color wins, then the text color, then
// opaque black.
DWORD CTextBoxUI::CaretColorRule() const {
  if (m_dwCaretColor) return m_dwCaretColor;
  return m_dwTextColor ? m_dwTextColor : 0xFF000000;
}

// ---- geometry ----

// The layout's form stores the zoom and comes here through the plain form, so a box placed
// either way lays its text out again.
void CTextBoxUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CPanelUI::SetRect(rect, zoom, zoomStyle);
}

// The order matters: the scroll ranges are computed from the text's height and width, and
// following the caret needs the text view that RefreshScrollRange brings up to date at its end.
void CTextBoxUI::SetRect(const RECT& rect) {
  CPanelUI::SetRect(rect);
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

// A move changes neither line breaks nor scroll ranges, so only the caret and the text view are
// placed again. m_rcCaret is relative to the item and stays valid across the move.
bool CTextBoxUI::UpdatePos(const int& dx, const int& dy) {
  if (!CPanelUI::UpdatePos(dx, dy)) return false;
  SetCaretPos();
  UpdateTextViewRect();
  return true;
}

RECT CTextBoxUI::GetClientRect(const POINT*) { return m_rcTextView; }

// The offered size is ignored. A fixed height wins; a height of 0 is replaced by one line's height
// only when m_bEstimateHeight is set, and it stays 0 when there is neither a font with a paint DC
// nor a resource manager.
SIZE CTextBoxUI::EstimateSize(SIZE) {
  SIZE size = {m_nFixedWidth, m_nFixedHeight};
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    CKivFont* font = GetFont();
    HDC dc = m_pManager ? m_pManager->GetPaintDC() : nullptr;
    if (font && dc)
      size.cy = font->GetTextMetricHeight(dc);
    else if (m_pResourceManager)
      size.cy = m_pResourceManager->GetDefaultTextMetricHeight(dc);
  }
  return size;
}

// Turns a window point into one in the scrolled text, still including the text padding. With the
// base at (100, 50) and a vertical scroll of 40, the point (110, 60) becomes (10, 50).
bool CTextBoxUI::ClientToTextClient(POINT& point, const POINT* origin) const {
  const POINT base = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  point.x += ScrollPosOf(true) - base.x;
  point.y += ScrollPosOf(false) - base.y;
  return true;
}

// Takes the padding and then the shown bars off the item. For an item from 0 to 200 with 4 of
// padding on each side and a vertical bar 16 wide, the view runs from 4 to 180. An empty item
// leaves the previous view in place.
void CTextBoxUI::UpdateTextViewRect() {
  if (::IsRectEmpty(&m_rcItem)) return;
  RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
             m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  if (IsBarShown(m_pVerticalScrollBar)) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
  if (IsBarShown(m_pHorizontalScrollBar)) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
  m_rcTextView = rc;
  // Wrapped text is as wide as the view, so PaintText's line rectangles and the horizontal
  // scrolling limit both follow from this value.
  if (m_bAutoWrap) m_nTextWidth = rc.right - rc.left;
}

void CTextBoxUI::RefreshScrollRange() {
  CScrollBarUI* vbar = m_pVerticalScrollBar;
  CScrollBarUI* hbar = m_pHorizontalScrollBar;
  const int areaWidth = GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right;
  const int areaHeight = GetHeight() - m_rcTextPadding.top - m_rcTextPadding.bottom;
  const int vw = vbar ? vbar->GetFixedWidth() : 0;
  const int hh = hbar ? hbar->GetFixedHeight() : 0;
  // The excess of the text over the area without bars: a text 500 high in an area of 300 gives
  // 200. A negative value is spare room and is kept as such until the two ranges have been
  // balanced.
  int v = vbar ? m_nTextHeight - areaHeight : 0;
  int w = 0;
  // Wrapped lines fit the width, so the excess starts at minus the vertical bar's width; even with
  // that width added it comes to 0 and asks for no horizontal scrolling.
  if (hbar) w = m_bAutoWrap ? -vw : m_nTextWidth - areaWidth;
  if (vbar && hbar) BalanceScrollRanges(w, v, vw, hh);
  // Clamped only after balancing, because the amount of spare room is lost once a negative value
  // becomes 0.
  if (w < 0) w = 0;
  if (v < 0) v = 0;
  if (hbar) hbar->SetScrollRange(w);
  if (vbar) vbar->SetScrollRange(v);
  // Asked after the ranges are set, so that a bar whose visibility changes with its range is
  // placed by its new state.
  const bool vShown = IsBarShown(vbar);
  const bool hShown = IsBarShown(hbar);
  // Each bar stops short of the other when both are shown, which leaves the bottom right corner
  // free.
  if (hShown)
    hbar->SetRect({m_rcItem.left, m_rcItem.bottom - hbar->GetFixedHeight(),
                   m_rcItem.right - (vShown ? vbar->GetFixedWidth() : 0), m_rcItem.bottom});
  if (vShown)
    vbar->SetRect({m_rcItem.right - vbar->GetFixedWidth(), m_rcItem.top, m_rcItem.right,
                   m_rcItem.bottom - (hShown ? hbar->GetFixedHeight() : 0)});
  // Comes last because the view gives up the thickness of whichever bars are shown by now.
  UpdateTextViewRect();
}

// The caret is recomputed without following it; following would scroll the view straight back to
// the caret.
void CTextBoxUI::SetScrollPos(long cx, long cy) {
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollPos(cy);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollPos(cx);
  RefreshCaretRect(false);
}

// ---- following the caret ----

unsigned CTextBoxUI::RefreshScrollXPos() {
  // Works out the position without setting it: p is the present scroll position, a the caret's x
  // in the text, b the width of its line and d the caret's distance from the view's left edge.
  const float p = static_cast<float>(ScrollPosOf(true));
  const float a = static_cast<float>(m_selEnd.x);
  if (m_selEnd.x == 0) return p <= 0 ? 0 : static_cast<unsigned>(p);
  if (!GetParaLine(m_selEnd.paragraph, m_selEnd.line)) return 0;
  const float b = static_cast<float>(LineWidth(m_selEnd.paragraph, m_selEnd.line));
  const float view = static_cast<float>(m_rcTextView.right - m_rcTextView.left);
  const float d = a - p;
  float result = p;
  // In the middle of the view nothing moves. For a view 200 wide that is any caret between 20 and
  // 180 from the left edge.
  if (d > 0.1f * view && d < 0.9f * view) {
    result = p;
  } else if (d <= 0.1f * view) {
    // Near or beyond the left edge the view jumps back by three tenths, so the text before the
    // caret can be seen. With a view of 200, p = 100 and a = 110, the result is 40 and the caret
    // then stands 70 from the left.
    const float v = d < 0 ? a : p;
    result = v > 0.3f * view ? v - 0.3f * view : 0;
  } else if (d < view) {
    // In the last tenth the view moves on by a tenth, but only if the line continues at least that
    // far past the caret. With a view of 200, p = 100 and a = 290, a line of 310 or more gives
    // 120.
    result = b >= a + 0.1f * view ? p + 0.1f * view : p;
  } else {
    // Beyond the right edge the caret lands at seven tenths of the view, or the line's end meets
    // the right edge if little text follows. With a view of 200 and a = 300, a line of 400 gives
    // 160 and one of 320 gives 120.
    result = b > a + 0.3f * view ? a - view + 0.3f * view : b - view;
  }
  // A negative result has to become 0 before the cast, since the return type is unsigned.
  return result > 0 ? static_cast<unsigned>(result) : 0;
}

unsigned CTextBoxUI::RefreshScrollYPos() {
  const int p = ScrollPosOf(false);
  const int height = GetTextLineHeight();
  const int view = m_rcTextView.bottom - m_rcTextView.top;
  const int bottom = height * GetLineCount(m_selEnd.paragraph, m_selEnd.line);
  const int top = bottom - height;
  int result = p;
  if (bottom < 0)
    result = p;
  else if (top < p)
    result = top;
  else if (bottom > p + view)
    result = bottom - view;
  return result > 0 ? static_cast<unsigned>(result) : 0;
}

void CTextBoxUI::RefreshCaretRect(bool follow) {
  if (!m_bTextSelect) return;
  // Following comes first because the caret rectangle below is computed from the scroll positions
  // it may change.
  if (follow) {
    if (m_pHorizontalScrollBar) {
      const int x = static_cast<int>(RefreshScrollXPos());
      if (x != m_pHorizontalScrollBar->GetScrollPos()) m_pHorizontalScrollBar->SetScrollPos(x);
    }
    if (m_pVerticalScrollBar) {
      const int y = static_cast<int>(RefreshScrollYPos());
      if (y != m_pVerticalScrollBar->GetScrollPos()) m_pVerticalScrollBar->SetScrollPos(y);
    }
  }
  int n = GetLineCount(m_selEnd.paragraph, m_selEnd.line);
  // With no line to count, the caret takes the place of the first line.
  if (n < 1) n = 1;
  const int height = GetTextLineHeight();
  m_rcCaret.bottom = m_rcTextPadding.top + n * height - ScrollPosOf(false);
  m_rcCaret.top = m_rcCaret.bottom - height;
  m_rcCaret.left = m_rcTextPadding.left + m_selEnd.x - ScrollPosOf(true);
  m_rcCaret.right = m_rcCaret.left + 1;
  SetCaretPos();
}

// ---- line scrolling ----

void CTextBoxUI::LineScrollUp() {
  const int p = ScrollPosOf(false);
  if (!m_pVerticalScrollBar || p <= 0) return;
  const int height = GetTextLineHeight();
  // The last step stops at 0 when less than a whole line is left above.
  m_pVerticalScrollBar->SetScrollPos(height < p ? p - height : 0);
  // The caret moves along with the text and may leave the view; none of the line scrolling methods
  // follow it.
  RefreshCaretRect(false);
  SetCaretPos();
  Invalidate();
}

void CTextBoxUI::LineScrollDown() {
  const int p = ScrollPosOf(false);
  const int view = m_rcTextView.bottom - m_rcTextView.top;
  const int height = GetTextLineHeight();
  if (m_nTextHeight - p <= view || !m_pVerticalScrollBar) return;
  // The last step ends with the text's bottom on the view's bottom. For a text of 300, a view of
  // 100 and lines of 20, position 150 goes to 170 and position 190 goes to 200.
  m_pVerticalScrollBar->SetScrollPos(m_nTextHeight - height - p < view ? m_nTextHeight - view : p + height);
  RefreshCaretRect(false);
  SetCaretPos();
  Invalidate();
}

// The sideways step is the font's average character width, so nothing scrolls if the metrics can't
// be had.
void CTextBoxUI::LineScrollLeft() {
  TEXTMETRICW tm;
  const int p = ScrollPosOf(true);
  if (!m_pHorizontalScrollBar || p <= 0 || !GetMetrics(tm)) return;
  m_pHorizontalScrollBar->SetScrollPos(tm.tmAveCharWidth < p ? p - tm.tmAveCharWidth : 0);
  RefreshCaretRect(false);
  SetCaretPos();
  Invalidate();
}

void CTextBoxUI::LineScrollRight() {
  TEXTMETRICW tm;
  const int p = ScrollPosOf(true);
  const int view = m_rcTextView.right - m_rcTextView.left;
  if (!m_pHorizontalScrollBar || m_nTextWidth - p <= view || !GetMetrics(tm)) return;
  const int step = tm.tmAveCharWidth;
  // Ends at the text's right edge as LineScrollDown ends at its bottom.
  m_pHorizontalScrollBar->SetScrollPos(m_nTextWidth - step - p < view ? m_nTextWidth - view : p + step);
  RefreshCaretRect(false);
  SetCaretPos();
  Invalidate();
}

// ---- the caret ----

void CTextBoxUI::SetCaretColor(DWORD color) {
  m_dwCaretColor = color;
  CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr;
  // The window has one caret object for its controls, so it is recolored only while this box owns
  // it. Otherwise the stored color is handed over by the next OnShowCaret.
  if (caret && caret->GetOwner() == this) caret->SetColor(CaretColorRule());
}

// Disabling hides the caret at once, while enabling only sets the flag and leaves the showing to
// the next OnShowCaret.
void CTextBoxUI::EnableCaret(bool enable) {
  m_bCaretShow = enable;
  if (!enable && IsInited()) OnHideCaret();
}

void CTextBoxUI::OnShowCaret() {
  if (!m_pManager || !m_bCaretShow) return;
  // Reads the caret rectangle, so RefreshCaretRect must have run before; the focus event calls
  // them in that order.
  m_textCaret.nHeight = m_rcCaret.bottom - m_rcCaret.top;
  ShowTextCaret(this, m_textCaret, IsLayered(), CaretColorRule(),
                [](CControlUI* owner) { static_cast<CTextBoxUI*>(owner)->SetCaretPos(); });
}

void CTextBoxUI::OnHideCaret() { HideTextCaret(this, m_textCaret, IsLayered()); }

// Places the drawn caret in a layered window and the system caret in any other. Returns false when
// there is no manager, when text selection is off, or when another control holds the drawn caret.
bool CTextBoxUI::SetCaretPos() {
  if (!m_pManager || !m_bTextSelect) return false;
  if (IsLayered()) {
    const int height = m_rcCaret.bottom - m_rcCaret.top;
    const POINT at = {m_rcCaret.left + m_rcItem.left, m_rcCaret.top + m_rcItem.top};
    if (!HoldsDrawnCaret(this)) return false;
    if (::IsRectEmpty(&m_rcTextView)) return true;
    // A caret rectangle that has no height yet is replaced by the line height.
    PlaceDrawnCaret(this, at, height ? height : GetTextLineHeight(), m_rcTextView);
  } else {
    RECT box = m_rcCaret;
    ::OffsetRect(&box, m_rcItem.left, m_rcItem.top);
    // The width comes from the caret's settings, not from the one pixel that m_rcCaret spans.
    box.right = box.left + m_textCaret.nWidth;
    PlaceSystemCaret(m_pManager->GetPaintWindow(), m_textCaret, box, m_rcPaint, true);
  }
  // A read-only box drops typed characters, so it leaves the input method's window where it is.
  if (!m_bReadOnly) FollowCaretWithIme(this);
  return true;
}

void CTextBoxUI::OnPaintCaret() {
  if (m_bTextSelect && m_bCaretShow && BlinkDrawnCaret(this, m_textCaret)) InvalidateRect(m_rcTextView);
}

// ---- painting ----

void CTextBoxUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT item = m_rcItem;
  if (origin) ClientToControl(item, origin);
  // The visible part is kept in a member because SetCaretPos needs it later to place the system
  // caret.
  if (!::IntersectRect(&m_rcPaint, &item, &paintRect) || !dc) return;
  HDC hdc = dc->GetHDC();
  // GetClipRgn fills an existing region, hence the empty one made first. Its result of 1 means
  // there was a clip to put back at the end; otherwise a null region removes the one set here.
  HRGN old = ::CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = ::GetClipRgn(hdc, old) == 1;
  ::IntersectClipRect(hdc, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right, m_rcPaint.bottom);
  // Each step draws over the one before, so the text covers the background and the border ends up
  // on top.
  PaintBkColor(dc, m_rcPaint, flag);
  PaintBkImage(dc, m_rcPaint, flag);
  PaintText(dc, m_rcPaint, flag);
  PaintScrollBar(dc, m_rcPaint, flag, const_cast<POINT*>(origin));
  DoPaintBorder(dc, m_rcPaint, flag, origin);
  ::SelectClipRgn(hdc, hadClip ? old : nullptr);
  ::DeleteObject(old);
}

void CTextBoxUI::PaintText(CMemDC* dc, const RECT& rect, bool) {
  RECT clip;
  if (m_aParagraphs.IsEmpty() || !::IntersectRect(&clip, &m_rcTextView, &rect)) return;
  const DWORD color = GetTextPaintColor();
  CKivFont* font = GetFont();
  const int height = GetTextLineHeight();
  const tagTEXTCHARPOS* first = GetSelectionPos(true);
  const tagTEXTCHARPOS* last = GetSelectionPos(false);
  // Line indexes run through all paragraphs, which lets a selection across paragraphs be compared
  // with the running index below.
  const int firstLine = GetLineIndex(first->paragraph, first->line);
  const int lastLine = GetLineIndex(last->paragraph, last->line);
  const bool selection = HasSelection();
  int top = m_rcTextView.top - ScrollPosOf(false);
  const int left = m_rcTextView.left - ScrollPosOf(true);
  int index = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    const tagTEXTPARAGRAPH* paragraph = GetPara(p);
    const int lines = paragraph->lines.GetSize();
    // A paragraph without lines still takes up one line in height and in the count, or everything
    // after it would shift.
    if (!lines) {
      top += height;
      ++index;
      if (top > clip.bottom) return;
      continue;
    }
    // Lines store only their character count, so the offset into the paragraph's text is added up
    // on the way.
    int start = 0;
    for (int l = 0; l < lines; ++l, ++index) {
      const auto* line = static_cast<tagTEXTLINE*>(paragraph->lines.GetAt(l));
      const RECT rc = {left, top + m_nLinePadding, left + m_nTextWidth, top + height - m_nLinePadding};
      const wchar_t* text = paragraph->text + start;
      const bool inside = selection && index >= firstLine && index <= lastLine;
      if (!inside) {
        dc->DrawAlphaText(rc, clip, text, line->count, color, font, m_uDrawStyle);
      } else if (index == firstLine || index == lastLine) {
        const int from = index == firstLine ? first->x : 0;
        const int to = index == lastLine ? last->x : rc.right - rc.left;
        dc->DrawAlphaSelText(rc, clip, text, line->count, color, m_dwSelTextColor, m_dwSelBkColor, from, to,
                             font, m_uDrawStyle);
      } else {
        dc->DrawAlphaAllSelText(rc, clip, text, line->count, m_dwSelTextColor, font, m_uDrawStyle,
                                m_dwSelBkColor);
      }
      start += line->count;
      top += height;
      // Nothing further down can be visible, so painting ends with the first line below the clip.
      if (top > clip.bottom) return;
    }
  }
}

void CTextBoxUI::PaintScrollBar(CMemDC* dc, const RECT& rect, bool flag, POINT* origin) {
  PaintShownScrollBars(*this, m_pVerticalScrollBar, m_pHorizontalScrollBar, dc, rect, flag, origin);
}

// ---- events ----

void CTextBoxUI::DoEvent(tagUIEVENT& event) {
  // The range test relies on the mouse events being numbered together between these two constants.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && (!IsMouseEnabled() || !IsEnabled())) {
    DoParentEvent(event);
    return;
  }
  const bool inView = ::PtInRect(&m_rcTextView, event.point) != FALSE;
  // A case that breaks goes on to the panel's own handling at the end; one that returns ends the
  // event here.
  switch (event.type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      RefreshCaretRect(true);
      OnShowCaret();
      m_uStatus |= UISTATE_FOCUSED;
      Invalidate();
      break;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      // Clears every status bit, including the captured one, so a drag in progress ends with the
      // focus.
      m_uStatus = 0;
      OnHideCaret();
      Invalidate();
      break;
    case UIEVENT_DBLCLICK:
      if (IsEnabled() && inView) {
        if (m_bTextSelect)
          OnMouseDoubleClick(event.point);
        else
          OnLButtonDown(event.point);
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONDOWN:
      // A press on a resize handle goes to the panel. The captured bit set below is what turns
      // later mouse moves into a drag.
      if (IsEnabled() && !(IsResizable() && GetResizeHandle(event.point)) && inView) {
        OnLButtonDown(event.point);
        m_uStatus |= UISTATE_CAPTURED;
        Invalidate();
        return;
      }
      break;
    case UIEVENT_BUTTONUP:
      if (GetActiveResizeHandle()) break;
      m_uStatus &= ~UISTATE_CAPTURED;
      return;
    case UIEVENT_MOUSEMOVE:
      if (IsEnabled() && (m_uStatus & UISTATE_CAPTURED)) {
        if (GetActiveResizeHandle()) break;
        if (!inView) {
          // Dragging outside the view pulls the text along.
          const POINT pt = event.point;
          CScrollBarUI* hbar = m_pHorizontalScrollBar;
          CScrollBarUI* vbar = m_pVerticalScrollBar;
          // Scrolls by the pointer's distance beyond the edge, so pulling further scrolls faster:
          // with the edge at 10 and the pointer at 3, the position drops by 7.
          if (hbar && pt.x < m_rcTextView.left && hbar->GetScrollPos() > 0)
            hbar->SetScrollPos(hbar->GetScrollPos() + pt.x - m_rcTextView.left);
          else if (hbar && pt.x > m_rcTextView.right && hbar->GetScrollPos() < hbar->GetScrollRange())
            hbar->SetScrollPos(hbar->GetScrollPos() + pt.x - m_rcTextView.right);
          if (vbar && pt.y < m_rcTextView.top && vbar->GetScrollPos() > 0)
            vbar->SetScrollPos(vbar->GetScrollPos() + pt.y - m_rcTextView.top);
          else if (vbar && pt.y > m_rcTextView.bottom && vbar->GetScrollPos() < vbar->GetScrollRange())
            vbar->SetScrollPos(vbar->GetScrollPos() + pt.y - m_rcTextView.bottom);
        }
        // Runs after the scrolling, so the selection is extended against the new positions.
        if (m_bTextSelect) OnMouseMoved(event.point);
        Invalidate();
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0);
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE: {
      const bool enter = event.type == UIEVENT_MOUSEENTER;
      if (IsEnabled()) {
        if (enter)
          m_uStatus |= UISTATE_HOT;
        else
          m_uStatus &= ~UISTATE_HOT;
        Invalidate();
      }
      if (IsMouseStatusNotify()) {
        if (enter)
          Notify(UINOTIFY_MOUSEENTER, 0, 0);
        else
          Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      }
      return;
    }
    case UIEVENT_KEYDOWN:
      if (event.keyState & UIKEY_CONTROL) {
        switch (event.key) {
          case 'A':
            OnSelectAll();
            break;
          case 'C':
            OnCopy();
            break;
          case 'V':
            OnPaste();
            break;
          case 'X':
            OnCut();
            break;
          default:
            // Other Ctrl combinations go to the panel and are not marked as handled here.
            CPanelUI::DoEvent(event);
            return;
        }
        Invalidate();
        event.handled = true;
        return;
      }
      switch (event.key) {
        case VK_BACK:
          OnKeyBack();
          break;
        case VK_RETURN:
          OnKeyReturn();
          break;
        case VK_END:
          EndRight();
          break;
        case VK_HOME:
          HomeLeft();
          break;
        case VK_LEFT:
          LineLeft();
          break;
        case VK_UP:
          LineUp();
          break;
        case VK_RIGHT:
          LineRight();
          break;
        case VK_DOWN:
          LineDown();
          break;
        case VK_DELETE:
          OnKeyDelete();
          break;
        default:
          CPanelUI::DoEvent(event);
          return;
      }
      event.handled = true;
      return;
    case UIEVENT_SCROLLWHEEL: {
      const WORD direction = LOWORD(event.wParam);
      // Direction 0 scrolls up and 1 down. The vertical bar takes the wheel whenever it has a
      // range, and the event is used up even at the end of the text.
      if (m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() > 0 && direction <= 1) {
        direction ? LineScrollDown() : LineScrollUp();
        return;
      }
      if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() > 0 && direction <= 1) {
        direction ? LineScrollRight() : LineScrollLeft();
        return;
      }
      break;
    }
    case UIEVENT_CHAR:
      if (m_bReadOnly) return;
      if (OnChar(event.key)) {
        event.handled = true;
        Invalidate();
      }
      return;
    case UIEVENT_TIMER:
      // Other timers are left to the panel.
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

}  // namespace KivLib
