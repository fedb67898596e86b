// What the editing controls hand the floors below them at the library's start-up.
#pragma once

namespace KivLib {

// Idempotent; called from StartKivLib.
void RegisterEditFamily();

}  // namespace KivLib
