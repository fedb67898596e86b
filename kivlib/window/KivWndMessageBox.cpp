// The library's message box: a hook installed by tests and tools, else the message dialog its
// family registered, from the message-box file set here or the shipped one.
#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

MESSAGEBOXHOOK g_messageBoxHook = nullptr;
MESSAGEDIALOGMAKER g_messageDialogMaker = nullptr;

// The message-box template by type when no message-box file is set.
const wchar_t* SystemTemplate(UINT type) {
  switch (type) {
    case 2:
      return L"sysdlg_prompt";
    case 3:
      return L"sysdlg_warning";
    case 4:
      return L"sysdlg_question";
    default:
      return L"sysdlg_error";
  }
}

}  // namespace

void SetMessageDialogMaker(MESSAGEDIALOGMAKER maker) { g_messageDialogMaker = maker; }

MESSAGEBOXHOOK CKivWnd::SetMessageBoxHook(MESSAGEBOXHOOK hook) {
  MESSAGEBOXHOOK old = g_messageBoxHook;
  g_messageBoxHook = hook;
  return old;
}

void CKivWnd::SetMessageBoxXmlFile(const wchar_t* file) {
  if (IsBufferEmpty(file))
    ReleaseBuffer(&m_lpsMsgBoxFile);
  else
    SetTextBuffer(&m_lpsMsgBoxFile, file);
}

int CKivWnd::MessageBoxUI(const wchar_t* title, const wchar_t* subtitle, const wchar_t* message, UINT type,
                          CKivWnd* owner) {
  CMessageBoxScope scope;
  if (g_messageBoxHook) return g_messageBoxHook(title, subtitle, message, type, owner);
  if (!g_messageDialogMaker) return 0;
  CKivString file;
  CKivString templateName;
  if (!IsBufferEmpty(m_lpsMsgBoxFile)) {
    file = m_lpsMsgBoxFile;
    templateName.SmallFormat(L"msgdlg_%u", type);
  } else {
    file = L"system/msgbox/dialog.xml";
    templateName = SystemTemplate(type);
  }
  return g_messageDialogMaker(file, templateName, title, subtitle, message, type, owner);
}

}  // namespace KivLib
