/*
 * Connects the basic controls to the layers that create them by name. One call stores a table of
 * names and maker functions, plus the functions that show a message dialog and make a tooltip
 * window. The layers below thus reach these classes through pointers and need not include their
 * headers.
 */
#include "kivlib/basic/BasicRegistration.h"

#include "kivlib/basic/AniBoxUI.h"
#include "kivlib/basic/AniButtonUI.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/basic/CalendarUI.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ColorPickerUI.h"
#include "kivlib/basic/ExpandButtonUI.h"
#include "kivlib/basic/GlossyTextUI.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/basic/HtmlTextUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/MessageDialog.h"
#include "kivlib/basic/PictureUI.h"
#include "kivlib/basic/PixelBoxUI.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/RadioUI.h"
#include "kivlib/basic/SliderUI.h"
#include "kivlib/basic/SpinButtonUI.h"
#include "kivlib/basic/SplitButtonUI.h"
#include "kivlib/basic/SubmitButtonUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/core/ControlFactory.h"

namespace KivLib {

namespace {

// Each row pairs a name with a maker instantiated for one class, so a new control needs both its
// include and a row. The names for the animation controls equal what their GetClass returns at
// level 0. The table has static lifetime, so pointers to it stay valid after registration.
const tagUICONTROLMAKER kBasicMakers[] = {
    {L"Text", MakeControl<CTextUI>},
    {L"Label", MakeControl<CLabelUI>},
    {L"Radio", MakeControl<CRadioUI>},
    {L"Button", MakeControl<CButtonUI>},
    {L"Picture", MakeControl<CPictureUI>},
    {L"CheckBox", MakeControl<CCheckBoxUI>},
    {L"Calendar", MakeControl<CCalendarUI>},
    {L"ColorPicker", MakeControl<CColorPickerUI>},
    {L"GroupButton", MakeControl<CGroupButtonUI>},
    {L"ExpandButton", MakeControl<CExpandButtonUI>},
    {L"SubmitButton", MakeControl<CSubmitButtonUI>},
    {L"SpinButton", MakeControl<CSpinButtonUI>},
    {L"SplitButton", MakeControl<CSplitButtonUI>},
    {L"AniBox", MakeControl<CAniBoxUI>},
    {L"AniButton", MakeControl<CAniButtonUI>},
    {L"PixelBox", MakeControl<CPixelBoxUI>},
    {L"HtmlText", MakeControl<CHtmlTextUI>},
    {L"Progress", MakeControl<CProgressUI>},
    {L"Slider", MakeControl<CSliderUI>},
    {L"GlossyText", MakeControl<CGlossyTextUI>},
};

}  // namespace

void RegisterBasicFamily() {
  SetControlMakers(kBasicMakers);
  SetMessageDialogMaker(ShowMessageDialog);
  SetToolTipWindowMaker(CToolTipWndUI::MakePopupToolTip);
}

}  // namespace KivLib
