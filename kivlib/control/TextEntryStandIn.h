// The part of the text-entry controls that the paint manager uses: whether a control takes the
// Tab key itself, and text insertion. Each control keeps what it was asked to insert.
#pragma once

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// Shared by the stand-ins until each control has its own editing.
template <class Base>
class CTextEntryStandIn : public Base {
 public:
  bool IsWantTab() const { return m_bWantTab; }
  void SetWantTab(bool want) { m_bWantTab = want; }
  const CKivString& GetInsertedText() const { return m_strInserted; }

 protected:
  void RecordInsert(const wchar_t* text, int length) {
    if (!text) return;
    m_strInserted += length < 0 ? CKivString(text) : CKivString(text, length);
  }

  bool m_bWantTab = false;
  CKivString m_strInserted;
};

}  // namespace KivLib
