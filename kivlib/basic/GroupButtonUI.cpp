/*
 * Keeps a button's selected state and carries each change to its group, its buddy control and its
 * paint. A press goes from DoEvent to OnGroupPress, which toggles a lone button or picks a grouped
 * one through Selected; that sets the bit, clears the other members and then notifies. DoNotify
 * answers the button's own select-changed notice by closing its popup on deselection and writing
 * the state into the buddy's attribute. Layout attributes may arrive before the button has a
 * panel, so DoInit joins the group and aligns the buddy afterwards. The paint methods choose
 * between the selected and the ordinary looks from the same status bits.
 */
#include "kivlib/basic/GroupButtonUI.h"

#include <cwchar>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// These values index m_pstrSelImages, m_pstrSelIcons and m_dwSelColors. The key tables in
// SetAttribute and the literal indexes in the header's accessors follow the same order, so a
// reordering must change them all together.
enum SelLook { kNormal = 0, kHot = 1, kPushed = 2, kFocused = 3, kDisabled = 4 };

// One positive side is enough: {0, 0, 0, 2} gives true, while zero or negative values on all four
// sides give false and mean there is no border to draw.
bool AnyPositive(const RECT& size) {
  return size.left > 0 || size.top > 0 || size.right > 0 || size.bottom > 0;
}

}  // namespace

// The base is built first, so m_rcSelTextPadding starts as a copy of its text padding; it is a
// separate rectangle from then on and does not follow later changes. The selected text colour
// starts as opaque black, so the default lookup in GetSelTextColor runs only once something has
// set the colour to 0.
CGroupButtonUI::CGroupButtonUI()
    : m_bGrouped(false),
      m_bClickUnselect(false),
      m_nSelUserValue(0),
      m_pstrSelUserData(nullptr),
      m_dwSelTextColor(0xFF000000),
      m_dwSelColors{0, 0, 0, 0, 0},
      m_dwSelBorderColor(0),
      m_dwSelBorderHotColor(0),
      m_dwSelBorderPushedColor(0),
      m_rcBorderMargin{0, 0, 0, 0},
      m_rcSelBorderMargin{0, 0, 0, 0},
      m_rcSelBorderSize{0, 0, 0, 0},
      m_rcSelBorderHotSize{0, 0, 0, 0},
      m_rcSelBorderPushedSize{0, 0, 0, 0},
      m_rcStatusMargin{0, 0, 0, 0},
      m_rcSelStatusMargin{0, 0, 0, 0},
      m_rcSelTextPadding(m_rcTextPadding),
      m_pstrBuddyParent(nullptr),
      m_pstrBuddyControl(nullptr),
      m_pstrBuddyAttribute(nullptr),
      m_pstrSelText(nullptr),
      m_pstrGroupPanelName(nullptr),
      m_pstrSelImages{nullptr, nullptr, nullptr, nullptr, nullptr},
      m_pstrSelIcons{nullptr, nullptr, nullptr, nullptr, nullptr} {}

CGroupButtonUI::~CGroupButtonUI() {
  // Only the ancestors are asked: the window's maps may already be gone while a tree is torn down.
  if (m_bGrouped) {
    // The walk does not stop at the first match: every ancestor group that lists this button drops
    // it, which keeps a dangling pointer out of those lists.
    for (CPanelUI* panel = GetParent(); panel; panel = panel->GetParent())
      if (panel->IsButtonGroup() && panel->GetIndexFromButtonGroup(this) >= 0)
        panel->RemoveFromButtonGroup(this);
  }
  // The button owns these strings, which its setters fill through SetTextBuffer. A new text field
  // must be added to this list, or its buffer would leak.
  wchar_t** texts[] = {&m_pstrSelUserData,    &m_pstrBuddyParent, &m_pstrBuddyControl,
                       &m_pstrBuddyAttribute, &m_pstrSelText,     &m_pstrGroupPanelName};
  for (wchar_t** text : texts) ReleaseBuffer(text);
  for (int i = 0; i < 5; ++i) {
    ReleaseBuffer(&m_pstrSelImages[i]);
    ReleaseBuffer(&m_pstrSelIcons[i]);
  }
}

bool CGroupButtonUI::IsClassID(UINT id) const { return id == UICLASSID_GROUPBUTTON; }
UINT CGroupButtonUI::GetClassID() const { return UICLASSID_GROUPBUTTON; }

// Each level steps one class up the chain: level 0 is this class, level 1 asks CButtonUI for its
// level 0, and a negative level gives null.
const wchar_t* CGroupButtonUI::GetClass(int level) const {
  return level == 0 ? L"GroupButton" : level > 0 ? CButtonUI::GetClass(level - 1) : nullptr;
}

