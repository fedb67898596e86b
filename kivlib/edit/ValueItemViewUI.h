// The property grid: a scrolling list of rows with a label column and a value column, optionally
// gathered into collapsible groups, with a prompt panel at the bottom that shows the selected row's
// name, text and tip. The view keeps the look every row reads (heights, column widths, colours,
// button images) and the one current selection, and makes rows by type code.
#pragma once

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/ValueItemContract.h"

namespace KivLib {

class CValueItemPanelUI;
class CValueItemPromptPanelUI;

class CValueItemViewUI : public CVertiPanelUI, public IValueItemViewUI, public IViewUI {
 public:
  CValueItemViewUI();
  ~CValueItemViewUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  // The view scrolls its rows, not itself.
  using CVertiPanelUI::SetScrollPos;
  void SetScrollPos(long cx, long cy) override;
  // Rows and groups go into the items panel with the view as owner; anything else stays a direct
  // child of the view.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- IValueItemViewUI ----
  CControlUI* AddItem(const wchar_t* name, const wchar_t* text, const wchar_t* value, const wchar_t* tip, BYTE type,
                      const wchar_t* panelName) override;
  CControlUI* AddItem(BYTE type, const wchar_t* panelName) override;
  IValueItemUI* GetItemByName(const wchar_t* name) override;
  bool SetItemByName(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) override { return false; }
  IValueItemUI* GetCurSelItem() const override { return m_pCurSel; }
  IValueItemUI* SelectItem(IValueItemUI* item) override;

  // ---- IViewUI, all on the items panel ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemCount() const override;
  bool AddItem(CControlUI* control) override;
  bool AddItemAt(CControlUI* control, int index) override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;

  // ---- added virtual operations ----
  virtual bool IsClass(const wchar_t* name) const;
  // An index of -1 appends.
  virtual CControlUI* AddItemAt(BYTE type, const wchar_t* panelName, int itemIndex, int panelIndex);
  virtual bool RemoveItem(const wchar_t* itemName, const wchar_t* panelName, bool destroy, bool update);
  virtual void InitItemView();
  virtual void EnsureItemVisible(const wchar_t* name);

  // The row class depends on the type alone.
  CControlUI* CreateValueItem(BYTE type);
  CValueItemPanelUI* GetItemPanel(const wchar_t* name) const;
  CValueItemPanelUI* GetItemPanel(IValueItemUI* item) const;
  bool ExpandItemPanel(const wchar_t* name, bool expand);
  void ExpandItemPanelAll(bool expand);
  void EnablePromptPanel(bool show);
  bool IsShowPromptPanel() const { return m_bShowPromptPanel; }
  // Sets the pixel label width and has every row follow it.
  void UpdateItemColWidth(int width);
  IValueItemUI* SelectItem(const wchar_t* name) { return SelectItem(GetItemByName(name)); }
  // Nothing in the library calls it; true for a row.
  bool OnItemValueChanged(IValueItemUI* item) { return item != nullptr; }
  // Stores the selection and nothing else; SelectItem is the whole operation.
  void SetSelectItem(IValueItemUI* item) { m_pCurSel = item; }
  // The label width L every row aligns its value column to: the pixel width when set, else the
  // percentage of the view's client width.
  int CalcLabelColWidth();
  CVertiPanelUI* GetItemsPanel() const { return m_pItemsPanel; }
  CValueItemPromptPanelUI* GetPromptPanel() const { return m_pPromptPanel; }

