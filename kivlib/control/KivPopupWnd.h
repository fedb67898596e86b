// The window a control opens next to itself (drop-downs, pickers, the control popups): built from
// a layout, placed by an alignment rule relative to its owner control, sized from its layout, and
// closed by focus loss, Escape, Return or a configured notification. It deletes itself.
#pragma once

#include "kivlib/core/Delegate.h"
#include "kivlib/window/KivAniWnd.h"

namespace KivLib {

// Popup alignment types; their layout keywords are read by the control.
enum UIPOPUPALIGN : UINT {
  UIALIGN_CUSTOM = 0,
  UIALIGN_LEFT2DOWN = 1,
  UIALIGN_RIGHT2DOWN = 2,
  UIALIGN_TOPLEFT2UP = 3,
  UIALIGN_TOPRIGHT2UP = 4,
  UIALIGN_TOPLEFT2DOWN = 5,
  UIALIGN_TOPRIGHT2DOWN = 6,
  UIALIGN_BOTTOMLEFT2UP = 7,
  UIALIGN_BOTTOMRIGHT2UP = 8,
  UIALIGN_BOTTOMLEFT2DOWN = 9,
  UIALIGN_BOTTOMRIGHT2DOWN = 10,
  UIALIGN_LEFT2UP = 11,
  UIALIGN_RIGHT2UP = 12,
  UIALIGN_SCREENCENTER = 21,
  UIALIGN_PARENTCENTER = 22,
};

class CKivPopupWnd : public CKivAniWnd {
 public:
  CKivPopupWnd(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile);
  ~CKivPopupWnd() override;

  // ---- virtual table, after CKivAniWnd's ----
  virtual bool GetWindowCustomAlignPoint(POINT& result, POINT& point, const RECT& work, int w, int h);
  virtual bool DoInitPopupWindow() { return true; }
  virtual void ShowPopupWindow(POINT& point);
  virtual void UpdateWindowSize();
  virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual bool InitPopupWindow();
  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  HWND CreatePopupWindow();

  void EnableWindowAlign(bool enable) { m_bAlign = enable; }
  bool IsWindowAlign() const { return m_bAlign; }
  void SetWindowAlignType(UINT type) { m_uAlignType = type; }
  UINT GetWindowAlignType() const { return m_uAlignType; }
  void SetWindowAlignOffset(POINT& offset) { m_ptAlignOffset = offset; }
  POINT GetWindowAlignOffset() const { return m_ptAlignOffset; }
  void EnableAutoSizeWindow(bool enable) { m_bAutoSize = enable; }
  bool IsAutoSizeWindow() const { return m_bAutoSize; }
  void EnableNotifyToCloseWindow(bool enable) { m_bCloseOnNotify = enable; }
  bool IsNotifyToCloseWindow() const { return m_bCloseOnNotify; }
  void SetCloseWindowNotifyID(UINT code) { m_uCloseNotifyId = code; }
  UINT GetCloseWindowNotifyID() const { return m_uCloseNotifyId; }
  void SetCloseWindowNotifyOwnerName(const wchar_t* name) { SetTextBuffer(&m_pstrCloseNotifyName, name); }
  const wchar_t* GetCloseWindowNotifyOwnerName() const { return m_pstrCloseNotifyName; }

  CEventManager OnInitPopup;
  CEventManager OnUINotify;

 protected:
  void GetWindowAlignPoint(POINT& result, POINT& point, const RECT& work, int w, int h);

  bool m_bCloseOnNotify;
  bool m_bAlign;
  bool m_bAutoSize;
  UINT m_uCloseNotifyId;
  UINT m_uAlignType;
  POINT m_ptCustom;
  POINT m_ptAlignOffset;
  wchar_t* m_pstrXmlFile;
  wchar_t* m_pstrTemplate;
  wchar_t* m_pstrCloseNotifyName;
};

}  // namespace KivLib
