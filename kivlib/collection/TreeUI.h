// The tree view: a vertical panel whose one laid-out child is the root item, with every other
// item hanging below it. The tree keeps what all items share (sizes, colours, the expand-button
// and line images, which parts items show), the selection, and what acts across items:
// selecting, checking with three states, expanding by mode, removing while handing the selection
// on, and loading the selected item's target layout into a panel elsewhere in the window.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/collection/TreeItemUI.h"
#include "kivlib/control/LinearPanelUI.h"

namespace KivLib {

// Notifications of the tree and its items (senders: the tree, or the item for the 11xx that
// the items send themselves).
enum UINOTIFY_TREE : unsigned int {
  // Handlers tell the notifications apart by these values, so each one is written out. A code
  // added in the middle then shifts none of the later ones.
  UINOTIFY_TREEITEMCHECKED = 510,
  UINOTIFY_TREEMENUCOMMAND = 511,
  UINOTIFY_TREEMENUSHOWITEM = 512,
  UINOTIFY_TREEFRAMELOADING = 520,
  UINOTIFY_TREEFRAMELOADED = 521,
  UINOTIFY_TREEPANELLOADING = 522,
  UINOTIFY_TREEPANELLOADED = 523,
  UINOTIFY_TREESELECTCHANGED = 611,
  UINOTIFY_TREEITEMEXPAND = 1100,
  UINOTIFY_TREEITEMCHECKING = 1101,
  UINOTIFY_TREEITEMCHECKCHANGED = 1102,
  UINOTIFY_TREEITEMPRESS = 1111,
  UINOTIFY_TREEITEMRELEASE = 1112,
  UINOTIFY_TREEITEMDBLCLICK = 1113,
  UINOTIFY_TREEITEMRPRESS = 1115,
};

// Expand modes of "expandtree".
enum UITREEEXPAND : int {
  // The mode a tree starts with, see m_nExpandMode. Modes travel as plain int through Expand and
  // SetTreeExpandFlag, so the compiler does not stop a caller from passing a number outside 0 to
  // 4.
  UITREEEXPAND_NONE = 0,
  UITREEEXPAND_ROOT = 1,
  UITREEEXPAND_ALL = 2,
  UITREEEXPAND_COLLAPSEROOT = 3,
  UITREEEXPAND_COLLAPSEALL = 4,
};

// The narrow face of a tree, for code that works with item names and the selection and need not
// know the panel behind them. It holds no data; CTreeUI supplies the four methods.
class ITreeUI {
 public:
  virtual CTreeItemUI* GetItemByName(const wchar_t* name) = 0;
  virtual bool SetItemTextByName(const wchar_t* name, const wchar_t* text) = 0;
  virtual CTreeItemUI* GetCurSelItem() const = 0;
  virtual CTreeItemUI* SelectItem(CTreeItemUI* item) = 0;

 protected:
  // Protected and not virtual: deleting a tree through an ITreeUI pointer does not compile, so
  // whoever ends a tree's life has to do it through the control classes.
  ~ITreeUI() {}
};

// The tree control. The panel base gives it layout, scroll bars and attributes, while ITreeUI and
// IViewUI are separate base objects inside it. A pointer to either of them is not the same address
// as the tree itself, so moving between them needs a real cast, not a reinterpretation of the raw
// pointer.
class CTreeUI : public CVertiPanelUI, public ITreeUI, public IViewUI {
 public:
  CTreeUI();
  ~CTreeUI() override;

  // Compares with the tree's own ID alone and does not ask the base class, so a tree answers false
  // when asked whether it has the ID of the panel it derives from.
  bool IsClassID(UINT id) const override { return id == UICLASSID_TREE; }
  UINT GetClassID() const override { return UICLASSID_TREE; }
  const wchar_t* GetClass(int level = 0) const override;
  // The result is a bare LPVOID, so the compiler cannot check the cast that follows. The caller
  // must cast it to exactly the type that belongs to the name, since the tree's bases lie at
  // different addresses.
  LPVOID GetInterface(const wchar_t* name) override;
  const wchar_t* GetText() const override;
  void SetText(const wchar_t* text) override;
  using CVertiPanelUI::SetText;
  void SetRect(const RECT& rect) override;
  using CVertiPanelUI::SetRect;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) override;
  using CVertiPanelUI::DoLayoutControlPaint;

