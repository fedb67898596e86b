// The expand button: a group button that shows or hides a bound item with its selection and can
// grow or shrink its window by the item's size.
#pragma once

#include "kivlib/basic/GroupButtonUI.h"

namespace KivLib {

// Keeps an expanded flag apart from the button's selection, because selecting the button again
// flips the item without deselecting it. The item and its optional parent are stored as names and
// resolved on demand, so they may be created after the button.
class CExpandButtonUI : public CGroupButtonUI {
 public:
  CExpandButtonUI();
  ~CExpandButtonUI() override;

  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  using CGroupButtonUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void SetVisible(bool visible = true) override;
  void Enable(bool enable = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void Selected(bool selected) override;

  bool IsExpand() const { return m_bExpanded; }
  // Null when no parent is named, none is found or the control found is not a panel.
  CPanelUI* GetExpandParent() const;
  CControlUI* GetExpandItem() const;
  void BindExpandItem(const wchar_t* name) { SetTextBuffer(&m_pstrBind, name); }
  void SetExpandParent(const wchar_t* name) { SetTextBuffer(&m_pstrBindParent, name); }
  void BindExpandItemWidth(bool bind) { m_bBindWidth = bind; }
  void BindExpandItemHeight(bool bind) { m_bBindHeight = bind; }
  // Stored unchecked: 0 is off, 1 means width, and UpdateExpandStatus treats other values as
  // height.
  void EnableExpandWindowSize(unsigned mode) { m_uExpandWindow = mode; }
  void EnableExpandWindowSize(const wchar_t* mode);
  void UpdateExpandItem();

 private:
  void UpdateExpandStatus();

  bool m_bExpanded;
  bool m_bBindWidth;
  bool m_bBindHeight;
  unsigned m_uExpandWindow;
  // Both names are buffers owned by this object and released in its destructor.
  wchar_t* m_pstrBind;
  wchar_t* m_pstrBindParent;
};

}  // namespace KivLib
