// The built-in control classes the resource manager makes: one row per layout element name, with
// the class id the id form accepts and the function that constructs the class.
#pragma once

#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/Platform.h"

namespace KivLib {

class CControlUI;

// Class id of a row whose class is made by name only.
constexpr UINT UICLASSID_NONE = 0;

struct tagUICONTROLCLASS {
  const wchar_t* name;
  UINT classId;
  // Null until the class's family registers it: the row then matches nothing.
  CControlUI* (*make)();
};

// The whole table in the order names are compared; count receives the number of rows.
const tagUICONTROLCLASS* GetControlClassTable(int& count);

// Fills in the maker of the row with the exact name; false when no row has it. The families call
// it from their registrations, with MakeControl of each class they build.
bool SetControlMaker(const wchar_t* name, CControlUI* (*make)());

// A control of the named built-in class made without a resource manager, for the parts a control
// builds in its constructor; null while the class's family has not registered it.
CControlUI* MakeBuiltInControl(const wchar_t* name);

// One row a family registers: the element name and the maker of its class.
struct tagUICONTROLMAKER {
  const wchar_t* name;
  CControlUI* (*make)();
};

template <int count>
void SetControlMakers(const tagUICONTROLMAKER (&makers)[count]) {
  for (const tagUICONTROLMAKER& maker : makers) SetControlMaker(maker.name, maker.make);
}

template <class Control>
CControlUI* MakeControl() {
  return new Control();
}

}  // namespace KivLib
