// One node of a tree: a row of its own parts (expand button, three-state check box, icon, label)
// over a children row that shows its sub-items while it is expanded. It takes its look from the
// owning tree, reports clicks on its parts, keeps check states in step up and down the hierarchy,
// loads its sub-items from a layout file on first expansion and edits its label in place.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/control/LinearPanelUI.h"

namespace KivLib {

class CTreeUI;
class CTreeItemUI;

// Check states of a tree item.
enum UITREECHECK : BYTE {
  UITREECHECK_NONE = 0,
  UITREECHECK_PART = 1,
  UITREECHECK_ALL = 2,
  // CheckItem's request to toggle: unchecked and partly checked become checked, checked clear.
  UITREECHECK_TOGGLE = 3,
};

class ITreeItemUI {
 public:
  virtual const wchar_t* GetItemName() const = 0;
  virtual const wchar_t* GetItemText() const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual void SetItemName(const wchar_t* name) = 0;
  virtual void SetItemText(const wchar_t* text) = 0;
  virtual void SelectItem(bool selected) = 0;

 protected:
  ~ITreeItemUI() {}
};

// The clock the slow second click on a label reads: the press time and the double-click time.
typedef DWORD(WINAPI* TREETICKFUNC)();
typedef UINT(WINAPI* TREEDBLCLICKFUNC)();

// The clock as the label's press and release read it.
DWORD TreeClickTick();
UINT TreeDoubleClickTime();

class CTreeItemUI : public CVertiPanelUI, public ITreeItemUI, public IViewUI {
 public:
  CTreeItemUI();
  ~CTreeItemUI() override;

  // Tests replace the clock; null restores GetTickCount and GetDoubleClickTime.
  static void SetClickTimeFunctions(TREETICKFUNC tick, TREEDBLCLICKFUNC doubleClickTime);

