/*
 * Turns a layout file or a template into a root control. A file without a template name is built
 * whole by ParseAppLayout; with one, just its resources are parsed, and the template is then
 * looked up through the window's resource manager, as it is when no file is given.
 */
#include "kivlib/control/WindowLayout.h"

#include "kivlib/core/KivString.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"

namespace KivLib {

CControlUI* BuildWindowLayout(CKivWnd& window, const tagWINDOWLAYOUT& layout) {
  CPaintManager* paint = window.GetPaintManager();
  CResourceManager* resources = window.GetResourceManager();
  if (!CKivBaseClass::IsBufferEmpty(layout.file)) {
    CUIParser parser(paint, resources);
    bool loaded = parser.LoadXmlFromFile(layout.file);
    if (!loaded && layout.kivFallback) {
      CKivString kiv = layout.file;
      // Without a replacement the name would be the one that has just failed, so it is not tried
      // again.
      if (kiv.Replace(L".xml", L".kiv") > 0) loaded = parser.LoadXmlFromFile(kiv);
    }
    if (!loaded) return nullptr;
    if (CKivBaseClass::IsBufferEmpty(layout.templateName)) return parser.ParseAppLayout();
    // This has to come before the lookup below, which may depend on a template from this file.
    if (!parser.ParseResources()) return nullptr;
  } else if (CKivBaseClass::IsBufferEmpty(layout.templateName)) {
    return nullptr;
  }
  CKivTemplate* found = resources->GetTemplate(layout.templateName, true);
  if (!found && !CKivBaseClass::IsBufferEmpty(layout.fallbackTemplate))
    found = resources->GetTemplate(layout.fallbackTemplate, true);
  return found ? found->CreateWindowLayout(paint, resources, nullptr) : nullptr;
}

}  // namespace KivLib
