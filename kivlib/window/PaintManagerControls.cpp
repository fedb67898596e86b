// The paint manager's members that call into controls: the tree searches, focus, taking a tree
// in and forgetting a control, control timers and control repaints. They live with the controls
// because the window layer sees the control class by declaration only.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// Hit testing for the mouse goes through these flags unless a caller passes its own set, as the
// wheel does.
const UINT kPointSearchFlags = UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST;

// The record the static class callbacks get: the class name and the list they fill.
struct ClassSearch {
  // Both pointers are borrowed. The record sits on the stack of the method that starts the search,
  // so it is good only while that walk runs.
  const wchar_t* name;
  CKivPtrArray* found;
};

// A null class name matches nothing and "*" matches every control. Otherwise the comparison is
// exact and case-sensitive, and a control whose GetClass returns null is passed over.
bool IsClassMatch(CControlUI* control, const wchar_t* className) {
  if (!className) return false;
  if (::wcscmp(className, L"*") == 0) return true;
  const wchar_t* own = control->GetClass(0);
  return own && ::wcscmp(own, className) == 0;
}

}  // namespace

// GetKeyState sets the high bit of its SHORT while a key is down, so a negative value means
// pressed. It reports the state as of the message being handled, which keeps the flags in step
// with the event they go into.
UINT CPaintManager::MapKeyState() {
  UINT state = 0;
  if (::GetKeyState(VK_LBUTTON) < 0) state |= UIKEY_LBUTTON;
  if (::GetKeyState(VK_RBUTTON) < 0) state |= UIKEY_RBUTTON;
  if (::GetKeyState(VK_SHIFT) < 0) state |= UIKEY_SHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) state |= UIKEY_CONTROL;
  if (::GetKeyState(VK_MENU) < 0) state |= UIKEY_ALT;
  return state;
}

// ---- taking a tree in and letting controls go ----

bool CPaintManager::InitClientControlUI() {
  // These pointers may still name controls of an earlier tree, so they are dropped before the new
  // root is set up. No kill-focus or leave event is sent for them.
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  m_aPostPaintControls.Empty();
  m_bUpdateNeeded = true;
  m_bFocusNeeded = true;
  m_bLayoutInited = false;
  CreateAlphaPaintDC();
  CControlUI* root = GetRootControl();
  return root ? InitControls(root, nullptr) : false;
}

// A null parent means that the control keeps the one it already has. The resource manager is
// chosen in order: the control's own, then the panel's, then the window's for a control without a
// panel.
bool CPaintManager::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  CPanelUI* panel = parent ? static_cast<CPanelUI*>(parent) : control->GetParent();
  control->SetParent(panel);
  CResourceManager* resources = control->GetResourceManager();
  if (!resources) {
    // A frame panel hands down its own local manager; frame panels come later, and until then
    // every parent hands down the manager it uses itself.
    if (!panel)
      resources = m_pOwner ? m_pOwner->GetResourceManager() : nullptr;
    else
      resources = panel->GetResourceManager();
  }
  // The manager and resources are set before Init, so that Init can already use them.
  control->SetManager(this, resources);
  control->Init();
  return true;
}

// The control must still be alive here, because its name and ID are read to find its hash entries.
// The pointers are compared one by one, since the same control may be focused, hovered and pressed
// at once.
void CPaintManager::ClearObjects(CControlUI* control) {
  if (m_pEventKey == control) m_pEventKey = nullptr;
  if (m_pEventHover == control) m_pEventHover = nullptr;
  if (m_pEventClick == control) m_pEventClick = nullptr;
  if (m_pFocus == control) m_pFocus = nullptr;
  KillTimer(control);
  RemoveControlFromNameHash(control->GetName(), control);
  RemoveControlFromIDHash(control->GetID(), control);
  // Posted notifications stay in the queue and only lose their sender, so whatever handles them
  // later must accept a null sender.
  for (int i = 0; i < m_aPostedNotifications.GetSize(); ++i) {
    tagUINOTIFY* notify = static_cast<tagUINOTIFY*>(m_aPostedNotifications.GetAt(i));
    if (notify && notify->sender == control) notify->sender = nullptr;
  }
  // A panel being resized draws its frame in the post-paint pass until the release.
  RemovePostPaint(control);
  // The animation timer is stopped only for a control that is registered in the animation list.
  const int animated = m_aAniControls.Find(control);
  if (animated >= 0) KillAniTimer(control);
  // The next paint with the caret shown would read the dead owner's rectangle.
  if (m_pCaret) m_pCaret->ForgetOwner(control);
  // A tip left up would show the text of a control that is no more, and would take a control made
  // later at the same address for the one it was shown for.
  if (IsToolTipOwner(control)) CloseToolTip();
}

