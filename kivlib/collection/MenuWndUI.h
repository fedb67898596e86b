// The context menu window that the paint manager makes for a control. This is the part the paint
// manager and the control base use; the menu's templates, items and window build on it.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

class CMenuUI {
 public:
  CMenuUI() : m_pOwnerControl(nullptr) {}
  virtual ~CMenuUI() {}

  // Until the menu window is built these only record what they were asked.
  virtual void ShowMenu(POINT point) {
    m_ptShownAt = point;
    ++m_nShowCount;
  }
  virtual void EnableMenuAlign(bool enable) { m_bMenuAlign = enable; }
  virtual void SetMenuAlignType(UINT type) { m_uMenuAlignType = type; }
  virtual void SetMenuOffset(POINT offset) { m_ptMenuOffset = offset; }
  bool IsMenuAlign() const { return m_bMenuAlign; }
  UINT GetMenuAlignType() const { return m_uMenuAlignType; }
  POINT GetMenuOffset() const { return m_ptMenuOffset; }
  POINT GetShownAt() const { return m_ptShownAt; }
  int GetShowCount() const { return m_nShowCount; }
  CControlUI* GetOwnerControl() const { return m_pOwnerControl; }
  void SetOwnerControl(CControlUI* control) { m_pOwnerControl = control; }

 protected:
  CControlUI* m_pOwnerControl;
  bool m_bMenuAlign = false;
  UINT m_uMenuAlignType = 0;
  POINT m_ptMenuOffset = {0, 0};
  POINT m_ptShownAt = {0, 0};
  int m_nShowCount = 0;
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
