// The jobs a layout gives a button's click without code: reload a frame, load an include or a
// text file, set other controls' attributes; and the drop-down menu opened by a press.
#include <cstdint>
#include <cwchar>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// Text counts as signed, so an attribute that answers as text, such as "12", can still take part
// in "+" and "-"; text without digits reads as 0.
bool IsSignedKind(unsigned char kind) { return kind == XVALUE_INT || kind == XVALUE_TEXT; }
bool IsUnsignedKind(unsigned char kind) { return kind == XVALUE_UINT || kind == XVALUE_DWORD; }

// A decimal text as the low 32 bits of its value; "+" and "-" wrap as 32-bit integers.
uint32_t ReadSigned(const wchar_t* text) { return uint32_t(::wcstoll(text, nullptr, 10)); }
// A leading minus wraps here: "-1" reads as 4294967295.
uint32_t ReadUnsigned(const wchar_t* text) { return uint32_t(::wcstoul(text, nullptr, 10)); }

// Text made only of blanks comes back empty, because the backward scan stops at begin. For "+" and
// "-" an empty value means that the operand is taken from the source attribute.
CKivString TrimBlanks(const wchar_t* text) {
  const wchar_t* begin = text;
  while (*begin == L' ' || *begin == L'\t') ++begin;
  const wchar_t* end = begin + ::wcslen(begin);
  while (end > begin && (end[-1] == L' ' || end[-1] == L'\t')) --end;
  return CKivString(begin, int(end - begin));
}

}  // namespace

// The index of the matching name is stored as the type, so the table order must stay in step with
// the UITARGET_ constants. The match is case-sensitive, and a null or unknown name leaves the type
// at none.
void CButtonUI::SetTargetType(const wchar_t* type) {
  static const wchar_t* const kTypes[] = {L"none",      L"frame",       L"panel",
                                          L"textpanel", L"popupwindow", L"controlattribute"};
  m_byTargetType = UITARGET_NONE;
  for (BYTE i = 0; i < 6; ++i)
    if (type && ::wcscmp(type, kTypes[i]) == 0) m_byTargetType = i;
}

// A null or unknown name gives 9, the code of "bottomleft2down" and also the constructor's
// default. GetButtonMenuAlignPoint tests these codes by number, so renumbering a row means
// changing that method too.
void CButtonUI::SetButtonMenuAlign(const wchar_t* align) {
  static const struct {
    const wchar_t* name;
    UINT code;
  } kAligns[] = {{L"custom", 0},         {L"topleft2up", 3},      {L"topright2up", 4},
                 {L"topleft2down", 5},   {L"topright2down", 6},   {L"bottomleft2up", 7},
                 {L"bottomright2up", 8}, {L"bottomleft2down", 9}, {L"bottomright2down", 10},
                 {L"left2up", 11},       {L"right2up", 12}};
  m_uButtonMenuAlign = 9;
  for (const auto& row : kAligns)
    if (align && ::wcscmp(align, row.name) == 0) m_uButtonMenuAlign = row.code;
}

// Codes 3 to 6 take the top edge and the others the bottom; the even codes from 4 to 12 take the
// right edge. So 6 gives the top right corner, while 9 and 11 both give the bottom left one.
POINT CButtonUI::GetButtonMenuAlignPoint() const {
  const bool top = m_uButtonMenuAlign >= 3 && m_uButtonMenuAlign <= 6;
  const bool right = m_uButtonMenuAlign == 4 || m_uButtonMenuAlign == 6 || m_uButtonMenuAlign == 8 ||
                     m_uButtonMenuAlign == 10 || m_uButtonMenuAlign == 12;
  return POINT{right ? m_rcItem.right : m_rcItem.left, top ? m_rcItem.top : m_rcItem.bottom};
}

