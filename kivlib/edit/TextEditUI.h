// The self-drawn text editor; see TextEntryStandIn.h for the part built so far.
#pragma once

#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CTextEditUI : public CTextEntryStandIn<CPanelUI> {
 public:
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"TextEdit" : CPanelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    return name && ::wcscmp(name, L"TextEdit") == 0 ? this : CPanelUI::GetInterface(name);
  }
  UINT GetClassID() const override { return UICLASSID_TEXTEDIT; }
  bool IsClassID(UINT id) const override { return id == UICLASSID_TEXTEDIT; }
  void InsertLineText(int, int, const wchar_t* text) { RecordInsert(text, -1); }
};

}  // namespace KivLib
