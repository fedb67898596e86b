#include "quillmere/TimeZoneDialog.h"

#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/KivDialog.h"
#include "kivlib/core/Delegate.h"

using KivLib::CControlUI;
using KivLib::CKivString;
using KivLib::CSelectUI;
using KivLib::tagUINOTIFY;

namespace {

constexpr int kWidestOffset = 12;

CSelectUI* AsSelect(CControlUI* control) {
  return control ? static_cast<CSelectUI*>(control->GetInterface(L"Select")) : nullptr;
}

// Tells whether the user picked a zone while the dialog was open: an item clicked in the open
// list, the one the dialog opened with included, or the selection moved by the keys or the wheel.
// What the dialog selects itself comes before it listens. The select box lives as long as the
// dialog, which outlives this.
class CZonePick {
 public:
  explicit CZonePick(CSelectUI* select) : m_pSelect(select), m_bPicked(false) {
    if (!m_pSelect) return;
    // The select's own change comes to its notify list, a click in its open list to the list of
    // what its pop-up hears.
    m_pSelect->OnUINotify += Listener();
    m_pSelect->GetNotifyEventManager() += Listener();
  }
  ~CZonePick() {
    if (!m_pSelect) return;
    m_pSelect->OnUINotify -= Listener();
    m_pSelect->GetNotifyEventManager() -= Listener();
  }
  CZonePick(const CZonePick&) = delete;
  CZonePick& operator=(const CZonePick&) = delete;
  bool Picked() const { return m_bPicked; }

 private:
  KivLib::CDelegate<CZonePick, CZonePick> Listener() { return {this, &CZonePick::OnNotify}; }
  bool OnNotify(void* param) {
    const auto* notify = static_cast<const tagUINOTIFY*>(param);
    if (notify->code == KivLib::UINOTIFY_ITEMCLICK || notify->code == KivLib::UINOTIFY_ITEMSELECT)
      m_bPicked = true;
    // Only heard: the select and its list go on as without it.
    return false;
  }

  CSelectUI* m_pSelect;
  bool m_bPicked;
};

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
  if (select) select->SelectItemWithUserData(CKivString::GetString(offset));
  bool chose = false;
  {
    const CZonePick pick(select);
    // OK with the selection as the dialog opened it is no choice: a clock on the system's time in
    // a zone off the whole hour, or past twelve hours, stays on it to the minute. An item the user
    // picked is a choice, also the whole hour the dialog offered for such a zone.
    chose = dialog.ShowModalDialog() == KivLib::UICLOSE_OK && pick.Picked();
  }
  if (chose) {
    const CKivString chosen = select->GetCurSelUserData();
    offset = chosen.IsEmpty() ? kDefaultTimeZoneOffset : CKivString::GetIntValue(chosen);
  }
  if (dialog.IsWindow()) ::DestroyWindow(dialog.GetHWND());
  return chose;
}
