/*
 * Builds, sizes, places and closes a pop-up window that belongs to an owner control.
 * CreatePopupWindow makes the window, OnCreate builds its content and runs the init hook, and
 * ShowPopupWindow stores a point, lets UpdateWindowSize work out size and position, then shows the
 * window. Alignment type, offset and point are shared state that UpdateWindowSize reads, so they
 * have to be set before showing. Lost focus, keys and notifications end in Close. The object frees
 * itself after its last window message, so it has to be created with new.
 */
#include "kivlib/control/KivPopupWnd.h"

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/WindowLayout.h"
#include "kivlib/control/WindowPlacement.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Types 1 to 12 of the popup alignment table, in order.
const tagALIGNRULE kPopupRules[] = {
    {tagALIGNRULE::LEFT, tagALIGNRULE::TOP_RAISED_TO_FIT},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::TOP_RAISED_TO_FIT},
    {tagALIGNRULE::LEFT, tagALIGNRULE::TOP_MINUS_H},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::TOP_MINUS_H},
    {tagALIGNRULE::LEFT_MINUS_W, tagALIGNRULE::TOP},
    {tagALIGNRULE::RIGHT, tagALIGNRULE::TOP},
    // Types 7 and 8 look swapped against their names; layouts rely on them as they are.
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM_MINUS_H},
};

// Attributes this class adds to those of CKivAniWnd. SetAttribute tries these rows first, so a
// name found here does not reach the base class.
const tagWNDATTRIBUTE<CKivPopupWnd> kPopupAttributes[] = {
    {L"closenotify",
     [](CKivPopupWnd& w, const wchar_t* v) { w.EnableNotifyToCloseWindow(CKivString::GetBoolValue(v)); }},
    {L"closenotifyid",
     [](CKivPopupWnd& w, const wchar_t* v) { w.SetCloseWindowNotifyID(CKivString::GetUintValue(v)); }},
    {L"closenotifyname", [](CKivPopupWnd& w, const wchar_t* v) { w.SetCloseWindowNotifyOwnerName(v); }},
    {L"autosizewindow",
     [](CKivPopupWnd& w, const wchar_t* v) { w.EnableAutoSizeWindow(CKivString::GetBoolValue(v)); }},
};

}  // namespace

// The base class gets no layout file, because the file and template names are kept here and handed
// to BuildWindowLayout in OnCreate. Closing by notification starts switched off, so the preset
// code 302 has no effect until it is enabled.
CKivPopupWnd::CKivPopupWnd(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile)
    : CKivAniWnd(nullptr),
      m_bCloseOnNotify(false),
      m_bAlign(false),
      m_bAutoSize(false),
      m_uCloseNotifyId(302),
      m_uAlignType(UIALIGN_CUSTOM),
      m_ptCustom(),
      m_ptAlignOffset(),
      m_pstrXmlFile(nullptr),
      m_pstrTemplate(nullptr),
      m_pstrCloseNotifyName(nullptr) {
  // A null owner is allowed for: the window is then created without a host, and the types that
  // align to a control fall back to the stored point.
  m_pOwnerControl = owner;
  m_bToolWindow = true;
  m_bTopmost = true;
  SetTextBuffer(&m_pstrXmlFile, layoutFile);
  SetTextBuffer(&m_pstrTemplate, templateName);
}

CKivPopupWnd::~CKivPopupWnd() {
  ReleaseBuffer(&m_pstrXmlFile);
  ReleaseBuffer(&m_pstrTemplate);
  ReleaseBuffer(&m_pstrCloseNotifyName);
  OnInitPopup.Clear();
  OnUINotify.Clear();
}

const wchar_t* CKivPopupWnd::GetWindowClass() const { return L"PopupWnd"; }

bool CKivPopupWnd::SetAttribute(const wchar_t* name, const wchar_t* value) {
  return SetTableAttribute(*this, kPopupAttributes, name, value) || CKivAniWnd::SetAttribute(name, value);
}

HWND CKivPopupWnd::CreatePopupWindow() {
  CKivWnd* host = m_pOwnerControl ? m_pOwnerControl->GetAttachedWindow() : nullptr;
  return Create(host, nullptr, WS_POPUP, 0);
}

