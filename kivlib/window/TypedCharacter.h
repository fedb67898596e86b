// Which WM_CHAR characters are typed text rather than keys, for every window that takes text.
#pragma once

#include <cwctype>

#include "kivlib/core/Platform.h"

namespace KivLib {

// Backspace, Tab, Enter, Escape and the other control characters arrive as keys only; the C
// runtime counts Tab as a printable blank, so control characters are ruled out by name.
inline bool IsTypedCharacter(WPARAM ch) {
  return std::iswprint(static_cast<wint_t>(ch)) && !std::iswcntrl(static_cast<wint_t>(ch));
}

}  // namespace KivLib
