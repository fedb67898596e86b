// What the control floor and the families ask of controls of another family. Each interface is
// declared here, on the floor every family stands on, and implemented by the family's own class;
// a caller finds it through the control's GetInterface by the name given beside it, so no family
// includes another.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

// "ITextEntry": the text box, the edit box, the text editor and the rich edit.
class ITextEntryUI {
 public:
  // Whether the control keeps the Tab key rather than letting the focus move on.
  virtual bool IsTabKept() const = 0;
  // Puts in text the input method composed; false when the control takes no such text.
  virtual bool InsertInputText(const wchar_t* text) = 0;
  // Whether a button's text-file target may load a file into the control.
  virtual bool IsTextFileTarget() const = 0;
  virtual bool LoadTextFile(const wchar_t* file, BYTE encode) = 0;

 protected:
  ~ITextEntryUI() = default;
};

// "IEditBox": what a select's label sets on the edit box it holds, and a tree item on the one it
// edits its label in.
class IEditBoxUI {
 public:
  virtual void SelectAllText() = 0;
  virtual void SetTextPadding(RECT padding) = 0;
  virtual void SetTextColor(DWORD color) = 0;
  // The colour of the selected text.
  virtual void SetSelTextColor(DWORD color) = 0;
  virtual void SetInnerTipTextColor(DWORD color) = 0;
  virtual void EnableInnerToolTip(bool enable) = 0;
  virtual void EnableInnerTipFocusClear(bool enable) = 0;

 protected:
  ~IEditBoxUI() = default;
};

// "ICheckBox": the three-state check box a tree item shows its check state with (0 clear,
// 1 partly checked, 2 checked).
class ICheckBoxUI {
 public:
  virtual void SetSelStatus(BYTE status) = 0;
  virtual BYTE GetSelStatus() const = 0;

 protected:
  ~ICheckBoxUI() = default;
};

// "IAniFrame": a control the paint manager advances on every animation tick before repainting it.
class IAniFrameUI {
 public:
  virtual void OnAniPaintFrame() = 0;

 protected:
  ~IAniFrameUI() = default;
};

// "IGroupMember": a member of a button group that the timer panel selects.
class IGroupMemberUI {
 public:
  virtual void Selected(bool selected) = 0;

 protected:
  ~IGroupMemberUI() = default;
};

// Notifications one family raises and another hears.
enum UINOTIFY_FAMILY : unsigned int {
  // A button was pressed (before the click).
  UINOTIFY_PRESS = 101,
  // A list or select entry was chosen; from a property-grid row, a request to be selected.
  UINOTIFY_ITEMSELECT = 302,
  // A group button's or check box's selection changed (wParam the new state).
  UINOTIFY_SELECTCHANGED = 611,
};

// "IView": the item list of a view (lists, the select box, tab views, the property grid).
class IViewUI {
 public:
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemCount() const = 0;
  virtual bool AddItem(CControlUI* control) = 0;
  virtual bool AddItemAt(CControlUI* control, int index) = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual bool RemoveItem(CControlUI* control, bool destroy, bool update) = 0;
  virtual bool RemoveItemAt(int index, bool destroy, bool update) = 0;
  virtual void RemoveItemAll(bool destroy, bool update) = 0;

 protected:
  ~IViewUI() {}
};

// "ISelectBox": what a property-grid row asks of the drop-down select box it edits with. Entries
// are matched by their user data; the Set forms select without notifying.
class ISelectBoxUI {
 public:
  virtual int SetItemList(const wchar_t* list) = 0;
  virtual bool SelectItemWithUserData(const wchar_t* userData, bool takeFocus = false) = 0;
  virtual bool SetSelItemWithUserData(const wchar_t* userData, bool takeFocus = false) = 0;
  virtual int GetCurSel() const = 0;
  virtual const wchar_t* GetCurSelText() = 0;
  virtual const wchar_t* GetCurSelUserData() = 0;
  // The text of the entry carrying the user data, whether or not the box could select it (a
  // hidden box selects nothing); null when no entry carries it.
  virtual const wchar_t* GetItemTextByUserData(const wchar_t* userData) = 0;
  virtual void EnableNullSelelctItem(bool enable) = 0;
  virtual void SetItemTextColor(DWORD color) = 0;
  virtual void SetSelItemTextColor(DWORD color) = 0;

 protected:
  ~ISelectBoxUI() = default;
};

// The interface a control answers under name, or null. A class answers with the interface's own
// subobject, so the cast from the untyped answer is exact.
template <class Interface>
Interface* InterfaceOf(CControlUI* control, const wchar_t* name) {
  return control ? static_cast<Interface*>(control->GetInterface(name)) : nullptr;
}

}  // namespace KivLib