  bool IsClassID(UINT id) const override { return id == UICLASSID_TREEITEM; }
  UINT GetClassID() const override { return UICLASSID_TREEITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  DWORD GetTextPaintColor() override;
  void SetRect(const RECT& rect) override;
  using CVertiPanelUI::SetRect;
  bool IsContextMenuUsed() const override;
  void EnableContextMenu(bool enable) override;
  const wchar_t* GetMenuName() const override;
  const wchar_t* GetMenuFile() const override;
  void SetFocus() override;
  bool UpdateParentPos(bool repaint = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CVertiPanelUI::DoPaint;
  void DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) override;
  using CVertiPanelUI::DoLayoutControlPaint;

  // ---- IPanelUI: tree items go to the sub-items ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- ITreeItemUI ----
  const wchar_t* GetItemName() const override { return GetName(); }
  const wchar_t* GetItemText() const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  void SetItemName(const wchar_t* name) override { SetName(name); }
  void SetItemText(const wchar_t* text) override;
  void SelectItem(bool selected) override;

  // ---- IViewUI over the sub-items ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemCount() const override;
  bool AddItem(CControlUI* control) override { return Add(control); }
  bool AddItemAt(CControlUI* control, int index) override { return AddAt(control, index); }
  int GetItemIndex(CControlUI* control) const override;
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;

  // ---- added by the tree item, in slot order ----
  virtual CTreeItemUI* AddItem(const wchar_t* name, const wchar_t* text);
  virtual CTreeItemUI* AddItemAt(const wchar_t* name, const wchar_t* text, int index);
  virtual bool AddItemFromSourceFile(const wchar_t* file);
  virtual bool AddItemFromSourceFile();
  virtual CTreeItemUI* GetLastItem() const;
  virtual bool AddItemIcon(const wchar_t*) { return true; }
  virtual bool AddItemIconAt(const wchar_t*, int) { return true; }
  virtual void SetParentItem(CTreeItemUI* parent) { m_pParentItem = parent; }

  // ---- hierarchy ----
  CTreeItemUI* GetParentItem() const { return m_pParentItem; }
  CTreeUI* GetOwner() const { return m_pTree; }
  bool HasSubItem() const { return GetItemCount() > 0; }
  CTreeItemUI* GetItemByName(const wchar_t* name);
  bool IsParentItem(const CTreeItemUI* item) const;
  bool IsLastItem() const { return m_pParentItem && m_pParentItem->GetLastItem() == this; }

  // ---- state ----
  void InitItem(bool recursive);
  void Expand(bool expand, bool recursive);
  void ExpandParent(bool expand, bool all);
  void UpdateExpandStatus();
  bool IsExpand() const { return m_bExpand; }
  bool IsItemSelected() const { return m_bSelected; }
  void SetItemCheck(BYTE state);
  void SetChildItemCheck(BYTE state);
  bool UpdateItemCheckState();
  bool UpdateParentItemCheckState();
  bool HasChildItemChecked() const;
  bool IsAllChecked() const;
  BYTE GetCheckStatus() const { return m_byCheckState; }
  bool IsChecked() const { return m_byCheckState != UITREECHECK_NONE; }

  // ---- refreshing parts from the tree ----
  void UpdateItemButtonImage(bool recursive);
  void UpdateItemCheckImage(bool recursive);
  void UpdateItemLinesImage(bool recursive);
  void UpdateItemIconImage(bool recursive);
  void UpdateLabelWidth(bool recursive);
  void UpdateButtonWidth(bool recursive);
  void UpdateCheckBoxWidth(bool recursive);
  void UpdateItemSelectStatus();
  void UpdateItemButtonStatus();
  void UpdateItemStatus(bool recursive);
  void UpdateChildItemStatus(bool recursive);

  // ---- parts on demand ----
  void EnableItemButton(bool on, bool recursive);
  void EnableItemCheckBox(bool on, bool recursive);
  void EnableItemIcon(bool on, bool recursive);
  void EnableItemLines(bool on, bool recursive);
  void EnableItemMenu(bool on, bool recursive);
  void EnableItemHotBackColor(DWORD color, bool recursive);
  void EnableChildItemButton(bool on);
  void EnableChildItemCheckBox(bool on);
  bool HasItemButton() const { return m_bHasButton; }
  bool HasItemLines() const { return m_bLines; }
  unsigned int GetItemRightMaxPos() const;

  // ---- forwarding attributes to the parts ----
  bool SetItemButtonAttribute(const wchar_t* key, const wchar_t* value);
  bool SetItemCheckAttribute(const wchar_t* key, const wchar_t* value);
  bool SetItemEditAttribute(const wchar_t* key, const wchar_t* value);
  bool SetItemTextAttribute(const wchar_t* key, const wchar_t* value);
  bool SetItemLabelAttribute(const wchar_t* key, const wchar_t* value, const wchar_t* name = nullptr);
  bool SetItemIconAttribute(const wchar_t* key, const wchar_t* value);

  // ---- label editing ----
  void OnItemTextEdit(bool start);

  // ---- per-item settings ----
  bool IsItemLocalIcon() const { return m_bLocalIcon; }
  void SetItemLocalIcon(bool on) { m_bLocalIcon = on; }
  bool IsItemLocalButton() const { return m_bLocalButton; }
  void SetItemLocalButton(bool on) { m_bLocalButton = on; }
  bool IsItemSelectToExpand() const { return m_bSelectToExpand; }
  void EnableItemSelectToExpand(bool on) { m_bSelectToExpand = on; }
  bool IsItemTarget() const { return m_bTarget; }
  void EnableItemTarget(bool on) { m_bTarget = on; }
  bool IsExpandToLoadItem() const { return m_bExpandToLoad; }
  void EnableExpandToLoadSubItem(bool on) { m_bExpandToLoad = on; }
  bool IsSubItemLoaded() const { return m_bSubItemsLoaded; }
  bool IsLabelEditable() const { return m_bLabelEditable; }
  void SetLabelEditable(bool on) { m_bLabelEditable = on; }
  bool IsUseParentIcon() const { return m_bUseParentIcon; }
  void UseParentIcon(bool on) { m_bUseParentIcon = on; }
  // -1 follows the tree, 0 no, 1 yes.
  int IsEmptyItemCheckable() const { return m_nEmptyCheckable; }
  void EnableEmptyItemCheckable(bool on) { m_nEmptyCheckable = on ? 1 : 0; }
  unsigned int GetItemHeight() const { return m_uLocalHeight; }
  void SetItemLocalHeight(unsigned int height) { m_uLocalHeight = height; }
  DWORD GetTextSelColor() const { return m_dwSelTextColor; }
  void SetTextSelColor(DWORD color) { m_dwSelTextColor = color; }
  DWORD GetLabelBackColor() const { return m_dwLabelBkColor; }
  void SetLabelBackColor(DWORD color) { m_dwLabelBkColor = color; }
  DWORD GetLabelHotBackColor() const { return m_dwLabelHotBkColor; }
  void SetLabelHotBackColor(DWORD color) { m_dwLabelHotBkColor = color; }
  DWORD GetLabelSelBackColor() const { return m_dwLabelSelBkColor; }
  void SetLabelSelBackColor(DWORD color) { m_dwLabelSelBkColor = color; }
  const wchar_t* GetItemIcon() const { return m_pstrIcon; }
  void SetItemIcon(const wchar_t* image);
  const wchar_t* GetParentItemIcon() const;
  const wchar_t* GetItemTargetName() const { return m_pstrTargetName; }
  void SetItemTargetName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetName, name); }
  const wchar_t* GetItemTargetFile() const { return m_pstrTargetFile; }
  void SetItemTargetFile(const wchar_t* file) { SetTextBuffer(&m_pstrTargetFile, file); }
  const wchar_t* GetSubItemSourceFile() const { return m_pstrSubItemFile; }
  void SetSubItemSourceFile(const wchar_t* file) { SetTextBuffer(&m_pstrSubItemFile, file); }
  const wchar_t* GetItemTextBindName() const { return m_pstrTextBindName; }
  void SetItemTextBindName(const wchar_t* name) { SetTextBuffer(&m_pstrTextBindName, name); }
  const wchar_t* GetItemLabelTemplate() const { return m_pstrLabelTemplate; }
  void SetItemLabelTemplate(const wchar_t* name) { SetTextBuffer(&m_pstrLabelTemplate, name); }