// The result is an untyped pointer, so the caller must cast it back to the exact type asked for.
// IGroupMemberUI is the second base and may sit at another address than the object itself, hence
// the cast before the conversion to LPVOID.
LPVOID CGroupButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"GroupButton") == 0) return this;
  if (name && ::wcscmp(name, L"IGroupMember") == 0) return static_cast<IGroupMemberUI*>(this);
  return CButtonUI::GetInterface(name);
}

UINT CGroupButtonUI::GetFlags() const { return UIFLAG_GROUPBUTTON | CButtonUI::GetFlags(); }

// Disabling replaces the whole status word with the selected bit saved before the base call. A
// button that was selected, hot and pushed stays selected but loses the other two, and an enabling
// call leaves the base's result alone.
void CGroupButtonUI::Enable(bool enable) {
  const UINT selected = m_uStatus & UISTATE_SELECTED;
  CButtonUI::Enable(enable);
  if (!enable) m_uStatus = selected;
}

// ---- selected icons ----

const wchar_t* CGroupButtonUI::GetSelNormalIcon() const { return m_pstrSelIcons[kNormal]; }
void CGroupButtonUI::SetSelNormalIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kNormal], icon); }
const wchar_t* CGroupButtonUI::GetSelHotIcon() const { return m_pstrSelIcons[kHot]; }
void CGroupButtonUI::SetSelHotIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kHot], icon); }
const wchar_t* CGroupButtonUI::GetSelPushedIcon() const { return m_pstrSelIcons[kPushed]; }
void CGroupButtonUI::SetSelPushedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kPushed], icon); }
const wchar_t* CGroupButtonUI::GetSelFocusedIcon() const { return m_pstrSelIcons[kFocused]; }
void CGroupButtonUI::SetSelFocusedIcon(const wchar_t* icon) {
  SetTextBuffer(&m_pstrSelIcons[kFocused], icon);
}
const wchar_t* CGroupButtonUI::GetSelDisabledIcon() const { return m_pstrSelIcons[kDisabled]; }
void CGroupButtonUI::SetSelDisabledIcon(const wchar_t* icon) {
  SetTextBuffer(&m_pstrSelIcons[kDisabled], icon);
}

// ---- selection and groups ----

void CGroupButtonUI::SetSelected(bool selected) {
  // SetStatus takes the bits to add first and the bits to clear second.
  if (selected)
    SetStatus(UISTATE_SELECTED, 0);
  else
    SetStatus(0, UISTATE_SELECTED);
}

// Asking for the state the button already has sends no notification, but a selected grouped button
// still clears the others. That matters because SetSelected sets the bit without group rules and
// can leave several members selected.
void CGroupButtonUI::Selected(bool selected) {
  if (IsSelected() == selected) {
    if (selected && m_bGrouped) DeselectOtherMembers();
    return;
  }
  // The order counts. With A selected, choosing B sets B's bit, then A is deselected and notifies,
  // then B notifies. While A's notice is handled B is already selected, which
  // UpdateBuddyControlAttributeValue needs to see.
  SetSelected(selected);
  if (selected && m_bGrouped) DeselectOtherMembers();
  Notify(UINOTIFY_SELECTCHANGED, selected ? 1 : 0, 0);
}

// This cannot recurse through the group, since Selected(false) never calls back here. The count is
// read again on each pass because each deselection sends a notification, whose handler could
// change the group.
void CGroupButtonUI::DeselectOtherMembers() {
  CPanelUI* panel = GetButtonGroupPanel();
  if (!panel) return;
  bool changed = false;
  for (int i = 0; i < panel->GetCountFromButtonGroup(); ++i) {
    CControlUI* member = panel->GetControlFromButtonGroup(i);
    if (!member || member == this || !member->IsStatus(UISTATE_SELECTED)) continue;
    // A selected member that does not answer to this interface name is left as it is.
    if (auto* button = static_cast<CGroupButtonUI*>(member->GetInterface(L"GroupButton"))) {
      button->Selected(false);
      changed = true;
    }
  }
  if (changed) panel->Invalidate();
}

const wchar_t* CGroupButtonUI::GetSelUserData() const { return m_pstrSelUserData; }
int CGroupButtonUI::GetSelUserValue() const { return m_nSelUserValue; }
// A selected button with no selected data returns null here; the ordinary user data is not used as
// a substitute.
const wchar_t* CGroupButtonUI::GetCurUserData() const {
  return IsSelected() ? m_pstrSelUserData : GetUserData();
}
int CGroupButtonUI::GetCurUserValue() const { return IsSelected() ? m_nSelUserValue : GetUserValue(); }

