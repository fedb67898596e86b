// The self-drawn multi-line text box; see the text-entry stand-in for the part built so far.
#pragma once

#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CTextBoxUI : public CTextEntryStandIn<CPanelUI> {
 public:
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"TextBox" : CPanelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    return name && ::wcscmp(name, L"TextBox") == 0 ? this : CPanelUI::GetInterface(name);
  }
  UINT GetClassID() const override { return 90; }
  bool IsClassID(UINT id) const override { return id == 90; }
  void InsertText(const wchar_t* text, int length = -1) { RecordInsert(text, length); }
};

}  // namespace KivLib
