#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"

namespace KivLib {

void RegisterEditFamily() {
  static const tagUICONTROLMAKER kMakers[] = {
      {L"EditBox", MakeControl<CEditBoxUI>},
      {L"File", MakeControl<CFileUI>},
  };
  SetControlMakers(kMakers);
}

}  // namespace KivLib