  // ---- IPanelUI: tree items go under the root ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- ITreeUI ----
  CTreeItemUI* GetItemByName(const wchar_t* name) override;
  bool SetItemTextByName(const wchar_t* name, const wchar_t* text) override;
  // Returns the stored pointer as it is, so the result is null while nothing is selected. It stays
  // owned by the tree's side; callers must not delete it.
  CTreeItemUI* GetCurSelItem() const override { return m_pCurSel; }
  CTreeItemUI* SelectItem(CTreeItemUI* item) override;

  // ---- IViewUI: no flat index over the items ----
  CControlUI* GetItemAt(int) const override { return nullptr; }
  // Minus one rather than zero tells "no flat index" from "empty". A loop that counts up to this
  // value simply does not run, in line with GetItemAt, which returns null for every index.
  int GetItemCount() const override { return -1; }
  bool AddItem(CControlUI* control) override;
  bool AddItemAt(CControlUI* control, int index) override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;

  // ---- added by the tree ----
  virtual bool OnItemTarget(CTreeItemUI* item);

  CTreeItemUI* SetSelectItem(CTreeItemUI* item);
  bool SelectAndExpandItem(CTreeItemUI* item);
  // The state is a BYTE and not a bool because an item can be in one of three check states.
  CTreeItemUI* CheckItem(CTreeItemUI* item, BYTE state);
  void Expand(int mode);
  void UpdateItemStatus(bool recursive);
  void UpdateHorzScrollRange();
  // Only stores the value. Nothing here lays the tree out again or recomputes a scroll range, so a
  // caller changing it on a visible tree has to see to that.
  void SetScrollPadding(SIZE padding) { m_szScrollPadding = padding; }
  CTreeItemUI* GetRootTreeItem() const { return m_pRoot; }

  // ---- the root item ----
  void SetRootLabel(const wchar_t* text);
  void SetRootIcon(const wchar_t* image);
  bool IsRootItemShow() const { return m_bRootShow; }
  void ShowRootItem(bool show);
  bool IsRootLocalIcon() const { return m_bRootLocalIcon; }
  void EnableRootIcon(bool on);
  bool IsRootLocalButton() const { return m_bRootLocalButton; }
  void EnableRootButton(bool on);
  bool IsRootCheckBox() const { return m_bRootCheckBox; }
  void EnableRootCheckBox(bool on);
  void EnableRootLabelEditable(bool on);
  bool IsRootButtonAlwaysShow() const { return m_bRootButtonAlwaysShow; }
  // Like EnableLinesAtRoot below, this writes the flag and does nothing else; the root item itself
  // is not touched here.
  void SetRootItemButtonAlwaysShow(bool on) { m_bRootButtonAlwaysShow = on; }
  bool IsLinesAtRoot() const { return m_bLinesAtRoot; }
  void EnableLinesAtRoot(bool on) { m_bLinesAtRoot = on; }
  const wchar_t* GetRootItemLabelTemplate() const;
  void SetRootLabelTemplate(const wchar_t* name);
  const wchar_t* GetRootItemTextBindName() const;
  void SetRootTextBindName(const wchar_t* name);
  unsigned int GetRootItemHeight() const;
  void SetRootItemHeight(unsigned int height);
  const wchar_t* GetRootItemTargetName() const;
  void SetRootItemTargetName(const wchar_t* name);
  const wchar_t* GetRootItemTargetFile() const;
  void SetRootItemTargetFile(const wchar_t* file);
  bool IsRootMenuEnabled() const;
  void EnableRootMenu(bool on);
  const wchar_t* GetRootMenuName() const;
  void SetRootMenuName(const wchar_t* name);
  const wchar_t* GetRootMenuXmlFile() const;
  void SetRootMenuXmlFile(const wchar_t* file);

