/*
 * Fills the two gaps that the core layer leaves for higher classes: which window and control
 * classes stand behind its interfaces, and which function makes the control for a layout class
 * name. RegisterHostFloor installs both, the names coming from one constant table, so a layout can
 * create only those host controls whose row is there.
 */
#include "kivlib/control/HostRegistration.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/control/SlidePanelUI.h"
#include "kivlib/control/SplitBarUI.h"
#include "kivlib/control/TilePanelUI.h"
#include "kivlib/control/TimerPanelUI.h"
#include "kivlib/control/ToolBarPanelUI.h"
#include "kivlib/control/ZoomPanelUI.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/core/UpperClasses.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// A new control class needs a row here. The array has static storage, so a pointer to it stays
// valid for the whole run.
const tagUICONTROLMAKER kControlMakers[] = {
    {L"Control", MakeControl<CControlUI>},           {L"Panel", MakeControl<CPanelUI>},
    {L"HorizPanel", MakeControl<CHorizPanelUI>},     {L"VertiPanel", MakeControl<CVertiPanelUI>},
    {L"DynamicPanel", MakeControl<CDynamicPanelUI>}, {L"TilePanel", MakeControl<CTilePanelUI>},
    {L"ZoomPanel", MakeControl<CZoomPanelUI>},       {L"FramePanel", MakeControl<CFramePanelUI>},
    {L"TracePanel", MakeControl<CTracePanelUI>},     {L"SlidePanel", MakeControl<CSlidePanelUI>},
    {L"TimerPanel", MakeControl<CTimerPanelUI>},     {L"ToolBarPanel", MakeControl<CToolBarPanelUI>},
    {L"ScrollBar", MakeControl<CScrollBarUI>},       {L"SplitBar", MakeControl<CSplitBarUI>},
};

}  // namespace

void RegisterHostFloor() {
  RegisterUpperClass<CKivWnd, IResourceOwner>();
  RegisterUpperClass<CControlUI, IStyledControl>();
  SetControlMakers(kControlMakers);
}

}  // namespace KivLib
