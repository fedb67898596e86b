// The resource manager's style lookups by control class. The manager sees the control class by
// declaration only, so it asks a control's class names and hands it attributes through the
// interface the control implements (UpperClasses.h).
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"
#include "kivlib/core/UpperClasses.h"

namespace KivLib {

CStyle* CResourceManager::GetStyle(CControlUI* control, const wchar_t* styleName, bool inherit) const {
  const IStyledControl* styled = StyledControlTurn::Of(control);
  if (!styled) return nullptr;
  for (int level = 0;; ++level) {
    const wchar_t* className = styled->GetClass(level);
    if (!className) return nullptr;
    if (CStyle* style = GetStyle(className, styleName, inherit)) return style;
  }
}

int CResourceManager::SetControlDefaultStyle(CControlUI* control) const {
  IStyledControl* styled = StyledControlTurn::Of(control);
  if (!styled) return -1;
  const wchar_t* className = styled->GetClass(0);
  if (IsBufferEmpty(className)) return -1;
  CStyleTable* table = GetStyleTable(className, false);
  if (!table && m_bParentResource && m_pParentManager)
    table = m_pParentManager->GetStyleTable(className, true);
  CStyle* style = table ? table->GetDefaultStyle() : nullptr;
  if (!style) return -1;
  for (int i = 0; i < style->GetItemCount(); ++i) {
    const tagUINAMEVALUE* pair = style->GetItem(i);
    styled->SaveAttribute(pair->name, pair->value);
  }
  return style->GetItemCount();
}

}  // namespace KivLib