// A miss in the name map also falls through to the search by name, so a control absent from the
// map can still be found.
CControlUI* CGroupButtonUI::FindWindowControl(const wchar_t* name) const {
  if (!m_pManager || IsBufferEmpty(name)) return nullptr;
  CControlUI* control = m_pManager->GetRootControl() ? m_pManager->FindControlFromNameHash(name) : nullptr;
  return control ? control : m_pManager->FindControlByName(name);
}

// The nearest ancestor with a button group wins, unless a panel name is bound; then ancestors with
// other names are passed over. With group panel B around group panel A and the name B bound, the
// walk skips A and returns B. Only a bound name extends the search to the rest of the window, and
// a control found there must be a panel with a button group.
CPanelUI* CGroupButtonUI::GetButtonGroupPanel() const {
  const bool named = !IsBufferEmpty(m_pstrGroupPanelName);
  for (CPanelUI* panel = GetParent(); panel; panel = panel->GetParent())
    if (panel->IsButtonGroup() && (!named || panel->IsName(m_pstrGroupPanelName))) return panel;
  if (!named) return nullptr;
  CControlUI* control = FindWindowControl(m_pstrGroupPanelName);
  auto* panel = control ? static_cast<CPanelUI*>(control->GetInterface(L"Panel")) : nullptr;
  return panel && panel->IsButtonGroup() ? panel : nullptr;
}

// An ungrouped button can only answer with itself. In a group the first selected member in group
// order is returned, and null means that no panel was found, nothing is selected or that member is
// not a group button.
CGroupButtonUI* CGroupButtonUI::GetCurSelButton() const {
  if (!m_bGrouped) return IsSelected() ? const_cast<CGroupButtonUI*>(this) : nullptr;
  CPanelUI* panel = GetButtonGroupPanel();
  if (!panel) return nullptr;
  for (int i = 0; i < panel->GetCountFromButtonGroup(); ++i) {
    CControlUI* member = panel->GetControlFromButtonGroup(i);
    if (member && member->IsStatus(UISTATE_SELECTED))
      return static_cast<CGroupButtonUI*>(member->GetInterface(L"GroupButton"));
  }
  return nullptr;
}

// The flag is stored even when no panel is found, so a button marked as grouped before it is
// placed in a tree still joins later, when DoInit repeats the call.
void CGroupButtonUI::EnableGrouped(bool grouped) {
  m_bGrouped = grouped;
  CPanelUI* panel = GetButtonGroupPanel();
  if (!panel) return;
  if (grouped)
    panel->AddToButtonGroup(this);
  else
    panel->RemoveFromButtonGroup(this);
}

// The button must leave under the old name, because GetButtonGroupPanel looks the panel up by the
// stored name; changing the name first would send the removal to the new panel. Before
// initialisation only the name is stored and DoInit does the joining.
void CGroupButtonUI::SetBindGroupPanelName(const wchar_t* name) {
  const bool move = IsInited() && m_bGrouped;
  if (move) EnableGrouped(false);
  SetTextBuffer(&m_pstrGroupPanelName, name);
  if (move) EnableGrouped(true);
}

// Zero means that no colour is set. The default comes from the resource manager, then from its
// parent if parent resources are enabled, then opaque black. The answer is stored, so later
// changes of the default are not followed, and PaintText uses the stored colour from then on.
DWORD CGroupButtonUI::GetSelTextColor() {
  if (m_dwSelTextColor) return m_dwSelTextColor;
  DWORD color = m_pResourceManager ? m_pResourceManager->GetDefaultTextColor() : 0;
  if (!color && m_pResourceManager && m_pResourceManager->IsParentResourceEnabled() &&
      m_pResourceManager->GetParentManager())
    color = m_pResourceManager->GetParentManager()->GetDefaultTextColor();
  m_dwSelTextColor = color ? color : 0xFF000000;
  return m_dwSelTextColor;
}

// ---- buddy ----

