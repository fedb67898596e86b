#include "kivlib/basic/BasicRegistration.h"

#include "kivlib/basic/MessageDialog.h"

namespace KivLib {

void RegisterBasicFamily() { SetMessageDialogMaker(ShowMessageDialog); }

}  // namespace KivLib
