// The single-line edit box; see TextEntryStandIn.h for the part built so far.
#pragma once

#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CEditBoxUI : public CTextEntryStandIn<CControlUI> {
 public:
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"EditBox" : CControlUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    return name && ::wcscmp(name, L"EditBox") == 0 ? this : CControlUI::GetInterface(name);
  }
  UINT GetClassID() const override { return 23; }
  bool IsClassID(UINT id) const override { return id == 23; }
  void InsertText(const wchar_t* text) {
    if (!IsBufferEmpty(text)) RecordInsert(text, -1);
  }
};

}  // namespace KivLib