bool CButtonUI::OnShowButtonMenu() {
  // The menu window used below is fetched without a check, so CreateMenu has to succeed first.
  if (!m_pManager || !m_pManager->CreateMenu(this)) return false;
  POINT anchor = GetButtonMenuAlignPoint();
  // The item rectangle is in client coordinates, while the menu is placed on the screen. Without
  // an attached window the point stays as it is.
  if (CKivWnd* window = GetAttachedWindow()) ::ClientToScreen(window->GetHWND(), &anchor);
  m_pManager->GetMenuWindow()->ShowPopupMenuAligned(m_uButtonMenuAlign, m_ptButtonMenuOffset, anchor);
  return true;
}

// ---- click dispatch ----

bool CButtonUI::RunTargetAction() {
  // The job is checked for its required texts before anyone is told of it. An incomplete one
  // returns false, and DoNotify then treats the click as an ordinary one.
  bool complete = false;
  switch (m_byTargetType) {
    case UITARGET_FRAME:
    case UITARGET_PANEL:
    case UITARGET_TEXTPANEL:
      complete = !IsBufferEmpty(m_pstrTargetName) && !IsBufferEmpty(m_pstrTargetSource);
      break;
    case UITARGET_POPUPWINDOW:
      complete = !IsBufferEmpty(m_pstrTargetSource);
      break;
    case UITARGET_CONTROLATTRIBUTE:
      complete = !IsBufferEmpty(m_pstrTargetControlAttribute);
      break;
    default:
      break;
  }
  if (!complete) return false;
  // A handler that answers nonzero has taken over the job, so the built-in action is skipped, yet
  // the click still counts as used.
  if (Notify(UINOTIFY_TARGETACTION, m_byTargetType, 0)) return true;
  switch (m_byTargetType) {
    case UITARGET_FRAME:
      OnButtonTargetFrame();
      break;
    case UITARGET_PANEL:
      OnButtonTargetPanel();
      break;
    case UITARGET_TEXTPANEL:
      OnButtonTargetTextPanel();
      break;
    case UITARGET_POPUPWINDOW:
      OnButtonTargetPopupWindow();
      break;
    // Only the control attribute type can get here, since the first switch left complete false for
    // types without a case.
    default:
      OnButtonTargetControlAttribute();
      break;
  }
  return true;
}

// The search starts at the root control, so the target may sit anywhere in the layout, not just
// near the button. Callers must expect nullptr.
CControlUI* CButtonUI::FindTargetControl() const {
  CControlUI* root = m_pManager ? m_pManager->GetRootControl() : nullptr;
  if (!root) return nullptr;
  return root->FindControl(CPaintManager::__FindControlFromName, m_pstrTargetName, 0);
}

namespace {

// Reloading a panel destroys its children; a button inside it would be freed during its own click.
bool HoldsButton(const CControlUI* target, const CControlUI* button) {
  // The walk starts at the button itself and climbs to the top, so a target at any depth above the
  // button is found.
  for (const CControlUI* control = button; control; control = control->GetParent())
    if (control == target) return true;
  return false;
}

}  // namespace

void CButtonUI::OnButtonTargetFrame() {
  CControlUI* found = FindTargetControl();
  auto* frame = found ? static_cast<CFramePanelUI*>(found->GetInterface(L"FramePanel")) : nullptr;
  if (!frame || HoldsButton(frame, this)) return;
  // The handler gets the frame and the source name and can do the reload itself. The done
  // notification below goes out in both cases.
  if (!Notify(UINOTIFY_TARGETFRAME, reinterpret_cast<WPARAM>(frame),
              reinterpret_cast<LPARAM>(m_pstrTargetSource))) {
    // The old children and local resources go before the new source is loaded, so nothing of the
    // old page mixes with the new one. InitChild and the layout pass need the new children and
    // therefore come last.
    frame->RemoveAll(true);
    frame->RemoveLocalResources();
    frame->SetSourceFile(m_pstrTargetSource);
    frame->LoadFromSourceFile(true);
    frame->InitChild();
    frame->UpdateControlPos(true);
  }
  Notify(UINOTIFY_TARGETFRAMEDONE, reinterpret_cast<WPARAM>(frame), 0);
}

