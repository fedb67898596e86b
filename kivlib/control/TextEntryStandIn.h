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
  // Until the text controls read files, a load only records its file and encode type.
  bool LoadFromTextFile(const wchar_t* file, BYTE encode) {
    m_strLoadedFile = file ? file : L"";
    m_byLoadedEncode = encode;
    ++m_nLoadCount;
    return true;
  }
  const CKivString& GetLoadedFile() const { return m_strLoadedFile; }
  BYTE GetLoadedEncode() const { return m_byLoadedEncode; }
  int GetLoadCount() const { return m_nLoadCount; }

 protected:
  void RecordInsert(const wchar_t* text, int length) {
    if (!text) return;
    m_strInserted += length < 0 ? CKivString(text) : CKivString(text, length);
  }

  bool m_bWantTab = false;
  CKivString m_strInserted;
  CKivString m_strLoadedFile;
  BYTE m_byLoadedEncode = 0;
  int m_nLoadCount = 0;
};

}  // namespace KivLib
