// The drop-down select box: a closed control that shows the current choice and opens a popup
// window listing its items below itself. The selection and the hot index count selectable items
// only (enabled, visible list items); the per-item queries use raw positions in the item panel.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/collection/SelectLabelUI.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// What the select sends around its popup.
enum UINOTIFY_SELECT : unsigned int {
  UINOTIFY_DROPBOXOPENING = 200,
  UINOTIFY_DROPBOXOPENED = 201,
};

// Client code that answers for the items of a select; each member returns true when it answered.
class ISelectCallback {
 public:
  // True when the callback has updated the label itself.
  virtual bool OnItemSelected(CSelectLabelUI* label, CControlUI* item) = 0;
  virtual bool QueryItemText(CControlUI* item, CKivString& text) = 0;
  // The second argument is always null.
  virtual bool QueryTagDataHidden(CControlUI* item, void* unused) = 0;
  virtual bool QueryItemUserData(CControlUI* item, CKivString& text) = 0;
  virtual bool QueryItemUserValue(CControlUI* item, int& value) = 0;

 protected:
  ~ISelectCallback() {}
};

class CSelectUI : public CListBaseUI, public IListOwnerUI, public IViewUI, public ISelectBoxUI {
 public:
  class CSelectDropBoxUI;

  CSelectUI();
  ~CSelectUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_SELECT; }
  UINT GetClassID() const override { return UICLASSID_SELECT; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsSurportScroll(bool needRange) const override;
  bool Activate() override;
  const wchar_t* GetText() const override;
  using CListBaseUI::SetText;
  void SetText(const wchar_t* text) override;
  using CListBaseUI::SetRect;
  void SetRect(const RECT& rect) override;
  bool HasToolTip() const override;
  void Enable(bool enable = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintStatus(HDC dc, const RECT& rect, bool flag) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintText(HDC dc, const RECT& rect, bool flag) override;

  // ---- the select never scrolls; the bar settings are the popup's ----
  bool IsScrollBarEnabled() const override { return false; }
  bool IsHorzScrollBarEnabled() const override { return m_bDropBoxHorzBar; }
  void EnableHorzScrollBar(bool enable) override { m_bDropBoxHorzBar = enable; }
  bool IsVertScrollBarEnabled() const override { return m_bDropBoxVertBar; }
  void EnableVertScrollBar(bool enable) override { m_bDropBoxVertBar = enable; }
  void SetHorzScrollBarStyle(const wchar_t* style) override {
    SetTextBuffer(&m_pstrDropBoxHorzBarStyle, style);
  }
  void SetVertScrollBarStyle(const wchar_t* style) override {
    SetTextBuffer(&m_pstrDropBoxVertBarStyle, style);
  }
  CScrollBarUI* GetHorzScrollBar() const override { return nullptr; }
  CScrollBarUI* GetVertScrollBar() const override { return nullptr; }
  SIZE GetScrollPos() const override { return {0, 0}; }
  SIZE GetScrollRange() const override { return {0, 0}; }
  void SetScrollPos(long, long) override {}
  void SetScrollPos(SIZE) override {}
  void SetScrollRange(long, long) override {}
  void SetScrollRange(SIZE) override {}

  // ---- the child list: a select label replaces the label, anything else is an item ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  void RemoveAll(bool destroy) override;

  // ---- IListOwnerUI and IViewUI ----
  tagUILISTINFO* GetListInfo() override { return &m_ListInfo; }
  int GetItemCount() const override;
  int GetItemHeight() const override { return m_nItemHeight; }
  int GetCurSel() const override { return m_nCurSel; }
  int GetCurHot() const override { return m_nHotItem; }
  bool AddItem(CControlUI* control) override;
  bool AddItemAt(CControlUI* control, int index) override;
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy = true, bool update = true) override;
  bool SetHotItem(int index) override;
  bool SelectItem(int index, bool takeFocus = false, unsigned int modifier = 0) override;
  bool SetSelItem(int index, bool takeFocus = false, unsigned int modifier = 0) override;
  bool IsMultiSelectEnabled() const override { return false; }
  void EnableMultiSelect(bool) override {}
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;

  // ---- added by the select, in slot order ----
  virtual CControlUI* AddItem(const wchar_t* text, const wchar_t* userData, void* tagData = nullptr,
                              int userValue = 0);
  virtual CControlUI* AddItemAt(const wchar_t* text, const wchar_t* userData, int index,
                                void* tagData = nullptr, int userValue = 0);
  virtual void OnLabelTextChanged();
  virtual bool SelectItemWithID(const wchar_t* id, bool takeFocus = false);
  virtual bool SelectItemWithName(const wchar_t* name, bool takeFocus = false);
  virtual bool SelectItemWithText(const wchar_t* text, bool takeFocus = false);
  bool SelectItemWithUserData(const wchar_t* userData, bool takeFocus = false) override;
  virtual bool SelectItemWithUserValue(int userValue, bool takeFocus = false);
  virtual bool SetSelItemWithID(const wchar_t* id, bool takeFocus = false);
  virtual bool SetSelItemWithName(const wchar_t* name, bool takeFocus = false);
  virtual bool SetSelItemWithText(const wchar_t* text, bool takeFocus = false);
  bool SetSelItemWithUserData(const wchar_t* userData, bool takeFocus = false) override;
  virtual bool SetSelItemWithUserValue(int userValue, bool takeFocus = false);
  virtual int GetSelectableItemCount() const;
  virtual int GetSelectableItemIndex(CControlUI* control) const;
  virtual CControlUI* GetSelectableItemAt(int index) const;
  virtual const wchar_t* GetCurSelID() const;
  virtual const wchar_t* GetCurSelName() const;
  const wchar_t* GetCurSelText() override;
  virtual void* GetCurSelTagData() const;
  virtual int GetCurSelUserValue() const;
  const wchar_t* GetCurSelUserData() override;
  virtual void EnableInnerToolTip(bool enable) { m_bInnerToolTip = enable; }
  virtual void EnableBackStatus(bool) { m_bBackStatus = false; }
  virtual void PaintIcon(CMemDC* dc, const RECT& rect);

  // The list look's two text colours, as the property grid sets them.
  void SetItemTextColor(DWORD color) override { CListBaseUI::SetItemTextColor(color); }
  void SetSelItemTextColor(DWORD color) override { CListBaseUI::SetSelItemTextColor(color); }

  // ---- items and queries by raw position ----
  int SetItemList(const wchar_t* list) override;
  void EnableItemAutoSort(bool enable) { m_bItemAutoSort = enable; }
  bool IsItemAutoSort() const { return m_bItemAutoSort; }
  CControlUI* GetCurSelItem() const { return GetSelectableItemAt(m_nCurSel); }
  CControlUI* GetCurHotItem() const { return GetSelectableItemAt(m_nHotItem); }
  const wchar_t* GetItemText(int index);
  const wchar_t* GetItemUserData(int index);
  int GetItemUserValue(int index) const;
  void* GetItemTagData(int index) const;
  int GetItemByName(const wchar_t* name) const;
  int GetItemByText(const wchar_t* text);
  int GetItemByUserValue(int value) const;
  int GetItemByUserData(const wchar_t* userData);
  const wchar_t* GetItemTextByUserData(const wchar_t* userData) override;
  const wchar_t* GetItemTextByUserValue(int value);
  CPanelUI* GetItemPanel() const { return m_pItemPanel; }
  void SetSelectCallback(ISelectCallback* callback) { m_pCallback = callback; }
  ISelectCallback* GetSelectCallback() const { return m_pCallback; }

  // ---- the label and its edit box ----
  CSelectLabelUI* GetLabel() const { return m_pLabel; }
  bool HasLabel() const;
  const wchar_t* GetLabelEditText() const;
  void SetLabelEditText(const wchar_t* text);
  bool IsLabelEditable() const { return m_bLabelEditable; }
  void SetLabelEditable(bool editable);
  void _EnableLabelEdit(bool enable);
  bool IsShowDropBoxWithEditInput() const { return m_bShowDropBoxWithEditInput; }
  void EnableShowDropBoxWithEditInput(bool enable) { m_bShowDropBoxWithEditInput = enable; }
  bool IsLableFilter() const { return m_bLabelFilter; }
  void EnableLabelFilter(bool enable) { m_bLabelFilter = enable; }

  // ---- the popup ----
  // Opens the popup, or shows the open one again in place; always true.
  bool ShowDropBox(bool activate);
  CSelectDropBoxUI* GetDropBox() const { return m_pDropBox; }
  // Every notification raised inside the open popup is offered to these delegates.
  CEventManager& GetNotifyEventManager() { return m_NotifyEvent; }
  bool HasNullSelelctItem() const { return m_bNullItem; }
  void EnableNullSelelctItem(bool enable) override { m_bNullItem = enable; }
  const wchar_t* GetNullItemText() const { return m_pstrNullItemText; }
  void SetNullItemText(const wchar_t* text) { SetTextBuffer(&m_pstrNullItemText, text); }
  SIZE GetDropBoxSize() const { return m_szDropBox; }
  void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
  SIZE GetDropBoxOffset() const { return m_szDropBoxOffset; }
  void SetDropBoxOffset(SIZE offset) { m_szDropBoxOffset = offset; }
  RECT GetDropBoxMargin() const { return m_rcDropBoxMargin; }
  void SetDropBoxMargin(RECT margin) { m_rcDropBoxMargin = margin; }
  RECT GetDropBoxBorderSize() const { return m_rcDropBoxBorderSize; }
  void SetDropBoxBorderSize(RECT size) { m_rcDropBoxBorderSize = size; }
  DWORD GetDropBoxBorderColor() const { return m_dwDropBoxBorderColor; }
  void SetDropBoxBorderColor(DWORD color) { m_dwDropBoxBorderColor = color; }
  DWORD GetDropBoxBkColor() const { return m_dwDropBoxBkColor; }
  void SetDropBoxBkColor(DWORD color) { m_dwDropBoxBkColor = color; }
  const wchar_t* GetDropBoxBkImage() const { return m_pstrDropBoxBkImage; }
  void SetDropBoxBkImage(const wchar_t* image) { SetTextBuffer(&m_pstrDropBoxBkImage, image); }
  // Stored for the popup's item panel; no step applies it.
  const wchar_t* GetDropBoxItemPanelStyleName() const { return m_pstrItemPanelStyleName; }
  void SetDropBoxItemPanelStyleName(const wchar_t* name) { SetTextBuffer(&m_pstrItemPanelStyleName, name); }
  const wchar_t* GetDropBoxItemPanelStyleAttributes() const { return m_pstrItemPanelStyle; }
  void SetDropBoxItemPanelStyleAttributes(const wchar_t* list) { SetTextBuffer(&m_pstrItemPanelStyle, list); }
  const wchar_t* GetDropBoxHorzBarStyle() const { return m_pstrDropBoxHorzBarStyle; }
  const wchar_t* GetDropBoxVertBarStyle() const { return m_pstrDropBoxVertBarStyle; }

  // ---- text, icons and the inner tip ----
  bool IsInnerToolTip() const { return m_bInnerToolTip; }
  DWORD GetInnerTipTextColor() const { return m_dwInnerTipTextColor; }
  void SetInnerTipTextColor(DWORD color) { m_dwInnerTipTextColor = color; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT padding);
  void SetTextColor(DWORD color);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextStyle(UINT style) { m_uTextStyle = style; }
  void SetTextStyle(UINT add, UINT remove) { m_uTextStyle = (m_uTextStyle | add) & ~remove; }
  void SetTextAlign(const wchar_t* words);
  void SetTextVAlign(const wchar_t* words);
  const wchar_t* GetNormalIcon() const { return m_pstrNormalIcon; }
  const wchar_t* GetHotIcon() const { return m_pstrHotIcon; }
  const wchar_t* GetPushedIcon() const { return m_pstrPushedIcon; }
  const wchar_t* GetFocusedIcon() const { return m_pstrFocusedIcon; }
  const wchar_t* GetDisabledIcon() const { return m_pstrDisabledIcon; }
  void SetNormalIcon(const wchar_t* image) { SetTextBuffer(&m_pstrNormalIcon, image); }
  void SetHotIcon(const wchar_t* image) { SetTextBuffer(&m_pstrHotIcon, image); }
  void SetPushedIcon(const wchar_t* image) { SetTextBuffer(&m_pstrPushedIcon, image); }
  void SetFocusedIcon(const wchar_t* image) { SetTextBuffer(&m_pstrFocusedIcon, image); }
  void SetDisabledIcon(const wchar_t* image) { SetTextBuffer(&m_pstrDisabledIcon, image); }
  RECT GetIconPadding() const { return m_rcIconPadding; }
  void SetIconPadding(RECT padding) { m_rcIconPadding = padding; }
  SIZE GetIconSize() const { return {m_nIconWidth, m_nIconHeight}; }
  void SetIconWidth(int width) { m_nIconWidth = width; }
  void SetIconHeight(int height) { m_nIconHeight = height; }
  const wchar_t* GetItemTextBindName() const { return m_pstrItemTextBind; }
  void SetItemTextBindName(const wchar_t* name) { SetTextBuffer(&m_pstrItemTextBind, name); }

  // ---- targets ----
  const wchar_t* GetTargetSourceAttribute() const { return m_pstrTargetSource; }
  void SetTargetSourceAttribute(const wchar_t* text) { SetTextBuffer(&m_pstrTargetSource, text); }
  void SetTargetSourceParentName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetSourceParent, name); }
  const wchar_t* GetTargetControlAttribute() const { return m_pstrTargetControl; }
  void SetTargetControlAttribute(const wchar_t* text) { SetTextBuffer(&m_pstrTargetControl, text); }
  void SetTargetControlParentName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetControlParent, name); }
  bool OnUpdateTargetControlAttribute();

  // Measures a text in the select's font; (0, 0) without a DC to measure on.
  SIZE MeasureText(const wchar_t* text);

 private:
  friend class CSelectDropBoxUI;

  // A select label takes the place of the current one, which is destroyed.
  bool ReplaceLabel(CSelectLabelUI* label);
  // The panel's append: the item's owner and index are set, then the item panel takes it.
  bool AppendItem(CControlUI* control);
  // Runs the label exchange for the item unless the callback has done it.
  void ExchangeToLabel(CControlUI* item);
  // Gives every list item of the item panel its position among the list items.
  void RenumberItems();
  // The selectable index of a raw position, or the nearest selectable item before it when that
  // item is not selectable; -1 when none.
  int SelectableIndexOfPosition(int position) const;
  // The shown text of an item by the bind name, the callback or its own text; the bind value and
  // the callback's answer live in m_strItemText until the next call.
  const wchar_t* ItemShownText(CControlUI* item);
  const wchar_t* ItemUserData(CControlUI* item);
  int ItemUserValue(CControlUI* item) const;
  void* ItemTagData(CControlUI* item) const;
  // Selects (with 302 when notify is set) the first selectable item the test accepts; false
  // when the lookup is refused or nothing matches.
  template <class Test>
  bool ChooseWith(bool refused, Test test, bool notify, bool takeFocus);
  // Called by the popup when it goes: the items come back to the select's window.
  void TakeBackItems();
  // Reads the source value of the target update; false when there is none.
  bool ReadTargetSource(tagUIXVALUE& value);
  // The ancestor named by a target parent name, or the parent without a name; null when no
  // ancestor has that name.
  CPanelUI* TargetScope(const wchar_t* parentName) const;
  // The control an "@name:attribute" reference names: under the scope first, then in the
  // window's name hash, then under the root control.
  CControlUI* FindTargetControl(const wchar_t* reference, CControlUI* scope);
  // The state icon, or the normal one when it is missing or fails; failed names are forgotten.
  bool DrawIcon(CMemDC* dc, wchar_t** icon, const RECT& dest, const RECT& clip);

  CEventManager m_NotifyEvent;
  CSelectDropBoxUI* m_pDropBox;
  CSelectLabelUI* m_pLabel;
  CSelectLabelUI* m_pDefaultLabel;
  CPanelUI* m_pItemPanel;
  ISelectCallback* m_pCallback;
  bool m_bItemAutoSort;
  bool m_bNullItem;
  bool m_bLabelFilter;
  bool m_bLabelEditable;
  bool m_bShowDropBoxWithEditInput;
  bool m_bDropBoxHorzBar;
  bool m_bDropBoxVertBar;
  wchar_t* m_pstrDropBoxHorzBarStyle;
  wchar_t* m_pstrDropBoxVertBarStyle;
  bool m_bInnerToolTip;
  DWORD m_dwInnerTipTextColor;
  UINT m_uTextStyle;
  RECT m_rcTextPadding;
  SIZE m_szDropBox;
  SIZE m_szDropBoxOffset;
  DWORD m_dwDropBoxBkColor;
  DWORD m_dwDropBoxBorderColor;
  RECT m_rcDropBoxBorderSize;
  RECT m_rcDropBoxMargin;
  wchar_t* m_pstrDropBoxBkImage;
  wchar_t* m_pstrItemPanelStyle;
  wchar_t* m_pstrItemPanelStyleName;
  wchar_t* m_pstrNullItemText;
  wchar_t* m_pstrItemTextBind;
  RECT m_rcIconPadding;
  int m_nIconWidth;
  int m_nIconHeight;
  wchar_t* m_pstrNormalIcon;
  wchar_t* m_pstrHotIcon;
  wchar_t* m_pstrPushedIcon;
  wchar_t* m_pstrFocusedIcon;
  wchar_t* m_pstrDisabledIcon;
  wchar_t* m_pstrTargetSourceParent;
  wchar_t* m_pstrTargetSource;
  wchar_t* m_pstrTargetControlParent;
  wchar_t* m_pstrTargetControl;
  // Where a bind value or a callback's text lives after the query that returned it.
  CKivString m_strItemText;
  CKivString m_strItemUserData;
};

}  // namespace KivLib
