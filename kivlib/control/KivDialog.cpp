/*
 * Builds a dialog window from a layout, places it, and turns clicks and keys into close codes.
 * Creation runs through OnCreate, which attaches the root control and then calls FinishCreate for
 * notification and initialisation. ShowModalDialog adds a message loop that returns the code of
 * the closing message, while ShowModalessDialog returns at once. Clicks arrive in HandleNotify and
 * keys in OnKeyDown; both let Decide choose between the delegates and the virtual methods before
 * closing. The modal loop shares a flag with the destructor, because the object may be deleted
 * while the loop runs.
 */
#include "kivlib/control/KivDialog.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/WindowLayout.h"
#include "kivlib/control/WindowPlacement.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Types 0 to 12 of the dialog alignment table, in order.
const tagALIGNRULE kDialogRules[] = {
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_ELSE_ABOVE},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_ELSE_ABOVE},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM_ELSE_ABOVE},
    {tagALIGNRULE::LEFT_MINUS_W, tagALIGNRULE::TOP_MINUS_H},
    {tagALIGNRULE::RIGHT, tagALIGNRULE::TOP_MINUS_H},
    {tagALIGNRULE::LEFT_MINUS_W, tagALIGNRULE::TOP},
    {tagALIGNRULE::RIGHT, tagALIGNRULE::TOP},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM},
    {tagALIGNRULE::LEFT, tagALIGNRULE::BOTTOM_MINUS_H},
    {tagALIGNRULE::RIGHT_MINUS_W, tagALIGNRULE::BOTTOM_MINUS_H},
};

// These two types lie outside the rule table and are handled in UpdateDialogAlignPos. A type that
// is in neither place, such as 15, keeps the current position and, with an owner control, adds the
// offset.
const UINT kScreenCentre = 21;
const UINT kParentCentre = 22;
// Flags of a focused control that takes the Return key itself.
const UINT kWantsReturn = 0x30;

const tagWNDATTRIBUTE<CKivDialog> kDialogAttributes[] = {
    {L"defaultescapekey",
     [](CKivDialog& d, const wchar_t* v) { d.EnableDefaultEscapeKey(CKivString::GetBoolValue(v)); }},
    {L"defaultescapebutton", [](CKivDialog& d, const wchar_t* v) { d.SetDefaultEscapeKeyButtonName(v); }},
    {L"defaultokbutton", [](CKivDialog& d, const wchar_t* v) { d.SetOKButtonName(v); }},
    {L"defaultcancelbutton", [](CKivDialog& d, const wchar_t* v) { d.SetCancelButtonName(v); }},
};

const wchar_t* OrDefault(const wchar_t* name, const wchar_t* fallback) {
  return CKivBaseClass::IsBufferEmpty(name) ? fallback : name;
}

// In an area from 0 to 1920 a width of 400 gives x = 760. A width of 2000 gives -40, so an
// oversized dialog sticks out equally on both sides.
POINT CentredIn(const RECT& area, int w, int h) {
  return {(area.right - area.left - w) / 2 + area.left, (area.bottom - area.top - h) / 2 + area.top};
}

}  // namespace

// Shared by the three constructors. The text pointers must be null before SetXmlFile and
// SetTemplateName pass their addresses to SetTextBuffer, which would otherwise meet uninitialised
// pointers.
void CKivDialog::InitFields(const wchar_t* layoutFile, const wchar_t* templateName) {
  m_bEscapeKey = true;
  m_pstrEscapeButton = nullptr;
  m_bAlign = false;
  m_uAlignType = 1;
  m_ptAlignOffset = {};
  m_pstrOKButton = nullptr;
  m_pstrCancelButton = nullptr;
  m_pstrXmlFile = nullptr;
  m_pstrTemplate = nullptr;
  m_bDefaultReturnKey = true;
  SetXmlFile(layoutFile);
  SetTemplateName(templateName);
}

CKivDialog::CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, HWND owner)
    : CKivAniWnd(nullptr) {
  InitFields(layoutFile, templateName);
  // With a bare handle there is no library window to take resources from; ShowModalDialog uses the
  // handle as the window to disable.
  m_hOwnerWnd = owner;
}

