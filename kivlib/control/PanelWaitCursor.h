// Shows the wait cursor while a panel loads its children and brings back the one before.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class PanelWaitCursor {
 public:
  PanelWaitCursor() : m_previous(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~PanelWaitCursor() { ::SetCursor(m_previous); }
  PanelWaitCursor(const PanelWaitCursor&) = delete;
  PanelWaitCursor& operator=(const PanelWaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

}  // namespace KivLib
