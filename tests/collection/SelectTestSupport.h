// Shared by the select tests: a select beside a label "lbl" in a horizontal panel on standalone
// managers, a recorder of the notifications that reach the paint manager, and items that count
// how many of them are alive.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "collection/ListTestSupport.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/SelectDropBoxUI.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "support/TestText.h"

namespace kivtest {

// A label item that counts the live ones, to show that items are freed exactly once.
class CountedItem : public KivLib::CListLabelItemUI {
 public:
  explicit CountedItem(const wchar_t* text) {
    SetText(text);
    ++s_live;
  }
  ~CountedItem() override { --s_live; }
  static int s_live;
};
inline int CountedItem::s_live = 0;

class SelectFixture : public testing::Test {
 protected:
  SelectFixture() {
    root = new KivLib::CHorizPanelUI;
    root->SetManager(&paint, &resources);
    select = new KivLib::CSelectUI;
    root->Add(select);
    label = new KivLib::CLabelUI;
    label->SetName(L"lbl");
    root->Add(label);
    paint.AddNotifier(&recorder);
  }
  ~SelectFixture() override {
    paint.RemoveNotifier(&recorder);
    delete root;
  }
  // Label items with the texts as both text and user data.
  void AddItems(std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* text : texts) ASSERT_NE(select->AddItem(text, text), nullptr);
  }
  KivLib::CControlUI* Item(int position) { return select->GetItemAt(position); }
  std::vector<Note> Selections() const { return recorder.Of({KivLib::UINOTIFY_ITEMSELECT}); }
  KivLib::CEditBoxUI* EditBox() { return select->GetLabel() ? select->GetLabel()->GetEditBox() : nullptr; }

  KivLib::CPaintManager paint;
  KivLib::CResourceManager resources;
  NoteRecorder recorder;
  KivLib::CHorizPanelUI* root = nullptr;
  KivLib::CSelectUI* select = nullptr;
  KivLib::CLabelUI* label = nullptr;
};

inline Note Selected(WPARAM now, LPARAM before) {
  return {KivLib::UINOTIFY_ITEMSELECT, nullptr, now, before};
}

}  // namespace kivtest