  // ---- the parts ----
  CHorizPanelUI* GetRowPanel() const { return m_pRowPanel; }
  CControlUI* GetItemButton() const { return m_pButton; }
  CControlUI* GetItemCheckBox() const { return m_pCheckBox; }
  CControlUI* GetItemIconControl() const { return m_pIcon; }
  CHorizPanelUI* GetLabelPanel() const { return m_pLabelPanel; }
  CControlUI* GetItemLabel() const { return m_pLabel; }
  CControlUI* GetItemEdit() const;
  CHorizPanelUI* GetChildrenRow() const { return m_pChildrenRow; }
  CPanelUI* GetLinePanel() const { return m_pLinePanel; }
  CVertiPanelUI* GetSubItemPanel() const { return m_pSubItemPanel; }

 protected:
  bool OnItemLabelClick(void* param);
  bool OnItemIconClick(void* param);
  bool OnButtonClick(void* param);
  bool OnItemButtonStatus(void* param);
  bool OnItemBackStatusChange(void* param);

 private:
  // The label editor's losing the focus ends the editing; false for every other notification.
  bool OnEditNotify(tagUINOTIFY& notify);
  // The common part of the label's and the icon's mouse handlers.
  bool OnPartClick(tagUIEVENT& event, bool onLabel);
  // The panel that shows the hot and selected background: the row or only the label.
  CHorizPanelUI* BackTarget() const;
  bool IsTreeRoot() const;
  // Expand, with the ancestors opened only where the call started.
  void ExpandItem(bool expand, bool recursive, bool openAncestors);
  // A tree that hides its root keeps the root's row at no height.
  bool IsRowHidden() const;
  bool IsExpandable() const;
  // The state UpdateItemCheckState computes from the sub-items.
  BYTE ComputedCheckState() const;
  void ShowCheckState();
  void RepaintTree();
  // Runs the update on this item, then on every sub-item (only while expanded when told so).
  template <class Update>
  void ForSubItems(Update update) const;

  bool m_bSelected = false;
  bool m_bLines = false;
  bool m_bHasButton = false;
  bool m_bLocalIcon = false;
  bool m_bLocalMenu = false;
  bool m_bLocalButton = false;
  bool m_bSpare = false;
  bool m_bSelectToExpand = false;
  bool m_bTarget = true;
  bool m_bExpand = false;
  bool m_bExpandToLoad = false;
  bool m_bSubItemsLoaded = false;
  bool m_bSelectedAtPress = false;
  bool m_bLabelEditable = true;
  bool m_bUseParentIcon = false;
  int m_nEmptyCheckable = -1;
  unsigned int m_uLocalHeight = 0;
  BYTE m_byCheckState = UITREECHECK_NONE;
  DWORD m_dwSelTextColor = 0;
  DWORD m_dwLabelBkColor = 0;
  DWORD m_dwLabelHotBkColor = 0;
  DWORD m_dwLabelSelBkColor = 0;
  DWORD m_dwPressTime = 0;
  wchar_t* m_pstrIcon = nullptr;
  wchar_t* m_pstrTargetName = nullptr;
  wchar_t* m_pstrTargetFile = nullptr;
  wchar_t* m_pstrSubItemFile = nullptr;
  wchar_t* m_pstrTextBindName = nullptr;
  wchar_t* m_pstrLabelTemplate = nullptr;
  CHorizPanelUI* m_pRowPanel = nullptr;
  CControlUI* m_pButton = nullptr;
  CControlUI* m_pCheckBox = nullptr;
  CHorizPanelUI* m_pIconPanel = nullptr;
  CControlUI* m_pIcon = nullptr;
  CHorizPanelUI* m_pLabelPanel = nullptr;
  CControlUI* m_pLabel = nullptr;
  // The label editor, an edit box of the edit family made on first use.
  CControlUI* m_pEdit = nullptr;
  CHorizPanelUI* m_pChildrenRow = nullptr;
  CPanelUI* m_pLinePanel = nullptr;
  CVertiPanelUI* m_pSubItemPanel = nullptr;
  CTreeItemUI* m_pParentItem = nullptr;
  CTreeUI* m_pTree = nullptr;
};

}  // namespace KivLib
