// The few calls the ground floor makes on objects of the floors above it, which it sees by
// declaration only: the window that owns a resource manager, and the controls it styles and
// makes. Each floor fills in its own table once, from its registration at the library's start-up;
// until then a table is null and the callers answer as if there were nothing to ask.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CKivWnd;
class CControlUI;
class IUICreater;

// Filled in by kivlib/window.
struct tagOWNERWINDOWCALLS {
  HWND (*handle)(const CKivWnd* window);
  int (*createrCount)(CKivWnd* window);
  IUICreater* (*creater)(CKivWnd* window, int index);
};

// Filled in by kivlib/control: what the style lookups and the control factory ask of a control.
struct tagSTYLEDCONTROLCALLS {
  const wchar_t* (*className)(const CControlUI* control, int level);
  bool (*saveAttribute)(CControlUI* control, const wchar_t* name, const wchar_t* value);
  void (*setCreater)(CControlUI* control, IUICreater* creater);
  void (*destroy)(CControlUI* control);
};

void SetOwnerWindowCalls(const tagOWNERWINDOWCALLS* calls);
const tagOWNERWINDOWCALLS* GetOwnerWindowCalls();
void SetStyledControlCalls(const tagSTYLEDCONTROLCALLS* calls);
const tagSTYLEDCONTROLCALLS* GetStyledControlCalls();

}  // namespace KivLib
