// The self-drawn text editor; see TextEntryStandIn.h for the part built so far.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/TextEntryStandIn.h"

namespace KivLib {

class CTextEditUI : public CTextEntryStandIn<CPanelUI>, public ITextEntryUI {
 public:
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"TextEdit" : CPanelUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
    return name && ::wcscmp(name, L"TextEdit") == 0 ? this : CPanelUI::GetInterface(name);
  }
  UINT GetClassID() const override { return UICLASSID_TEXTEDIT; }
  bool IsClassID(UINT id) const override { return id == UICLASSID_TEXTEDIT; }
  void InsertLineText(int, int, const wchar_t* text) { RecordInsert(text, -1); }
  bool IsTabKept() const override { return IsWantTab(); }
  bool InsertInputText(const wchar_t* text) override {
    InsertLineText(-1, -1, text);
    return true;
  }
  bool IsTextFileTarget() const override { return true; }
  bool LoadTextFile(const wchar_t* file, BYTE encode) override { return LoadFromTextFile(file, encode); }
};

}  // namespace KivLib
