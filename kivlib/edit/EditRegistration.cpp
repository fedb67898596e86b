#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/ActiveXUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "kivlib/edit/FlashUI.h"
#include "kivlib/edit/HtmlViewUI.h"
#include "kivlib/edit/PrintFrameUI.h"
#include "kivlib/edit/TextEditUI.h"

namespace KivLib {

void RegisterEditFamily() {
  static const tagUICONTROLMAKER kMakers[] = {
      {L"EditBox", MakeControl<CEditBoxUI>},
      {L"TextEdit", MakeControl<CTextEditUI>},
      {L"File", MakeControl<CFileUI>},
      {L"PrintFrame", MakeControl<CPrintFrameUI>},
      {L"PrintPage", MakeControl<CPrintPageUI>},
      {L"ActiveX", MakeControl<CActiveXUI>},
      {L"Flash", MakeControl<CFlashUI>},
      {L"HtmlView", MakeControl<CHtmlViewUI>},
  };
  SetControlMakers(kMakers);
}

}  // namespace KivLib
