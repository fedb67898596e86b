/*
 * Sets the wait cursor, keeping the one SetCursor returns for the destructor.
 */
#include "kivlib/window/WaitCursor.h"

namespace KivLib {

CWaitCursor::CWaitCursor() : m_hOldCursor(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { ::SetCursor(m_hOldCursor); }

}  // namespace KivLib
