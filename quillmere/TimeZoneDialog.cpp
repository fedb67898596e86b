#include "quillmere/TimeZoneDialog.h"

#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/KivDialog.h"

using KivLib::CControlUI;
using KivLib::CKivString;
using KivLib::CSelectUI;

namespace {

constexpr int kWidestOffset = 12;

CSelectUI* AsSelect(CControlUI* control) {
  return control ? static_cast<CSelectUI*>(control->GetInterface(L"Select")) : nullptr;
}

}  // namespace

bool FillTimeZoneList(CControlUI* control) {
  CSelectUI* select = AsSelect(control);
  if (!select) return false;
  select->RemoveItemAll();
  for (int offset = -kWidestOffset; offset <= kWidestOffset; ++offset) {
    CKivString text;
    if (offset < 0)
      text.SmallFormat(L"西%d时区", -offset);
    else if (offset > 0)
      text.SmallFormat(L"东%d时区", offset);
    else
      text = L"标准时间(格林尼治)";
    select->AddItem(text, CKivString::GetString(offset));
  }
  return true;
}

bool RunTimeZoneDialog(CControlUI* panel, int& offset) {
  KivLib::CKivDialog dialog(L"dialog_timezone.kiv", nullptr, panel);
  if (KivLib::CKivWnd* owner = dialog.GetParentWnd())
    dialog.GetResourceManager()->SetResourcePath(owner->GetResourcePath());
  if (!dialog.IsWindow()) dialog.Create(dialog.GetParentWnd(), nullptr, WS_POPUP, 0);
  CControlUI* control = dialog.GetControlByName(L"SEL_TIMEZONE");
  CSelectUI* select = FillTimeZoneList(control) ? AsSelect(control) : nullptr;
  CKivString preselected;
  if (select) {
    select->SelectItemWithUserData(CKivString::GetString(offset));
    preselected = select->GetCurSelUserData();
  }
  bool chose = dialog.ShowModalDialog() == KivLib::UICLOSE_OK && select;
  if (chose) {
    // The item the dialog opened with, confirmed as it was, leaves the zone as it is: one off the
    // whole hour, or past twelve hours, has no item of its own and must not become another.
    const CKivString chosen = select->GetCurSelUserData();
    chose = chosen != preselected;
    if (chose) offset = chosen.IsEmpty() ? kDefaultTimeZoneOffset : CKivString::GetIntValue(chosen);
  }
  if (dialog.IsWindow()) ::DestroyWindow(dialog.GetHWND());
  return chose;
}
