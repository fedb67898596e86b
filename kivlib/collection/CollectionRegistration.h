// What the menus, lists and select boxes hand the floors below them at the library's start-up.
#pragma once

namespace KivLib {

// Idempotent; called from StartKivLib.
void RegisterCollectionFamily();

}  // namespace KivLib
