// The windowless rich edit host; see TextEntryStandIn.h for the part built so far.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CRichEditUI : public CTextEntryStandIn<CPanelUI>, public IUIMessageFilter, public ITextEntryUI {
 public:
  ~CRichEditUI() override {
    if (CPaintManager* manager = GetPaintManager()) manager->RemoveMessageFilter(this);
  }
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"RichEdit" : CPanelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
    return name && ::wcscmp(name, L"RichEdit") == 0 ? this : CPanelUI::GetInterface(name);
  }
  UINT GetClassID() const override { return UICLASSID_RICHEDIT; }
  bool IsClassID(UINT id) const override { return id == UICLASSID_RICHEDIT; }
  void InsertText(const wchar_t* text) { RecordInsert(text, -1); }
  // The rich edit keeps Tab when asked to; composed text and text files reach it another way.
  bool IsTabKept() const override { return IsWantTab(); }
  bool InsertInputText(const wchar_t*) override { return false; }
  bool IsTextFileTarget() const override { return false; }
  bool LoadTextFile(const wchar_t*, BYTE) override { return false; }
  LRESULT MessageHandler(UINT, WPARAM, LPARAM, bool& handled) override {
    handled = false;
    return 0;
  }
};

}  // namespace KivLib
