// A collapsible group of the property grid: a header row of expand button and caption, and below
// it the group's rows, indented by the view's button width.
#pragma once

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/ValueItemContract.h"

namespace KivLib {

class CEditBoxUI;
class CLabelUI;
class CValueItemViewUI;

class CValueItemPanelUI : public CVertiPanelUI, public IViewUI {
 public:
  CValueItemPanelUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  void EnableToolTip(bool enable) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void SetAutoHeight(bool on) override;
  // Rows go into the rows panel; anything else is a direct child of the group.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- IViewUI, on the rows panel ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemCount() const override;
  bool AddItem(CControlUI* control) override;
  bool AddItemAt(CControlUI* control, int index) override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  // True for a control that is not one of the rows: there was nothing to remove.
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;

  // ---- added virtual operations ----
  virtual bool RemoveItem(const wchar_t* itemName, bool destroy, bool update);
  // Case-insensitive on the rows' control names.
  virtual CControlUI* GetItemByName(const wchar_t* itemName);
  // Case-sensitive on the rows' item names.
  virtual int GetItemIndex(const wchar_t* itemName);
  virtual int GetItemIndex(IValueItemUI* item);
  virtual bool SetItemIndex(IValueItemUI* item, int index);
  virtual bool OnPanelLabelEvent(void* event);

  void ExpandPanel(bool expand);
  bool IsPanelExpand() const;
  void EnableItemToolTip(bool enable);
  void SetLabelVisible(bool show);
  bool IsLabelVisible() const { return m_bLabelVisible; }
  void SetPanelText(const wchar_t* text);
  const wchar_t* GetPanelText() const;
  void UpdateItemColWidth();
  CValueItemViewUI* GetOwnerView() const { return m_pOwnerView; }
  CControlUI* GetExpandButton() const { return m_pButton; }
  CLabelUI* GetCaption() const { return m_pCaption; }
  CVertiPanelUI* GetRowsPanel() const { return m_pRowsPanel; }

 private:
  bool IsRow(CControlUI* control) const { return m_pRowsPanel->GetControlIndex(control) >= 0; }
  // The view's selection becomes null when it is one of rows (all rows for null).
  void ForgetSelectionOf(CControlUI* row);

  bool m_bLabelVisible;
  CHorizPanelUI* m_pHeader;
  CVertiPanelUI* m_pRowsPanel;
  CPanelUI* m_pContainer;
  CLabelUI* m_pCaption;
  CControlUI* m_pButton;
  CValueItemViewUI* m_pOwnerView;
};

// The information area at the bottom of the view: the selected row's name, its text in
// parentheses when that differs from the name, and its tip as multi-line markup text. It answers
// the group's class id, so code that looks for groups by id also asks for the group interface.
class CValueItemPromptPanelUI : public CVertiPanelUI {
 public:
  CValueItemPromptPanelUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  void DoInit() override;

  // Shows the row's name, text and tip (the view's selection writes it).
  void ShowItem(IValueItemUI* item);
  CEditBoxUI* GetNameBox() const { return m_pNameBox; }
  CLabelUI* GetTextLabel() const { return m_pTextLabel; }
  CControlUI* GetTipText() const { return m_pTipText; }
  CHorizPanelUI* GetParenthesisGroup() const { return m_pParenthesis; }

 private:
  CEditBoxUI* m_pNameBox;
  CLabelUI* m_pTextLabel;
  CControlUI* m_pTipText;
  CHorizPanelUI* m_pHeader;
  CHorizPanelUI* m_pParenthesis;
  CPanelUI* m_pBody;
  CValueItemViewUI* m_pOwnerView;
};

}  // namespace KivLib
