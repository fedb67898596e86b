// What the basic controls hand the floors below them at the library's start-up.
#pragma once

namespace KivLib {

// Idempotent; called from StartKivLib.
void RegisterBasicFamily();

}  // namespace KivLib
