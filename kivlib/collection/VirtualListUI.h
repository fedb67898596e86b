// The owner-data list: its rows are numbers, not controls. The application owns an array of row
// data pointers (or only says how many rows there are), and the list paints every visible row
// through one row template of each state, filled by the application's row event handler just
// before the template is painted at the row's place. A list of any length so costs three
// templates and paints only the rows inside the area being repainted.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/collection/ListHeaderUI.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/core/Delegate.h"

namespace KivLib {

class CMemDC;

// The row template: a horizontal panel of cells that is laid out once at y 0 and painted at each
// row's place. It never registers its cells in the window's tables, and never repaints alone.
class CVirtualListItemUI : public CHorizPanelUI, public IListItemUI {
 public:
  CVirtualListItemUI();
  ~CVirtualListItemUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_VIRTUALLISTITEM; }
  UINT GetClassID() const override { return UICLASSID_VIRTUALLISTITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void EnableIDHash(bool enable) override;
  void EnableNameHash(bool enable) override;
  DWORD GetTextPaintColor() override;
  void SetRect(const RECT& rect) override;
  using CHorizPanelUI::SetRect;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  bool UpdatePaintRect(CMemDC*, RECT&, CControlUI*, CPanelUI*) override { return false; }
  bool DoUpdatePostPaint(CMemDC*, const RECT&, CControlUI*, CPanelUI*) override { return false; }
  void DoInit() override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CHorizPanelUI::DoPaint;

  // ---- IListItemUI ----
  int GetIndex() const override { return m_nIndex; }
  void SetIndex(int index) override { m_nIndex = index; }
  CControlUI* GetOwner() const override { return m_pOwnerControl; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool selected) override;
  void SetHotItem(bool hot) override;
  void DrawItemText(CMemDC*, const RECT&, bool) override {}
  void DrawItemText(HDC, const RECT&, bool) override {}

  // ---- added by the row template, in slot order ----
  virtual bool IsItemHot() const { return m_bHot; }
  virtual void DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool flag);
  virtual void DrawItemStatus(CMemDC* dc, const RECT& item, bool flag);

  void ClearItemStatus() { m_bSelected = m_bHot = false; }
  void* GetItemData() const { return m_pItemData; }
  void SetItemData(void* data) { m_pItemData = data; }
  void AddControlToArray(CControlUI* control) { m_aColControls.Add(control); }
  CControlUI* GetColControlFromArray(int index) const;
  int GetColControlCountFromArray() const { return m_aColControls.GetSize(); }
  void ClearColCtrlArray() { m_aColControls.Empty(); }
  IListOwnerUI* GetListOwner() const { return m_pListOwner; }

 private:
  int m_nIndex = -1;
  bool m_bSelected = false;
  bool m_bHot = false;
  void* m_pItemData = nullptr;
  // The cells of each column, in column order; the template does not own them.
  CKivPtrArray m_aColControls;
  CControlUI* m_pOwnerControl = nullptr;
  IListOwnerUI* m_pListOwner = nullptr;
};

class CVirtualListUI : public CListBaseUI, public IListUI, public IViewUI {
 public:
  CVirtualListUI();
  ~CVirtualListUI() override;