// ---- searches ----

CControlUI* CPaintManager::SearchTree(CControlUI* from, FINDCONTROLPROC proc, LPVOID data, UINT flags) const {
  // A null start means the whole tree from the root. With no root either, the result is null, and
  // the searches built on this need no check of their own.
  if (!from) from = GetRootControl();
  return from ? from->FindControl(proc, data, flags) : nullptr;
}

CControlUI* CPaintManager::FindControlByName(const wchar_t* name) const {
  // The const_cast only fits the name through the untyped callback parameter; the callback reads
  // it as const again.
  return SearchTree(nullptr, __FindControlFromName, const_cast<wchar_t*>(name), 0);
}

CControlUI* CPaintManager::FindSubControlByName(CControlUI* control, const wchar_t* name) const {
  return SearchTree(control, __FindControlFromName, const_cast<wchar_t*>(name), 0);
}

CControlUI* CPaintManager::FindSubControlByID(CControlUI* control, const wchar_t* id) const {
  return SearchTree(control, __FindControlFromID, const_cast<wchar_t*>(id), 0);
}

// The index counts matches from zero in the order the tree is walked. Index 2 makes three empty
// slots: the first two matches fill slots 0 and 1 and let the walk go on, and the third fills the
// last slot and is returned. With fewer matches the result is null.
CControlUI* CPaintManager::FindSubControlByClass(CControlUI* control, const wchar_t* className, int index) {
  if (index < 0) return nullptr;
  m_aFoundControls.Resize(index + 1);
  // Slots left from an earlier search must be cleared, because the callback takes the first null
  // slot as the next free one.
  for (int i = 0; i <= index; ++i) m_aFoundControls.SetAt(i, nullptr);
  ClassSearch search = {className, &m_aFoundControls};
  return SearchTree(control, __FindControlFromClass, &search, 0);
}

// The returned array belongs to the manager and is shared with FindSubControlByClass. The next
// class search overwrites it, so a caller that searches again while going through the list must
// copy it first.
CKivPtrArray* CPaintManager::FindSubControlsByClass(CControlUI* control, const wchar_t* className) {
  m_aFoundControls.Empty();
  ClassSearch search = {className, &m_aFoundControls};
  SearchTree(control, __FindControlsFromClass, &search, 0);
  return &m_aFoundControls;
}

CControlUI* CPaintManager::FindControl(POINT point) const { return FindControlFromPoint(point); }

CControlUI* CPaintManager::FindControlFromPoint(const POINT& point) const {
  return FindControlFromPoint(point, kPointSearchFlags);
}

CControlUI* CPaintManager::FindControlFromPoint(const POINT& point, const UINT& flags) const {
  CControlUI* root = GetRootControl();
  return root ? root->FindControlFromPoint(point, flags) : nullptr;
}

CControlUI* CPaintManager::FindSubControlFromPoint(CControlUI* control, POINT point) const {
  // The callback gets the address of this method's own copy of the point, which lives until the
  // search returns.
  return SearchTree(control, __FindControlFromPoint, &point, 0x8010005);
}