  // ---- item-wide settings that reach every item once the tree is initialised ----
  bool IsItemMenuEnabled() const { return m_bItemMenu; }
  // The setters of this group are defined out of line because they have more to do than store a
  // value: a change has to be carried to the items. Turning one into a plain inline assignment
  // would leave existing items with the old setting.
  void EnableItemMenu(bool on);
  bool IsHasIcon() const { return m_bItemIcon; }
  void EnableItemIcon(bool on);
  bool IsHasButton() const { return m_bItemButton; }
  void EnableItemButton(bool on);
  bool IsHasCheckBox() const { return m_bItemCheckBox; }
  void EnableItemCheckBox(bool on);
  bool IsHasLines() const { return m_bItemLines; }
  void EnableItemLines(bool on);
  bool IsLabelFullWidth() const { return m_bLabelFullWidth; }
  void EnableLabelFullWidth(bool on);
  bool IsItemFullBackColor() const { return m_bItemFullBkColor; }
  void EnableItemFullBackColor(bool on);
  unsigned int GetItemButtonWidth() const { return m_uButtonWidth; }
  void SetItemButtonWidth(unsigned int width);
  unsigned int GetItemCheckBoxWidth() const { return m_uCheckBoxWidth; }
  void SetItemCheckBoxWidth(unsigned int width);

