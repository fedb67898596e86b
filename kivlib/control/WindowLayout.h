// Builds the root control of a dialog or popup window from a layout file, a template of that
// file's resources, or a template the window's resource managers already know.
#pragma once

#include "kivlib/window/KivWnd.h"

namespace KivLib {

struct tagWINDOWLAYOUT {
  const wchar_t* file;
  const wchar_t* templateName;
  // Message boxes: a file missing under its ".xml" name is tried once more under ".kiv", and a
  // template that does not exist (or none at all) is replaced by this one.
  bool kivFallback;
  const wchar_t* fallbackTemplate;
};

// The root control, not yet attached; null when the file, its resources or the template fail.
CControlUI* BuildWindowLayout(CKivWnd& window, const tagWINDOWLAYOUT& layout);

}  // namespace KivLib
