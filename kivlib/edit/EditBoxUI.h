// The single-line, window-less edit box: its own caret (the system caret in ordinary windows, the
// window's drawn caret in layered ones), selection, password mask, inner tip, state images and
// colours, number and hex filters, a veto event, clipboard keys and menu, the hand-over of its
// text into another control's attribute, and the on-screen keyboard it may open.
#pragma once

#include "kivlib/basic/LabelUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// The ids of the text controls' context-menu commands.
enum UIEDITBOX_MENU : UINT {
  UIEDITBOX_MENU_SELECTALL = 901,
  UIEDITBOX_MENU_CUT = 902,
  UIEDITBOX_MENU_COPY = 903,
  UIEDITBOX_MENU_PASTE = 904,
};

// Notifications of the edit box besides 614.
enum UIEDITBOX_NOTIFY : UINT {
  UINOTIFY_EDITRETURN = 400,
  UINOTIFY_EDITKEYDOWN = 401,
  UINOTIFY_EDITCHAR = 403,
};

// How the touch keyboard opens: by the caller only, on focus, on a click of the icon, or both.
enum UITOUCHACTIVATE : BYTE {
  UITOUCHACTIVATE_CUSTOM = 0,
  UITOUCHACTIVATE_GETFOCUS = 1,
  UITOUCHACTIVATE_ICONCLICK = 2,
  UITOUCHACTIVATE_BOTH = 3,
};

class CEditBoxUI : public CLabelUI, public ITextEntryUI, public IEditBoxUI {
 public:
  class CTouchKeyboardUI;

