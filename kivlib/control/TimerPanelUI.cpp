/*
 * Runs a repeating action on a panel: each tick of its timer either selects another member of a
 * button group or moves a scroll position. Painting starts the timer, and its events are routed to
 * the action chosen by type. The target is looked up by name on a tick, or is the panel itself
 * when no name is set, and is then held by address until a setter or its destruction drops it.
 * Each start of the timer reloads the remaining loops, the actions count them down, and at zero
 * further ticks do nothing.
 */
#include "kivlib/control/TimerPanelUI.h"

#include <cwchar>
#include <cwctype>

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// Shared by all timer panels and raised before use, so each id handed out is new.
UINT CTimerPanelUI::m_nLastPanelTimerID = 0;

namespace {

// Timer panels take the ids above the ones the controls number their own timers with.
constexpr UINT kTimerIdBase = 70;

}  // namespace

CTimerPanelUI::CTimerPanelUI()
    : m_byStartType(0),
      m_byPropValueType(0),
      m_byActionType(0),
      m_uRemainLoops(0),
      m_uLoopCount(0),
      m_uElapse(0),
      m_uTimerID(0),
      m_pstrActionName(nullptr),
      m_pstrPropName(nullptr),
      m_pstrPropValue(nullptr),
      m_pTarget(nullptr) {}

CTimerPanelUI::~CTimerPanelUI() {
  // Unhooks the delegate from a target that outlives this panel; otherwise the target's
  // destruction would call into a destroyed object.
  ForgetTarget();
  SetTextBuffer(&m_pstrActionName, nullptr);
  SetTextBuffer(&m_pstrPropName, nullptr);
  SetTextBuffer(&m_pstrPropValue, nullptr);
  if (m_pManager) m_pManager->KillTimer(this);
}

UINT CTimerPanelUI::GetClassID() const { return UICLASSID_TIMERPANEL; }

bool CTimerPanelUI::IsClassID(UINT id) const { return id == UICLASSID_TIMERPANEL; }

const wchar_t* CTimerPanelUI::GetClass(int level) const {
  return level == 0 ? L"TimerPanel" : CPanelUI::GetClass(level - 1);
}

