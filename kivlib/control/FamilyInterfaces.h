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

// "IEditBox": what a select's label sets on the edit box it holds.
class IEditBoxUI {
 public:
  virtual void SelectAllText() = 0;
  virtual void SetTextPadding(RECT padding) = 0;
  virtual void SetTextColor(DWORD color) = 0;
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

// The interface a control answers under name, or null. A class answers with the interface's own
// subobject, so the cast from the untyped answer is exact.
template <class Interface>
Interface* InterfaceOf(CControlUI* control, const wchar_t* name) {
  return control ? static_cast<Interface*>(control->GetInterface(name)) : nullptr;
}

}  // namespace KivLib
