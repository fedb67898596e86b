// The single-line edit box, so far the part that other controls drive: its text, padding and
// colour, the inner tip, selecting all of its text, and the user-edit path that reports 614.
// Keyboard, caret and painting come with the full edit box.
#pragma once

#include <cwchar>

#include "kivlib/basic/LabelUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/TextEntryStandIn.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

class CEditBoxUI : public CTextEntryStandIn<CLabelUI>, public ITextEntryUI, public IEditBoxUI {
 public:
  CEditBoxUI() {
    m_rcTextPadding = {4, 2, 4, 2};
    EnableMouse(true);
  }

  bool IsClassID(UINT id) const override { return id == UICLASSID_EDITBOX; }
  UINT GetClassID() const override { return UICLASSID_EDITBOX; }
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"EditBox" : CLabelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
    if (name && ::wcscmp(name, L"IEditBox") == 0) return static_cast<IEditBoxUI*>(this);
    return name && ::wcscmp(name, L"EditBox") == 0 ? this : CLabelUI::GetInterface(name);
  }
  UINT GetFlags() const override {
    return IsEnabled() ? UINT(UIFLAG_TABSTOP | UIFLAG_SETCURSOR | UIFLAG_CARET) : UINT(UIFLAG_BASE);
  }
  // The tooltip text is drawn inside the box instead while the inner tooltip is on.
  bool HasToolTip() const override { return !m_bInnerToolTip && CLabelUI::HasToolTip(); }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    static const tagATTRIBUTEROW<CEditBoxUI> kRows[] = {
        {L"innertooltip",
         [](CEditBoxUI& e, const wchar_t* v) { e.EnableInnerToolTip(CKivString::GetBoolValue(v)); }},
        {L"innertiptextclear",
         [](CEditBoxUI& e, const wchar_t* v) { e.EnableInnerTipFocusClear(CKivString::GetBoolValue(v)); }},
        {L"innertiptextcolor",
         [](CEditBoxUI& e, const wchar_t* v) { e.SetInnerTipTextColor(CKivString::GetColorValue(v)); }},
    };
    return ApplyAttributeRow(kRows, *this, name, value) || CLabelUI::SetAttribute(name, value);
  }

  void EnableInnerToolTip(bool enable) override { m_bInnerToolTip = enable; }
  void EnableInnerTipFocusClear(bool enable) override { m_bInnerTipFocusClear = enable; }
  void SelectAllText() override { SetSelPos(0, GetTextLength()); }
  using CLabelUI::SetTextPadding;
  void SetTextPadding(RECT padding) override { CLabelUI::SetTextPadding(padding); }
  void SetTextColor(DWORD color) override { CLabelUI::SetTextColor(color); }

  // The edit box passes the Tab key on and loads no files; it takes what the input method composed.
  bool IsTabKept() const override { return false; }
  bool InsertInputText(const wchar_t* text) override {
    InsertText(text);
    return true;
  }
  bool IsTextFileTarget() const override { return false; }
  bool LoadTextFile(const wchar_t*, BYTE) override { return false; }
  // Every user edit ends here: the new text, the modified flag and 614.
  virtual void UpdateText(const wchar_t* text) {
    SetText(text);
    m_bModify = true;
    Notify(UINOTIFY_TEXTCHANGED, 0, 0);
  }
  virtual bool HasSelection() const { return m_nAnchor != m_nCaret; }
  // A negative index leaves that end where it is.
  virtual void SetSelPos(int anchor, int caret) {
    if (anchor >= 0) m_nAnchor = anchor;
    if (caret >= 0) m_nCaret = caret;
  }

  void InsertText(const wchar_t* text) {
    if (!IsBufferEmpty(text)) RecordInsert(text, -1);
  }
  bool IsInnerToolTip() const { return m_bInnerToolTip; }
  bool IsInnerTipFocusClear() const { return m_bInnerTipFocusClear; }
  DWORD GetInnerTipTextColor() const { return m_dwInnerTipTextColor; }
  void SetInnerTipTextColor(DWORD color) override { m_dwInnerTipTextColor = color; }
  // The colour of selected text; kept until the box paints a selection.
  DWORD GetSelTextColor() const { return m_dwSelTextColor; }
  void SetSelTextColor(DWORD color) { m_dwSelTextColor = color; }
  bool IsModify() const { return m_bModify; }
  void SetModify(bool modify) { m_bModify = modify; }
  int GetSelStart() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
  int GetSelEnd() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }

 private:
  bool m_bModify = false;
  bool m_bInnerToolTip = false;
  bool m_bInnerTipFocusClear = true;
  DWORD m_dwInnerTipTextColor = 0;
  DWORD m_dwSelTextColor = 0;
  int m_nCaret = 0;
  int m_nAnchor = 0;
};

}  // namespace KivLib