  CEditBoxUI();
  ~CEditBoxUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  using CLabelUI::SetText;
  void SetText(const wchar_t* text) override;
  using CLabelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool HasToolTip() const override;
  void SetVisible(bool visible = true) override;
  void SetInternalVisible(bool visible = true) override;
  void Enable(bool enable = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  using CLabelUI::DoPaint;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintStatus(HDC dc, const RECT& rect, bool flag) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  using CLabelUI::SetTextPadding;
  void SetTextPadding(RECT padding) override { CLabelUI::SetTextPadding(padding); }
  void SetTextColor(DWORD color) override;
  bool RefreshTextSize() override;

  // ---- added virtual operations, in slot order ----
  void EnableInnerToolTip(bool enable) override { m_bInnerToolTip = enable; }
  void EnableInnerTipFocusClear(bool enable) override { m_bInnerTipFocusClear = enable; }
  virtual void SetCaretImage(const wchar_t* image) { SetTextBuffer(&m_pstrCaretImage, image); }
  virtual void SetCaretColor(DWORD color);
  virtual void SetCaretWidth(int width) { m_nCaretWidth = width; }
  virtual bool OnChar(wchar_t ch);
  virtual void OnPaste();
  virtual void OnCopy();
  virtual void OnCut();
  void SelectAllText() override;
  virtual bool OnKeyReturn(bool down);
  virtual bool OnKeyBack(bool down);
  virtual bool OnKeyDelete(bool down);
  virtual bool OnKeyRight(bool down);
  virtual bool OnKeyLeft(bool down);
  virtual bool OnKeyHome(bool down);
  virtual bool OnKeyEnd(bool down);
  // Every user edit ends here: the new text, the modified flag and 614.
  virtual void UpdateText(const wchar_t* text);
  virtual const wchar_t* GetRealText() const { return m_pstrRealText; }
  virtual void InsertText(const wchar_t* text);
  virtual void DeleteText(int index, int count);
  virtual bool IsTextAllowed(const wchar_t* text, int position);
  virtual bool IsNumText(const wchar_t* text, int position);
  virtual bool IsHexNumText(const wchar_t* text);
  virtual void EraseSelection();
  virtual bool HasSelection() const { return m_nAnchor != m_nCaret; }
  // A negative index leaves that end where it is.
  virtual void SetSelPos(int anchor, int caret);
  virtual void RefreshCaretRect();
  virtual void OnLButtonDown(POINT point);
  virtual void OnMouseDoubleClick(POINT point);
  virtual void OnMouseMoved(POINT point);
  virtual bool SetCaretPos();
  virtual void MakeCaretVisible();
  virtual void OnUpdateControlAttribute();
  virtual void PaintTouchIcon(CMemDC* dc, const RECT& rect, bool flag);

  // ---- as a text entry of the paint manager: Tab moves on, composed text goes in ----
  bool IsTabKept() const override { return false; }
  bool InsertInputText(const wchar_t* text) override {
    InsertText(text);
    return true;
  }
  bool IsTextFileTarget() const override { return false; }
  bool LoadTextFile(const wchar_t*, BYTE) override { return false; }

  // ---- flags and fields ----
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool IsHideSelect() const { return m_bHideSelect; }
  void SetHideSelect(bool hide) { m_bHideSelect = hide; }
  bool IsNumOnly() const { return m_bNumOnly; }
  void SetNumOnly(bool on) { m_bNumOnly = on; }
  bool IsHexOnly() const { return m_bHexOnly; }
  void SetHexOnly(bool on) { m_bHexOnly = on; }
  bool IsModify() const { return m_bModify; }
  void SetModify(bool modify) { m_bModify = modify; }
  bool IsUpdateAttribute() const { return m_bUpdateAttribute; }
  void EnableUpdateAttribute(bool enable) { m_bUpdateAttribute = enable; }
  void EnableCaret(bool enable) { m_bCaretShow = enable; }
  bool IsCaretEnabled() const { return m_bCaretShow; }
  int GetCaretWidth() const { return m_nCaretWidth; }
  int GetLimitText() const { return m_nMaxChar; }
  void SetLimitText(int limit) { m_nMaxChar = limit; }
  bool IsPassword() const { return m_pstrPasswordChar != nullptr; }
  const wchar_t* GetPasswordChar() const { return m_pstrPasswordChar; }
  void SetPasswordChar(const wchar_t* text);
  void EnablePassword(bool enable);
  const wchar_t* GetNormalImage() const { return m_pstrNormalImage; }
  void SetNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrNormalImage, image); }
  const wchar_t* GetHotImage() const { return m_pstrHotImage; }
  void SetHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrHotImage, image); }
  const wchar_t* GetFocusedImage() const { return m_pstrFocusedImage; }
  void SetFocusedImage(const wchar_t* image) { SetTextBuffer(&m_pstrFocusedImage, image); }
  const wchar_t* GetDisabledImage() const { return m_pstrDisabledImage; }
  void SetDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrDisabledImage, image); }
  DWORD GetBackNormalColor() const { return m_dwBackColors[0]; }
  void SetBackNormalColor(DWORD color) { m_dwBackColors[0] = color; }
  DWORD GetBackHotColor() const { return m_dwBackColors[1]; }
  void SetBackHotColor(DWORD color) { m_dwBackColors[1] = color; }
  DWORD GetBackFocusedColor() const { return m_dwBackColors[2]; }
  void SetBackFocusedColor(DWORD color) { m_dwBackColors[2] = color; }
  DWORD GetBackDisabledColor() const { return m_dwBackColors[3]; }
  void SetBackDisabledColor(DWORD color) { m_dwBackColors[3] = color; }
  void SetSelBkColor(DWORD color) { m_dwSelBkColor = color; }
  DWORD GetSelBkColor() const { return m_dwSelBkColor; }
  void SetSelTextColor(DWORD color) override { m_dwSelTextColor = color; }
  DWORD GetSelTextColor() const { return m_dwSelTextColor; }
  void SetFocusedTextColor(DWORD color) { m_dwFocusedTextColor = color; }
  DWORD GetInnerTipTextColor() const { return m_dwInnerTipTextColor; }
  void SetInnerTipTextColor(DWORD color) override { m_dwInnerTipTextColor = color; }
  bool IsInnerToolTip() const { return m_bInnerToolTip; }
  bool IsInnerTipFocusClear() const { return m_bInnerTipFocusClear; }
  const wchar_t* GetUpdateAttributeName() const { return m_pstrUpdateAttributeName; }
  void SetUpdateAttributeName(const wchar_t* name) { SetTextBuffer(&m_pstrUpdateAttributeName, name); }
  const wchar_t* GetUpdateControlName() const { return m_pstrUpdateControlName; }
  void SetUpdateControlName(const wchar_t* name) { SetTextBuffer(&m_pstrUpdateControlName, name); }
  const wchar_t* GetUpdateControlParentName() const { return m_pstrUpdateControlParent; }
  void SetUpdateControlParentName(const wchar_t* name) { SetTextBuffer(&m_pstrUpdateControlParent, name); }

  // ---- selection ----
  SIZE GetCurSelPos() const { return {m_nAnchor, m_nCaret}; }
  CKivString GetCurSelText() const;
  int GetSelStart() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
  int GetSelEnd() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }
  RECT GetCaretRect() const { return m_rcCaret; }
  RECT GetSelectionRect() const { return m_rcSelection; }

  // ---- the caret ----
  bool CreateCaret();
  void OnShowCaret();
  void OnHideCaret();
  void OnPaintCaret();

  // ---- the touch keyboard ----
  bool IsEnableTouchKeyboard() const { return m_bTouchKeyboard; }
  void EnableTouchKeyboard(bool enable) { m_bTouchKeyboard = enable; }
  BYTE GetTouchKeyboardActivateType() const { return m_byTouchActivate; }
  void SetTouchKeyboardActivateType(BYTE type) { m_byTouchActivate = type; }
  void SetTouchKeyboardActivateTypeAttribute(const wchar_t* text);
  void SetTouchKeyboardIconImage(const wchar_t* image) { SetTextBuffer(&m_pstrTouchIconImage, image); }
  void SetTouchKeyboardIconSize(SIZE size) { m_szTouchIcon = size; }
  const wchar_t* GetTouchKeyboardLayoutFile() const { return m_pstrTouchLayoutFile; }
  void SetTouchKeyboardLayoutFile(const wchar_t* file) { SetTextBuffer(&m_pstrTouchLayoutFile, file); }
  const wchar_t* GetTouchKeyboardLayoutTemplate() const { return m_pstrTouchTemplate; }
  void SetTouchKeyboardLayoutTemplate(const wchar_t* name) { SetTextBuffer(&m_pstrTouchTemplate, name); }
  void SetTouchKeyboardLayout(const wchar_t* file, const wchar_t* name) {
    SetTouchKeyboardLayoutFile(file);
    SetTouchKeyboardLayoutTemplate(name);
  }
  bool IsTouchKeyboardCapsLock() const { return m_bTouchCapsLock; }
  void EnableTouchKeyboardCapsLock(bool enable) { m_bTouchCapsLock = enable; }
  bool IsTouchKeyboardIMEChange() const { return m_bTouchImeChange; }
  void EnableTouchKeyboardIMEChange(bool enable) { m_bTouchImeChange = enable; }
  void ShowTouchKeyboard();
  // Detaches the open keyboard and closes it, then gives the box the focus.
  void HideTouchKeyboard();
  CTouchKeyboardUI* GetTouchKeyboard() const { return m_pKeyboard; }

  // Consulted with the candidate text (a wchar_t*) before an edit; one true answer lets it go on.
  CEventManager OnTextChanging;

 protected:
  bool SetClipboardText(const wchar_t* text);
  CKivString GetClipboardText();

 private:
  friend class CTouchKeyboardUI;

  // The text edits work on: the typed text in password mode when there is one, else the shown one.
  CKivString EditedText() const;
  bool AllowsChange(const CKivString& candidate);
  void CloseTouchKeyboard();
  bool IsLayered();
  // The right text padding plus the touch icon's width when the icon is shown.
  int RightPadding() const;
  // Where the touch icon is drawn in the item rectangle, and so where a click on it counts.
  RECT TouchIconRect(const RECT& item) const;
  int LineHeight();
  DWORD CaretColorRule() const;
  // Draws the image of a state; false (and the image forgotten) when it cannot be drawn.
  bool PaintStateImage(CMemDC* dc, wchar_t** image, const RECT& rect);
  void OnSetFocusEvent();
  void OnKillFocusEvent();
  void OnKeyDownEvent(tagUIEVENT& event);
  bool MoveCaret(int caret, bool down);
  bool DeleteAtCaret(bool back, bool down);
  void NotifyMouse(UINT code, const tagUIEVENT& event);

  bool m_bModify;
  bool m_bNumOnly;
  bool m_bHexOnly;
  bool m_bSelecting;
  bool m_bReadOnly;
  bool m_bSystemCaret;
  bool m_bHideSelect;
  bool m_bCaretShow;
  bool m_bCaretPhase;
  bool m_bRectChanged;
  bool m_bInnerToolTip;
  bool m_bInnerTipFocusClear;
  bool m_bUpdateAttribute;
  DWORD m_dwCaretColor;
  DWORD m_dwSelBkColor;
  DWORD m_dwSelTextColor;
  DWORD m_dwFocusedTextColor;
  DWORD m_dwBackColors[4];
  DWORD m_dwInnerTipTextColor;
  int m_nMaxChar;
  int m_nCaret;
  int m_nAnchor;
  RECT m_rcSelection;
  RECT m_rcCaret;
  int m_nCaretWidth;
  int m_nSystemCaretHeight;
  wchar_t* m_pstrPasswordChar;
  wchar_t* m_pstrCaretImage;
  wchar_t* m_pstrNormalImage;
  wchar_t* m_pstrHotImage;
  wchar_t* m_pstrFocusedImage;
  wchar_t* m_pstrDisabledImage;
  wchar_t* m_pstrRealText;
  wchar_t* m_pstrFocusText;
  wchar_t* m_pstrUpdateAttributeName;
  wchar_t* m_pstrUpdateControlName;
  wchar_t* m_pstrUpdateControlParent;
  bool m_bTouchKeyboard;
  bool m_bTouchCapsLock;
  bool m_bTouchImeChange;
  BYTE m_byTouchActivate;
  SIZE m_szTouchIcon;
  wchar_t* m_pstrTouchIconImage;
  wchar_t* m_pstrTouchLayoutFile;
  wchar_t* m_pstrTouchTemplate;
  CTouchKeyboardUI* m_pKeyboard;
};

}  // namespace KivLib
