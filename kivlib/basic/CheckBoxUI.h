// The check box: a button with two or three states (clear, selected, all selected) that changes
// its state by itself on each click, with per-state texts, colours, images, icons and values.
#pragma once

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/FamilyInterfaces.h"

namespace KivLib {

// Adds a selection status to the button and offers it through ICheckBoxUI as well. The object owns
// every text, image and icon string it points to and frees them in its destructor, so two objects
// must never share a buffer. A two-state box uses only the clear and all-selected values.
class CCheckBoxUI : public CButtonUI, public ICheckBoxUI {
 public:
  // Selection status values.
  enum : BYTE { STATUS_CLEAR = 0, STATUS_SELECTED = 1, STATUS_ALLSELECTED = 2 };

  CCheckBoxUI();
  ~CCheckBoxUI() override;

  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  void Enable(bool enable = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  using CButtonUI::PaintIcon;
  // The using line above keeps the base class's other PaintIcon overloads visible, which this
  // declaration would otherwise hide.
  void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) override;

  // ---- added virtual operations, in slot order ----
  virtual bool IsAutoChangeState() const;
  // Declaration order fixes the vtable positions, so inserting or moving one of these breaks
  // callers built against the old order.
  virtual void EnableAutoChangeState(bool enable);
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

  // Silent: neither notifies the owner nor repaints. Attribute loading uses it for that reason.
  void SetSelStatus(BYTE status) override;
  void SetSelected(BYTE status) { SetSelStatus(status); }
  // Like SetSelStatus, but a change of status also sends UINOTIFY_SELECTCHANGED and repaints.
  void Selected(BYTE status);
  // True for the middle state of a three-state box too; use GetSelStatus to tell it from all
  // selected.
  bool IsSelected() const { return m_bySelStatus != STATUS_CLEAR; }
  BYTE GetSelStatus() const override { return m_bySelStatus; }
  bool IsTristate() const { return m_bTristate; }
  void EnableTristate(bool enable);
  const wchar_t* GetCurStateValue() const;
  void SetStateValue(const wchar_t* text);
  // The index in these three setters equals the status value the text stands for.
  void SetStateUnselValue(const wchar_t* value) { SetTextBuffer(&m_pstrStateValues[0], value); }
  void SetStateSelValue(const wchar_t* value) { SetTextBuffer(&m_pstrStateValues[1], value); }
  void SetStateSelAllValue(const wchar_t* value) { SetTextBuffer(&m_pstrStateValues[2], value); }
  // Hands out the object's own buffer, null until a text is set. The caller must not free it or
  // keep it past a later set.
  const wchar_t* GetSelText() const { return m_pstrSelText; }
  void SetSelText(const wchar_t* text) { SetTextBuffer(&m_pstrSelText, text); }
  const wchar_t* GetAllSelText() const { return m_pstrAllSelText; }
  void SetAllSelText(const wchar_t* text) { SetTextBuffer(&m_pstrAllSelText, text); }
  // Returns a usable colour even when none is set, through StateTextColorOr. PaintText reads the
  // member instead, so there a 0 lets the next colour in line apply.
  DWORD GetSelTextColor() const;
  void SetSelTextColor(DWORD color) { m_dwSelTextColor = color; }
  DWORD GetAllSelTextColor() const;
  void SetAllSelTextColor(DWORD color) { m_dwAllSelTextColor = color; }
  // The literal indexes from here on follow SelLook in the source file, 0 normal to 4 disabled.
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
  // These follow AllSelLook, where disabled is 3 because there is no focused look.
  const wchar_t* GetAllSelImage() const { return m_pstrAllSelImages[0]; }
  void SetAllSelImage(const wchar_t* image) { SetTextBuffer(&m_pstrAllSelImages[0], image); }
  const wchar_t* GetAllSelHotImage() const { return m_pstrAllSelImages[1]; }
  void SetAllSelHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrAllSelImages[1], image); }
  const wchar_t* GetAllSelPushedImage() const { return m_pstrAllSelImages[2]; }
  void SetAllSelPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrAllSelImages[2], image); }
  const wchar_t* GetAllSelDisableImage() const { return m_pstrAllSelImages[3]; }
  void SetAllSelDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrAllSelImages[3], image); }
  const wchar_t* GetAllSelIcon() const { return m_pstrAllSelIcons[0]; }
  void SetAllSelIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrAllSelIcons[0], icon); }
  const wchar_t* GetAllSelHotIcon() const { return m_pstrAllSelIcons[1]; }
  void SetAllSelHotIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrAllSelIcons[1], icon); }
  const wchar_t* GetAllSelPushedIcon() const { return m_pstrAllSelIcons[2]; }
  void SetAllSelPushedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrAllSelIcons[2], icon); }
  const wchar_t* GetAllSelDisableIcon() const { return m_pstrAllSelIcons[3]; }
  void SetAllSelDisabledIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrAllSelIcons[3], icon); }

 private:
  // The next status of a click: 0, 1, 2 with three states, 0 and 2 with two.
  void UpdateAutoSelectStatus();
  // The default text colour when a state's own colour is not set.
  DWORD StateTextColorOr(DWORD color) const;

  // Decides how SetSelStatus stores a non-zero status and whether painting may fall back to the
  // selected pictures.
  bool m_bTristate;
  // One of the STATUS_ values; SetSelStatus mirrors it into the bits of m_uStatus that painting
  // reads.
  BYTE m_bySelStatus;
  bool m_bAutoChange;
  // Starts as opaque black, so until it is changed the selected state outranks the focused text
  // colour.
  DWORD m_dwSelTextColor;
  // Starts as 0, meaning unset, so the all-selected state falls through to the focused or general
  // text colour.
  DWORD m_dwAllSelTextColor;
  // While this or the next text is empty, the button's own text is shown in that state.
  wchar_t* m_pstrSelText;
  wchar_t* m_pstrAllSelText;
  // Clear, selected, all selected.
  wchar_t* m_pstrStateValues[3];
  // Normal, hot, pushed, focused, disabled.
  wchar_t* m_pstrSelImages[5];
  // Same order as the images above. A checked two-state box uses these wherever the all-selected
  // set has no icon.
  wchar_t* m_pstrSelIcons[5];
  // Normal, hot, pushed, disabled.
  wchar_t* m_pstrAllSelImages[4];
  // Same order as the all-selected images.
  wchar_t* m_pstrAllSelIcons[4];
};

}  // namespace KivLib