void CButtonUI::OnButtonTargetPanel() {
  CControlUI* found = FindTargetControl();
  // A control that is no panel cannot take an include file.
  auto* panel = found ? static_cast<CPanelUI*>(found->GetInterface(L"Panel")) : nullptr;
  if (!panel || HoldsButton(panel, this)) return;
  if (!Notify(UINOTIFY_TARGETPANEL, reinterpret_cast<WPARAM>(panel),
              reinterpret_cast<LPARAM>(m_pstrTargetSource))) {
    // The include name is recorded only after a successful load, so a failed one does not replace
    // the recorded name. The layout is refreshed either way.
    if (panel->LoadFromIncludeFile(m_pstrTargetSource)) {
      panel->SetIncludeFile(m_pstrTargetSource);
      panel->InitChild();
    }
    panel->UpdateControlPos(true);
  }
  Notify(UINOTIFY_TARGETPANELDONE, reinterpret_cast<WPARAM>(panel), 0);
}

void CButtonUI::OnButtonTargetTextPanel() {
  CControlUI* found = FindTargetControl();
  if (!found) return;
  ITextEntryUI* entry = InterfaceOf<ITextEntryUI>(found, L"ITextEntry");
  // Offering the text interface is not enough; the control must also accept a file as its content.
  // Otherwise the click ends here without a notification.
  if (!entry || !entry->IsTextFileTarget()) return;
  CControlUI* target = found;
  if (!Notify(UINOTIFY_TARGETTEXT, reinterpret_cast<WPARAM>(target),
              reinterpret_cast<LPARAM>(m_pstrTargetSource))) {
    entry->LoadTextFile(m_pstrTargetSource, m_byTargetEncode);
    target->Invalidate();
  }
  Notify(UINOTIFY_TARGETTEXTDONE, reinterpret_cast<WPARAM>(target), 0);
}

void CButtonUI::OnButtonTargetPopupWindow() {}

// ---- control attribute entries ----

CControlUI* CButtonUI::FindAttributeHolder(const wchar_t* parentName, bool nameMapNeedsRoot) const {
  if (IsBufferEmpty(parentName)) return m_pParent;
  if (CPanelUI* ancestor = GetParent(parentName)) return ancestor;
  if (m_pManager && (!nameMapNeedsRoot || m_pManager->GetRootControl())) {
    if (CControlUI* mapped = m_pManager->FindControlFromNameHash(parentName)) return mapped;
  }
  return m_pParent;
}

namespace {

// "@control:attribute": the control by the name map, else under the root, and the attribute part.
CControlUI* ResolveReference(CPaintManager* manager, const wchar_t* reference, CKivString& attribute) {
  // For "@edit1:text" the name is "edit1" and the attribute "text". The first character is skipped
  // unchecked, so callers must pass only references that begin with "@".
  const wchar_t* colon = ::wcschr(reference, L':');
  if (!colon || !manager) return nullptr;
  const CKivString name(reference + 1, int(colon - reference - 1));
  attribute = colon + 1;
  CControlUI* control = manager->FindControlFromNameHash(name.GetData());
  if (!control && manager->GetRootControl())
    control = manager->GetRootControl()->GetControlByName(name.GetData());
  return control;
}

}  // namespace

