// Selects a GDI object (font, pen, brush, bitmap) into a DC for one scope and puts the previous one
// back at its end; a null object selects nothing.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CGdiSelection {
 public:
  CGdiSelection(HDC dc, HGDIOBJ object)
      : m_dc(dc), m_previous(object ? ::SelectObject(dc, object) : nullptr) {}
  ~CGdiSelection() {
    if (m_previous) ::SelectObject(m_dc, m_previous);
  }
  CGdiSelection(const CGdiSelection&) = delete;
  CGdiSelection& operator=(const CGdiSelection&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

}  // namespace KivLib