CKivDialog::CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, CKivWnd* owner)
    : CKivAniWnd(nullptr) {
  InitFields(layoutFile, templateName);
  m_pParentWnd = owner;
  if (owner) AdoptParentResources(m_ResourceManager, owner->GetResourceManager());
}

CKivDialog::CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, CControlUI* owner)
    : CKivAniWnd(nullptr) {
  InitFields(layoutFile, templateName);
  m_pOwnerControl = owner;
  if (owner) {
    // The window showing the control becomes the parent, so a modal run disables that whole window
    // and not just the control.
    m_pParentWnd = owner->GetAttachedWindow();
    AdoptParentResources(m_ResourceManager, owner->GetResourceManager());
  }
  m_bToolWindow = true;
  m_bTopmost = true;
}

CKivDialog::~CKivDialog() {
  // Tells a running modal loop that the members are gone. The loop holds its own reference to the
  // flag, which therefore outlives this object.
  if (m_pModalAlive) *m_pModalAlive = false;
  wchar_t** texts[] = {&m_pstrEscapeButton, &m_pstrOKButton, &m_pstrCancelButton, &m_pstrXmlFile,
                       &m_pstrTemplate};
  for (wchar_t** text : texts) ReleaseBuffer(text);
  OnOK.Clear();
  OnCancel.Clear();
  OnCustomClose.Clear();
  OnInitDialog.Clear();
  OnCheckOK.Clear();
  OnUINotify.Clear();
}

const wchar_t* CKivDialog::GetWindowClass() const { return L"KivDialog"; }

bool CKivDialog::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The base class is asked only about attributes that the dialog's table did not take.
  return SetTableAttribute(*this, kDialogAttributes, name, value) || CKivAniWnd::SetAttribute(name, value);
}

// ---- creation ----

HWND CKivDialog::CreateKivDialog() {
  // A dialog that already has a window keeps it, so creating it first and showing it later works
  // on the same window.
  if (IsWindow()) return m_hWnd;
  return Create(m_pParentWnd, nullptr, WS_POPUP, 0);
}

bool CKivDialog::SizeToAttachedRoot() {
  if (!m_pClientUI) return false;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_szInit.cx, m_szInit.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  return true;
}

LRESULT CKivDialog::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (!SizeToAttachedRoot()) {
    CControlUI* root = BuildWindowLayout(*this, {m_pstrXmlFile, m_pstrTemplate, false, nullptr});
    if (!root) {
      m_bCreateOK = false;
      // Answering WM_CREATE with -1 makes Windows destroy the window and the creating call return
      // null, which the show methods then detect.
      return -1;
    }
    AttachClientUI(root);
  }
  FinishCreate(false);
  return 0;
}

void CKivDialog::FinishCreate(bool okBeforeNotify) {
  // The notifier is added first so that the dialog itself can receive the notification InitDialog
  // sends.
  m_PaintManager.AddNotifier(this);
  if (okBeforeNotify) m_bCreateOK = true;
  InitDialog();
  m_bCreateOK = true;
}

bool CKivDialog::InitDialog() {
  m_PaintManager.SendNotify(nullptr, UINOTIFY_INITDIALOG, 0, 0);
  // A delegate replaces DoInitDialog altogether, so the dialog is then centred only if the
  // delegate does it.
  if (OnInitDialog) return OnInitDialog(this);
  return DoInitDialog();
}

bool CKivDialog::DoInitDialog() {
  CenterWindow(false);
  return true;
}

// Decide comes here only when OnOK holds no delegate, or none any more after its call; otherwise
// OnCheckOK is not consulted.
bool CKivDialog::DoOK() { return OnCheckOK ? OnCheckOK(this) : true; }

// ---- showing ----

int CKivDialog::ShowModalDialog() {
  if (!CreateKivDialog() || !IsWindow()) return -1;
  // The window to disable is the parent window's handle, else the owner handle given at
  // construction, else the owner Windows recorded.
  HWND disabled = m_pParentWnd ? m_pParentWnd->GetHWND() : m_hOwnerWnd;
  if (!disabled) disabled = ::GetWindow(m_hWnd, GW_OWNER);
  if (m_bAlign) UpdateDialogAlignPos();
  return RunModalLoop(disabled);
}

