#include "kivlib/control/WindowLayout.h"

namespace KivLib {

CControlUI* BuildWindowLayout(CKivWnd&, const tagWINDOWLAYOUT&) { return nullptr; }

}  // namespace KivLib
