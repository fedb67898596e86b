#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/PrintFrameUI.h"

namespace KivLib {

void RegisterEditFamily() {
  SetControlMaker(L"EditBox", MakeControl<CEditBoxUI>);
  SetControlMaker(L"PrintFrame", MakeControl<CPrintFrameUI>);
  SetControlMaker(L"PrintPage", MakeControl<CPrintPageUI>);
}

}  // namespace KivLib
