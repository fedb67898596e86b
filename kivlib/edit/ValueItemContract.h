// The property grid's two interfaces and its notification codes. A row of the grid is any control
// that returns an IValueItemUI from GetInterface("IValueItem"); the view that owns the rows returns
// its IValueItemViewUI from GetInterface("IValueItemView"). Rows carry themselves in wParam, so the
// codes below carry pointers and every key of the grid is pointer-sized.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"

namespace KivLib {

// What the grid adds to the codes it shares: a committed value is UINOTIFY_VALUECHANGED (612,
// wParam the row) and a row's request to be selected is UINOTIFY_ITEMSELECT (302).
enum UINOTIFY_VALUEITEM : unsigned int {
  // The view's selection changed; wParam the new row's IValueItemUI, null when cleared.
  UINOTIFY_VALUEITEMSELCHANGED = 805,
  // A row's select button was clicked: the application may offer a dialog and set the value.
  UINOTIFY_VALUEITEMDIALOG = 806,
};

class IValueItemUI {
 public:
  virtual const wchar_t* GetItemName() const = 0;
  virtual const wchar_t* GetItemText() const = 0;
  virtual const wchar_t* GetItemValue() const = 0;
  virtual const wchar_t* GetItemTip() const = 0;
  virtual void SetItemName(const wchar_t* name) = 0;
  virtual void SetItemText(const wchar_t* text) = 0;
  virtual void SetItemValue(const wchar_t* value) = 0;
  virtual void SetItemTip(const wchar_t* tip) = 0;
  virtual bool IsItemReadOnly() const = 0;
  virtual void SetItemReadOnly(bool readOnly) = 0;
  virtual const wchar_t* GetItemDefaultValue() const = 0;
  virtual void SetItemDefaultValue(const wchar_t* value) = 0;
  virtual void SelectItem(bool select) = 0;
  virtual void UpdateItemColWidth() = 0;
  virtual void UpdateItemStatus() = 0;

 protected:
  ~IValueItemUI() = default;
};

class IValueItemViewUI {
 public:
  // Makes a row of the type (in the named group when the name is not empty) and fills in its
  // four texts; null when nothing was made.
  virtual CControlUI* AddItem(const wchar_t* name, const wchar_t* text, const wchar_t* value, const wchar_t* tip,
                              BYTE type, const wchar_t* panelName) = 0;
  virtual CControlUI* AddItem(BYTE type, const wchar_t* panelName) = 0;
  virtual IValueItemUI* GetItemByName(const wchar_t* name) = 0;
  // Kept for callers of the interface; always false.
  virtual bool SetItemByName(const wchar_t* name, const wchar_t* text, const wchar_t* value, const wchar_t* tip) = 0;
  virtual IValueItemUI* GetCurSelItem() const = 0;
  // Returns the previous selection.
  virtual IValueItemUI* SelectItem(IValueItemUI* item) = 0;

 protected:
  ~IValueItemViewUI() = default;
};

// The row interface of a control, or null.
inline IValueItemUI* AsValueItem(CControlUI* control) { return InterfaceOf<IValueItemUI>(control, L"IValueItem"); }

// Whether the control is this row, compared through its row interface.
inline bool IsSameValueItem(CControlUI* control, const IValueItemUI* item) {
  return item && AsValueItem(control) == item;
}

}  // namespace KivLib