bool CGroupButtonUI::UpdateBuddyControlAttributeValue() {
  // True means that the buddy needs no change or has taken the new value; false means that a name
  // is missing, the buddy was not found or it refused the attribute.
  if (IsBufferEmpty(m_pstrBuddyAttribute) || IsBufferEmpty(m_pstrBuddyControl)) return false;
  // Members that drive the same attribute of the same buddy must not undo each other. If A and B
  // share one and B is chosen, A's deselection finds B as the current button and leaves the buddy
  // alone instead of writing "false" to it.
  if (m_bGrouped && !IsSelected()) {
    CGroupButtonUI* current = GetCurSelButton();
    if (current && current != this && IsTextEqual(current->m_pstrBuddyControl, m_pstrBuddyControl) &&
        IsTextEqual(current->m_pstrBuddyAttribute, m_pstrBuddyAttribute))
      return true;
  }
  CControlUI* buddyParent = nullptr;
  CControlUI* buddy = nullptr;
  // The named parent is sought among the ancestors first, then in the window's map. It is kept
  // only if it holds the buddy, since it is also the control that is laid out and repainted below.
  if (!IsBufferEmpty(m_pstrBuddyParent)) {
    buddyParent = GetParent(m_pstrBuddyParent);
    if (!buddyParent && m_pManager) buddyParent = m_pManager->FindControlFromIDHash(m_pstrBuddyParent);
    if (buddyParent) buddy = buddyParent->GetControlByName(m_pstrBuddyControl);
    if (!buddy) buddyParent = nullptr;
  }
  if (!buddy && m_pManager) buddy = m_pManager->FindControlFromNameHash(m_pstrBuddyControl);
  if (!buddy) return false;
  const wchar_t* text = IsSelected() ? L"true" : L"false";
  // An equal value ends the work here, which spares a layout and a repaint. The comparison is made
  // on text, and a value of type XVALUE_NONE counts as unknown and is written anyway.
  tagUIXVALUE current;
  if (buddy->GetControlAttributeValue(m_pstrBuddyAttribute, &current) && current.type != XVALUE_NONE &&
      IsTextEqual(current.text.GetData(), text))
    return true;
  if (!buddy->SetAttribute(m_pstrBuddyAttribute, text)) return false;
  if (buddyParent)
    buddyParent->UpdateControlPos(false);
  else
    buddy->UpdateParentPos(false);
  CControlUI* root = m_pManager ? m_pManager->GetRootControl() : nullptr;
  CControlUI* repaint = nullptr;
  // A grouped button that lost its selection normally leaves the repaint to the newly selected
  // member. When a click may unselect and nobody is selected now, no such member exists, so this
  // button asks for it.
  if (m_bGrouped && !IsSelected()) {
    if (m_bClickUnselect && !GetCurSelButton())
      repaint = buddyParent          ? buddyParent
                : buddy->GetParent() ? static_cast<CControlUI*>(buddy->GetParent())
                                     : root;
  } else {
    repaint = buddyParent ? buddyParent : root;
  }
  if (repaint) repaint->Invalidate();
  return true;
}

// ---- lifecycle and input ----

bool CGroupButtonUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && (::wcscmp(name, L"selected") == 0 || ::wcscmp(name, L"grouped") == 0))
    return SaveAttributeToArray(name, value);
  return CButtonUI::SaveAttribute(name, value);
}

// The group is joined before the buddy is updated, because the update asks the group which member
// is selected.
void CGroupButtonUI::DoInit() {
  CButtonUI::DoInit();
  if (m_bGrouped) EnableGrouped(true);
  if (!IsBufferEmpty(m_pstrBuddyControl)) UpdateBuddyControlAttributeValue();
}

void CGroupButtonUI::OnGroupPress(tagUIEVENT& event) {
  if (IsEnabled()) {
    PressDown();
    if (m_bGrouped) {
      // With this option a press on the selected member clears it, so the group can end up with no
      // selection. Without it the press reaches Selected(true), which changes nothing for this
      // button and sends no select-changed notice.
      if (m_bClickUnselect && IsSelected()) {
        SetSelected(false);
        Notify(UINOTIFY_SELECTCHANGED, 0, 0);
      } else {
        Selected(true);
      }
    } else {
      // Popup window types 1 to 3 come before the menu, and either of them replaces the toggle.
      // Grouped buttons do not reach this branch.
      if (m_byPopupWindowType >= 1 && m_byPopupWindowType <= 3)
        OnShowPopupWindow(event.point);
      else if (m_bButtonMenu)
        OnShowButtonMenu();
      else
        Selected(!IsSelected());
      LoadPushedCursor();
    }
    // wParam carries the address of the caller's event point, so a receiver that needs the
    // position later must copy it.
    if (m_bMouseStatusNotify)
      Notify(event.type == UIEVENT_BUTTONDOWN ? UINOTIFY_MOUSEDOWN : UINOTIFY_MOUSEDBLCLICK,
             reinterpret_cast<WPARAM>(&event.point), 0);
  }
  Invalidate();
}

