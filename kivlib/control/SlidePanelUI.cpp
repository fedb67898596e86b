/*
 * Slides a float panel along one axis of its parent, by drag or by timer, while its handle strip
 * stays within reach. The arithmetic goes through SlideAxis, so one set of formulas serves
 * horizontal and vertical panels. A drag arrives in OnFloatControlMoving, which shortens the move
 * at the limits and passes it to MoveFloatControl. When the drag ends, DoNotify has an auto panel
 * work out m_nStepSize and start the timer in OnAutoSlidePanel, and DoEvent then runs
 * AutoSlidePanel on each tick until no distance is left.
 */
#include "kivlib/control/SlidePanelUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// One axis of the slide: the handle at the start (left or top) and at the end (right or bottom),
// with the panel's and the parent's edges along it.
struct SlideAxis {
  // Both refer into the panel rectangle given to AxisOf, so writing them changes that rectangle,
  // even through a const SlideAxis, and it must outlive the axis. The parent's edges are copies.
  LONG& start;
  LONG& end;
  LONG parentStart;
  LONG parentEnd;
  int leadHandle;
  int tailHandle;
};

SlideAxis AxisOf(RECT& panel, const RECT& parent, const RECT& handles, bool vertical) {
  if (vertical)
    return {panel.top, panel.bottom, parent.top, parent.bottom, int(handles.top), int(handles.bottom)};
  return {panel.left, panel.right, parent.left, parent.right, int(handles.left), int(handles.right)};
}

// Shortens a move so that edge + delta does not pass limit; 0 when the edge is already there.
int LimitTowards(int delta, LONG edge, LONG limit) {
  // With edge 10, limit 0 and delta -30 the result is -10; with the edge already at 0 or below it
  // is 0. Positive moves mirror this.
  if (delta < 0) return edge <= limit ? 0 : (edge + delta < limit ? int(limit - edge) : delta);
  return edge >= limit ? 0 : (edge + delta > limit ? int(limit - edge) : delta);
}

}  // namespace

CSlidePanelUI::CSlidePanelUI()
    : m_nStepSize(0),
      m_bySlideType(UISLIDE_FREE),
      m_uSlideLapse(10),
      m_uSlideSteps(10),
      m_rcHandleSize(),
      m_pstrHitTestHandleName(nullptr),
      m_pHitTestHandle(nullptr) {
  // Set on the member itself, because EnableFloat does nothing in this class.
  m_bFloat = true;
  SetType(BYTE(2));
}

// Only the name buffer is owned; the handle control is a cached pointer and is not deleted here.
CSlidePanelUI::~CSlidePanelUI() { SetTextBuffer(&m_pstrHitTestHandleName, nullptr); }

UINT CSlidePanelUI::GetClassID() const { return UICLASSID_SLIDEPANEL; }

bool CSlidePanelUI::IsClassID(UINT id) const { return id == UICLASSID_SLIDEPANEL; }

const wchar_t* CSlidePanelUI::GetClass(int level) const {
  return level == 0 ? L"SlidePanel" : CPanelUI::GetClass(level - 1);
}

