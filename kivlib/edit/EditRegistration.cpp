#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "kivlib/edit/PrintFrameUI.h"
#include "kivlib/edit/RichEditExUI.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/edit/TextEditUI.h"

namespace KivLib {

void RegisterEditFamily() {
  static const tagUICONTROLMAKER kMakers[] = {
      {L"EditBox", MakeControl<CEditBoxUI>},
      {L"TextEdit", MakeControl<CTextEditUI>},
      {L"File", MakeControl<CFileUI>},
      {L"PrintFrame", MakeControl<CPrintFrameUI>},
      {L"PrintPage", MakeControl<CPrintPageUI>},
      {L"RichEdit", MakeControl<CRichEditUI>},
      {L"RichEditEx", MakeControl<CRichEditExUI>},
  };
  SetControlMakers(kMakers);
}

}  // namespace KivLib
