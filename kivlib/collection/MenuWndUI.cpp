#include "kivlib/collection/MenuWndUI.h"

namespace KivLib {

CMenuWndUI::CMenuWndUI(CControlUI* control, const wchar_t* menuFile) : m_pstrMenuFile(nullptr) {
  m_pOwnerControl = control;
  CKivBaseClass::SetTextBuffer(&m_pstrMenuFile, menuFile);
}

CMenuWndUI::CMenuWndUI(CControlUI* control) : CMenuWndUI(control, nullptr) {}

CMenuWndUI::~CMenuWndUI() { CKivBaseClass::ReleaseBuffer(&m_pstrMenuFile); }

// Menu templates are not read yet: every named menu counts as found.
bool CMenuWndUI::LoadMenuFromResource(const wchar_t* menuName) {
  return !CKivBaseClass::IsBufferEmpty(menuName);
}

bool CMenuWndUI::LoadMenuLayoutTemplate(const wchar_t*) { return true; }

}  // namespace KivLib
