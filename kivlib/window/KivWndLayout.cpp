// A window's layout read from a file or from memory and attached as its root control.
#include "kivlib/core/LayoutParser.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

bool CKivWnd::AttachClientUI(const wchar_t* layoutFile) {
  if (IsBufferEmpty(layoutFile)) return false;
  CUIParser parser(&m_PaintManager, &m_ResourceManager);
  CControlUI* root = parser.LoadXmlFromFile(layoutFile) ? parser.ParseAppLayout() : nullptr;
  if (!root) return false;
  AttachClientUI(root);
  return true;
}

bool CKivWnd::AttachClientUI(BYTE* data, DWORD size, int encoding) {
  if (!data || data[0] == 0 || size == 0) return false;
  CUIParser parser(&m_PaintManager, &m_ResourceManager);
  const unsigned long length = size;
  CControlUI* root = parser.ParseFromBuffer(data, length, encoding);
  if (!root) return false;
  AttachClientUI(root);
  return true;
}

}  // namespace KivLib