  // ---- the shared look ----
  int GetColHandleWidth() const { return m_nColHandleWidth; }
  void SetColHandleWidth(int width) { m_nColHandleWidth = width; }
  int GetItemSelButtonWidth() const { return m_nItemSelButtonWidth; }
  void SetItemSelButtonWidth(int width) { m_nItemSelButtonWidth = width; }
  int GetItemChildPadding() const { return m_nItemChildPadding; }
  void SetItemChildPadding(int padding) { m_nItemChildPadding = padding; }
  bool IsColumnResizable() const { return m_bResizeColumns; }
  void EnableResizeColumns(bool enable) { m_bResizeColumns = enable; }
  UINT GetLabelColPercentWidth() const { return m_uLabelColPercent; }
  // Clamped to 5..95.
  void SetLabelColPercentWidth(int percent);
  UINT GetLabelColWidth() const { return UINT(m_nLabelColWidth); }
  void SetLabelColWidth(int width) { m_nLabelColWidth = width; }
  UINT GetValueItemHeight() const { return m_uItemHeight; }
  void SetValueItemHeight(UINT height) { m_uItemHeight = height; }
  UINT GetButtonWidth() const { return m_uButtonWidth; }
  void SetButtonWidth(UINT width) { m_uButtonWidth = width; }
  DWORD GetItemBorderColor() const { return m_dwItemBorderColor; }
  void SetItemBorderColor(DWORD color) { m_dwItemBorderColor = color; }
  DWORD GetItemBkColor() const { return m_dwItemBkColor; }
  void SetItemBkColor(DWORD color) { m_dwItemBkColor = color; }
  DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  void SetItemTextColor(DWORD color) { m_dwItemTextColor = color; }
  DWORD GetItemSelBkColor() const { return m_dwItemSelBkColor; }
  void SetItemSelBkColor(DWORD color) { m_dwItemSelBkColor = color; }
  DWORD GetItemSelTextColor() const { return m_dwItemSelTextColor; }
  void SetItemSelTextColor(DWORD color) { m_dwItemSelTextColor = color; }
  // Kept for the application; nothing of the grid paints with them.
  DWORD GetItemUnFocusSelBkColor() const { return m_dwItemUnFocusSelBkColor; }
  void SetItemUnFocusSelBkColor(DWORD color) { m_dwItemUnFocusSelBkColor = color; }
  DWORD GetItemUnFocusSelTextColor() const { return m_dwItemUnFocusSelTextColor; }
  void SetItemUnFocusSelTextColor(DWORD color) { m_dwItemUnFocusSelTextColor = color; }
  const wchar_t* GetItemSelButtonText() const { return m_pstrItemSelButtonText; }
  void SetItemSelButtonText(const wchar_t* text) { SetTextBuffer(&m_pstrItemSelButtonText, text); }
  const wchar_t* GetItemSelButtonStyle() const { return m_pstrItemSelButtonStyle; }
  void SetItemSelButtonStyle(const wchar_t* style) { SetTextBuffer(&m_pstrItemSelButtonStyle, style); }
  const wchar_t* GetButtonPlusImage() const { return m_pstrButtonPlusImage; }
  void SetButtonPlusImage(const wchar_t* image) { SetTextBuffer(&m_pstrButtonPlusImage, image); }
  const wchar_t* GetButtonMinusImage() const { return m_pstrButtonMinusImage; }
  void SetButtonMinusImage(const wchar_t* image) { SetTextBuffer(&m_pstrButtonMinusImage, image); }
  int GetPromptItemHeight() const;
  void SetPromptItemHeight(int height);

 private:
  // The items-panel child that is a group (class id 44 and the group interface), or null.
  static CValueItemPanelUI* AsGroup(CControlUI* control);
  // A new group named name, added at index (-1 appends) and styled.
  CValueItemPanelUI* MakeGroup(const wchar_t* name, int index);
  // Forgets the selection when control is the selected row or a group holding it.
  void ForgetSelectionIn(CControlUI* control);

  int m_nColHandleWidth;
  int m_nItemSelButtonWidth;
  int m_nItemChildPadding;
  bool m_bResizeColumns;
  bool m_bShowPromptPanel;
  UINT m_uLabelColPercent;
  int m_nLabelColWidth;
  UINT m_uItemHeight;
  UINT m_uButtonWidth;
  DWORD m_dwItemBorderColor;
  DWORD m_dwItemBkColor;
  DWORD m_dwItemTextColor;
  DWORD m_dwItemSelBkColor;
  DWORD m_dwItemSelTextColor;
  DWORD m_dwItemUnFocusSelBkColor;
  DWORD m_dwItemUnFocusSelTextColor;
  wchar_t* m_pstrItemSelButtonText;
  wchar_t* m_pstrItemSelButtonStyle;
  wchar_t* m_pstrButtonPlusImage;
  wchar_t* m_pstrButtonMinusImage;
  IValueItemUI* m_pCurSel;
  CVertiPanelUI* m_pItemsPanel;
  CValueItemPromptPanelUI* m_pPromptPanel;
};

}  // namespace KivLib