int CKivDialog::RunModalLoop(HWND disabled) {
  ShowWindow(true, true, true);
  if (disabled) ::EnableWindow(disabled, FALSE);
  int result = 0;
  bool quit = false;
  WPARAM quitCode = 0;
  HWND hwnd = m_hWnd;
  MSG msg = {};
  // Both this local and the member own the flag, so it can still be read after the dialog has been
  // deleted inside a dispatched message.
  const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  m_pModalAlive = alive;
  m_bEndedWithOwner = false;
  while (hwnd && ::IsWindow(hwnd)) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // WM_QUIT is meant for the outer loop as well. It is remembered here and posted again once the
    // owner is enabled, or the application would go on running.
    if (got == 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (got < 0) break;
    // Only a posted WM_CLOSE is seen here, since GetMessage passes sent messages directly to the
    // window procedure. Its wParam is the close code that becomes the result.
    if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
      result = int(msg.wParam);
      // The owner comes back before the dialog goes, so that the focus does not fall elsewhere.
      if (disabled) {
        ::EnableWindow(disabled, TRUE);
        ::SetFocus(disabled);
      }
    }
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // This test must come before m_hWnd is read, because the dispatched message may have deleted
    // the dialog.
    if (!*alive) break;
    hwnd = m_hWnd;
  }
  if (disabled) {
    ::EnableWindow(disabled, TRUE);
    ::SetFocus(disabled);
  }
  if (quit) ::PostQuitMessage(int(quitCode));
  // From here on members are touched, so a deleted dialog skips the block and only the local
  // result is returned.
  if (*alive) {
    m_pModalAlive.reset();
    m_PaintManager.RemoveNotifier(this);
    // A dialog whose owner went was destroyed with it, by the library or by Windows, with no
    // close of its own to read: it was cancelled.
    const bool ownerGone = m_bEndedWithOwner || (disabled && !::IsWindow(disabled));
    if (result == 0 && !quit && ownerGone) result = UICLOSE_CANCEL;
  }
  return result;
}

void CKivDialog::ShowModalessDialog() {
  if (!CreateKivDialog() || !IsWindow()) return;
  // Going topmost and back raises the window above the other ordinary windows without activating
  // it or leaving it topmost.
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, keep);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  // Without an owner control a modeless dialog stays where initialisation put it, whereas the
  // modal path applies types 21 and 22 even then.
  if (m_bAlign && m_pOwnerControl) UpdateDialogAlignPos();
  ShowWindow(true, true, true);
}

