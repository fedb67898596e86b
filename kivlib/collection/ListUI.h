// The list control: a header strip over a scrolling body of rows, with single, Ctrl and Shift
// selection, the hot row, keys, the wheel, paging and grid lines.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/collection/ListBodyUI.h"
#include "kivlib/collection/ListHeaderUI.h"

namespace KivLib {

// The selection index, the hot index, the list info, the row height and the two scroll flags used
// below are not declared here but inherited. The class itself adds only the column count, the
// multi-select flag, the text callback and the two child panels.
class CListUI : public CListBaseUI, public IListUI, public IViewUI {
 public:
  CListUI();

  // The virtual list shares this identity.
  bool IsClassID(UINT id) const override { return id == UICLASSID_LIST; }
  UINT GetClassID() const override { return UICLASSID_LIST; }
  const wchar_t* GetClass(int level = 0) const override;
  // The menu view asks for L"List" and casts the untyped result straight to CListUI*. For that
  // name the pointer must therefore be the CListUI address itself and not that of an interface
  // base, which differs under multiple inheritance.
  LPVOID GetInterface(const wchar_t* name) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  SIZE CalcVertFixedSize(SIZE available, bool width, bool height) override;
  // Overriding one form hides the base's other UpdatePos forms from calls on a CListUI, so the
  // using line below brings them back.
  bool UpdatePos(const int& dx, const int& dy) override;
  using CListBaseUI::UpdatePos;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  int GetChildPadding() const override;
  void SetChildPadding(int padding) override;
  int FindSelectable(int start, bool forward, bool wrap) override;
  void SetScrollPos(long cx, long cy) override;
  // Forwards to the two-number form by a virtual call, so a derived list that overrides that one
  // catches both.
  void SetScrollPos(SIZE pos) override { SetScrollPos(pos.cx, pos.cy); }
  void LineUp() override;
  void LineDown() override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void EndDown() override;
  void EnableVertScrollBar(bool enable) override;
  void EnableHorzScrollBar(bool enable) override;
  void SetAutoHeight(bool on) override;
  using CListBaseUI::EnsureVisible;

  // ---- the list's own child list: header and body; rows go into the body ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- IListOwnerUI and IListUI ----
  tagUILISTINFO* GetListInfo() override { return &m_ListInfo; }
  int GetItemCount() const override;
  int GetItemHeight() const override { return m_nItemHeight; }
  int GetCurSel() const override { return m_nCurSel; }
  int GetCurHot() const override { return m_nHotItem; }
  // Goes through the virtual Add, so a derived list that changes Add also sees the rows that
  // arrive as AddItem.
  bool AddItem(CControlUI* control) override { return Add(control); }
  bool AddItemAt(CControlUI* control, int index) override { return AddAt(control, index); }
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;
  bool SetHotItem(int index) override;
  bool SelectItem(int index, bool takeFocus, unsigned int modifier) override;
  bool SetSelItem(int index, bool takeFocus, unsigned int modifier) override;
  bool IsMultiSelectEnabled() const override { return m_bMultiSelect; }
  // Stores the flag and nothing else: switching it off does not drop rows that are selected
  // already.
  void EnableMultiSelect(bool enable) override { m_bMultiSelect = enable; }
  CListHeaderUI* GetHeader() const override { return m_pHeader; }
  CPanelUI* GetListPanel() const override { return m_pBody; }
  IListCallbackUI* GetTextCallback() const override { return m_pCallback; }
  // Kept as a plain pointer: setting a new callback does not delete the old one.
  void SetTextCallback(IListCallbackUI* callback) override { m_pCallback = callback; }

  // ---- IViewUI ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;

  // ---- added by the list, in slot order ----
  virtual CControlUI* AddItem(const wchar_t* element);
  virtual CControlUI* AddItemAt(const wchar_t* element, int index);
  virtual bool IsScrollHot() const { return m_bScrollHotItem; }
  virtual void EnableScrollHotItem(bool enable) { m_bScrollHotItem = enable; }
  virtual bool IsScrollSelect() const { return m_bScrollSelect; }
  virtual void EnableScrollSelect(bool enable) { m_bScrollSelect = enable; }
  // The index is passed on unchecked, so GetItemAt decides what comes back when no row is
  // selected.
  virtual CControlUI* GetCurSelItem() const { return GetItemAt(m_nCurSel); }
  // A list without a header counts as one whose header is hidden.
  virtual bool IsListHeaderVisible() const { return m_pHeader && m_pHeader->IsVisible(); }
  virtual void SetListHeaderVisible(bool visible);
  virtual void SetListColumns(int count);
  virtual int SetListColWidth(const wchar_t* widths);
  virtual bool SetListColWidth(int index, int width);
  virtual CControlUI* GetColItem(unsigned int row, unsigned int column) const;
  virtual bool IsPageModal() const { return m_pBody->IsPageModal(); }
  virtual void EnablePageModal(bool enable);
  virtual int GetPageMaxLines() const { return m_pBody->GetPageRows(); }
  virtual void SetPageMaxLines(unsigned int rows);
  // Pages count from zero by whole division: with 10 rows to a page, a first row of 25 gives 25 /
  // 10 = page 2.
  virtual int GetCurPage() const { return m_pBody->GetFirstRow() / m_pBody->GetPageRows(); }
  virtual void SelectPage(int page);
  virtual void UpdatePageRowStatus();
  virtual void UpdateBodyColumnWidth() { m_pBody->UpdateControlPos(true); }
  virtual int GetSelItemCount() const;
  virtual int GetLastSelItemIndex() const;
  virtual int GetFirstSelItemIndex() const;
  virtual int GetNextSelItemIndex(int index) const;
  // This index form would hide the base's EnsureVisible, which the using line near the scroll
  // calls keeps reachable.
  virtual void EnsureVisible(int index);
  virtual void Scroll(int dx, int dy);

 protected:
  void LayoutChildren() override;
  void UpdateVertScrollBarPos(int pos);
  // Moves the list's vertical bar and the body's rows by dy.
  void ScrollBodyBy(int dy);
  // Gives every row from index on its position as index.
  void RenumberFrom(int index);
  bool IsRowSelected(int index) const;

  int m_nColumns;
  bool m_bMultiSelect;
  IListCallbackUI* m_pCallback;
  // The inline paging calls use the body without a null test, so it must exist before any of them
  // runs; the header is tested in IsListHeaderVisible.
  CListBodyUI* m_pBody;
  CListHeaderUI* m_pHeader;
};

}  // namespace KivLib
