// What the window host and the control base hand the floor below them at the library's start-up.
#pragma once

namespace KivLib {

// Idempotent; called from StartKivLib.
void RegisterHostFloor();

}  // namespace KivLib
