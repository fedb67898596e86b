// The label strip inside a closed select box: it shows the chosen value through its children,
// copies attributes of the selected item into them ("exchange" entries), and may hold the edit
// box in which the user types a value.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

class CEditBoxUI;

// The name of the edit box a select adds to its own label, and the exchange entry that copies
// the chosen item's text into it.
constexpr const wchar_t* kSelectLabelEditName = L"_SELECT_LABEL_EDITBOX_";
constexpr const wchar_t* kSelectLabelEditExchange = L"@_SELECT_LABEL_EDITBOX_:text=text";

// An exchange entry split at its last '=' into the label's target and the item's source; an
// entry without '=', or whose last '=' is its first character, is both.
void SplitExchangeEntry(const wchar_t* entry, CKivString& target, CKivString& source);

class CSelectLabelUI : public CHorizPanelUI {
 public:
  CSelectLabelUI();
  ~CSelectLabelUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_SELECTLABEL; }
  UINT GetClassID() const override { return UICLASSID_SELECTLABEL; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;

  const wchar_t* GetEditName() const { return m_pstrEditName; }
  void SetEditName(const wchar_t* name) { SetTextBuffer(&m_pstrEditName, name); }
  // Empties the list, then appends each ';'-separated entry trimmed of blanks and tabs; empty
  // entries are left out.
  void SetExchange(const wchar_t* list);
  int GetExchangeCount() const { return m_aExchange.GetSize(); }
  const wchar_t* GetExchangeAt(int index) const;
  void AddDefaultExchange() { AppendExchange(kSelectLabelEditExchange); }
  void RemoveAllExchange();

  // The child named by the edit box name when it is an edit box; null otherwise.
  CEditBoxUI* GetEditBox();
  bool HasEditBox() { return GetEditControl() != nullptr; }
  // The same child as a control, and what the label sets on it as an edit box.
  CControlUI* GetEditControl();
  IEditBoxUI* GetEditBoxInterface() { return InterfaceOf<IEditBoxUI>(GetEditControl(), L"IEditBox"); }
  const wchar_t* GetEditText();
  void SetEditText(const wchar_t* text);
  // Writes an empty value into every exchange target; the edit text survives when asked.
  void ClearExchange(bool keepEditText);

 private:
  void AppendExchange(const wchar_t* entry);

  wchar_t* m_pstrEditName;
  CKivPtrArray m_aExchange;
};

}  // namespace KivLib
