// A window built from a layout that runs modally (its own message loop returns the close code) or
// modelessly, and maps OK, cancel, its close button, Return and Escape onto closing without code.
// Every decision can be hooked through the delegate lists.
#pragma once

#include <memory>

#include "kivlib/core/Delegate.h"
#include "kivlib/window/KivAniWnd.h"

namespace KivLib {

class CKivDialog : public CKivAniWnd {
 public:
  CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, HWND owner);
  CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, CKivWnd* owner);
  CKivDialog(const wchar_t* layoutFile, const wchar_t* templateName, CControlUI* owner);
  ~CKivDialog() override;

  // ---- virtual table, after CKivAniWnd's ----
  virtual bool DoInitDialog();
  virtual HWND CreateKivDialog();
  virtual bool DoOK();
  virtual bool DoCancel() { return true; }
  virtual bool DoCustomClose() { return true; }
  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  int ShowModalDialog();
  void ShowModalessDialog();

  void EnableDefaultEscapeKey(bool enable) { m_bEscapeKey = enable; }
  void SetDefaultEscapeKeyButtonName(const wchar_t* name) { SetTextBuffer(&m_pstrEscapeButton, name); }
  const wchar_t* GetDefaultEscapeKeyButtonName() const { return m_pstrEscapeButton; }
  void SetOKButtonName(const wchar_t* name) { SetTextBuffer(&m_pstrOKButton, name); }
  const wchar_t* GetOKButtonName() const { return m_pstrOKButton; }
  void SetCancelButtonName(const wchar_t* name) { SetTextBuffer(&m_pstrCancelButton, name); }
  const wchar_t* GetCancelButtonName() const { return m_pstrCancelButton; }
  void EnableDialogAlign(bool enable) { m_bAlign = enable; }
  void SetDialogAlignType(UINT type) { m_uAlignType = type; }
  void SetDialogAlignOffset(POINT& offset) { m_ptAlignOffset = offset; }

  CEventManager OnOK;
  CEventManager OnCancel;
  CEventManager OnCustomClose;
  CEventManager OnInitDialog;
  CEventManager OnCheckOK;
  CEventManager OnUINotify;

 protected:
  void SetXmlFile(const wchar_t* file) { SetTextBuffer(&m_pstrXmlFile, file); }
  void SetTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrTemplate, name); }
  bool InitDialog();
  bool UpdateDialogAlignPos();
  void GetDialogAlignPoint(POINT& result, POINT current, const RECT& work, int w, int h);
  // Steps shared with the message box: shows the dialog, disables `disabled` and runs the loop
  // until the window is gone; returns the code of the WM_CLOSE that passed.
  int RunModalLoop(HWND disabled);
  // Sizes a dialog whose root was attached before creation; false when there is none.
  bool SizeToAttachedRoot();
  // The common end of creation: notification, initialisation and the success flag. The message
  // box sets the flag before the notification.
  void FinishCreate(bool okBeforeNotify);

  bool m_bEscapeKey;
  wchar_t* m_pstrEscapeButton;
  bool m_bAlign;
  UINT m_uAlignType;
  POINT m_ptAlignOffset;
  wchar_t* m_pstrOKButton;
  wchar_t* m_pstrCancelButton;
  wchar_t* m_pstrXmlFile;
  wchar_t* m_pstrTemplate;
  // While a modal loop runs: the loop's flag that the dialog object still exists, cleared by the
  // destructor of a dialog that deletes itself at its final message.
  std::shared_ptr<bool> m_pModalAlive;

 private:
  void InitFields(const wchar_t* layoutFile, const wchar_t* templateName);
  // Runs a decision list; without delegates, or when the list vanished during the call, the
  // fallback decides.
  bool Decide(CEventManager& list, bool (CKivDialog::*fallback)());
  // A key-down event with `key` to the named control; false when no control has that name.
  bool SendKeyToButton(const wchar_t* name, wchar_t key);
  // Escape and Return: the named button gets the key, else the decision list closes the dialog
  // with `code`. True when the key is consumed.
  bool AnswerKey(const wchar_t* button, wchar_t key, CEventManager& list, bool (CKivDialog::*fallback)(),
                 UINT code);
};

}  // namespace KivLib
