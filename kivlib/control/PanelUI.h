// The container control. Only the part that the control base calls is declared here: float
// children, the work and float client areas, scrolling and the tab groups. The children, layout,
// scrolling and painting of panels build on it.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

class CPanelUI : public CControlUI {
 public:
  CPanelUI();
  ~CPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsSurportScroll(bool needRange) const override;

  // ---- float children ----
  // Files the control among the float children; false when it is not a child of this panel.
  virtual bool FloatControl(CControlUI* control);
  // The area in which children are laid out: the client rectangle less the scroll bars.
  virtual RECT GetWorkRect();
  // The area that limits dragged float children: the work area less the float margin.
  virtual RECT GetFloatClientRect();
  virtual void EnsureVisible(const RECT& rect);

  // ---- tab groups ----
  bool IsTabGroup() const { return m_bTabGroup; }
  void EnableTabGroup(bool enable) { m_bTabGroup = enable; }
  bool AddToTabGroup(CControlUI* control);
  bool RemoveFromTabGroup(CControlUI* control);
  int GetTabGroupCount() const { return m_aTabGroup.GetSize(); }
  CControlUI* GetNextTabControl(CControlUI* focus, bool previous);

 protected:
  bool m_bTabGroup;
  CKivPtrArray m_aTabGroup;
};

}  // namespace KivLib
