/*
 * Checks how styles kept in a resource manager's tables reach a control. Tables are keyed by class
 * name, so the names a control gives in GetClass decide which styles it can find. The first tests
 * ask the manager directly and use StyledControl to catch the saved pairs; the later ones attach a
 * manager to a control, apply a style by name and read the result from the control's size. The
 * returned counts tell how many pairs took effect, with -1 when there was nothing to apply.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"

using namespace KivLib;

namespace {

// Returns "Btn", "Label", "Control" for its class levels and keeps every saved pair.
class StyledControl : public CControlUI {
 public:
  const wchar_t* GetClass(int level = 0) const override {
    // Level 0 is the most specific name; null past level 2 marks the end of the chain.
    static const wchar_t* const kLevels[] = {L"Btn", L"Label", L"Control"};
    return level >= 0 && level < 3 ? kLevels[level] : nullptr;
  }
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override {
    // A null value becomes an empty string, since a std::wstring must not be built from a null
    // pointer.
    saved.emplace_back(name, value ? value : L"");
    return true;
  }
  std::vector<std::pair<std::wstring, std::wstring>> saved;
};

class NamelessControl : public CControlUI {
 public:
  const wchar_t* GetClass(int) const override { return L""; }
};

CStyle* AddStyle(CResourceManager& manager, const wchar_t* table, const wchar_t* style) {
  // Looking first lets several styles share one table, as "only-label" and "both" do under Label.
  CStyleTable* found = manager.GetStyleTable(table, false);
  return (found ? found : manager.AddStyleTable(table))->Add(style);
}

}  // namespace

TEST(ResourceControlStyles, ClassTablesAreSearchedLevelByLevel) {
  CResourceManager manager;
  AddStyle(manager, L"Label", L"only-label")->Add(L"text", L"label");
  CStyle* labelBoth = AddStyle(manager, L"Label", L"both");
  // Label got its "both" first, but the control names Btn at level 0, so the Btn style must win.
  CStyle* btnBoth = AddStyle(manager, L"Btn", L"both");
  StyledControl control;
  ASSERT_NE(manager.GetStyle(&control, L"only-label", true), nullptr);
  EXPECT_EQ(manager.GetStyle(&control, L"only-label", true)->GetItem(0)->value, std::wstring(L"label"));
  EXPECT_EQ(manager.GetStyle(&control, L"both", true), btnBoth);
  EXPECT_NE(labelBoth, btnBoth);
  EXPECT_EQ(manager.GetStyle(&control, L"nowhere", true), nullptr);
  EXPECT_EQ(manager.GetStyle(static_cast<CControlUI*>(nullptr), L"both", true), nullptr);
}

TEST(ResourceControlStyles, TheClassDefaultStyleIsSavedInOrder) {
  CResourceManager parent;
  CResourceManager child;
  // The child has no tables of its own, so the defaults it finds below must come from the parent.
  child.SetParentManager(&parent);
  CStyle* defaults = parent.AddStyleTable(L"Btn")->GetDefaultStyle();
  defaults->Add(L"text", L"ok");
  defaults->Add(L"width", L"40");

  StyledControl control;
  EXPECT_EQ(child.SetControlDefaultStyle(&control), 2);
  ASSERT_EQ(control.saved.size(), 2u);
  EXPECT_EQ(control.saved[0], std::make_pair(std::wstring(L"text"), std::wstring(L"ok")));
  EXPECT_EQ(control.saved[1], std::make_pair(std::wstring(L"width"), std::wstring(L"40")));

  // Cut off from the parent, the child finds no Btn table and reports -1.
  child.EnableParentResource(false);
  EXPECT_EQ(child.SetControlDefaultStyle(&control), -1);
  EXPECT_EQ(parent.SetControlDefaultStyle(nullptr), -1);
  NamelessControl nameless;
  EXPECT_EQ(parent.SetControlDefaultStyle(&nameless), -1);
}

TEST(ControlStyles, AStyleAppliesItsPairsAndIsRemembered) {
  CResourceManager manager;
  CStyle* style = AddStyle(manager, L"Control", L"big");
  style->Add(L"width", L"70");
  // The control has no such attribute, so applying the style returns 1 for two pairs, while
  // SaveControlStyle below counts both.
  style->Add(L"nosuch", L"1");
  kivtest::RecordingControl control;
  EXPECT_EQ(control.SetControlStyle(L"big", nullptr), -1);
  control.SetManager(nullptr, &manager);
  EXPECT_EQ(control.SetControlStyle(L"big", nullptr), 1);
  EXPECT_EQ(control.GetFixedWidth(), 70);
  EXPECT_STREQ(control.GetStyleName(), L"big");
  // The attribute is accepted even though no style has that name.
  EXPECT_EQ(control.SetAttribute(L"style", L"missing"), true);
  EXPECT_EQ(control.SaveControlStyle(L"big", L"Control"), 2);
}

// A layout file may hold styles that name each other in a ring; applying one must end.
TEST(ControlStyles, StylesThatNameEachOtherInARingStillEnd) {
  CResourceManager manager;
  CStyle* self = AddStyle(manager, L"Control", L"self");
  self->Add(L"width", L"70");
  self->Add(L"style", L"self");
  CStyle* a = AddStyle(manager, L"Control", L"a");
  // The ring comes before the height, so a height of 30 shows that the rest of "a" is still
  // applied after the ring has been cut. The count stays 2, the pairs of "a" itself, however often
  // the ring was entered.
  a->Add(L"style", L"b");
  a->Add(L"height", L"30");
  AddStyle(manager, L"Control", L"b")->Add(L"style", L"a");
  kivtest::RecordingControl control;
  control.SetManager(nullptr, &manager);
  EXPECT_EQ(control.SetControlStyle(L"self", nullptr), 2);
  EXPECT_EQ(control.GetFixedWidth(), 70);
  EXPECT_EQ(control.SetControlStyle(L"a", nullptr), 2);
  EXPECT_EQ(control.GetFixedHeight(), 30);
  EXPECT_EQ(control.SaveControlStyle(L"self", nullptr), 2);
  // The depth is counted per application: a fresh one works as before.
  EXPECT_EQ(control.SetControlStyle(L"self", nullptr), 2);
}
