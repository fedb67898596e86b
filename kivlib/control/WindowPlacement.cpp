/*
 * Computes a window's position beside its owner, picks the window to centre on and links resource
 * managers, in three independent helpers that keep no state between calls.
 */
#include "kivlib/control/WindowPlacement.h"

#include "kivlib/control/ControlUI.h"

namespace KivLib {

POINT ApplyAlignRule(const tagALIGNRULE& rule, const RECT& owner, int w, int h, const RECT& work) {
  POINT point = {owner.left, owner.top};
  switch (rule.x) {
    case tagALIGNRULE::LEFT:
      point.x = owner.left;
      break;
    case tagALIGNRULE::RIGHT_MINUS_W:
      point.x = owner.right - w;
      break;
    case tagALIGNRULE::LEFT_MINUS_W:
      point.x = owner.left - w;
      break;
    case tagALIGNRULE::RIGHT:
      point.x = owner.right;
      break;
  }
  switch (rule.y) {
    case tagALIGNRULE::TOP:
      point.y = owner.top;
      break;
    case tagALIGNRULE::TOP_MINUS_H:
      point.y = owner.top - h;
      break;
    case tagALIGNRULE::BOTTOM:
      point.y = owner.bottom;
      break;
    case tagALIGNRULE::BOTTOM_MINUS_H:
      point.y = owner.bottom - h;
      break;
    case tagALIGNRULE::TOP_RAISED_TO_FIT:
      point.y = owner.top + h > work.bottom ? work.bottom - h : owner.top;
      break;
    case tagALIGNRULE::BOTTOM_ELSE_ABOVE:
      // With an owner from 100 to 130, a height of 50 and a work area ending at 170, the window
      // would end at 180, so it goes above, at 50.
      point.y = owner.bottom + h > work.bottom ? owner.top - h : owner.bottom;
      break;
  }
  return point;
}

// The first candidate that is a live window wins; an owner control not shown in one falls through
// to the next choice.
HWND GetCentringReference(CKivWnd& window) {
  if (CControlUI* owner = window.GetOwnerControl())
    if (CKivWnd* host = owner->GetAttachedWindow())
      if (host->IsWindow()) return host->GetHWND();
  if (CKivWnd* parent = window.GetParentWnd())
    if (parent->IsWindow()) return parent->GetHWND();
  if (window.GetOwnerWnd() && ::IsWindow(window.GetOwnerWnd())) return window.GetOwnerWnd();
  return window.IsWindow() ? ::GetParent(window.GetHWND()) : nullptr;
}

void AdoptParentResources(CResourceManager& mine, CResourceManager* parent) {
  // The walk starts at parent itself, so a manager cannot become its own parent either. On a match
  // the existing link is left unchanged.
  for (CResourceManager* ancestor = parent; ancestor; ancestor = ancestor->GetParentManager())
    if (ancestor == &mine) return;
  mine.SetParentManager(parent);
}

}  // namespace KivLib
