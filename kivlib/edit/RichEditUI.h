// The windowless rich edit host; see TextEntryStandIn.h for the part built so far.
#pragma once

#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CRichEditUI : public CTextEntryStandIn<CPanelUI>, public IUIMessageFilter {
 public:
  ~CRichEditUI() override {
    if (CPaintManager* manager = GetPaintManager()) manager->RemoveMessageFilter(this);
  }
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"RichEdit" : CPanelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    return name && ::wcscmp(name, L"RichEdit") == 0 ? this : CPanelUI::GetInterface(name);
  }
  UINT GetClassID() const override { return UICLASSID_RICHEDIT; }
  bool IsClassID(UINT id) const override { return id == UICLASSID_RICHEDIT; }
  void InsertText(const wchar_t* text) { RecordInsert(text, -1); }
  LRESULT MessageHandler(UINT, WPARAM, LPARAM, bool& handled) override {
    handled = false;
    return 0;
  }
};

}  // namespace KivLib
