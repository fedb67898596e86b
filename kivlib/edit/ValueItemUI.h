// One row of the property grid: a label column showing the row's text and a value column showing
// its value in a read-only box. The plain row only displays; the text and select rows derive from
// it and add their editors to the value column.
#pragma once

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/ValueItemContract.h"

namespace KivLib {

class CValueItemViewUI;

// The label column colours of a row: the view's, or fixed ones for a row without a view.
struct tagVALUEITEMCOLORS {
  DWORD back;
  DWORD text;
};
tagVALUEITEMCOLORS ValueItemLabelColors(const CValueItemViewUI* view, bool selected);

// Makes the select button of a text or compound row when it is missing (a button at the end of
// column that reports to owner) and shows it with the width, text and style given.
void ShowSelectButton(CControlUI*& button, CPanelUI* column, CControlUI* owner, int width, const wchar_t* text,
                      const wchar_t* style);

class CValueItemUI : public CHorizPanelUI, public IValueItemUI {
 public:
  CValueItemUI();
  ~CValueItemUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  using CHorizPanelUI::SetRect;
  void SetRect(const RECT& rect) override;
  // The tip shows when hovering the label.
  void EnableToolTip(bool enable) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;

  // ---- IValueItemUI ----
  const wchar_t* GetItemName() const override { return GetName(); }
  const wchar_t* GetItemText() const override { return GetText(); }
  const wchar_t* GetItemValue() const override { return m_pstrValue; }
  const wchar_t* GetItemTip() const override;
  void SetItemName(const wchar_t* name) override { SetName(name); }
  void SetItemText(const wchar_t* text) override;
  void SetItemValue(const wchar_t* value) override;
  void SetItemTip(const wchar_t* tip) override;
  bool IsItemReadOnly() const override { return m_bReadOnly; }
  void SetItemReadOnly(bool readOnly) override { m_bReadOnly = readOnly; }
  const wchar_t* GetItemDefaultValue() const override { return m_pstrDefaultValue; }
  void SetItemDefaultValue(const wchar_t* value) override { SetTextBuffer(&m_pstrDefaultValue, value); }
  void SelectItem(bool select) override;
  void UpdateItemColWidth() override;
  void UpdateItemStatus() override;

  // ---- added virtual operations ----
  // Opens the derived row's editor; the plain row has none.
  virtual bool OnValueItemFocus() { return true; }
  virtual bool OnLabelColHandleMove(void* notify);
  virtual bool OnLabelColFocus(void* event);
  virtual bool OnValueColButtonDown(void* event);

  bool IsItemSelected() const { return m_bSelected; }
  CValueItemViewUI* GetOwnerView() const { return m_pOwnerView; }
  CLabelUI* GetLabel() const { return m_pLabel; }
  CEditBoxUI* GetDisplayBox() const { return m_pDisplayBox; }
  CHorizPanelUI* GetLabelCol() const { return m_pLabelCol; }
  CHorizPanelUI* GetValueCol() const { return m_pValueCol; }
  CControlUI* GetSelButton() const { return m_pSelButton; }

 protected:
  // The value the row shows: the value, else the default.
  const wchar_t* EffectiveValue() const { return m_pstrValue ? m_pstrValue : m_pstrDefaultValue; }
  // Places the label column for a row rowWidth wide so that every value column starts at one x.
  void FitLabelCol(int rowWidth);
  // A value column part that takes its editor's place (value box, select box...).
  void AddValuePart(CControlUI* part);

  bool m_bSelected;
  bool m_bReadOnly;
  wchar_t* m_pstrValue;
  wchar_t* m_pstrDefaultValue;
  CLabelUI* m_pLabel;
  CEditBoxUI* m_pDisplayBox;
  CHorizPanelUI* m_pLabelCol;
  CHorizPanelUI* m_pValueCol;
  CControlUI* m_pSelButton;
  CValueItemViewUI* m_pOwnerView;
};

}  // namespace KivLib
