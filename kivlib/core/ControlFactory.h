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
  // Null while the class has not been built into the library: the row then matches nothing.
  CControlUI* (*make)();
};

// The whole table in the order names are compared; count receives the number of rows.
const tagUICONTROLCLASS* GetControlClassTable(int& count);

}  // namespace KivLib
