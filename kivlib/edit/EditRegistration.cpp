#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/TextEditUI.h"

namespace KivLib {

void RegisterEditFamily() {
  SetControlMaker(L"EditBox", MakeControl<CEditBoxUI>);
  SetControlMaker(L"TextEdit", MakeControl<CTextEditUI>);
}

}  // namespace KivLib
