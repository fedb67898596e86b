// How a panel takes input: so far the mouse hand-off of a mouse-disabled panel and the keys and
// wheel turns that scroll it. Back status and resize handles join this switch later.
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

namespace KivLib {

namespace {

// Steps of one scrolling key on one axis, in the order PageUp, PageDown, End, Home, Up, Down.
using ScrollStep = void (CPanelUI::*)();

ScrollStep StepForKey(wchar_t key, bool vertical) {
  switch (key) {
    case VK_PRIOR:
      return vertical ? &CPanelUI::PageUp : &CPanelUI::PageLeft;
    case VK_NEXT:
      return vertical ? &CPanelUI::PageDown : &CPanelUI::PageRight;
    case VK_END:
      return vertical ? &CPanelUI::EndDown : &CPanelUI::EndRight;
    case VK_HOME:
      return vertical ? &CPanelUI::HomeUp : &CPanelUI::HomeLeft;
    case VK_UP:
      return vertical ? &CPanelUI::LineUp : &CPanelUI::LineLeft;
    case VK_DOWN:
      return vertical ? &CPanelUI::LineDown : &CPanelUI::LineRight;
    default:
      return nullptr;
  }
}

}  // namespace

void CPanelUI::DoEvent(tagUIEVENT& event) {
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  if (event.type == UIEVENT_KEYDOWN && OnScrollKey(event)) return;
  if (event.type == UIEVENT_SCROLLWHEEL && OnScrollWheel(event)) return;
  CControlUI::DoEvent(event);
}

// Set-cursor events reach only controls that ask for them, so a panel asks while it can be
// resized.
UINT CPanelUI::GetFlags() const {
  UINT flags = 0;
  if (m_bTabStop) flags |= UIFLAG_TABSTOP;
  if (IsEnabled() && IsResizable()) flags |= UIFLAG_SETCURSOR;
  return flags;
}

bool CPanelUI::OnScrollKey(tagUIEVENT& event) {
  const bool vertical = m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() != 0;
  const bool horizontal = m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() != 0;
  if (vertical || horizontal) {
    const ScrollStep step = StepForKey(event.key, vertical);
    if (!step) return false;
    (this->*step)();
  }
  // Without a range every key stops here, so that nothing behind a panel scrolls instead.
  event.handled = true;
  Invalidate();
  return true;
}

// The paint manager sends the wheel with no sender and the turn in wParam: 0 away from the user,
// 1 towards.
bool CPanelUI::OnScrollWheel(tagUIEVENT& event) {
  const bool vertical = m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() != 0;
  const bool horizontal = m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() != 0;
  if (vertical || horizontal) {
    if (event.wParam > 1) return false;
    using Step = void (CPanelUI::*)();
    const Step step = vertical ? (event.wParam == 0 ? &CPanelUI::LineScrollUp : &CPanelUI::LineScrollDown)
                               : (event.wParam == 0 ? &CPanelUI::LineScrollLeft : &CPanelUI::LineScrollRight);
    (this->*step)();
  }
  Invalidate();
  return true;
}

}  // namespace KivLib
