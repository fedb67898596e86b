#include "kivlib/basic/BasicRegistration.h"

#include "kivlib/basic/MessageDialog.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/control/PopupWindows.h"

namespace KivLib {

void RegisterBasicFamily() {
  SetMessageDialogMaker(ShowMessageDialog);
  SetToolTipWindowMaker(CToolTipWndUI::MakePopupToolTip);
}

}  // namespace KivLib
