// The file picker's change of another control's attribute after a new path: a source value read
// somewhere in the layout, and a target attribute set to it, negated, or moved by a number.
#include <cstdlib>
#include <cwchar>

#include "kivlib/control/PanelUI.h"
#include "kivlib/edit/FileUI.h"

namespace KivLib {

namespace {

struct AtReading {
  CControlUI* control = nullptr;
  CKivString attribute;
  tagUIXVALUE value;
};

bool IsSignedKind(unsigned char type) { return type == XVALUE_INT || type == XVALUE_TEXT; }
bool IsUnsignedKind(unsigned char type) { return type == XVALUE_UINT || type == XVALUE_DWORD; }

CKivString Decimal(long long value) { return CKivString::GetString(int(value)); }

}  // namespace

// Reads @control:attribute from the container the parent name gives, or from the named control.
static bool ReadAt(CFileUI& picker, const wchar_t* text, const wchar_t* parentName, AtReading& out) {
  CControlUI* container = CKivBaseClass::IsBufferEmpty(parentName) ? picker.GetParent() : picker.GetParent(parentName);
  CPaintManager* manager = picker.GetPaintManager();
  if (!container && manager && !CKivBaseClass::IsBufferEmpty(parentName)) container = manager->FindControlFromNameHash(parentName);
  if (!container) container = picker.GetParent();
  if (!container) return false;
  if (container->GetControlAttributeValue(text, &out.value)) {
    out.control = container;
    out.attribute = text;
    return out.value.type != XVALUE_NONE;
  }
  const wchar_t* colon = ::wcschr(text, L':');
  if (!colon) return false;
  const CKivString name(text + 1, int(colon - text - 1));
  CControlUI* control = manager ? manager->FindControlFromNameHash(name.GetData()) : nullptr;
  if (!control && manager && manager->GetRootControl())
    control = manager->GetRootControl()->GetControlByName(name.GetData());
  if (!control) return false;
  out.attribute = colon + 1;
  if (!control->GetControlAttributeValue(out.attribute.GetData(), &out.value)) return false;
  out.control = control;
  return out.value.type != XVALUE_NONE;
}

void CFileUI::OnChangeTargetControlAttribute() {
  // 1. The source value; none at all is allowed and leaves type 0.
  tagUIXVALUE source;
  if (!IsBufferEmpty(m_pstrSourceAttribute)) {
    if (m_pstrSourceAttribute[0] != L'@') {
      if (!GetControlAttributeValue(m_pstrSourceAttribute, &source) || source.type == XVALUE_NONE) return;
    } else {
      AtReading reading;
      if (!ReadAt(*this, m_pstrSourceAttribute, m_pstrSourceParent, reading)) return;
      source.type = reading.value.type;
      source.text = reading.value.text;
    }
  }
  // 2. The target: name, name=operand or name=op operand, split at a first "=" past index 0.
  if (IsBufferEmpty(m_pstrTargetAttribute)) return;
  const CKivString assignment(m_pstrTargetAttribute);
  const int equals = assignment.Find(L'=');
  CKivString name = equals >= 1 ? assignment.Left(equals) : assignment;
  CKivString rest = equals >= 1 ? assignment.Mid(equals + 1) : CKivString();
  wchar_t op = 0;
  if (rest.GetLength() > 0 && (rest[0] == L'!' || rest[0] == L'+' || rest[0] == L'-')) {
    op = rest[0];
    rest = rest.Mid(1);
  }
  rest.Trim();
  const CKivString operand = rest;
  // 3. The target control and its current value.
  CControlUI* target = this;
  tagUIXVALUE current;
  if (name.GetLength() > 0 && name[0] == L'@') {
    AtReading reading;
    if (!ReadAt(*this, name.GetData(), m_pstrTargetParent, reading)) return;
    target = reading.control;
    name = reading.attribute;
    current.type = reading.value.type;
    current.text = reading.value.text;
  } else if (!GetControlAttributeValue(name.GetData(), &current)) {
    return;
  }
  if (current.type == XVALUE_NONE) return;
  // 4. The new value.
  CKivString value;
  if (op == 0) {
    if (source.text.IsEmpty()) return;
    value = source.text;
  } else if (op == L'!') {
    bool flag;
    if (source.type == XVALUE_BOOL)
      flag = CKivString::GetBoolValue(source.text.GetData());
    else if (current.type == XVALUE_BOOL)
      flag = CKivString::GetBoolValue(current.text.GetData());
    else
      return;
    value = flag ? L"false" : L"true";
  } else {
    long long n = 0;
    if (!operand.IsEmpty()) {
      n = ::wcstol(operand.GetData(), nullptr, 10);
    } else {
      if (source.text.IsEmpty()) return;
      if (IsSignedKind(source.type))
        n = ::wcstol(source.text.GetData(), nullptr, 10);
      else if (IsUnsignedKind(source.type))
        n = ::wcstoul(source.text.GetData(), nullptr, 10);
    }
    if (op == L'-') n = -n;
    if (IsSignedKind(current.type)) {
      value = Decimal(::wcstol(current.text.GetData(), nullptr, 10) + n);
    } else if (IsUnsignedKind(current.type)) {
      const long long moved = (long long)::wcstoul(current.text.GetData(), nullptr, 10) + n;
      value = Decimal(moved < 0 ? 0 : moved);
    } else {
      return;
    }
  }
  // 5. Set it and lay the target out again.
  target->SetControlAttribute(name.GetData(), value.GetData());
  target->UpdateParentPos(true);
}

}  // namespace KivLib
