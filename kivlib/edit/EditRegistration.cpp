/*
 * Pairs the class names of the editing controls with the functions that make them, and hands the
 * pairs to the control factory as one table.
 */
#include "kivlib/edit/EditRegistration.h"

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/ActiveXUI.h"
#include "kivlib/edit/ComboValueItemUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "kivlib/edit/FlashUI.h"
#include "kivlib/edit/HtmlViewUI.h"
#include "kivlib/edit/PrintFrameUI.h"
#include "kivlib/edit/RichEditExUI.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/edit/SelectValueItemUI.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/edit/TextValueItemUI.h"
#include "kivlib/edit/ValueItemPanelUI.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

// Keeps no state of its own: a repeated call passes the same constant table again.
void RegisterEditFamily() {
  // Static, so the rows outlive the call. A new control needs a row here and its full class
  // definition from an include above, since MakeControl is instantiated with the class:
  // L"EditBox", for one, pairs with MakeControl<CEditBoxUI>.
  static const tagUICONTROLMAKER kMakers[] = {
      {L"EditBox", MakeControl<CEditBoxUI>},
      {L"TextEdit", MakeControl<CTextEditUI>},
      {L"File", MakeControl<CFileUI>},
      {L"PrintFrame", MakeControl<CPrintFrameUI>},
      {L"PrintPage", MakeControl<CPrintPageUI>},
      {L"ValueItemView", MakeControl<CValueItemViewUI>},
      {L"ValueItemPanel", MakeControl<CValueItemPanelUI>},
      {L"ValueItem", MakeControl<CValueItemUI>},
      {L"TextValueItem", MakeControl<CTextValueItemUI>},
      {L"SelectValueItem", MakeControl<CSelectValueItemUI>},
      {L"ComboValueItem", MakeControl<CComboValueItemUI>},
      {L"ColorValueItem", MakeControl<CColorValueItemUI>},
      {L"RectValueItem", MakeControl<CRectValueItemUI>},
      {L"RichEdit", MakeControl<CRichEditUI>},
      {L"RichEditEx", MakeControl<CRichEditExUI>},
      {L"ActiveX", MakeControl<CActiveXUI>},
      {L"Flash", MakeControl<CFlashUI>},
      {L"HtmlView", MakeControl<CHtmlViewUI>},
  };
  // The table goes over without a count or an end-marking row.
  SetControlMakers(kMakers);
}

}  // namespace KivLib
