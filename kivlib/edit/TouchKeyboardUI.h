// The on-screen keyboard an edit box opens: a popup that never takes the activation, built from a
// layout file or template the box names. Its keys synthesise key strokes, which reach the focused
// box through the ordinary input path, or act on the box directly. The input language and the
// Caps Lock state it changes come back when it closes.
#pragma once

#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CEditBoxUI::CTouchKeyboardUI : public CKivWnd {
 public:
  // The window exists, hidden, when this returns, and the object deletes itself when the window
  // is destroyed. A window that went while it was made (a box shown from its layout runs a loop in
  // which the box's window may go) leaves the object to its maker, which finds no window.
  explicit CTouchKeyboardUI(CEditBoxUI* editBox);
  ~CTouchKeyboardUI() override;

  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;

  // Returns the state before the call, pressing Caps Lock once when it differs from wanted.
  bool SetCapsLockState(bool wanted);
  bool CalcKeyboardPos(RECT& rect);
  void ShowKeyboardAt();
  void CreateKeyboardLayout();

  CEditBoxUI* GetEditBox() const { return m_pEditBox; }
  // The box is going away or no longer wants the keyboard: nothing of it is used from now on.
  void DetachEditBox() { m_pEditBox = nullptr; }
  bool GetPreviousCapsLock() const { return m_bPreviousCapsLock; }

  // How many keyboards exist; a call on one that no longer exists is reported to the hook.
  static int GetLiveCount();
  using DEADCALLHOOK = void (*)(const char* member);
  static void SetDeadCallHook(DEADCALLHOOK hook);
  // The composition-string reader; tests stand in for an input method (null restores the system's).
  using COMPOSITIONREADER = LONG(WINAPI*)(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
  static void SetCompositionReader(COMPOSITIONREADER reader);

 private:
  bool IsAlive(const char* member) const;
  // The pending composition (GCS_COMPSTR) or the result (GCS_RESULTSTR) of the window's context.
  CKivString ReadComposition(DWORD index);
  void InsertIntoBox(const wchar_t* text);

  HKL m_hSavedLayout;
  bool m_bPreviousCapsLock;
  CControlUI* m_pKeyboardRoot;
  CEditBoxUI* m_pEditBox;
  // Set while the window is being made.
  bool m_bMakingWindow;
};

}  // namespace KivLib