// The source value is read first, then the list is worked through entry by entry: find the target,
// read its current value, compute the new text and write it. Entries are parted by ";" and look
// like "name", "name=+5", "name=-5" or "name=!".
void CButtonUI::OnButtonTargetControlAttribute() {
  tagUIXVALUE source;
  if (!IsBufferEmpty(m_pstrTargetSourceAttribute)) {
    const wchar_t* name = m_pstrTargetSourceAttribute;
    bool read = false;
    if (name[0] != L'@') {
      read = GetControlAttributeValue(name, &source);
    } else {
      CControlUI* holder = FindAttributeHolder(m_pstrTargetSourceParent, false);
      // The holder is offered the whole "@" name first; only if it has no answer is the name split
      // into control and attribute.
      read = holder && holder->GetControlAttributeValue(name, &source);
      if (!read) {
        CKivString attribute;
        CControlUI* control = ResolveReference(m_pManager, name, attribute);
        read = control && control->GetControlAttributeValue(attribute.GetData(), &source);
      }
    }
    // A source that is named but cannot be read ends the job before anything is written.
    if (!read || source.type == XVALUE_NONE) return;
  }

  const CKivString list(m_pstrTargetControlAttribute);
  // The operator and value outlive an entry, so one without "=" reuses them. With a at 1 and b at
  // 10, "a=+5;b" sets a to 6, keeps "6" as the value, and then sets b to 16.
  wchar_t op = 0;
  CKivString valueText;
  const wchar_t* entry = list.GetData();
  // An empty entry ends the list just as its end does: in "a=+1;;b=+1" only a is changed.
  while (entry && *entry && *entry != L';') {
    const wchar_t* end = ::wcschr(entry, L';');
    const CKivString text(entry, end ? int(end - entry) : int(::wcslen(entry)));
    entry = end ? end + 1 : nullptr;

    CKivString name = text;
    const wchar_t* equals = ::wcschr(text.GetData() + 1, L'=');
    if (equals) {
      name = CKivString(text.GetData(), int(equals - text.GetData()));
      const wchar_t* rest = equals + 1;
      // The operator counts only directly after "=". So "x=-5" means subtract 5, not set to minus
      // five.
      op = (*rest == L'+' || *rest == L'-' || *rest == L'!') ? *rest++ : 0;
      valueText = TrimBlanks(rest);
    }

    CControlUI* target = this;
    CKivString attribute = name;
    tagUIXVALUE current;
    bool answered = false;
    if (name.GetData()[0] == L'@') {
      CControlUI* holder = FindAttributeHolder(m_pstrTargetControlParent, true);
      answered = holder && holder->GetControlAttributeValue(name.GetData(), &current);
      if (answered) {
        // The attribute keeps its full "@" name here, because that is the name the holder answered
        // to.
        target = holder;
      } else {
        target = ResolveReference(m_pManager, name.GetData(), attribute);
        answered = target && target->GetControlAttributeValue(attribute.GetData(), &current);
      }
    } else {
      answered = GetControlAttributeValue(name.GetData(), &current);
    }
    // An unreadable target ends the whole list, not just this entry; changes written by earlier
    // entries stay.
    if (!answered || current.type == XVALUE_NONE) return;

    CKivString newText;
    if (op == 0) {
      if (source.text.IsEmpty()) continue;
      newText = source.text;
    } else if (op == L'!') {
      // A boolean source decides the toggle ahead of the target's own value; if neither is
      // boolean, the entry is skipped.
      const tagUIXVALUE* flag = source.type == XVALUE_BOOL    ? &source
                                : current.type == XVALUE_BOOL ? &current
                                                              : nullptr;
      if (!flag) continue;
      newText = CKivString::GetBoolValue(flag->text.GetData()) ? L"false" : L"true";
      valueText = newText;
    } else {
      uint32_t operand = 0;
      // A number written in the entry wins over the source attribute. A source that is neither a
      // signed nor an unsigned kind counts as 0.
      if (!valueText.IsEmpty()) {
        operand = ReadSigned(valueText.GetData());
      } else {
        if (source.text.IsEmpty()) continue;
        operand = IsSignedKind(source.type)     ? ReadSigned(source.text.GetData())
                  : IsUnsignedKind(source.type) ? ReadUnsigned(source.text.GetData())
                                                : 0;
      }
      // The target's type picks the arithmetic: 3 minus 5 gives -2 for a signed value, but stops
      // at 0 for an unsigned one.
      if (IsSignedKind(current.type)) {
        const uint32_t now = ReadSigned(current.text.GetData());
        newText.Format(L"%d", int32_t(op == L'+' ? now + operand : now - operand));
      } else if (IsUnsignedKind(current.type)) {
        const uint32_t now = ReadUnsigned(current.text.GetData());
        newText.Format(L"%u", op == L'+' ? now + operand : operand > now ? 0u : now - operand);
      } else {
        continue;
      }
      valueText = newText;
    }
    target->SetControlAttribute(attribute.GetData(), newText.GetData());
    target->UpdateParentPos(true);
  }
}

}  // namespace KivLib
