// The context menu window that the paint manager makes for a control. This is the part the paint
// manager and the control base use; the menu's templates, items and window build on it.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

class CMenuUI {
 public:
  CMenuUI() : m_pOwnerControl(nullptr) {}
  virtual ~CMenuUI() {}

  virtual void ShowMenu(POINT point) { (void)point; }
  CControlUI* GetOwnerControl() const { return m_pOwnerControl; }
  void SetOwnerControl(CControlUI* control) { m_pOwnerControl = control; }

 protected:
  CControlUI* m_pOwnerControl;
};

class CMenuWndUI : public CMenuUI {
 public:
  CMenuWndUI(CControlUI* control, const wchar_t* menuFile);
  explicit CMenuWndUI(CControlUI* control);
  ~CMenuWndUI() override;

  bool LoadMenuFromResource(const wchar_t* menuName);
  bool LoadMenuLayoutTemplate(const wchar_t* templateName);
  const wchar_t* GetMenuFile() const { return m_pstrMenuFile; }

 private:
  wchar_t* m_pstrMenuFile;
};

}  // namespace KivLib
