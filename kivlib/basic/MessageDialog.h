// The library's message box: a dialog filled from a title, subtitle, message and type, with an
// optional count-down that closes it. When no window can be built it falls back to the system's
// message box.
#pragma once

#include "kivlib/control/KivDialog.h"

namespace KivLib {

// The timer of the count-down.
const UINT_PTR UITIMER_ELAPSECLOSE = 1101;

class CMessageDialog : public CKivDialog {
 public:
  CMessageDialog(const wchar_t* layoutFile, const wchar_t* templateName, CKivWnd* owner);
  ~CMessageDialog() override;

  // ---- virtual table, after CKivDialog's ----
  virtual LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnLButtonDBClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  bool HandleNotify(tagUINOTIFY& notify) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  bool DoInitDialog() override;
  LRESULT OnNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnNcLButtonDBClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  int ShowModalDialog();
  bool UpdateDialogAlignPos();

  void SetElapseTimeFormat(const wchar_t* format, bool secondsOnly, bool secondsFirst);
  void SetElapseTimeBindControlName(const wchar_t* name) { SetTextBuffer(&m_pstrElapseBind, name); }
  void EnableAutoTimeClose(UINT seconds) { m_nElapseSeconds = int(seconds); }
  void EnableMouseClickCancelElapseTimer(bool enable) { m_bClickCancels = enable; }
  void SetMessageType(UINT type) { m_uMessageType = type; }
  void SetMessageIconBind(const wchar_t* name) { SetTextBuffer(&m_pstrIconBind, name); }
  void SetTitleBind(const wchar_t* name) { SetTextBuffer(&m_pstrTitleBind, name); }
  void SetSubTitleBind(const wchar_t* name) { SetTextBuffer(&m_pstrSubTitleBind, name); }
  void SetMessageBind(const wchar_t* name) { SetTextBuffer(&m_pstrMessageBind, name); }
  // Not copied: the texts must stay valid until the dialog has been shown and closed.
  void SetMessageIcon(const wchar_t* icon) { m_lpsIcon = icon; }
  void SetTitle(const wchar_t* title) { m_lpsTitle = title; }
  void SetSubTitle(const wchar_t* subtitle) { m_lpsSubTitle = subtitle; }
  void SetMessage(const wchar_t* message) { m_lpsMessage = message; }

 protected:
  void OnResizeDialogSize();
  void OnElapseTimeConfig();
  void OnElapseTimeChanged();
  void OnCancelElapseTimer();

  bool m_bSecondsOnly;
  bool m_bSecondsFirst;
  bool m_bClickCancels;
  int m_nElapseSeconds;
  UINT m_uMessageType;
  wchar_t* m_pstrElapseBind;
  wchar_t* m_pstrElapseFormat;
  wchar_t* m_pstrElapseSavedText;
  wchar_t* m_pstrIconBind;
  wchar_t* m_pstrTitleBind;
  wchar_t* m_pstrSubTitleBind;
  wchar_t* m_pstrMessageBind;
  const wchar_t* m_lpsIcon;
  const wchar_t* m_lpsTitle;
  const wchar_t* m_lpsSubTitle;
  const wchar_t* m_lpsMessage;

 private:
  // The shared body of the four mouse handlers: a click ends the count-down.
  void OnMouseClick();
  CControlUI* FindBound(const wchar_t* name) const;
  int ShowFallbackBox();
};

// The library's message box as CKivWnd::MessageBoxUI shows it; registered by the basic family.
int ShowMessageDialog(const wchar_t* layoutFile, const wchar_t* templateName, const wchar_t* title,
                      const wchar_t* subtitle, const wchar_t* message, UINT type, CKivWnd* owner);

}  // namespace KivLib
