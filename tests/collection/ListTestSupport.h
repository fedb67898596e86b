// Shared by the list tests: a list with managers and a recorder of the notifications that reach
// the paint manager, rows made of label items, and synthetic events.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "control/ControlTestSupport.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/core/ResourceManager.h"

namespace kivtest {

struct Note {
  UINT code;
  KivLib::CControlUI* sender;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Note& other) const {
    return code == other.code && wParam == other.wParam && lParam == other.lParam;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Note& note) {
  return out << "{" << note.code << ", " << note.wParam << ", " << note.lParam << "}";
}

// Answers every notification as handled: a control whose notify owner does not handle one sends
// it to the paint manager again from each level of the owner chain.
class NoteRecorder : public KivLib::IUINOTIFY {
 public:
  bool HandleNotify(KivLib::tagUINOTIFY& notify) override {
    notes.push_back({notify.code, notify.sender, notify.wParam, notify.lParam});
    return true;
  }
  // The recorded notes of the given codes, in order.
  std::vector<Note> Of(std::initializer_list<UINT> codes) const {
    std::vector<Note> out;
    for (const Note& note : notes)
      for (UINT code : codes)
        if (note.code == code) out.push_back(note);
    return out;
  }
  std::vector<Note> notes;
};

inline KivLib::tagUIEVENT MakeEvent(int type, POINT point = {}, WPARAM wParam = 0, wchar_t key = 0) {
  KivLib::tagUIEVENT event = {};
  event.type = type;
  event.point = point;
  event.wParam = wParam;
  event.key = key;
  return event;
}

// Sets the thread's key state as MapKeyState reads it; the destructor clears it again.
class KeyState {
 public:
  explicit KeyState(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    ::SetKeyboardState(state);
  }
  ~KeyState() {
    BYTE state[256] = {};
    ::SetKeyboardState(state);
  }
};

// A list of label rows on standalone managers, placed at (0, 0)-(200, 300).
class ListFixture : public testing::Test {
 protected:
  ListFixture() {
    list = new KivLib::CListUI;
    list->SetManager(&paint, &resources);
    paint.AddNotifier(&recorder);
  }
  ~ListFixture() override {
    paint.RemoveNotifier(&recorder);
    delete list;
  }
  // Appends count label rows, each with the item height of the list.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(list->Add(new KivLib::CListLabelItemUI));
  }
  KivLib::CListLabelItemUI* Row(int index) {
    return static_cast<KivLib::CListLabelItemUI*>(list->GetItemAt(index));
  }
  void Layout(RECT rect = {0, 0, 200, 300}) { list->SetRect(rect); }

  KivLib::CPaintManager paint;
  KivLib::CResourceManager resources;
  NoteRecorder recorder;
  KivLib::CListUI* list;
};

}  // namespace kivtest
