// The members of the layout templates that make controls; they live in the control layer because
// they need the control and panel classes.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// A control its panel would not take goes back to whoever made it.
void ReleaseUnplaced(CControlUI* control) {
  // The delete follows only when ReleaseControlUI answers false, so a control is given up in one
  // way and not in both. The pointer must not be used after this call.
  if (!control->ReleaseControlUI()) delete control;
}

}  // namespace

// Unlike the layout parser, a template styles a control before making its children.
CControlUI* CControlTemplate::CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager,
                                              CPanelUI* parent, CKivPtrArray* namedControls) {
  if (!resourceManager) return nullptr;
  CControlUI* control = resourceManager->CreateControlUI(m_pstrClassName ? m_pstrClassName : L"");
  if (!control) return nullptr;
  control->SetParent(parent);
  control->SetManager(paintManager, resourceManager);
  // The default style goes first so that the node's own pairs, saved next, have the last word.
  control->SaveControlStyle(nullptr, nullptr);
  for (int i = 0; i < GetPropertyCount(); ++i) {
    const tagUINAMEVALUE* pair = GetPropertyItem(i);
    control->SaveAttribute(pair->name, pair->value);
  }
  // Asked only after the pairs are saved, since one of them may give the control its name. Parents
  // enter the list before their children: a panel "a" holding "b" gives a, b.
  if (namedControls && control->GetName()) namedControls->Add(control);
  auto* panel = GetChildCount() > 0 ? static_cast<CPanelUI*>(control->GetInterface(L"Panel")) : nullptr;
  // A control that is no panel is still returned, but its child nodes are skipped.
  if (!panel) return control;
  for (int i = 0; i < GetChildCount(); ++i) {
    CControlUI* child =
        GetChildTemplate(i)->CreateControlUI(paintManager, resourceManager, panel, namedControls);
    // A child that is not made or not accepted does not stop its siblings.
    if (child && !panel->Add(child)) ReleaseUnplaced(child);
  }
  return control;
}

int CKivTemplate::CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager,
                                  CPanelUI* panel, CKivPtrArray* namedControls) {
  if (!panel || !resourceManager) return -1;
  int made = 0;
  for (int i = 0; i < GetSubTemplateCount(); ++i) {
    CControlUI* control =
        GetControlTemplate(i)->CreateControlUI(paintManager, resourceManager, panel, namedControls);
    if (!control) continue;
    // Counted before the panel is asked: of three nodes, one not created and one refused by the
    // panel, the answer is 2. Zero means that nothing was made, unlike the -1 for missing
    // arguments.
    ++made;
    if (!panel->Add(control)) ReleaseUnplaced(control);
  }
  return made;
}

CControlUI* CKivTemplate::CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager,
                                          CKivPtrArray* namedControls) {
  // The count test makes sure node 0 exists before it is used.
  if (!resourceManager || GetSubTemplateCount() == 0) return nullptr;
  return GetControlTemplate(0)->CreateControlUI(paintManager, resourceManager, nullptr, namedControls);
}

CControlUI* CKivTemplate::CreateWindowLayout(CPaintManager* paintManager, CResourceManager* resourceManager,
                                             CKivPtrArray* namedControls) {
  if (!paintManager || !IsWindowLayoutTemplate()) return nullptr;
  CControlTemplate* window = GetControlTemplate(0);
  // Without an owner window the pairs are skipped, yet the root control is still made.
  if (CKivWnd* owner = paintManager->GetOwner()) {
    owner->SetWindowStyle(nullptr, nullptr);
    for (int i = 0; i < window->GetPropertyCount(); ++i) {
      const tagUINAMEVALUE* pair = window->GetPropertyItem(i);
      owner->SetAttribute(pair->name, pair->value);
    }
  }
  // IsWindowLayoutTemplate has already required exactly one child, so index 0 is valid. The root
  // control has no parent, and the caller has to place it.
  return window->GetChildTemplate(0)->CreateControlUI(paintManager, resourceManager, nullptr, namedControls);
}

}  // namespace KivLib
