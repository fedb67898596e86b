// The header strip of a tab view: one group button per page, in page order and in one button
// group, so that exactly one is selected; optional up and down buttons that scroll the items and a
// menu button that lists them in a popup menu. It works inside a tab view, whose current page it
// reads; without one that page reads as none.
#pragma once

#include "kivlib/control/LinearPanelUI.h"

namespace KivLib {

class CTabViewUI;

// Where the header lies beside the pages: the "layout" keywords left, top, right and bottom.
enum UITABHEADERPOS : BYTE {
  UITABHEADER_LEFT = 2,
  UITABHEADER_TOP = 7,
  UITABHEADER_RIGHT = 12,
  UITABHEADER_BOTTOM = 17,
};

// How far one click of the up or down button scrolls the items, in pixels.
constexpr int kTabHeaderScrollStep = 10;

class CTabHeaderUI : public CDynamicPanelUI {
 public:
  CTabHeaderUI();
  ~CTabHeaderUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // Keeps the tab view the owner is, or none.
  void SetOwner(CControlUI* owner) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  // ---- added virtual operations, in slot order ----
  virtual bool AddHeaderItem(const wchar_t* text);
  virtual bool AddHeaderItemAt(const wchar_t* text, int index);
  virtual bool RemoveHeaderItemAt(int index, bool destroy, bool update);
  virtual void RemoveAllHeaderItems(bool destroy, bool update);
  virtual void EnsureHeaderItemVisible(int index);
  // A negative index selects the first item.
  virtual bool SelectHeaderItem(int index);

  // Moves the item at from to index to, keeping the button group in item order; false when
  // there is no item at from or to is out of range.
  bool MoveHeaderItem(int from, int to);

  BYTE GetLayoutPos() const { return m_byLayoutPos; }
  // "left", "top", "right" or "bottom"; any other text counts as top.
  void SetLayoutPos(const wchar_t* pos);
  CTabViewUI* GetView() const { return m_pView; }
  // The panel that holds the items: the one named by "headbodyname", else the header itself.
  CPanelUI* GetItemPanel() { return ResolveItemPanel(true); }
  bool IsAutoHideButton() const { return m_bAutoHideButton; }

 protected:
  // The panel named by "headbodyname"; the header itself for no name, and, with fallBack, for a
  // name that finds no panel.
  CPanelUI* ResolveItemPanel(bool fallBack);
  // The view's current page; -1 without a view.
  int ViewCurSel() const;
  CControlUI* CreateHeaderItem(const wchar_t* text);
  CControlUI* CreateHeaderItemFromTemplate(const wchar_t* text);
  CControlUI* MakeHeaderItem(const wchar_t* text);
  // An item inserted or moved joins the button group at the end; the group is put back into item
  // order so that group index and page index agree.
  void OrderButtonGroup(CPanelUI* items);
  // Looks a named button up in the header and makes the header its notify owner.
  CControlUI* BindButton(const wchar_t* name);
  // The up, down and menu buttons once bound; they share the item panel when that is the header.
  bool IsBoundButton(const CControlUI* control) const;
  // The item panel's layout child at index, the bound buttons not counted.
  CControlUI* HeaderItemAt(CPanelUI* items, int index) const;
  // Moves the item scroll position by delta on the axis the header's layout scrolls.
  void ScrollItems(int delta);
  bool ShowItemMenu();
  // Runs visit on every child of the item panel that is a group button; nothing when the item
  // panel cannot be resolved.
  template <typename Visit>
  void ForEachGroupButton(Visit visit);
  // Writes attribute=value to every group-button item once the header is initialised.
  void ApplyToGroupButtons(const wchar_t* attribute, const wchar_t* value);
  // The header's item keys copied onto an item it makes.
  void ApplyItemLooks(CControlUI* item);

  BYTE m_byLayoutPos;
  bool m_bAutoHideButton;
  int m_nItemChildPadding;
  RECT m_rcItemTextPadding;
  unsigned m_uItemWidth;
  unsigned m_uItemHeight;
  DWORD m_dwItemTextColor;
  DWORD m_dwItemSelTextColor;
  wchar_t* m_pstrHeadBodyName;
  wchar_t* m_pstrItemTemplate;
  wchar_t* m_pstrItemBindName;
  wchar_t* m_pstrMenuButtonName;
  wchar_t* m_pstrUpButtonName;
  wchar_t* m_pstrDownButtonName;
  // Normal, hot, pushed and focused; then the same four of the selected look.
  wchar_t* m_pstrItemImages[8];
  wchar_t* m_pstrItemStyle;
  wchar_t* m_pstrItemIcon;
  CPanelUI* m_pItemPanel;
  CControlUI* m_pUpButton;
  CControlUI* m_pDownButton;
  CControlUI* m_pMenuButton;
  CTabViewUI* m_pView;
};

}  // namespace KivLib