LPVOID CTimerPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TimerPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CTimerPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CTimerPanelUI> kRows[] = {
      {L"elapse", [](CTimerPanelUI& p, const wchar_t* v) { p.SetTimerElapse(CKivString::GetUintValue(v)); }},
      {L"loop", [](CTimerPanelUI& p, const wchar_t* v) { p.SetTimerLoop(CKivString::GetUintValue(v)); }},
      {L"actiontype",
       [](CTimerPanelUI& p, const wchar_t* v) { p.SetTimerActionType(CKivString::GetByteValue(v, 0, 10)); }},
      {L"propvaluetype",
       [](CTimerPanelUI& p, const wchar_t* v) { p.SetPropValueType(CKivString::GetByteValue(v, 0, 10)); }},
      {L"actionname", [](CTimerPanelUI& p, const wchar_t* v) { p.SetAcionName(v); }},
      {L"propname", [](CTimerPanelUI& p, const wchar_t* v) { p.SetActionPropName(v); }},
      {L"propvalue", [](CTimerPanelUI& p, const wchar_t* v) { p.SetActionPropValue(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

// Before an id has been taken there is nothing to stop. Otherwise the timer is killed and the id
// dropped, so the next CheckTimerRuning takes a new id, starts with the new elapse and reloads the
// loops.
void CTimerPanelUI::SetTimerElapse(UINT elapse) {
  m_uElapse = elapse;
  if (m_uTimerID == 0) return;
  if (m_pManager) m_pManager->KillTimer(this);
  m_uTimerID = 0;
}

void CTimerPanelUI::SetTimerActionType(const wchar_t* type) {
  ForgetTarget();
  CKivString word(type ? type : L"");
  word.Trim();
  word.MakeLower();
  // The word is compared trimmed and in lower case. Anything but scrollpos, including null,
  // selects the group index action.
  SetTimerActionType(BYTE(word == L"scrollpos" ? UITIMERACTION_SCROLLPOS : UITIMERACTION_GROUPINDEX));
}

void CTimerPanelUI::SetAcionName(const wchar_t* name) {
  SetTextBuffer(&m_pstrActionName, name);
  // The held target belongs to the old name; dropping it makes the next tick look up the new one.
  ForgetTarget();
}

void CTimerPanelUI::SetActionPropName(const wchar_t* name) {
  SetTextBuffer(&m_pstrPropName, name);
  ForgetTarget();
}

void CTimerPanelUI::SetActionPropValue(const wchar_t* value) {
  SetTextBuffer(&m_pstrPropValue, value);
  ForgetTarget();
}

// ---- the target ----

// The panel keeps the target by address, so it listens for the target's destruction and looks
// the name up again afterwards.
void CTimerPanelUI::HoldTarget(CControlUI* target) {
  // The old target is released first, so the delegate is never left on a target that is no longer
  // held.
  ForgetTarget();
  m_pTarget = target;
  // The panel doesn't listen to itself, since its pointer to itself ends with it. ForgetTarget
  // makes the same test, which keeps adding and removing paired.
  if (m_pTarget && m_pTarget != this)
    m_pTarget->OnDestroy += CDelegate<CTimerPanelUI, CTimerPanelUI>(this, &CTimerPanelUI::OnTargetDestroy);
}

void CTimerPanelUI::ForgetTarget() {
  if (m_pTarget && m_pTarget != this)
    m_pTarget->OnDestroy -= CDelegate<CTimerPanelUI, CTimerPanelUI>(this, &CTimerPanelUI::OnTargetDestroy);
  m_pTarget = nullptr;
}

bool CTimerPanelUI::OnTargetDestroy(void*) {
  // This runs from within the target's own OnDestroy, so only the pointer is cleared and the
  // delegate list being called is left alone.
  m_pTarget = nullptr;
  return false;
}

CPanelUI* CTimerPanelUI::FindTargetPanel() {
  if (!m_pTarget) {
    if (IsBufferEmpty(m_pstrActionName)) {
      // Without a name the panel acts on itself, from the next tick on.
      HoldTarget(this);
      // The first tick without a name therefore does nothing; later ticks find the target already
      // held.
      return nullptr;
    }
    HoldTarget(m_pManager ? m_pManager->FindControlFromNameHash(m_pstrActionName) : nullptr);
    // A failed lookup leaves the target null, so the name is tried again on the next tick and a
    // control created later is still found.
    if (!m_pTarget) return nullptr;
  }
  // The held control need not be a panel: callers must expect null here when it doesn't offer that
  // interface.
  return static_cast<CPanelUI*>(m_pTarget->GetInterface(L"Panel"));
}

// ---- the timer ----

void CTimerPanelUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  // Only start type 0 is started by painting, so such a panel doesn't run before it is first
  // painted.
  if (m_byStartType == 0) CheckTimerRuning();
  CPanelUI::DoPaint(dc, paintRect, flag, origin);
}

bool CTimerPanelUI::CheckTimerRuning() {
  // The first id taken is 71, and the panel keeps it until SetTimerElapse drops it.
  if (m_uTimerID == 0) m_uTimerID = ++m_nLastPanelTimerID + kTimerIdBase;
  if (!m_pManager) return true;
  // Asking the manager makes repeated paints harmless: a timer already running is not restarted,
  // and its remaining loops are not reloaded. An elapse of 0 stops a running one.
  const bool running = m_pManager->IsTimer(this, m_uTimerID);
  if (m_uElapse != 0 && !running) {
    m_pManager->SetTimer(this, m_uTimerID, m_uElapse);
    m_uRemainLoops = m_uLoopCount;
  } else if (m_uElapse == 0 && running) {
    m_pManager->KillTimer(this, m_uTimerID, true);
  }
  return true;
}

void CTimerPanelUI::DoEvent(tagUIEVENT& event) {
  // Timer events with another id go to the base panel.
  if (event.type == UIEVENT_TIMER && m_uTimerID != 0 && event.wParam == m_uTimerID) {
    OnActionTimer();
    return;
  }
  CPanelUI::DoEvent(event);
}

bool CTimerPanelUI::OnActionTimer() {
  // A loop count of 0 means no limit. Once a limited run is used up, the timer keeps ticking but
  // no action follows.
  if (m_uLoopCount != 0 && m_uRemainLoops == 0) return false;
  if (m_byActionType == UITIMERACTION_GROUPINDEX) return OnGroupIndexAction();
  if (m_byActionType == UITIMERACTION_SCROLLPOS) return OnScrollPosAction();
  return false;
}

void CTimerPanelUI::CountLoop() {
  // The remaining loops are unsigned, so stepping below 0 would wrap to a huge number. With no
  // limit set they simply stay at 0.
  if (m_uRemainLoops > 0) --m_uRemainLoops;
}

// ---- the actions ----

bool CTimerPanelUI::OnGroupIndexAction() {
  CPanelUI* panel = FindTargetPanel();
  if (!panel || !panel->IsButtonGroup()) return false;
  // An empty value steps by 1, while text that doesn't start with a number gives a step of 0.
  const int step = IsBufferEmpty(m_pstrPropValue) ? 1 : int(::wcstol(m_pstrPropValue, nullptr, 10));
  int index = panel->GetIndexFromButtonGroup(nullptr);
  if (index < 0) index = 0;
  index += step;
  const int count = panel->GetCountFromButtonGroup();
  if (index >= count) {
    CountLoop();
    // Running past the last member completes a loop and wraps around: with 5 members, index 4 and
    // a step of 2 give 6, which becomes 1.
    index -= count;
  }
  CControlUI* member = panel->GetControlFromButtonGroup(index);
  IGroupMemberUI* button = InterfaceOf<IGroupMemberUI>(member, L"IGroupMember");
  if (!button) return false;
  button->Selected(true);
  Invalidate();
  return true;
}

// A run that stands at its end jumps to the opposite end before it steps. Adding 30 in a range of
// 100 goes 0, 30, 60, 90, then 120 is cut to 100 and a loop is counted; the next tick restarts
// from 0 and lands on 30. Adding -30 from 0 first jumps to 100 and lands on 70.
long CTimerPanelUI::StepScrollAxis(long position, long range, long value) {
  if (value > 0 && position == range)
    position = 0;
  else if (value < 0 && position == 0)
    position = range;
  switch (m_byPropValueType) {
    case UITIMERPROPVALUE_ABSOLUTE:
      CountLoop();
      position = value;
      break;
    case UITIMERPROPVALUE_ADD:
      position += value;
      break;
    case UITIMERPROPVALUE_SUBTRACT:
      position -= value;
      break;
    default:
      break;
  }
  if (position < 0) {
    position = 0;
    CountLoop();
  }
  if (position > range) {
    position = range;
    CountLoop();
  }
  return position;
}

bool CTimerPanelUI::OnScrollPosAction() {
  // Unlike the group action, scrolling has no default step, so nothing happens without a value.
  if (!m_pstrPropValue) return false;
  CPanelUI* panel = FindTargetPanel();
  if (!panel) return false;
  CScrollBarUI* horz = panel->GetHorzScrollBar();
  CScrollBarUI* vert = panel->GetVertScrollBar();
  if (horz && vert) {
    // With both bars the value is a pair, the first number for the horizontal axis and the second
    // for the vertical one.
    const SIZE value = CKivString::GetSizeValue(m_pstrPropValue);
    // A pair of zeros is no step but a return to the start, which counts as a loop.
    if (value.cx == 0 && value.cy == 0) {
      CountLoop();
      panel->SetScrollPos(0, 0);
      return true;
    }
    long x = 0, y = 0;
    if (horz->GetScrollRange() > 0 && value.cx != 0) {
      if (m_byPropValueType == UITIMERPROPVALUE_ABSOLUTE) {
        CountLoop();
        x = value.cx;
      } else {
        x = StepScrollAxis(horz->GetScrollPos(), horz->GetScrollRange(), value.cx);
      }
    }
    if (vert->GetScrollRange() > 0 && value.cy != 0)
      y = StepScrollAxis(vert->GetScrollPos(), vert->GetScrollRange(), value.cy);
    panel->SetScrollPos(SIZE{x, y});
  } else if (CScrollBarUI* bar = horz ? horz : vert) {
    // With a single bar the value is one number for that bar's axis, and the other axis is passed
    // as 0.
    const bool horizontal = bar == horz;
    if (horizontal ? bar->GetScrollRange() > 0 : bar->GetScrollRange() != 0) {
      const long value = CKivString::GetLongValue(m_pstrPropValue, 0);
      if (value == 0) {
        bar->SetScrollPos(0);
        CountLoop();
        return true;
      }
      const long position = StepScrollAxis(bar->GetScrollPos(), bar->GetScrollRange(), value);
      if (horizontal)
        panel->SetScrollPos(position, 0);
      else
        panel->SetScrollPos(0, position);
    }
  }
  Invalidate();
  return true;
}

}  // namespace KivLib