// The owner's resources are adopted before the layout is built. The window registers as a notifier
// before InitPopupWindow sends its notification, so it is already in place when that goes out. A
// false result from InitPopupWindow does not change the outcome.
LRESULT CKivPopupWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_pOwnerControl) AdoptParentResources(m_ResourceManager, m_pOwnerControl->GetResourceManager());
  CControlUI* root = BuildWindowLayout(*this, {m_pstrXmlFile, m_pstrTemplate, false, nullptr});
  if (!root) {
    // The window stays, without content; callers read IsCreateOK.
    m_bCreateOK = false;
    return 0;
  }
  AttachClientUI(root);
  m_PaintManager.AddNotifier(this);
  InitPopupWindow();
  m_bCreateOK = true;
  return 0;
}

// The notification goes out first. A bound OnInitPopup then replaces the virtual
// DoInitPopupWindow; the two do not both run.
bool CKivPopupWnd::InitPopupWindow() {
  m_PaintManager.SendNotify(nullptr, UINOTIFY_INITPOPUP, 0, 0);
  if (OnInitPopup) return OnInitPopup(this);
  return DoInitPopupWindow();
}

// The point has to be stored first, since UpdateWindowSize reads it. Showing comes last, so the
// window appears at its final size and place.
void CKivPopupWnd::ShowPopupWindow(POINT& point) {
  m_ptCustom = point;
  UpdateWindowSize();
  ShowWindow(true, true, true);
}

void CKivPopupWnd::UpdateWindowSize() {
  // The monitor of what the pop-up opens at: the owner control it aligns to, else the point.
  const RECT work = m_bAlign && m_pOwnerControl ? GetWorkAreaOfRect(m_pOwnerControl->GetScreenRect())
                                                : GetWorkAreaAtPoint(m_ptCustom);
  // A zero in m_szInit means that axis is measured from the content. With 300 by 0, CalcFixedSize
  // is asked for the height alone and the width stays 300.
  SIZE size = m_szInit;
  if (size.cx == 0 || size.cy == 0) {
    CControlUI* root = m_PaintManager.GetRootControl();
    // Without a root there is nothing to measure, and the window keeps its present size and place.
    if (!root) return;
    if (CPanelUI* panel = static_cast<CPanelUI*>(root->GetInterface(L"Panel"))) {
      m_PaintManager.InitControls(root);
      const SIZE fixed = panel->CalcFixedSize(size, size.cx == 0, size.cy == 0);
      if (size.cx == 0) size.cx = fixed.cx;
      if (size.cy == 0) size.cy = fixed.cy;
    }
  }
  // A limit of 0 or less does not apply. The maximum is tested last and wins over a larger
  // minimum: width 500 with minimum 600 and maximum 400 becomes 600, then 400.
  if (m_szMin.cx > 0 && size.cx < m_szMin.cx) size.cx = m_szMin.cx;
  if (m_szMin.cy > 0 && size.cy < m_szMin.cy) size.cy = m_szMin.cy;
  if (m_szMax.cx > 0 && size.cx > m_szMax.cx) size.cx = m_szMax.cx;
  if (m_szMax.cy > 0 && size.cy > m_szMax.cy) size.cy = m_szMax.cy;
  POINT position = m_ptCustom;
  if (m_bAlign) {
    // The custom alignment hook may write to the point it is given, so it gets a copy and
    // m_ptCustom keeps the caller's value for later calls.
    POINT custom = m_ptCustom;
    GetWindowAlignPoint(position, custom, work, size.cx, size.cy);
  } else {
    position = FitOnWorkArea(m_ptCustom, size, work);
  }
  ::SetWindowPos(m_hWnd, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres the window in the work area unless a derived class overrides it. A work area from 0 to
// 1920 and a width of 400 give x = 760. The input point is overwritten too.
bool CKivPopupWnd::GetWindowCustomAlignPoint(POINT& result, POINT& point, const RECT& work, int w, int h) {
  result = {(work.left + work.right - w) / 2, (work.top + work.bottom - h) / 2};
  point = result;
  return true;
}

// Turns the alignment type into the window's top left corner. The custom type returns before
// m_ptAlignOffset is added, and so does a control-aligned type without an owner; the other paths
// add it.
void CKivPopupWnd::GetWindowAlignPoint(POINT& result, POINT& point, const RECT& work, int w, int h) {
  const UINT type = m_uAlignType;
  if (type == UIALIGN_CUSTOM) {
    GetWindowCustomAlignPoint(result, point, work, w, h);
    return;
  }
  if (type == UIALIGN_SCREENCENTER) {
    result = {work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2};
  } else if (type == UIALIGN_PARENTCENTER) {
    // The work area stands in when there is no window to centre on.
    RECT reference = work;
    if (HWND window = GetCentringReference(*this)) ::GetWindowRect(window, &reference);
    result = {(reference.left + reference.right - w) / 2, (reference.top + reference.bottom - h) / 2};
  } else if (!m_pOwnerControl) {
    result = point;
    return;
  } else if (type <= UIALIGN_RIGHT2UP) {
    // Types count from 1 and rows from 0, so type 9 reads row 8, LEFT with BOTTOM. Type 0 has
    // already returned, which keeps the index from going below zero.
    result = ApplyAlignRule(kPopupRules[type - 1], m_pOwnerControl->GetScreenRect(), w, h, work);
  } else {
    result = point;
  }
  result.x += m_ptAlignOffset.x;
  result.y += m_ptAlignOffset.y;
}

// wParam is the window that receives the focus. It can be null; the loop is then skipped and the
// pop-up closes.
LRESULT CKivPopupWnd::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Focus that moves into the popup's own family of windows keeps it open.
  for (HWND window = reinterpret_cast<HWND>(wParam); window; window = ::GetParent(window)) {
    if (window == m_hWnd) {
      // Left unhandled so that HandleMessage still passes the message to the base class.
      handled = FALSE;
      return 0;
    }
  }
  Close(UICLOSE_CANCEL);
  handled = TRUE;
  return 0;
}

LRESULT CKivPopupWnd::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = TRUE;
  if (wParam == VK_ESCAPE)
    Close(UICLOSE_CANCEL);
  else if (wParam == VK_RETURN)
    Close(UICLOSE_SELF);
  else
    handled = FALSE;
  return 0;
}