void CGroupButtonUI::DoEvent(tagUIEVENT& event) {
  // A double click counts as one more press, so two quick clicks on a lone plain button select it
  // and clear it again. These two events bypass CButtonUI::DoEvent while the mouse is enabled.
  const bool press = event.type == UIEVENT_BUTTONDOWN || event.type == UIEVENT_DBLCLICK;
  if (!press || !IsMouseEnabled()) {
    CButtonUI::DoEvent(event);
    return;
  }
  OnGroupPress(event);
}

bool CGroupButtonUI::DoNotify(tagUINOTIFY& notify) {
  // The bit is cleared directly, so closing the menu produces no select-changed notification.
  if (notify.code == UINOTIFY_MENUCLOSED && IsMenuShown()) {
    SetStatus(0, UISTATE_SELECTED);
    SetMenuShown(false);
    Invalidate();
    return true;
  }
  const bool ownSelection = notify.code == UINOTIFY_SELECTCHANGED && notify.sender == this;
  if (ownSelection) {
    // The field is emptied before Close, so any call back into this button during closing finds no
    // popup on record.
    if (m_pPopupWindow && !IsSelected()) {
      CKivWnd* popup = m_pPopupWindow;
      m_pPopupWindow = nullptr;
      popup->Close(UICLOSE_CANCEL);
    }
    UpdateBuddyControlAttributeValue();
  }
  // With a target set, the action hangs on the change of selection, so a click is reported as
  // unhandled. The popup and the buddy have been dealt with by this point in either case.
  if (m_byTargetType == UITARGET_NONE) return CButtonUI::DoNotify(notify);
  if (notify.code == UINOTIFY_CLICK) return false;
  if (ownSelection && RunTargetAction()) return true;
  return CButtonUI::DoNotify(notify);
}

