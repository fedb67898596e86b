// The edit box's part that other controls drive: the factory row, the user-edit path with its 614,
// selecting all of the text, and the inner tip that replaces the floating tooltip.
#include <gtest/gtest.h>

#include "collection/ListTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/EditBoxUI.h"
#include "support/TestText.h"

using namespace KivLib;

namespace {

// Checks an edit box that has no window: each test makes its own boxes, changes them through
// public calls and compares what the getters return. Only the user-edit test gives its box a paint
// manager, because the recorder hears the notes through it. The factory test holds the object made
// by name and the one made by id 23 to the same expectations.
TEST(EditBox, FactoryMakesItByNameAndClassId) {
  CResourceManager resources;
  for (CControlUI* made : {resources.CreateControlUI(L"EditBox"), resources.CreateControlUI(23u)}) {
    ASSERT_NE(made, nullptr);
    auto* edit = static_cast<CEditBoxUI*>(made->GetInterface(L"EditBox"));
    EXPECT_EQ(static_cast<CControlUI*>(edit), made);
    EXPECT_TRUE(made->IsClassID(23));
    EXPECT_EQ(kivtest::Text(made->GetClass(1)), L"Label");
    EXPECT_EQ(kivtest::Text(made->GetClass(2)), L"Control");
    EXPECT_EQ(made->GetClass(3), nullptr);
    EXPECT_EQ(made->GetFlags(), 0x13u);
    made->Enable(false);
    // Disabling replaces the whole value: 0x13 is 0x10 + 2 + 1, and none of these bits is left in
    // 4.
    EXPECT_EQ(made->GetFlags(), 4u);
    delete made;
  }
}

TEST(EditBox, UpdateTextIsTheUserEditPath) {
  CPaintManager paint;
  CResourceManager resources;
  kivtest::NoteRecorder recorder;
  paint.AddNotifier(&recorder);
  CEditBoxUI edit;
  edit.SetManager(&paint, &resources);
  edit.SetText(L"set by code");
  EXPECT_FALSE(edit.IsModify());
  EXPECT_TRUE(recorder.Of({UINOTIFY_TEXTCHANGED}).empty());
  edit.UpdateText(L"typed");
  EXPECT_EQ(kivtest::Text(edit.GetText()), L"typed");
  EXPECT_TRUE(edit.IsModify());
  EXPECT_EQ(recorder.Of({UINOTIFY_TEXTCHANGED}),
            (std::vector<kivtest::Note>{{UINOTIFY_TEXTCHANGED, &edit, 0, 0}}));
  // The recorder is destroyed before the paint manager, which was declared first, so it must leave
  // the list while both exist.
  paint.RemoveNotifier(&recorder);

  EXPECT_FALSE(edit.HasSelection());
  edit.SelectAllText();
  EXPECT_EQ(edit.GetSelStart(), 0);
  // The end is one past the last character: "typed" fills positions 0 to 4.
  EXPECT_EQ(edit.GetSelEnd(), 5);
}

TEST(EditBox, InnerTipTakesThePlaceOfTheTooltip) {
  CEditBoxUI edit;
  edit.SetToolTipText(L"hint");
  EXPECT_TRUE(edit.HasToolTip());
  EXPECT_TRUE(edit.SetAttribute(L"innertooltip", L"true"));
  EXPECT_TRUE(edit.SetAttribute(L"innertiptextcolor", L"#FF102030"));
  EXPECT_TRUE(edit.SetAttribute(L"innertiptextclear", L"false"));
  EXPECT_FALSE(edit.HasToolTip());
  EXPECT_EQ(edit.GetInnerTipTextColor(), 0xFF102030u);
  EXPECT_FALSE(edit.IsInnerTipFocusClear());
  const RECT padding = edit.GetTextPadding();
  EXPECT_EQ((std::vector<LONG>{padding.left, padding.top, padding.right, padding.bottom}),
            (std::vector<LONG>{4, 2, 4, 2}));
}

}  // namespace