  // The list's identity (35), not the id the factory makes it under.
  bool IsClassID(UINT id) const override { return id == UICLASSID_LIST; }
  UINT GetClassID() const override { return UICLASSID_LIST; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool UpdatePos(const int& dx, const int& dy) override;
  using CListBaseUI::UpdatePos;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CListBaseUI::DoPaint;
  int FindSelectable(int start, bool forward, bool wrap) override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void EndDown() override;
  void LineUp() override;
  void LineDown() override;
  void EnableHorzScrollBar(bool enable) override;
  void SetScrollPos(long cx, long cy) override;
  void SetScrollPos(SIZE pos) override { SetScrollPos(pos.cx, pos.cy); }
  using CListBaseUI::EnsureVisible;

  // ---- IPanelUI: the header, header items and the row template have places of their own ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- IListOwnerUI, IListUI and IViewUI ----
  tagUILISTINFO* GetListInfo() override { return &m_ListInfo; }
  int GetItemCount() const override { return RowCount(); }
  int GetItemHeight() const override { return m_nItemHeight; }
  int GetCurSel() const override { return m_nCurSel; }
  int GetCurHot() const override { return m_nHotItem; }
  bool AddItem(CControlUI* control) override { return Add(control); }
  bool AddItemAt(CControlUI* control, int index) override { return AddAt(control, index); }
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;
  bool SetHotItem(int index) override;
  bool SelectItem(int index, bool takeFocus, unsigned int modifier) override;
  bool SetSelItem(int index, bool takeFocus, unsigned int modifier) override;
  bool IsMultiSelectEnabled() const override { return false; }
  void EnableMultiSelect(bool) override {}
  CListHeaderUI* GetHeader() const override { return m_pHeader; }
  CPanelUI* GetListPanel() const override { return m_pItem; }
  IListCallbackUI* GetTextCallback() const override { return nullptr; }
  void SetTextCallback(IListCallbackUI*) override {}
  // Rows are not controls.
  CControlUI* GetItemAt(int) const override { return nullptr; }
  int GetItemIndex(CControlUI*) const override { return -1; }
  bool SetItemIndex(CControlUI*, int) override { return false; }

  // ---- added by the virtual list, in slot order ----
  virtual bool IsScrollHot() const { return m_bScrollHotItem; }
  virtual void EnableScrollHotItem(bool enable) { m_bScrollHotItem = enable; }
  virtual bool IsScrollSelect() const { return m_bScrollSelect; }
  virtual void EnableScrollSelect(bool enable) { m_bScrollSelect = enable; }
  virtual bool IsListHeaderVisible() const { return m_pHeader && m_pHeader->IsVisible(); }
  virtual void SetListHeaderVisible(bool visible);
  virtual void SetListColumns(int count);
  virtual int SetListColWidth(const wchar_t* widths);
  virtual bool SetListColWidth(int index, int width);
  virtual int UpdateColumnsWidth(int offset);
  virtual void UpdateBodyColumnWidth();
  virtual void EnsureVisible(int index);
  virtual void Scroll(int dx, int dy);

  void SetListData(CKivPtrArray* data) { m_pListData = data; }
  CKivPtrArray* GetListData() const { return m_pListData; }
  bool IsListVirtualData() const { return m_bVirtualData; }
  void EnableListVirtualData(bool enable) { m_bVirtualData = enable; }
  void SetListVirtualDataCount(unsigned int count) { m_nVirtualCount = int(count); }
  const wchar_t* GetListItemTemplate() const { return m_pstrItemTemplate; }
  void SetListItemTemplate(const wchar_t* name);
  RECT GetItemRect(int row) const;
  // (first, last) rows that meet the rectangle; (-1, -1) for none.
  SIZE GetItemRangeFromRect(RECT rect) const;
  int GetItemIndex(const POINT& point) const;
  void InvalidateItem(int row);

  CVirtualListItemUI* GetNormalItem() const { return m_pItem; }
  CVirtualListItemUI* GetSelectedItem() const { return m_pSelItem; }
  CVirtualListItemUI* GetHotItem() const { return m_pHotItem; }

  // Called with the prepared row template for every row painted; the result is not looked at.
  CEventManager OnItemEvent;

 protected:
  void LayoutChildren() override;
  bool CreateListItemFromTemplate();
  bool SendItemMouseNotify(int row, unsigned int code, const POINT& point);
  void PaintItemList(CMemDC* dc, const RECT& clip, bool flag, const POINT* origin);
  RECT PaintItem(CMemDC* dc, const RECT& clip, int row, bool flag, const POINT* origin);

 private:
  // The rows the list reports and selects over: the data array's count whenever there is one.
  int RowCount() const;
  // The rows the geometry works on: an empty array falls back on the virtual count.
  int GeometryRowCount() const;
  int RowAreaTop() const;
  int RowAreaHeight() const;
  int ShownHorzBarHeight() const;
  int ShownVertBarWidth() const;
  // A row template owned by the list, with the list as owner, parent and managers.
  void AdoptTemplate(CVirtualListItemUI* item);
  CVirtualListItemUI* MakeTemplateFrom(class CKivTemplate* source);
  // The selected and the hot template, when they exist, initialised and taking child mouse input.
  void InitStateTemplates();
  void ResetNormalTemplate(bool destroy);

  int m_nColumns = 0;
  int m_nVirtualCount = 1;
  bool m_bVirtualData = false;
  wchar_t* m_pstrItemTemplate = nullptr;
  CListHeaderUI* m_pHeader = nullptr;
  CKivPtrArray* m_pListData = nullptr;
  CVirtualListItemUI* m_pItem = nullptr;
  CVirtualListItemUI* m_pHotItem = nullptr;
  CVirtualListItemUI* m_pSelItem = nullptr;
  // The header height the last layout found; the rows start below it while the header shows.
  int m_nHeaderHeight = 0;
};

}  // namespace KivLib