bool CGroupButtonUI::ForgetClosedPopup(const tagUINOTIFY& notify) {
  CKivWnd* window = reinterpret_cast<CKivWnd*>(notify.wParam);
  if (notify.code != UINOTIFY_WINDOWCLOSED || !window) return false;
  // Closing clears the window's owner before the owner hears of it, so the popup this control
  // opened counts as its own by pointer.
  const bool ours = window == m_pPopupWindow
                        ? window->GetOwnerControl() == nullptr || window->GetOwnerControl() == this
                        : window->GetOwnerControl() == this;
  if (!ours) return false;
  // The state is reset through the bits and not through Selected, so no select-changed
  // notification is sent.
  SetStatus(0, UISTATE_SELECTED | UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
  ForgetPopupWindow();
  if (m_bPopupOwnerHidden) ShowPopupOwnerWindow(true);
  Invalidate();
  return true;
}

// ---- attributes ----

bool CGroupButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  auto rect = [](const wchar_t* v) { return CKivString::GetRectValue(v); };
  auto color = [](const wchar_t* v) { return DWORD(CKivString::GetColorValue(v)); };
  // The table is static and shared by all buttons, so its lambdas capture nothing and receive the
  // button as an argument. The "selected" row sets only the bit; group rules and notifications do
  // not run while a layout is loaded.
  static const tagATTRIBUTEROW<CGroupButtonUI> kRows[] = {
      {L"selected", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelected(CKivString::GetBoolValue(v)); }},
      {L"grouped", [](CGroupButtonUI& c, const wchar_t* v) { c.EnableGrouped(CKivString::GetBoolValue(v)); }},
      {L"clickunselect",
       [](CGroupButtonUI& c, const wchar_t* v) { c.m_bClickUnselect = CKivString::GetBoolValue(v); }},
      {L"grouppanelname", [](CGroupButtonUI& c, const wchar_t* v) { c.SetBindGroupPanelName(v); }},
      {L"selectedtext", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelText(v); }},
      {L"buddyparent", [](CGroupButtonUI& c, const wchar_t* v) { c.SetBuddyParentName(v); }},
      {L"buddycontrol", [](CGroupButtonUI& c, const wchar_t* v) { c.SetBuddyControlName(v); }},
      {L"buddyattribute", [](CGroupButtonUI& c, const wchar_t* v) { c.SetBuddyAttributeName(v); }},
      {L"seluserdata", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelUserData(v); }},
      {L"seluservalue",
       [](CGroupButtonUI& c, const wchar_t* v) { c.m_nSelUserValue = CKivString::GetIntValue(v); }},
      {L"selnormalicon", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelNormalIcon(v); }},
      {L"selhoticon", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelHotIcon(v); }},
      {L"selpushedicon", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelPushedIcon(v); }},
      {L"selfocusedicon", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelFocusedIcon(v); }},
      {L"seldisabledicon", [](CGroupButtonUI& c, const wchar_t* v) { c.SetSelDisabledIcon(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  // A position in these two tables is the SelLook value: "selpushedcolor" is found at index 2 and
  // fills m_dwSelColors[2].
  static const wchar_t* const kImageKeys[] = {L"selnormalimage", L"selhotimage", L"selpushedimage",
                                              L"selfocusedimage", L"seldisabledimage"};
  static const wchar_t* const kColorKeys[] = {L"selnormalcolor", L"selhotcolor", L"selpushedcolor",
                                              L"selfocusedcolor", L"seldisabledcolor"};
  for (int i = 0; i < 5; ++i) {
    if (::wcscmp(kImageKeys[i], name) == 0) {
      SetTextBuffer(&m_pstrSelImages[i], value);
      return true;
    }
    if (::wcscmp(kColorKeys[i], name) == 0) {
      m_dwSelColors[i] = color(value);
      return true;
    }
  }
  // Unlike the tables above, this one and the next hold addresses of this object's own fields, so
  // they must be built on each call and cannot be static.
  const struct {
    const wchar_t* name;
    DWORD* field;
  } colors[] = {{L"seltextcolor", &m_dwSelTextColor},
                {L"selbordercolor", &m_dwSelBorderColor},
                {L"selborderhotcolor", &m_dwSelBorderHotColor},
                {L"selborderpushedcolor", &m_dwSelBorderPushedColor}};
  for (const auto& row : colors) {
    if (::wcscmp(row.name, name) == 0) {
      *row.field = color(value);
      return true;
    }
  }
  const struct {
    const wchar_t* name;
    RECT* field;
  } rects[] = {
      {L"seltextpadding", &m_rcSelTextPadding},     {L"selbordersize", &m_rcSelBorderSize},
      {L"selborderhotsize", &m_rcSelBorderHotSize}, {L"selborderpushedsize", &m_rcSelBorderPushedSize},
      {L"bordermargin", &m_rcBorderMargin},         {L"selbordermargin", &m_rcSelBorderMargin},
      {L"statusmargin", &m_rcStatusMargin},         {L"selstatusmargin", &m_rcSelStatusMargin}};
  for (const auto& row : rects) {
    if (::wcscmp(row.name, name) == 0) {
      *row.field = rect(value);
      return true;
    }
  }
  return CButtonUI::SetAttribute(name, value);
}

// Unset strings are reported as empty text, not as null. The two "cur" keys follow the present
// selection, and reading "seltextcolor" can fill in the stored colour through GetSelTextColor.
bool CGroupButtonUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  auto text = [](const wchar_t* t) { return t ? t : L""; };
  if (::wcscmp(name, L"selected") == 0) return GetXValue(value, IsSelected());
  if (::wcscmp(name, L"grouped") == 0) return GetXValue(value, m_bGrouped);
  if (::wcscmp(name, L"grouppanelname") == 0) return GetXValue(value, text(m_pstrGroupPanelName));
  if (::wcscmp(name, L"seluserdata") == 0) return GetXValue(value, text(m_pstrSelUserData));
  if (::wcscmp(name, L"curuserdata") == 0) return GetXValue(value, text(GetCurUserData()));
  if (::wcscmp(name, L"seltextcolor") == 0) return GetXValue(value, GetSelTextColor(), true);
  if (::wcscmp(name, L"seluservalue") == 0) return GetXValue(value, m_nSelUserValue);
  if (::wcscmp(name, L"curuservalue") == 0) return GetXValue(value, GetCurUserValue());
  return CButtonUI::GetAttributeValue(name, value);
}

// ---- painting ----

bool CGroupButtonUI::PaintSelectedStatus(CMemDC* dc, const RECT& rect) {
  const RECT image = ShrinkRect(rect, m_rcSelStatusMargin);
  RECT fill;
  // False tells PaintStatus that nothing here needs painting, and it then skips the icon as well.
  if (!::IntersectRect(&fill, &image, &m_rcPaint)) return false;
  auto paint = [&](int look, DWORD color, BYTE alpha) {
    return PaintImageOrColor(dc, &m_pstrSelImages[look], color, alpha, image);
  };
  bool done = false;
  if (!IsEnabled())
    done = paint(kDisabled, m_dwSelColors[kDisabled], 255);
  else if (IsStatus(UISTATE_PUSHED))
    done = paint(kPushed, m_dwSelColors[kPushed], 255);
  else if (IsStatus(UISTATE_HOT))
    done = paint(kHot, FadeColor(m_dwSelColors[kHot]), RisingFadeAlpha());
  else if (IsStatus(UISTATE_FOCUSED))
    done = paint(kFocused, m_dwSelColors[kFocused], 255);
  // A state whose look could not be painted falls back to the normal selected look. A hot button
  // with neither a hot image nor a hot colour, for example, still shows as selected.
  if (!done) paint(kNormal, FadeColor(m_dwSelColors[kNormal]), RisingFadeAlpha());
  // The pushed bit lasts for one paint; the next one shows the hot, focused or normal look.
  m_uStatus &= ~UISTATE_PUSHED;
  return true;
}

void CGroupButtonUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  if (IsStatus(UISTATE_SELECTED | UISTATE_PUSHED)) {
    if (!PaintSelectedStatus(dc, rect)) return;
  } else {
    // The tests below read status bits instead of asking IsEnabled, and Enable(false) wipes all
    // bits but the selected one, so the focus and disabled bits are brought up to date first.
    RefreshFocusAndDisabledBits();
    const RECT image = ShrinkRect(rect, m_rcStatusMargin);
    RECT fill;
    if (!::IntersectRect(&fill, &image, &m_rcPaint)) return;
    bool done = false;
    if (IsStatus(UISTATE_DISABLED))
      done = PaintImageOrColor(dc, &m_pstrDisabledImage, m_dwDisabledColor, 255, image);
    else if (IsStatus(UISTATE_HOT))
      done = PaintImageOrColor(dc, &m_pstrHotImage, FadeColor(m_dwHotColor), RisingFadeAlpha(), image);
    else if (IsStatus(UISTATE_FOCUSED))
      done = PaintImageOrColor(dc, &m_pstrFocusedImage, m_dwFocusedColor, 255, image);
    if (!done)
      PaintImageOrColor(dc, &m_pstrNormalImage, FadeColor(m_dwNormalColor), FallingFadeAlpha(), image);
  }
  PaintIcon(dc, rect, alpha);
}

void CGroupButtonUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  m_uStatus &= ~UISTATE_PUSHED;
  // This path knows a single selected look, the normal image, drawn without the status margin. If
  // it cannot be drawn, the ordinary button paint takes over.
  if (IsSelected() && DrawStatusImage(dc, &m_pstrSelImages[kNormal], rect, 255)) {
    DrawStatusImage(dc, &m_pstrNormalIcon, rect, 255);
    return;
  }
  CButtonUI::PaintStatus(dc, rect, alpha);
}

void CGroupButtonUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!IsSelected()) {
    CButtonUI::PaintText(dc, rect, alpha);
    return;
  }
  if (!m_bShowText) return;
  // A button without a selected text keeps its ordinary text when selected.
  const wchar_t* text = !IsBufferEmpty(m_pstrSelText) ? m_pstrSelText : m_pstrText;
  if (IsBufferEmpty(text)) return;
  // A disabled button, or one whose selected colour is 0, takes the label's usual colour.
  const DWORD color = IsEnabled() && m_dwSelTextColor ? m_dwSelTextColor : GetTextPaintColor();
  DrawLabelText(dc, TextRectBesideIcon(rect, true, m_rcSelTextPadding), text, color, m_uTextStyle, alpha);
}

void CGroupButtonUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (!IsSelected()) {
    CButtonUI::PaintText(dc, rect, alpha);
    return;
  }
  const wchar_t* text = !IsBufferEmpty(m_pstrSelText) ? m_pstrSelText : m_pstrText;
  if (IsBufferEmpty(text)) return;
  const DWORD color = IsEnabled() && m_dwSelTextColor ? m_dwSelTextColor : GetTextPaintColor();
  DrawLabelText(dc, ShrinkRect(rect, m_rcSelTextPadding), text, color, m_uTextStyle, alpha);
}

