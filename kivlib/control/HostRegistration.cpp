#include "kivlib/control/HostRegistration.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/UpperFloorCalls.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

const tagOWNERWINDOWCALLS kOwnerWindowCalls = {
    [](const CKivWnd* window) { return window->GetHWND(); },
    [](CKivWnd* window) { return window->GetUICreaterCount(); },
    [](CKivWnd* window, int index) { return window->GetUICreater(index); },
};

const tagSTYLEDCONTROLCALLS kStyledControlCalls = {
    [](const CControlUI* control, int level) { return control->GetClass(level); },
    [](CControlUI* control, const wchar_t* name, const wchar_t* value) {
      return control->SaveAttribute(name, value);
    },
};

}  // namespace

void RegisterHostFloor() {
  SetOwnerWindowCalls(&kOwnerWindowCalls);
  SetStyledControlCalls(&kStyledControlCalls);
}

}  // namespace KivLib
