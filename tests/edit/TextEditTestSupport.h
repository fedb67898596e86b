// Shared by the text editor tests: an editor laid out by the fixed-width measurer (10 pixels a
// character, 16 high) that counts its 614 notifications, and readers of its lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "collection/TextBoxTestSupport.h"
#include "kivlib/edit/TextEditUI.h"

namespace kivtest {

class TestEditor : public KivLib::CTextEditUI {
 public:
  // Width x height at the origin, with the default text padding of 3.
  explicit TestEditor(int width = 1000, int height = 200) {
    SetMeasurer(&Fixed());
    OnUINotify += &CountNotify;
    SetRect(RECT{0, 0, width, height});
    s_changes = 0;
  }

  std::vector<std::wstring> Lines() const {
    std::vector<std::wstring> out;
    for (int i = 0; i < GetLineCount(); ++i) out.emplace_back(GetLineText(i).GetData());
    return out;
  }
  // Caret and anchor at (line, character), with x and y measured.
  void Select(int anchorLine, int anchorCharacter, int caretLine, int caretCharacter) {
    KivLib::tagTEXTEDITCHARPOS anchor{}, caret{};
    GetCharacterPosition(anchorCharacter, anchorLine, &anchor);
    GetCharacterPosition(caretCharacter, caretLine, &caret);
    SetSelStart(anchor);
    SetSelEnd(caret);
  }
  void PutCaret(int line, int character) { Select(line, character, line, character); }
  std::pair<int, int> Caret() const { return {GetCaretCharPos().line, GetCaretCharPos().character}; }
  std::pair<int, int> Anchor() const { return {GetAnchorCharPos().line, GetAnchorCharPos().character}; }

  static int s_changes;

 private:
  static bool CountNotify(void* param) {
    if (static_cast<KivLib::tagUINOTIFY*>(param)->code == KivLib::UINOTIFY_TEXTCHANGED) ++s_changes;
    return false;
  }
};

inline int TestEditor::s_changes = 0;

inline KivLib::tagUIEVENT KeyEvent(int type, wchar_t key, WORD keyState = 0) {
  KivLib::tagUIEVENT event = {};
  event.type = type;
  event.key = key;
  event.keyState = keyState;
  return event;
}

}  // namespace kivtest
