#pragma once
// Where the input method shows the text being composed: one call for every control that takes
// typing, so the composition window sits where the typed text will land.
#include "kivlib/core/Platform.h"

namespace KivLib {

// Moves the composition window of the window's input context to a client point; a window
// without an input context is left alone.
inline void PlaceCompositionWindowAt(HWND window, POINT point) {
  HIMC context = ::ImmGetContext(window);
  if (!context) return;
  COMPOSITIONFORM form = {};
  form.dwStyle = CFS_FORCE_POSITION;
  form.ptCurrentPos = point;
  ::ImmSetCompositionWindow(context, &form);
  ::ImmReleaseContext(window, context);
}

}  // namespace KivLib
