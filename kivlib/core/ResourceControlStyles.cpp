// The resource manager's style lookups by control class. They live with the controls because the
// resource manager sees the control class by declaration only.
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"

namespace KivLib {

CStyle* CResourceManager::GetStyle(CControlUI* control, const wchar_t* styleName, bool inherit) const {
  if (!control) return nullptr;
  for (int level = 0;; ++level) {
    const wchar_t* className = control->GetClass(level);
    if (!className) return nullptr;
    if (CStyle* style = GetStyle(className, styleName, inherit)) return style;
  }
}

int CResourceManager::SetControlDefaultStyle(CControlUI* control) const {
  if (!control) return -1;
  const wchar_t* className = control->GetClass(0);
  if (IsBufferEmpty(className)) return -1;
  CStyleTable* table = GetStyleTable(className, false);
  if (!table && m_bParentResource && m_pParentManager)
    table = m_pParentManager->GetStyleTable(className, true);
  CStyle* style = table ? table->GetDefaultStyle() : nullptr;
  if (!style) return -1;
  for (int i = 0; i < style->GetItemCount(); ++i) {
    const tagUINAMEVALUE* pair = style->GetItem(i);
    control->SaveAttribute(pair->name, pair->value);
  }
  return style->GetItemCount();
}

}  // namespace KivLib