// The OnUINotify delegate comes first and can stop everything below by returning true. Next comes
// the configured closing code, then a click on the close button.
bool CKivPopupWnd::HandleNotify(tagUINOTIFY& notify) {
  if (OnUINotify) {
    notify.handler = this;
    if (OnUINotify(&notify)) return true;
  }
  if (m_bCloseOnNotify && m_uCloseNotifyId != 0 && notify.code == m_uCloseNotifyId) {
    // With a sender name set, a matching code from another sender ends here. The close button test
    // is then skipped as well, which matters when the configured code is UINOTIFY_CLICK.
    if (!IsBufferEmpty(m_pstrCloseNotifyName) &&
        !(notify.sender && notify.sender->IsName(m_pstrCloseNotifyName)))
      return false;
    Close(UICLOSE_SELF);
    return true;
  }
  if (notify.code == UINOTIFY_CLICK && notify.sender && !IsBufferEmpty(m_pstrCloseButtonName) &&
      notify.sender->IsName(m_pstrCloseButtonName)) {
    Close(UICLOSE_SELF);
    return true;
  }
  return false;
}

// A lost focus that closed the pop-up ends here, while one that stayed within its windows goes on
// to CKivAniWnd.
LRESULT CKivPopupWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  LRESULT result = 0;
  switch (message) {
    case WM_KILLFOCUS:
      result = OnKillFocus(message, wParam, lParam, handled);
      if (handled) return result;
      break;
    case WM_CLOSE:
      // Straight to the previous procedure, which destroys the window.
      return OnSystemMessageHandle(message, wParam, lParam, handled);
    default:
      break;
  }
  return CKivAniWnd::HandleMessage(message, wParam, lParam);
}

// The base call has to come first: after the delete no member may be touched, and no caller may
// use the pointer again.
void CKivPopupWnd::OnFinalMessage(HWND hwnd) {
  CKivAniWnd::OnFinalMessage(hwnd);
  delete this;
}

}  // namespace KivLib
