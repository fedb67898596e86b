#include "kivlib/basic/ToolTipWndUI.h"

namespace KivLib {

namespace {

CKivPtrArray g_liveToolTips;
CToolTipWndUI::DEADCALLHOOK g_deadCallHook = nullptr;
const DWORD kDefaultDelay = 400;

}  // namespace

CToolTipUI::CToolTipUI(const wchar_t* templateName)
    : m_pstrTemplate(nullptr), m_bPaused(false), m_dwDelayTime(kDefaultDelay), m_pOwnerControl(nullptr) {
  CKivBaseClass::SetTextBuffer(&m_pstrTemplate, templateName);
}

CToolTipUI::~CToolTipUI() { CKivBaseClass::ReleaseBuffer(&m_pstrTemplate); }

bool CToolTipUI::IsCurTemplate(const wchar_t* name) const {
  if (!name) return m_pstrTemplate == nullptr;
  return m_pstrTemplate && ::_wcsicmp(m_pstrTemplate, name) == 0;
}

void CToolTipUI::PauseShow(bool pause) {
  m_bPaused = pause;
  if (pause) HideToolTip();
}

CToolTipWndUI::CToolTipWndUI(CControlUI* control, const wchar_t* templateName) : CToolTipUI(templateName) {
  g_liveToolTips.Add(this);
  CToolTipUI::m_pOwnerControl = control;
  EnableLayeredWindow(false);
  EnableToolWindow(true);
  Create(nullptr, L"", WS_POPUP, WS_EX_NOACTIVATE, 0, 0, 1, 1);
}

CToolTipWndUI::~CToolTipWndUI() {
  const int index = g_liveToolTips.Find(this);
  if (index >= 0) g_liveToolTips.Remove(index);
}

int CToolTipWndUI::GetLiveCount() { return g_liveToolTips.GetSize(); }

void CToolTipWndUI::SetDeadCallHook(DEADCALLHOOK hook) { g_deadCallHook = hook; }

bool CToolTipWndUI::IsAlive(const char* member) const {
  if (g_liveToolTips.Find(const_cast<CToolTipWndUI*>(this)) >= 0) return true;
  if (g_deadCallHook) g_deadCallHook(member);
  return false;
}

const wchar_t* CToolTipWndUI::GetWindowClass() const { return L"KivToolTipWnd"; }

LRESULT CToolTipWndUI::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  AttachClientUI(new CControlUI);
  return 0;
}

void CToolTipWndUI::OnFinalMessage(HWND) { delete this; }

void CToolTipWndUI::ShowToolTip(CControlUI* control) {
  if (!IsAlive("ShowToolTip") || !control || m_bPaused) return;
  CToolTipUI::m_pOwnerControl = control;
  control->Notify(UINOTIFY_TOOLTIPSHOWING, reinterpret_cast<WPARAM>(static_cast<CKivWnd*>(this)), 0);
  control->Notify(UINOTIFY_TOOLTIPPLACED, reinterpret_cast<WPARAM>(static_cast<CKivWnd*>(this)), 0);
  ::ShowWindow(GetHWND(), SW_SHOWNOACTIVATE);
}

void CToolTipWndUI::HideToolTip() {
  if (IsAlive("HideToolTip")) ::ShowWindow(GetHWND(), SW_HIDE);
}

void CToolTipWndUI::CloseToolTip() {
  if (!IsAlive("CloseToolTip") || !IsWindow()) return;
  HideToolTip();
  Close(UICLOSE_SELF);
}

}  // namespace KivLib
