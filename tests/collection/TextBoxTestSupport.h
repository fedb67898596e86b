// Shared by the text box tests: a fixed-width measurer, a box that opens its protected positions
// to the tests, and readers of its paragraphs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ScrollBarUI.h"

namespace kivtest {

// Every character is 10 pixels wide and 16 high.
class FixedMeasurer : public KivLib::ITextBoxMeasurer {
 public:
  SIZE MeasureText(HDC, HFONT, const wchar_t*, int count, UINT, DRAWTEXTPARAMS*) override {
    return {count > 0 ? 10 * count : 0, 16};
  }
  bool GetFontMetrics(HDC, KivLib::CKivFont*, TEXTMETRICW& metrics) override {
    metrics = {};
    metrics.tmHeight = 16;
    metrics.tmAveCharWidth = 10;
    metrics.tmMaxCharWidth = 10;
    return true;
  }
};

inline FixedMeasurer& Fixed() {
  static FixedMeasurer measurer;
  return measurer;
}

class TestBox : public KivLib::CTextBoxUI {
 public:
  using CTextBoxUI::DeleteText;
  using CTextBoxUI::GetClosestCharacter;
  using CTextBoxUI::GetClosestLine;
  using CTextBoxUI::InsertText;
  using CTextBoxUI::OnLButtonDown;
  using CTextBoxUI::OnMouseDoubleClick;
  using CTextBoxUI::RefreshCaretRect;
  using CTextBoxUI::RefreshScrollXPos;
  using CTextBoxUI::RefreshScrollYPos;
  using CTextBoxUI::SetSelEnd;
  using CTextBoxUI::SetSelStart;

  // A box laid out by the fixed measurer, width x height with the default padding of 3.
  explicit TestBox(int width = 1000, int height = 200) {
    SetMeasurer(&Fixed());
    OnUINotify += &CountNotify;
    SetRect(RECT{0, 0, width, height});
  }

  // Caret and anchor at character offsets.
  void Select(int anchorParagraph, int anchorOffset, int caretParagraph, int caretOffset) {
    KivLib::tagTEXTCHARPOS anchor{}, caret{};
    GetCharacterPosition(anchorParagraph, anchorOffset, &anchor);
    GetCharacterPosition(caretParagraph, caretOffset, &caret);
    SetSelStart(&anchor);
    SetSelEnd(&caret);
  }
  void PutCaret(int paragraph, int offset) { Select(paragraph, offset, paragraph, offset); }

  std::vector<std::wstring> Paragraphs() const {
    std::vector<std::wstring> out;
    for (int i = 0; i < GetParaCount(); ++i) {
      const KivLib::tagTEXTPARAGRAPH* p = GetPara(i);
      out.emplace_back(p->text ? std::wstring(p->text, p->length) : std::wstring());
    }
    return out;
  }
  // The caret as (paragraph, offset in the paragraph).
  std::pair<int, int> Caret() const {
    return {GetSelEndPos().paragraph, GetCharIndexInParagraph(&GetSelEndPos())};
  }

  static int s_changes;

 private:
  static bool CountNotify(void* param) {
    if (static_cast<KivLib::tagUINOTIFY*>(param)->code == KivLib::UINOTIFY_TEXTCHANGED) ++s_changes;
    return false;
  }
};

inline int TestBox::s_changes = 0;

// Shift held or released for the Shift rule, which reads the thread's keyboard state.
inline void SetShift(bool down) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

}  // namespace kivtest