void CGroupButtonUI::PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!IsSelected()) {
    CButtonUI::PaintIcon(dc, rect, alpha);
    return;
  }
  if (!dc) return;
  const RECT icon = IconRect(rect, true);
  // A disabled icon is drawn alone; without one, a disabled button goes through the candidates
  // below.
  if (!IsEnabled() && !IsBufferEmpty(m_pstrSelIcons[kDisabled])) {
    DrawStatusImage(dc->GetHDC(), &m_pstrSelIcons[kDisabled], icon, 255);
    return;
  }
  auto set = [&](int look) { return !IsBufferEmpty(m_pstrSelIcons[look]); };
  // Candidates stand in order of preference: the icon for the current state, the normal selected
  // icon, then the ordinary one. States without an icon are passed over, so a hot and focused
  // button with only a focused icon starts with that one. The first entry is null when no state
  // icon fits.
  wchar_t** icons[] = {
      IsStatus(UISTATE_PUSHED) && set(kPushed)     ? &m_pstrSelIcons[kPushed]
      : IsStatus(UISTATE_HOT) && set(kHot)         ? &m_pstrSelIcons[kHot]
      : IsStatus(UISTATE_FOCUSED) && set(kFocused) ? &m_pstrSelIcons[kFocused]
                                                   : nullptr,
      &m_pstrSelIcons[kNormal],
      &m_pstrNormalIcon,
  };
  DrawFirstIcon(dc->GetHDC(), icon, icons, 3);
}

void CGroupButtonUI::DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc) return;
  if (IsSelected()) {
    DWORD color = m_dwSelBorderColor;
    RECT size = m_rcSelBorderSize;
    // Colour and size change together, and only if the state has a colour of its own; a hot button
    // without a hot colour keeps the normal selected border.
    if (IsStatus(UISTATE_PUSHED) && m_dwSelBorderPushedColor) {
      color = m_dwSelBorderPushedColor;
      size = m_rcSelBorderPushedSize;
    } else if (IsStatus(UISTATE_HOT) && m_dwSelBorderHotColor) {
      color = m_dwSelBorderHotColor;
      size = m_rcSelBorderHotSize;
    }
    if (color) {
      if (!AnyPositive(size)) return;
      const RECT box = ShrinkRect(GetRect(origin), m_rcSelBorderMargin);
      RECT visible;
      if (!::IntersectRect(&visible, &box, &paintRect)) return;
      const int width = box.right - box.left;
      const int height = box.bottom - box.top;
      // Each side is drawn separately, so a selected button can have just an underline: with size
      // {0, 0, 0, 2} and a box from top 10 to bottom 40, one line starts at 38 and is 2 thick.
      if (size.top > 0) dc->DrawHorizLine(box.left, box.top, width, size.top, paintRect, color);
      if (size.bottom > 0)
        dc->DrawHorizLine(box.left, box.bottom - size.bottom, width, size.bottom, paintRect, color);
      if (size.left > 0) dc->DrawVertiLine(box.left, box.top, height, size.left, paintRect, color);
      if (size.right > 0)
        dc->DrawVertiLine(box.right - size.right, box.top, height, size.right, paintRect, color);
      return;
    }
    // A selected size without a colour suppresses the border altogether; with neither set, the
    // selected button gets the ordinary border below.
    if (AnyPositive(size)) return;
  }
  if (!IsHasBordor()) return;
  const RECT box = ShrinkRect(GetRect(origin), m_rcBorderMargin);
  // The visible part is stored in the m_rcPaint field itself and then serves as the clip for the
  // border calls below.
  if (!::IntersectRect(&m_rcPaint, &box, &paintRect)) return;
  // The first state with a colour decides, even if its size draws nothing: a hot colour with a
  // zero hot size gives no border and does not fall back to the normal one.
  if (IsStatus(UISTATE_HOT) && m_dwHotBorderColor) {
    if (AnyPositive(m_rcHotBorderSize))
      dc->DrawRect(box, m_rcPaint, m_rcHotBorderSize, m_dwHotBorderColor, 0);
  } else if (IsStatus(UISTATE_PUSHED) && m_dwPushedBorderColor) {
    if (AnyPositive(m_rcPushedBorderSize))
      dc->DrawRect(box, m_rcPaint, m_rcPushedBorderSize, m_dwPushedBorderColor, 0);
  } else if (IsStatus(UISTATE_FOCUSED) && m_dwFocusBorderColor) {
    if (!AnyPositive(m_rcFocusBorderSize)) return;
    const RECT focus = ShrinkRect(box, m_rcFocusBorderMargin);
    if (m_bDashedFocusBorder)
      dc->DrawDashedRect(focus, m_rcPaint, m_rcFocusBorderSize, m_dwFocusBorderColor);
    else
      dc->DrawRect(focus, m_rcPaint, m_rcFocusBorderSize, m_dwFocusBorderColor, 0);
  } else if (m_dwBorderColor && AnyPositive(GetBorderSize())) {
    dc->DrawRect(box, m_rcPaint, GetBorderSize(), m_dwBorderColor, 0);
  }
}

}  // namespace KivLib
