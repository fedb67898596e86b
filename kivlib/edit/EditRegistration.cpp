#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"

namespace KivLib {

void RegisterEditFamily() { SetControlMaker(L"EditBox", MakeControl<CEditBoxUI>); }

}  // namespace KivLib
