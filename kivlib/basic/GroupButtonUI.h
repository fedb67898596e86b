// The group button: a button with a selected state (status bit 0x02) that, when grouped, stays
// with one member of its panel's button group. This is the part the panels call; the button's
// looks, input and buddy control build on it.
#pragma once

#include <cwchar>

#include "kivlib/control/PanelUI.h"

namespace KivLib {

// Sent by a group button whose selected state changed; wParam is the new state, 1 or 0.
constexpr UINT UINOTIFY_SELECTCHANGED = 611;

class CGroupButtonUI : public CControlUI {
 public:
  CGroupButtonUI() : m_bGrouped(false) {}

  UINT GetClassID() const override { return 9; }
  bool IsClassID(UINT id) const override { return id == 9; }
  const wchar_t* GetClass(int level = 0) const override {
    static const wchar_t* const kLevels[] = {L"GroupButton", L"Button", L"Label", L"Control"};
    return level >= 0 && level < 4 ? kLevels[level] : nullptr;
  }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && (::wcscmp(name, L"GroupButton") == 0 || ::wcscmp(name, L"Button") == 0)) return this;
    return CControlUI::GetInterface(name);
  }
  UINT GetFlags() const override {
    return UIFLAG_GROUPBUTTON | (IsEnabled() ? UINT(UIFLAG_SETCURSOR) : 0u) |
           (IsKeyboardEnabled() ? UINT(UIFLAG_TABSTOP) : 0u);
  }

  // The bit alone: no group rules, no notification, no repaint.
  virtual void SetSelected(bool selected) {
    if (selected)
      SetStatus(UISTATE_SELECTED, 0);
    else
      SetStatus(0, UISTATE_SELECTED);
  }
  // A change of state notifies; a selected grouped button leaves no other member selected.
  virtual void Selected(bool selected) {
    const bool changed = IsSelected() != selected;
    if (!changed && !selected) return;
    if (changed) SetSelected(selected);
    if (selected && m_bGrouped) DeselectOtherMembers();
    if (changed) Notify(UINOTIFY_SELECTCHANGED, selected ? 1 : 0, 0);
  }
  bool IsSelected() const { return IsStatus(UISTATE_SELECTED); }

  bool IsGrouped() const { return m_bGrouped; }
  void EnableGrouped(bool grouped) {
    m_bGrouped = grouped;
    CPanelUI* panel = GetButtonGroupPanel();
    if (!panel) return;
    if (grouped)
      panel->AddToButtonGroup(this);
    else
      panel->RemoveFromButtonGroup(this);
  }
  // The nearest ancestor that keeps a button group.
  CPanelUI* GetButtonGroupPanel() const {
    for (CPanelUI* panel = GetParent(); panel; panel = panel->GetParent())
      if (panel->IsButtonGroup()) return panel;
    return nullptr;
  }

 protected:
  void DeselectOtherMembers() {
    CPanelUI* panel = GetButtonGroupPanel();
    if (!panel) return;
    bool changed = false;
    for (int i = 0; i < panel->GetCountFromButtonGroup(); ++i) {
      CControlUI* member = panel->GetControlFromButtonGroup(i);
      if (member == this || !member->IsStatus(UISTATE_SELECTED)) continue;
      if (auto* button = static_cast<CGroupButtonUI*>(member->GetInterface(L"GroupButton"))) {
        button->Selected(false);
        changed = true;
      }
    }
    if (changed) panel->Invalidate();
  }

  bool m_bGrouped;
};

}  // namespace KivLib
