// The library's one start-up call: every floor and family registers what the floors below it
// call on its objects (the control factory's makers among them). The programs call it first thing
// in their entry points, the test programs in their main; a second call changes nothing.
#pragma once

namespace KivLib {

void StartKivLib();

}  // namespace KivLib