  // ---- plain settings ----
  bool IsItemTarget() const { return m_bItemTarget; }
  // From here on the inline setters write one member and stop. They visit no item and ask for no
  // repaint, so the new value counts only when something next reads it through the getter.
  void EnableItemTarget(bool on) { m_bItemTarget = on; }
  bool IsEmptyItemCheckable() const { return m_bEmptyItemCheckable; }
  void EnableEmptyItemCheckable(bool on) { m_bEmptyItemCheckable = on; }
  bool IsLabelEditable() const { return m_bLabelEditable; }
  void SetLabelEditable(bool on) { m_bLabelEditable = on; }
  bool IsShowSelAlways() const { return m_bShowSelAlways; }
  void EnableShowSelAlways(bool on) { m_bShowSelAlways = on; }
  bool IsButtonAlwaysShow() const { return m_bButtonAlwaysShow; }
  void SetItemButtonAlwaysShow(bool on) { m_bButtonAlwaysShow = on; }
  int GetTreeExpandFlag() const { return m_nExpandMode; }
  void SetTreeExpandFlag(int mode);
  DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  void SetItemTextColor(DWORD color) { m_dwItemTextColor = color; }
  DWORD GetItemSelTextColor() const { return m_dwItemSelTextColor; }
  void SetItemSelTextColor(DWORD color) { m_dwItemSelTextColor = color; }
  DWORD GetItemLabelBackColor() const { return m_dwLabelBkColor; }
  void SetItemLabelBackColor(DWORD color) { m_dwLabelBkColor = color; }
  DWORD GetItemLabelHotBackColor() const { return m_dwLabelHotBkColor; }
  void SetItemLabelHotBackColor(DWORD color) { m_dwLabelHotBkColor = color; }
  DWORD GetItemLabelSelBackColor() const { return m_dwLabelSelBkColor; }
  void SetItemLabelSelBackColor(DWORD color) { m_dwLabelSelBkColor = color; }
  unsigned int GetItemHeight() const { return m_uItemHeight; }
  void SetItemHeight(unsigned int height) { m_uItemHeight = height; }
  unsigned int GetItemPadding() const { return m_uItemPadding; }
  void SetItemPadding(unsigned int padding) { m_uItemPadding = padding; }
  unsigned int GetItemIconWidth() const { return m_uIconWidth; }
  void SetItemIconWidth(unsigned int width) { m_uIconWidth = width; }
  const wchar_t* GetItemTargetName() const { return m_pstrTargetName; }
  // SetTextBuffer gets the address of the member, so it can replace the pointer itself. A pointer
  // fetched earlier with the getter may therefore be stale after a set; fetch it again instead of
  // keeping it. The same holds for the other text settings.
  void SetItemTargetName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetName, name); }
  const wchar_t* GetItemMenuName() const { return m_pstrMenuName; }
  void SetItemMenuName(const wchar_t* name) { SetTextBuffer(&m_pstrMenuName, name); }
  const wchar_t* GetItemMenuXmlFile() const { return m_pstrMenuFile; }
  void SetItemMenuXmlFile(const wchar_t* file) { SetTextBuffer(&m_pstrMenuFile, file); }
  const wchar_t* GetItemDefaultIcon() const { return m_pstrDefaultIcon; }
  void SetItemDefaultIcon(const wchar_t* image) { SetTextBuffer(&m_pstrDefaultIcon, image); }
  const wchar_t* GetItemTextBindName() const { return m_pstrTextBindName; }
  void SetItemTextBindName(const wchar_t* name) { SetTextBuffer(&m_pstrTextBindName, name); }
  const wchar_t* GetItemLabelTemplate() const { return m_pstrLabelTemplate; }
  void SetItemLabelTemplate(const wchar_t* name) { SetTextBuffer(&m_pstrLabelTemplate, name); }
  const wchar_t* GetItemCheckBoxStyleAttributes() const { return m_pstrCheckStyleAttributes; }
  void SetItemCheckBoxStyleAttributes(const wchar_t* text) {
    SetTextBuffer(&m_pstrCheckStyleAttributes, text);
  }
  const wchar_t* GetItemCheckBoxStyleName() const { return m_pstrCheckStyleName; }
  void SetItemCheckBoxStyleName(const wchar_t* name) { SetTextBuffer(&m_pstrCheckStyleName, name); }

  // The expand-button and line images, by their attribute keys' order: line, line 2, line 3,
  // plus, plus 2, plus 3, plus 4, minus, minus 2, minus 3, minus 4.
  enum ButtonImage {
    // The values are indexes into m_pstrButtonImages and have to run from zero without gaps: the
    // lines take 0 to 2, the plus images 3 to 6 and the minus images 7 to 10.
    kLine,
    kLine2,
    kLine3,
    kPlus,
    kPlus2,
    kPlus3,
    kPlus4,
    kMinus,
    kMinus2,
    kMinus3,
    kMinus4,
    // Has to stay last. It comes out as 11, the number of images before it, and sizes the array,
    // so an image added above it gets its slot without another change.
    kButtonImageCount
  };
  // The index is not checked: which has to be one of the image values, not kButtonImageCount,
  // which lies one past the end of the array. The result is null for an image that was not set.
  const wchar_t* GetButtonImage(ButtonImage which) const { return m_pstrButtonImages[which]; }
  void SetButtonImage(ButtonImage which, const wchar_t* image) {
    SetTextBuffer(&m_pstrButtonImages[which], image);
  }
  // The named pairs below are shorthands for fixed slots of the same array. An image set by name
  // is therefore what GetButtonImage returns for that slot, and the other way round.
  const wchar_t* GetButtonLineIcon() const { return m_pstrButtonImages[kLine]; }
  void SetButtonLineIcon(const wchar_t* image) { SetButtonImage(kLine, image); }
  const wchar_t* GetButtonLine2Icon() const { return m_pstrButtonImages[kLine2]; }
  void SetButtonLine2Icon(const wchar_t* image) { SetButtonImage(kLine2, image); }
  const wchar_t* GetButtonLine3Icon() const { return m_pstrButtonImages[kLine3]; }
  void SetButtonLine3Icon(const wchar_t* image) { SetButtonImage(kLine3, image); }
  const wchar_t* GetButtonPlusIcon() const { return m_pstrButtonImages[kPlus]; }
  void SetButtonPlusIcon(const wchar_t* image) { SetButtonImage(kPlus, image); }
  const wchar_t* GetButtonPlus2Icon() const { return m_pstrButtonImages[kPlus2]; }
  void SetButtonPlus2Icon(const wchar_t* image) { SetButtonImage(kPlus2, image); }
  const wchar_t* GetButtonPlus3Icon() const { return m_pstrButtonImages[kPlus3]; }
  void SetButtonPlus3Icon(const wchar_t* image) { SetButtonImage(kPlus3, image); }
  const wchar_t* GetButtonPlus4Icon() const { return m_pstrButtonImages[kPlus4]; }
  void SetButtonPlus4Icon(const wchar_t* image) { SetButtonImage(kPlus4, image); }
  const wchar_t* GetButtonMinusIcon() const { return m_pstrButtonImages[kMinus]; }
  void SetButtonMinusIcon(const wchar_t* image) { SetButtonImage(kMinus, image); }
  const wchar_t* GetButtonMinus2Icon() const { return m_pstrButtonImages[kMinus2]; }
  void SetButtonMinus2Icon(const wchar_t* image) { SetButtonImage(kMinus2, image); }
  const wchar_t* GetButtonMinus3Icon() const { return m_pstrButtonImages[kMinus3]; }
  void SetButtonMinus3Icon(const wchar_t* image) { SetButtonImage(kMinus3, image); }
  const wchar_t* GetButtonMinus4Icon() const { return m_pstrButtonImages[kMinus4]; }
  void SetButtonMinus4Icon(const wchar_t* image) { SetButtonImage(kMinus4, image); }

 private:
  // Removing through an item clears the selection without a notification.
  friend class CTreeItemUI;

  // The space the vertical bar takes while it is visible and shown.
  int VertBarSpace() const;
  // Expands the item as select-to-expand does, loading its sub-items on the first expansion.
  static void ExpandLoading(CTreeItemUI* item);
  bool LoadTargetInto(CControlUI* target, CTreeItemUI* item, const wchar_t* file);

  // The starting values decide how a tree looks and acts when its layout sets nothing: lines,
  // expand buttons, the root item and target loading are on; icons, check boxes, menus and label
  // editing are off.
  bool m_bItemMenu = false;
  bool m_bItemTarget = true;
  bool m_bItemLines = true;
  bool m_bItemIcon = false;
  bool m_bItemButton = true;
  bool m_bItemCheckBox = false;
  bool m_bEmptyItemCheckable = true;
  // The root keeps flags of its own next to the item-wide ones, so its icon, button and check box
  // can differ from those of the items below it.
  bool m_bRootShow = true;
  bool m_bRootLocalIcon = false;
  bool m_bRootLocalButton = false;
  bool m_bRootCheckBox = false;
  bool m_bRootButtonAlwaysShow = false;
  bool m_bLinesAtRoot = false;
  bool m_bLabelEditable = false;
  bool m_bLabelFullWidth = false;
  bool m_bItemFullBkColor = false;
  bool m_bShowSelAlways = false;
  bool m_bButtonAlwaysShow = false;
  // Kept as int to match Expand and SetTreeExpandFlag; compare it with the UITREEEXPAND values.
  int m_nExpandMode = UITREEEXPAND_NONE;
  DWORD m_dwItemTextColor = 0xFF000000;
  DWORD m_dwItemSelTextColor = 0xFFFFFFFF;
  DWORD m_dwLabelBkColor = 0;
  DWORD m_dwLabelHotBkColor = 0;
  DWORD m_dwLabelSelBkColor = 0xFF08246B;
  unsigned int m_uItemHeight = 24;
  unsigned int m_uItemPadding = 0;
  SIZE m_szScrollPadding = {5, 5};
  unsigned int m_uIconWidth = 16;
  unsigned int m_uButtonWidth = 16;
  unsigned int m_uCheckBoxWidth = 16;
  // These text pointers stay null until their setter runs, and the inline getters pass them on
  // unchanged, so readers have to take null as "not set".
  wchar_t* m_pstrTargetName = nullptr;
  wchar_t* m_pstrMenuName = nullptr;
  wchar_t* m_pstrMenuFile = nullptr;
  wchar_t* m_pstrDefaultIcon = nullptr;
  wchar_t* m_pstrTextBindName = nullptr;
  wchar_t* m_pstrLabelTemplate = nullptr;
  // The empty braces set all eleven pointers to null. That matters because SetTextBuffer is handed
  // the address of the old pointer on the first set as well as on later ones.
  wchar_t* m_pstrButtonImages[kButtonImageCount] = {};
  wchar_t* m_pstrCheckStyleAttributes = nullptr;
  wchar_t* m_pstrCheckStyleName = nullptr;
  // A plain pointer to an item in the tree, null for no selection. It has to be moved on or
  // cleared before that item is destroyed, or GetCurSelItem would hand out a dead pointer.
  CTreeItemUI* m_pCurSel = nullptr;
  // The item that other items hang below. GetRootTreeItem hands out this pointer itself, so
  // callers must not delete what they get.
  CTreeItemUI* m_pRoot = nullptr;
};

}  // namespace KivLib
