// Shows the wait cursor for the lifetime of a scope and puts the previous cursor back.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_hOldCursor;
};

}  // namespace KivLib