// The walk starts at the control itself if it is a panel, otherwise at its parent, and goes
// outwards to the nearest panel that accepts scrolling.
CPanelUI* CPaintManager::FindScrollControl(CControlUI* control, bool needRange) const {
  if (!control) return nullptr;
  // The cast is valid only because GetInterface has just confirmed that the control is a panel.
  CPanelUI* panel = control->GetInterface(L"Panel") ? static_cast<CPanelUI*>(control) : control->GetParent();
  for (; panel; panel = panel->GetParent())
    if (panel->IsSurportScroll(needRange)) return panel;
  return nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromCount(CControlUI*, LPVOID data) {
  ++*static_cast<int*>(data);
  return nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromPoint(CControlUI* control, LPVOID data) {
  const RECT rc = control->GetRect();
  // PtInRect leaves out the right and bottom edges, so a point on the border shared by two
  // neighbours belongs to just one of them.
  return ::PtInRect(&rc, *static_cast<const POINT*>(data)) ? control : nullptr;
}

// With tab stops A, B, C and the focus on B, a backward search returns A, the last stop seen
// before B. A forward search marks B and returns C. Without a focus the first stop is returned.
// Nothing wraps round: backward from A or forward from C gives null.
CControlUI* CALLBACK CPaintManager::__FindControlFromTab(CControlUI* control, LPVOID data) {
  tagFINDTABINFO* info = static_cast<tagFINDTABINFO*>(data);
  // The focused control is recognised before the tab-stop test, so the search also works from a
  // control that is no tab stop itself.
  if (info->pFocus == control) {
    if (!info->bForward) return info->pLast;
    info->bNextIsIt = true;
    return nullptr;
  }
  if ((control->GetFlags() & UIFLAG_TABSTOP) == 0) return nullptr;
  info->pLast = control;
  return info->bNextIsIt || !info->pFocus ? control : nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromShortcut(CControlUI* control, LPVOID data) {
  if (!control->IsVisible(true)) return nullptr;
  const wchar_t* name = control->GetClass(0);
  if (name && ::wcsstr(name, L"Label")) return nullptr;
  return static_cast<tagFINDSHORTCUT*>(data)->bPickNext ? control : nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromUpdate(CControlUI* control, LPVOID) {
  return control->IsNeedUpdatePos() ? control : nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromName(CControlUI* control, LPVOID data) {
  const wchar_t* name = control->GetName();
  // A control without a name is passed over before IsName is asked.
  return !IsBufferEmpty(name) && control->IsName(static_cast<const wchar_t*>(data)) ? control : nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromID(CControlUI* control, LPVOID data) {
  const wchar_t* id = control->GetID();
  return !IsBufferEmpty(id) && control->IsID(static_cast<const wchar_t*>(data)) ? control : nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlFromClass(CControlUI* control, LPVOID data) {
  ClassSearch* search = static_cast<ClassSearch*>(data);
  if (!IsClassMatch(control, search->name)) return nullptr;
  CKivPtrArray& found = *search->found;
  for (int i = 0; i < found.GetSize(); ++i) {
    if (found.GetAt(i)) continue;
    found.SetAt(i, control);
    // Only the match that fills the last slot ends the search; earlier ones return null to keep it
    // going.
    return i == found.GetSize() - 1 ? control : nullptr;
  }
  return nullptr;
}

CControlUI* CALLBACK CPaintManager::__FindControlsFromClass(CControlUI* control, LPVOID data) {
  ClassSearch* search = static_cast<ClassSearch*>(data);
  if (IsClassMatch(control, search->name)) search->found->Add(control);
  // Null is returned even after a match, so that the walk reaches the remaining controls; the
  // result is the list.
  return nullptr;
}

// ---- focus ----

void CPaintManager::SendFocusEvent(CControlUI* control, int type, CControlUI* sender, WORD keyState) {
  // Fields not set below stay zero, so a focus event carries no mouse point. For a kill-focus the
  // sender is the control about to take the focus, or null if there is none.
  tagUIEVENT event = {};
  event.type = type;
  event.sender = sender;
  event.time = ::GetTickCount();
  event.keyState = keyState;
  control->Event(event);
}

// A control that refuses focus leaves the present focus alone. One that is hidden, disabled or
// under another manager still takes it from the old control but does not receive it, so nothing is
// focused afterwards. Passing null clears the focus.
void CPaintManager::SetFocus(CControlUI* control, bool setWindowFocus) {
  const HWND window = GetPaintWindow();
  const bool giveWindowFocus = setWindowFocus && m_bWindowFocused && ::GetFocus() != window;
  if (control == m_pFocus) {
    if (giveWindowFocus) ::SetFocus(window);
    return;
  }
  if (control && !control->IsFocusEnabled()) return;
  if (giveWindowFocus) ::SetFocus(window);
  if (CControlUI* old = m_pFocus) {
    // The old control hears the event while it is still m_pFocus, but its notification goes out
    // after the pointer is cleared. A notification handler that asks for the focus therefore no
    // longer finds the old control.
    SendFocusEvent(old, UIEVENT_KILLFOCUS, control, 0);
    m_pFocus = nullptr;
    old->Notify(UINOTIFY_KILLFOCUS, reinterpret_cast<WPARAM>(control), 0);
  }
  if (control && control->GetPaintManager() == this && control->IsVisible(true) && control->IsEnabled()) {
    m_pFocus = control;
    SendFocusEvent(control, UIEVENT_SETFOCUS, control, WORD(MapKeyState()));
    // The event handler may have dropped the focus again, in which case no set-focus notification
    // is sent.
    if (m_pFocus) control->Notify(UINOTIFY_SETFOCUS, 0, 0);
  }
}

void CPaintManager::SetFocusNeeded(CControlUI* control) {
  if (m_bWindowFocused) ::SetFocus(GetPaintWindow());
  // With a null control only the window focus is given, and the focused control stays as it was.
  if (!control) return;
  if (CControlUI* old = m_pFocus) {
    SendFocusEvent(old, UIEVENT_KILLFOCUS, control, 0);
    m_pFocus = nullptr;
    old->Notify(UINOTIFY_KILLFOCUS, reinterpret_cast<WPARAM>(control), 0);
  }
  tagFINDTABINFO info = {control, nullptr, false, false};
  m_pFocus =
      SearchTree(nullptr, __FindControlFromTab, &info, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  m_bFocusNeeded = true;
  if (CControlUI* root = GetRootControl()) root->UpdateControlPos(false);
}

// True means that the focused control belongs to a tab group, even if the group had no next
// control and the focus did not move.
bool CPaintManager::SetNextTabControl(bool previous) {
  if (!m_pFocus) return false;
  CPanelUI* panel = m_pFocus->GetTabGroupPanel();
  if (!panel) return false;
  if (CControlUI* next = panel->GetNextTabControl(m_pFocus, previous)) next->SetFocus();
  return true;
}

// ---- control timers and repaints ----

void CPaintManager::OnControlTimer(UINT windowTimerId) {
  const HWND owner = GetPaintWindow();
  for (int i = 0; i < m_aTimers.GetSize(); ++i) {
    tagTIMERINFO* timer = static_cast<tagTIMERINFO*>(m_aTimers.GetAt(i));
    // Window timer ids are matched together with the window, and a killed record is skipped
    // because it may still be in the list.
    if (timer->hWnd != owner || timer->uWinTimer != windowTimerId || timer->bKilled) continue;
    tagUIEVENT event = {};
    event.type = UIEVENT_TIMER;
    event.sender = timer->pSender;
    event.time = ::GetTickCount();
    // The control gets back its own local id, not the id of the window timer.
    event.wParam = timer->nLocalID;
    timer->pSender->Event(event);
    // Leaving at once matters: the handler may kill or add timers, so neither the record nor the
    // list position is relied on after the event.
    return;
  }
}

void CPaintManager::OnAniTimer() {
  // The paint message goes straight to the window's handler, with wParam marking it as an
  // animation step. A hidden window skips the step.
  if (m_pOwner && m_pOwner->IsVisible()) m_pOwner->HandleMessage(WM_PAINT, UIPAINT_ANIUPDATE, 0);
}

bool CPaintManager::Invalidate(CControlUI* control) {
  return control && Invalidate(control, control->GetRect());
}

bool CPaintManager::Invalidate(CControlUI* control, const RECT& rect) {
  if (!control || !m_pOwner) return false;
  // The message has room for the control only, so the rectangle travels in this member and must be
  // set before the call.
  m_rcInvalidate = rect;
  m_pOwner->HandleMessage(WM_PAINT, UIPAINT_CONTROLUPDATE, reinterpret_cast<LPARAM>(control));
  return true;
}

}  // namespace KivLib
