// The select row of the property grid: edits its value with a drop-down select box filled from a
// value list ("1=Yes;0=No": user data before '=', shown text after it). The row's value is always
// an entry's user data; a value no entry carries is shown as it is.
#pragma once

#include "kivlib/edit/ValueItemUI.h"

namespace KivLib {

class CSelectValueItemUI : public CValueItemUI {
 public:
  CSelectValueItemUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool OnValueItemFocus() override;
  void SetItemValue(const wchar_t* value) override;
  void SetItemReadOnly(bool readOnly) override;

  // ---- added virtual operations ----
  // A null or empty list keeps the entries there are.
  virtual void SetItemValueList(const wchar_t* list);
  virtual void EnableNullSelectItem(bool on);
  // Takes the chosen entry's user data as the value; true when it differs from the stored one.
  virtual bool OnSelectChanged();

  CControlUI* GetSelectBox() const { return m_pSelect; }

 private:
  // The display box shows the text of the entry that carries the value, when one does.
  void ShowEntryText();
  ISelectBoxUI* SelectBox() const { return InterfaceOf<ISelectBoxUI>(m_pSelect, L"ISelectBox"); }

  CControlUI* m_pSelect;
};

}  // namespace KivLib
