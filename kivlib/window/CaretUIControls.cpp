// The caret's drawing, which reads its owner control's client rectangle.
#include "kivlib/control/ControlUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

void CCaretUI::PaintCaret(CMemDC* dc, const RECT* paintRect) {
  if (!m_pOwner || !dc) return;
  const RECT client = m_pOwner->GetClientRect();
  RECT clip = client;
  if (paintRect && !::IntersectRect(&clip, &client, paintRect)) return;
  if (::IsRectEmpty(&clip)) return;
  m_dwLastPaintTime = Now();
  dc->DrawVertiLine(m_nX, m_nY, m_nHeight, m_nWidth, clip, m_dwColor);
}

}  // namespace KivLib