LPVOID CSlidePanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SlidePanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CSlidePanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Names without a row go on to CPanelUI. The slidestep row sets the number of steps, not the
  // distance per tick, which OnAutoSlidePanel derives from it.
  static const tagATTRIBUTEROW<CSlidePanelUI> kRows[] = {
      {L"slidetype", [](CSlidePanelUI& p, const wchar_t* v) { p.SetSlideType(v); }},
      {L"slidestep",
       [](CSlidePanelUI& p, const wchar_t* v) { p.SetSlideSteps(CKivString::GetUintValue(v)); }},
      {L"slidelapse",
       [](CSlidePanelUI& p, const wchar_t* v) { p.SetSlideLapse(CKivString::GetUintValue(v)); }},
      {L"handlesize",
       [](CSlidePanelUI& p, const wchar_t* v) { p.SetSlideHandleSize(CKivString::GetRectValue(v)); }},
      {L"hittesthandle", [](CSlidePanelUI& p, const wchar_t* v) { p.SetHitTestHandleName(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

void CSlidePanelUI::SetSlideType(const wchar_t* type) {
  // Only the exact lower-case word selects the automatic slide; null and any other text give the
  // free type.
  SetSlideType(BYTE(type != nullptr && ::wcscmp(type, L"auto") == 0 ? UISLIDE_AUTO : UISLIDE_FREE));
}

void CSlidePanelUI::EnableFloat(bool) {}

void CSlidePanelUI::SetHitTestHandleName(const wchar_t* name) {
  SetTextBuffer(&m_pstrHitTestHandleName, name);
  // The cached control was found under the old name.
  m_pHitTestHandle = nullptr;
}

CControlUI* CSlidePanelUI::GetHitTestHandle() {
  if (IsBufferEmpty(m_pstrHitTestHandleName)) return nullptr;
  // Looked up on first use, so the name may be set before the child exists. A failed search leaves
  // null and is repeated on the next call.
  if (!m_pHitTestHandle) m_pHitTestHandle = GetControlByName(m_pstrHitTestHandleName);
  return m_pHitTestHandle;
}

// The cached handle may be the child going away, so it is looked up again after any removal.
bool CSlidePanelUI::Remove(CControlUI* control, bool destroy) {
  m_pHitTestHandle = nullptr;
  return CPanelUI::Remove(control, destroy);
}

void CSlidePanelUI::RemoveAll(bool destroy) {
  m_pHitTestHandle = nullptr;
  CPanelUI::RemoveAll(destroy);
}

bool CSlidePanelUI::IsPointInSlideHandleRect(POINT point) {
  if (m_byFloatMoveType != UIFLOATMOVE_HORIZONTAL && m_byFloatMoveType != UIFLOATMOVE_VERTICAL) return false;
  RECT strip = m_rcItem;
  SlideAxis axis = AxisOf(strip, strip, m_rcHandleSize, m_byFloatMoveType == UIFLOATMOVE_VERTICAL);
  // A lead handle wins over a tail handle. For a panel from 100 to 300, a lead handle of 20 leaves
  // 100 to 120, and a tail handle of 20 leaves 280 to 300. With neither, the strip is the whole
  // panel.
  if (axis.leadHandle >= 1)
    axis.end = axis.start + axis.leadHandle;
  else if (axis.tailHandle > 0)
    axis.start = axis.end - axis.tailHandle;
  return ::PtInRect(&strip, point) != FALSE;
}

// Within the handle strip only the named child counts as the panel, so points beside it are not
// hits. Without such a child the whole panel counts.
bool CSlidePanelUI::IsPointInControl(POINT point) {
  if (!CPanelUI::IsPointInControl(point)) return false;
  CControlUI* handle = GetHitTestHandle();
  if (!handle || !IsPointInSlideHandleRect(point)) return true;
  const RECT rc = handle->GetRect();
  return ::PtInRect(&rc, point) != FALSE;
}

bool CSlidePanelUI::OnFloatControlMoving(POINT point) {
  const POINT previous = m_ptDrag;
  // Stored before any test, so each delta covers just the movement since the last call, even when
  // that call moved nothing.
  m_ptDrag = point;
  if ((m_byFloatMoveType != UIFLOATMOVE_HORIZONTAL && m_byFloatMoveType != UIFLOATMOVE_VERTICAL) ||
      !m_pParent)
    return false;
  const bool vertical = m_byFloatMoveType == UIFLOATMOVE_VERTICAL;
  RECT panel = m_rcItem;
  const RECT parent = m_pParent->GetRect();
  const SlideAxis axis = AxisOf(panel, parent, m_rcHandleSize, vertical);
  int delta = vertical ? point.y - previous.y : point.x - previous.x;
  if (delta == 0 || (axis.leadHandle == 0 && axis.tailHandle == 0)) return false;
  // An end handle stays inside on the start side and the panel's end inside the parent; a start
  // handle keeps the panel's start inside and the handle inside on the end side.
  if (axis.tailHandle > 0) {
    // With a parent from 0 to 400, a panel from 0 to 300 and a tail handle of 20, a drag of -500
    // is cut to -280, which leaves the panel at -280 to 20.
    delta = delta < 0 ? LimitTowards(delta, axis.end - axis.tailHandle, axis.parentStart)
                      : LimitTowards(delta, axis.end, axis.parentEnd);
  }
  // With both handles set, the already shortened move must pass this limit too.
  if (delta != 0 && axis.leadHandle > 0) {
    delta = delta < 0 ? LimitTowards(delta, axis.start, axis.parentStart)
                      : LimitTowards(delta, axis.start + axis.leadHandle, axis.parentEnd);
  }
  if (delta == 0) return false;
  return vertical ? MoveFloatControl(0, delta) : MoveFloatControl(delta, 0);
}

bool CSlidePanelUI::MoveFloatControl(int dx, int dy) {
  UpdatePos(dx, dy);
  if (m_pParent) {
    const RECT parent = m_pParent->GetRect();
    // Taken after UpdatePos, so that the stored offset is that of the moved panel. The right and
    // bottom of m_rcFloat keep their values, which UpdateFloatControlRect reads as sizes.
    m_rcFloat.left = m_rcItem.left - parent.left;
    m_rcFloat.top = m_rcItem.top - parent.top;
  }
  return true;
}

// Places the panel for the current parent rectangle: an auto panel is put at its slid-out position
// unless it stands at the parent's start, and a free one may take its length from the parent.
bool CSlidePanelUI::UpdateFloatControlRect() {
  if (!m_pParent) return false;
  RECT rc = CalcFloatControlRect();
  const RECT parent = m_pParent->GetRect();
  const bool vertical = m_byFloatMoveType == UIFLOATMOVE_VERTICAL;
  if (m_bySlideType == UISLIDE_AUTO &&
      (m_byFloatMoveType == UIFLOATMOVE_HORIZONTAL || m_byFloatMoveType == UIFLOATMOVE_VERTICAL)) {
    const LONG current = vertical ? m_rcItem.top : m_rcItem.left;
    const SlideAxis axis = AxisOf(rc, parent, m_rcHandleSize, vertical);
    const LONG parentLength = axis.parentEnd - axis.parentStart;
    if (axis.tailHandle != 0) {
      if (current != axis.parentStart) {
        // These writes land in rc. With a parent from 0 to 400 and a tail handle of 20 the panel
        // becomes -380 to 20, as long as the parent with just the handle inside.
        axis.end = axis.parentStart + axis.tailHandle;
        axis.start = axis.end - parentLength;
      }
    } else if (axis.leadHandle != 0 && axis.start != axis.parentStart) {
      // The mirror case: the same parent and a lead handle of 20 give 380 to 780.
      axis.start = axis.parentEnd - axis.leadHandle;
      axis.end = axis.start + parentLength;
    }
  } else if (m_bySlideType == UISLIDE_FREE) {
    // A right of 0 or less is a margin against the parent's width: -50 in a parent 400 wide makes
    // the panel 350 wide.
    if (m_rcFloat.right < 1 && m_byFloatMoveType == UIFLOATMOVE_HORIZONTAL)
      rc.right = rc.left + (parent.right - parent.left) + m_rcFloat.right;
    if (m_rcFloat.bottom < 1 && m_byFloatMoveType == UIFLOATMOVE_VERTICAL)
      rc.bottom = rc.top + (parent.bottom - parent.top) + m_rcFloat.bottom;
  }
  if (m_rcFloat.right < 0) m_nFixedWidth = 0;
  if (m_rcFloat.bottom < 0) m_nFixedHeight = 0;
  SetRect(rc, m_szZoom, m_uZoomStyle);
  return true;
}

bool CSlidePanelUI::OnAutoSlidePanel() {
  if (m_byFloatMoveType == UIFLOATMOVE_HORIZONTAL || m_byFloatMoveType == UIFLOATMOVE_VERTICAL) {
    if (!m_pParent) return false;
    RECT panel = m_rcItem;
    const RECT parent = m_pParent->GetRect();
    const SlideAxis axis = AxisOf(panel, parent, m_rcHandleSize, m_byFloatMoveType == UIFLOATMOVE_VERTICAL);
    if (axis.leadHandle < 1 && axis.tailHandle < 1) return false;
    // Guards the divisions below; the 10 stays stored as the new step count.
    if (m_uSlideSteps == 0) m_uSlideSteps = 10;
    const int steps = int(m_uSlideSteps);
    if (axis.leadHandle < 1) {
      if (axis.end == axis.parentEnd) return false;
      // With a parent from 0 to 400, a panel dropped at -100 to 300, a tail handle of 20 and 10
      // steps, the step is (400 + 100 - 20) / 10 = 48.
      m_nStepSize = int(axis.parentEnd - axis.start - axis.tailHandle) / steps;
    } else {
      if (axis.start == axis.parentStart) return false;
      m_nStepSize = int(axis.parentEnd - axis.start - axis.leadHandle) / steps;
    }
  }
  // A step of 0 would never arrive, and one below it would slide the wrong way for ever.
  if (m_nStepSize < 1) m_nStepSize = 1;
  SetTimer(UISLIDE_TIMERID, m_uSlideLapse != 0 ? m_uSlideLapse : 10);
  return true;
}

bool CSlidePanelUI::AutoSlidePanel() {
  int move = 0;
  if ((m_byFloatMoveType == UIFLOATMOVE_HORIZONTAL || m_byFloatMoveType == UIFLOATMOVE_VERTICAL) &&
      m_pParent) {
    RECT panel = m_rcItem;
    const RECT parent = m_pParent->GetRect();
    const SlideAxis axis = AxisOf(panel, parent, m_rcHandleSize, m_byFloatMoveType == UIFLOATMOVE_VERTICAL);
    if (axis.leadHandle < 1 && axis.tailHandle > 0) {
      const LONG target = axis.end - axis.tailHandle;
      // Moves towards the parent's start, and the last step is cut to the distance left: 280 at 48
      // a tick takes five full steps and one of 40.
      if (target > axis.parentStart)
        move = -int(target - axis.parentStart < m_nStepSize ? target - axis.parentStart : m_nStepSize);
    } else if (axis.leadHandle >= 1) {
      const LONG handleEnd = axis.start + axis.leadHandle;
      if (handleEnd < axis.parentEnd)
        move = int(axis.parentEnd - handleEnd < m_nStepSize ? axis.parentEnd - handleEnd : m_nStepSize);
    }
  }
  // Reached on the tick after the last move, and also when the parent or the handle sizes are
  // gone, so the timer cannot run on idle.
  if (move == 0) {
    KillTimer(UISLIDE_TIMERID);
    return true;
  }
  if (m_byFloatMoveType == UIFLOATMOVE_VERTICAL)
    MoveFloatControl(0, move);
  else
    MoveFloatControl(move, 0);
  // The parent is set here, since move is nonzero only when the block above found one.
  m_pParent->Invalidate();
  return true;
}

void CSlidePanelUI::DoEvent(tagUIEVENT& event) {
  if (event.type == UIEVENT_TIMER && event.wParam == UISLIDE_TIMERID) {
    AutoSlidePanel();
    return;
  }
  CPanelUI::DoEvent(event);
}

bool CSlidePanelUI::DoNotify(tagUINOTIFY& notify) {
  // The sender test leaves drag ends of other controls to CPanelUI.
  if (notify.code == UINOTIFY_FLOATDRAGEND && notify.sender == this)
    return m_bySlideType == UISLIDE_AUTO ? OnAutoSlidePanel() : true;
  return CPanelUI::DoNotify(notify);
}

}  // namespace KivLib
