// The group button: a button with a selected state (status bit 0x02). Alone it toggles on each
// press; grouped in a panel's button group it is one choice of several. It has a second set of
// looks for the selected state, a user value for it, and a buddy control that follows it.
#pragma once

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CGroupButtonUI : public CButtonUI, public IGroupMemberUI {
 public:
  CGroupButtonUI();
  ~CGroupButtonUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  void Enable(bool enable = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  using CButtonUI::DoPaintBorder;
  void DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool alpha, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  using CButtonUI::PaintIcon;
  void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) override;

  // ---- added virtual operations, in slot order ----
  virtual const wchar_t* GetSelNormalIcon() const;
  virtual void SetSelNormalIcon(const wchar_t* icon);
  virtual const wchar_t* GetSelHotIcon() const;
  virtual void SetSelHotIcon(const wchar_t* icon);
  virtual const wchar_t* GetSelPushedIcon() const;
  virtual void SetSelPushedIcon(const wchar_t* icon);
  virtual const wchar_t* GetSelFocusedIcon() const;
  virtual void SetSelFocusedIcon(const wchar_t* icon);
  virtual const wchar_t* GetSelDisabledIcon() const;
  virtual void SetSelDisabledIcon(const wchar_t* icon);
  virtual bool UpdateBuddyControlAttributeValue();
  // The bit alone: no group rules, no notification, no repaint.
  virtual void SetSelected(bool selected);
  // A change of state notifies; a selected grouped button leaves no other member selected.
  void Selected(bool selected) override;
  virtual const wchar_t* GetSelUserData() const;
  virtual int GetSelUserValue() const;
  virtual const wchar_t* GetCurUserData() const;
  virtual int GetCurUserValue() const;

  // ---- group ----
  bool IsSelected() const { return IsStatus(UISTATE_SELECTED); }
  bool IsGrouped() const { return m_bGrouped; }
  void EnableGrouped(bool grouped);
  bool IsCanClickUnSelect() const { return m_bClickUnselect; }
  void EnableClickUnSelect(bool enable) { m_bClickUnselect = enable; }
  const wchar_t* GetBindGroupPanelName() const { return m_pstrGroupPanelName; }
  void SetBindGroupPanelName(const wchar_t* name);
  // The panel whose button group this button joins; null when there is none.
  CPanelUI* GetButtonGroupPanel() const;
  CGroupButtonUI* GetCurSelButton() const;

  // ---- selected looks ----
  void SetSelUserData(const wchar_t* data) { SetTextBuffer(&m_pstrSelUserData, data); }
  void SetSelUserValue(int value) { m_nSelUserValue = value; }
  DWORD GetSelTextColor();
  void SetSelTextColor(DWORD color) { m_dwSelTextColor = color; }
  const wchar_t* GetSelText() const { return m_pstrSelText; }
  void SetSelText(const wchar_t* text) { SetTextBuffer(&m_pstrSelText, text); }
  const wchar_t* GetSelNormalImage() const { return m_pstrSelImages[0]; }
  void SetSelNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrSelImages[0], image); }
  const wchar_t* GetSelHotImage() const { return m_pstrSelImages[1]; }
  void SetSelHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrSelImages[1], image); }
  const wchar_t* GetSelPushedImage() const { return m_pstrSelImages[2]; }
  void SetSelPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrSelImages[2], image); }
  const wchar_t* GetSelFocusedImage() const { return m_pstrSelImages[3]; }
  void SetSelFocusedImage(const wchar_t* image) { SetTextBuffer(&m_pstrSelImages[3], image); }
  const wchar_t* GetSelDisabledImage() const { return m_pstrSelImages[4]; }
  void SetSelDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrSelImages[4], image); }
  DWORD GetSelNormalColor() const { return m_dwSelColors[0]; }
  void SetSelNormalColor(DWORD color) { m_dwSelColors[0] = color; }
  DWORD GetSelHotColor() const { return m_dwSelColors[1]; }
  void SetSelHotColor(DWORD color) { m_dwSelColors[1] = color; }
  DWORD GetSelPushedColor() const { return m_dwSelColors[2]; }
  void SetSelPushedColor(DWORD color) { m_dwSelColors[2] = color; }
  DWORD GetSelFocusedColor() const { return m_dwSelColors[3]; }
  void SetSelFocusedColor(DWORD color) { m_dwSelColors[3] = color; }
  DWORD GetSelDisabledColor() const { return m_dwSelColors[4]; }
  void SetSelDisabledColor(DWORD color) { m_dwSelColors[4] = color; }
  DWORD GetSelBorderColor() const { return m_dwSelBorderColor; }
  void SetSelBorderColor(DWORD color) { m_dwSelBorderColor = color; }
  DWORD GetSelBorderHotColor() const { return m_dwSelBorderHotColor; }
  void SetSelBorderHotColor(DWORD color) { m_dwSelBorderHotColor = color; }
  DWORD GetSelBorderPushedColor() const { return m_dwSelBorderPushedColor; }
  void SetSelBorderPushedColor(DWORD color) { m_dwSelBorderPushedColor = color; }
  RECT GetSelBorderSize() const { return m_rcSelBorderSize; }
  void SetSelBorderSize(int left, int top, int right, int bottom) {
    m_rcSelBorderSize = {left, top, right, bottom};
  }
  RECT GetSelBorderHotSize() const { return m_rcSelBorderHotSize; }
  void SetSelBorderHotSize(int left, int top, int right, int bottom) {
    m_rcSelBorderHotSize = {left, top, right, bottom};
  }
  RECT GetSelBorderPushedSize() const { return m_rcSelBorderPushedSize; }
  void SetSelBorderPushedSize(int left, int top, int right, int bottom) {
    m_rcSelBorderPushedSize = {left, top, right, bottom};
  }
  RECT GetBorderMargin() const { return m_rcBorderMargin; }
  void SetBorderMargin(int left, int top, int right, int bottom) {
    m_rcBorderMargin = {left, top, right, bottom};
  }
  RECT GetSelBorderMargin() const { return m_rcSelBorderMargin; }
  void SetSelBorderMargin(int left, int top, int right, int bottom) {
    m_rcSelBorderMargin = {left, top, right, bottom};
  }
  RECT GetStautsMargin() const { return m_rcStatusMargin; }
  void SetStatusMargin(int left, int top, int right, int bottom) {
    m_rcStatusMargin = {left, top, right, bottom};
  }
  RECT GetSelStautsMargin() const { return m_rcSelStatusMargin; }
  void SetSelStatusMargin(int left, int top, int right, int bottom) {
    m_rcSelStatusMargin = {left, top, right, bottom};
  }
  RECT GetSelTextPadding() const { return m_rcSelTextPadding; }
  void SetSelTextPadding(int left, int top, int right, int bottom) {
    m_rcSelTextPadding = {left, top, right, bottom};
  }

  // ---- buddy ----
  const wchar_t* GetBuddyParentName() const { return m_pstrBuddyParent; }
  void SetBuddyParentName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyParent, name); }
  const wchar_t* GetBuddyControlName() const { return m_pstrBuddyControl; }
  void SetBuddyControlName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyControl, name); }
  const wchar_t* GetBuddyAttributeName() const { return m_pstrBuddyAttribute; }
  void SetBuddyAttributeName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyAttribute, name); }

 protected:
  // Calls Selected(false) on every other selected member; repaints the group panel when any changed.
  void DeselectOtherMembers();
  // The press of group buttons and radios: left button down or double click.
  void OnGroupPress(tagUIEVENT& event);
  // The selected looks' status paint into rect, with the image rectangle shrunk by the margin.
  bool PaintSelectedStatus(CMemDC* dc, const RECT& rect);
  // Notification 7 for the popup window this button opened: the pressed and selected looks go,
  // the popup is forgotten and a hidden host comes back; false for any other window.
  bool ForgetClosedPopup(const tagUINOTIFY& notify);
  // A control looked up by name: the name map when the window has a root, else the whole tree.
  CControlUI* FindWindowControl(const wchar_t* name) const;

  bool m_bGrouped;
  bool m_bClickUnselect;
  int m_nSelUserValue;
  wchar_t* m_pstrSelUserData;
  DWORD m_dwSelTextColor;
  DWORD m_dwSelColors[5];
  DWORD m_dwSelBorderColor;
  DWORD m_dwSelBorderHotColor;
  DWORD m_dwSelBorderPushedColor;
  RECT m_rcBorderMargin;
  RECT m_rcSelBorderMargin;
  RECT m_rcSelBorderSize;
  RECT m_rcSelBorderHotSize;
  RECT m_rcSelBorderPushedSize;
  RECT m_rcStatusMargin;
  RECT m_rcSelStatusMargin;
  RECT m_rcSelTextPadding;
  wchar_t* m_pstrBuddyParent;
  wchar_t* m_pstrBuddyControl;
  wchar_t* m_pstrBuddyAttribute;
  wchar_t* m_pstrSelText;
  wchar_t* m_pstrGroupPanelName;
  // Normal, hot, pushed, focused, disabled.
  wchar_t* m_pstrSelImages[5];
  wchar_t* m_pstrSelIcons[5];
};

}  // namespace KivLib