bool CKivDialog::UpdateDialogAlignPos() {
  // A dialog aligned to its owner control opens on that control's monitor.
  const RECT work = m_pOwnerControl ? GetWorkAreaOfRect(m_pOwnerControl->GetScreenRect()) : GetUserWorkArea();
  const RECT rc = GetWindowRect();
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  POINT position = {rc.left, rc.top};
  HWND reference = m_uAlignType == kParentCentre ? GetCentringReference(*this) : nullptr;
  // Type 22 falls back to the centre of the work area when there is no window to centre on.
  if (m_uAlignType == kScreenCentre || (m_uAlignType == kParentCentre && !reference)) {
    position = CentredIn(work, w, h);
    position.x += m_ptAlignOffset.x;
    position.y += m_ptAlignOffset.y;
  } else if (reference) {
    RECT area = {};
    ::GetWindowRect(reference, &area);
    // A reference from 100 to 900, a width of 300 and an offset of 10 give x = (1000 - 300) / 2 +
    // 10 = 360. The work area plays no part here.
    position = {(area.left + area.right - w) / 2 + m_ptAlignOffset.x,
                (area.top + area.bottom - h) / 2 + m_ptAlignOffset.y};
  } else {
    GetDialogAlignPoint(position, position, work, w, h);
  }
  ::SetWindowPos(m_hWnd, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void CKivDialog::GetDialogAlignPoint(POINT& result, POINT current, const RECT& work, int w, int h) {
  // Without an owner control there is nothing to align to, so the current position is returned
  // without the offset.
  result = current;
  if (!m_pOwnerControl) return;
  const size_t rules = sizeof(kDialogRules) / sizeof(kDialogRules[0]);
  if (m_uAlignType < rules)
    result = ApplyAlignRule(kDialogRules[m_uAlignType], m_pOwnerControl->GetScreenRect(), w, h, work);
  // The offset is added after the rule has been applied, so the rule does not take it into
  // account.
  result.x += m_ptAlignOffset.x;
  result.y += m_ptAlignOffset.y;
}

// ---- keys and notifications ----

bool CKivDialog::Decide(CEventManager& list, bool (CKivDialog::*fallback)()) {
  if (list) {
    // A false answer is a refusal only while the list still has delegates. The second test catches
    // a handler that removed itself during the call.
    if (list(this)) return true;
    if (list) return false;
  }
  return (this->*fallback)();
}

bool CKivDialog::SendKeyToButton(const wchar_t* name, wchar_t key) {
  if (IsBufferEmpty(name)) return false;
  CControlUI* button = m_PaintManager.FindControlFromNameHash(name);
  if (!button) return false;
  tagUIEVENT event = {UIEVENT_KEYDOWN, button, ::GetTickCount(), {}, key, 0, false, 0, 0};
  button->Event(event);
  // True means that the control was found, not that it reacted to the key.
  return true;
}

bool CKivDialog::AnswerKey(const wchar_t* button, wchar_t key, CEventManager& list,
                           bool (CKivDialog::*fallback)(), UINT code) {
  // A named button that exists takes the key alone: nothing is decided or closed here, and closing
  // is left to what the button does. If the decision refuses, the key counts as not handled.
  if (SendKeyToButton(button, key)) return true;
  if (!Decide(list, fallback)) return false;
  Close(code);
  return true;
}

LRESULT CKivDialog::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (wParam == VK_ESCAPE && m_bEscapeKey) {
    handled = AnswerKey(m_pstrEscapeButton, VK_ESCAPE, OnCancel, &CKivDialog::DoCancel, UICLOSE_CANCEL);
    return 0;
  }
  if (wParam != VK_RETURN || !m_bDefaultReturnKey) return 0;
  CControlUI* focus = m_PaintManager.GetFocus();
  // A focused control with one of these flags keeps Return for itself, so the dialog does not
  // close under it.
  if (focus && (focus->GetFlags() & kWantsReturn) != 0) return 0;
  // GetKeyState is negative while a key is down. Bit 1 demands Ctrl and bit 2 Shift, so a value of
  // 3 needs both held with Return.
  if ((m_byDefaultReturnCombKey & 1) && ::GetKeyState(VK_CONTROL) >= 0) return 0;
  if ((m_byDefaultReturnCombKey & 2) && ::GetKeyState(VK_SHIFT) >= 0) return 0;
  handled = AnswerKey(m_pstrDefaultReturnName, VK_RETURN, OnOK, &CKivDialog::DoOK, UICLOSE_OK);
  return 0;
}

bool CKivDialog::HandleNotify(tagUINOTIFY& notify) {
  // The delegates see every notification first, and a true answer keeps it from the button
  // handling below.
  if (OnUINotify) {
    notify.handler = this;
    if (OnUINotify(&notify)) return true;
  }
  if (notify.code != UINOTIFY_CLICK || !notify.sender) return false;
  CControlUI* sender = notify.sender;
  // This name closes at once, without asking any decision list.
  if (sender->IsName(L"closewindow")) {
    Close(UICLOSE_SELF);
    return true;
  }
  // A configured name replaces the default: once one is set, a button called dlgok no longer
  // confirms.
  if (sender->IsName(OrDefault(m_pstrOKButton, L"dlgok"))) {
    // A refused OK leaves the dialog open, yet the click still counts as handled.
    if (Decide(OnOK, &CKivDialog::DoOK)) Close(UICLOSE_OK);
    return true;
  }
  if (sender->IsName(OrDefault(m_pstrCancelButton, L"dlgcancel"))) {
    // The answer is not used: a cancel click closes even after false, while a false answer to
    // Escape keeps the dialog open.
    Decide(OnCancel, &CKivDialog::DoCancel);
    Close(UICLOSE_CANCEL);
    return true;
  }
  if (sender->IsName(OrDefault(m_pstrCloseButtonName, L"dlgclose"))) {
    // The code is read before the delegates run, so nothing they do to the button can change it.
    const int code = sender->GetUserValue();
    Decide(OnCustomClose, &CKivDialog::DoCustomClose);
    Close(UINT(code));
    return true;
  }
  return false;
}

}  // namespace KivLib
