// What the drawing files of the window floor hand the floor below them at the library's start-up.
#pragma once

namespace KivLib {

// Idempotent; called from StartKivLib.
void RegisterDrawingFloor();

}  // namespace KivLib
