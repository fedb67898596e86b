#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TextEditUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

// Answers the attributes it was given, each with its value kind, and records what is written.
class ValueControl : public CControlUI {
 public:
  // In the initialiser the outer name is the member and the inner one the parameter, which is
  // moved from. The name is set at once because buttons find their target by it.
  ValueControl(const wchar_t* name, std::map<std::wstring, std::pair<unsigned char, std::wstring>> values)
      : values(std::move(values)) {
    SetName(name);
  }
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override {
    // A null name goes straight to the base class, since a std::wstring key cannot be made from
    // null.
    auto it = name ? values.find(name) : values.end();
    if (it == values.end()) return CControlUI::GetAttributeValue(name, value);
    value->type = it->second.first;
    // The text points into the map, so it holds only until the next write to this attribute or the
    // end of the control.
    value->text = it->second.second.c_str();
    return true;
  }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    auto it = name ? values.find(name) : values.end();
    if (it == values.end()) return CControlUI::SetAttribute(name, value);
    it->second.second = value;
    writes.push_back(value);
    return true;
  }
  // An unknown name would add an empty entry instead of failing, so ask only for names given to
  // the constructor.
  std::wstring Value(const wchar_t* name) { return values[name].second; }
  std::map<std::wstring, std::pair<unsigned char, std::wstring>> values;
  std::vector<std::wstring> writes;
};

class TargetTest : public ControlWindowTest {
 protected:
  // Without a parent the button goes into the root panel. The list holds entries of the form
  // @name:attribute, optionally with an operation after an equals sign, separated by semicolons.
  CButtonUI* AttributeButton(const wchar_t* list, CPanelUI* parent = nullptr) {
    auto* button = new CButtonUI;
    (parent ? parent : root)->Add(button);
    button->Init();
    SIZE zoom = {};
    UINT style = 0;
    button->SetRect(RECT{10, 10, 110, 50}, zoom, style);
    button->SetAttribute(L"targettype", L"controlattribute");
    button->SetAttribute(L"targetcontrolattribute", list);
    return button;
  }
  // A failed ASSERT in here ends only this helper; the calling test is marked as failed but runs
  // on.
  void Write(const wchar_t* name, const char* text) { ASSERT_TRUE(kivtest::WriteBytes(folder / name, text)); }
  kivtest::ScratchFolder folder;
};

}  // namespace

TEST(ButtonTarget, KeywordsAndAlignPoints) {
  CButtonUI button;
  const struct {
    const wchar_t* text;
    BYTE type;
  } types[] = {{L"frame", 1}, {L"panel", 2}, {L"textpanel", 3}, {L"popupwindow", 4}, {L"controlattribute", 5},
               {L"none", 0},  {L"Frame", 0}, {L"", 0}};
  for (const auto& t : types) {
    // Setting a known type first shows that an unknown keyword resets the type to 0 and does not
    // just leave the old one. Keywords are case-sensitive, so Frame counts as unknown.
    button.SetTargetType(L"panel");
    button.SetAttribute(L"targettype", t.text);
    EXPECT_EQ(button.GetTargetType(), t.type);
  }
  // Empty text and an unknown spelling both fall back to 9, whereas custom has a code of its own,
  // 0. The code is set to 1 before each case so that a value left unchanged would show.
  const struct {
    const wchar_t* text;
    UINT code;
  } aligns[] = {{L"", 9}, {L"TopLeft2Up", 9}, {L"topleft2up", 3}, {L"right2up", 12}, {L"custom", 0}};
  for (const auto& a : aligns) {
    button.SetButtonMenuAlign(1u);
    button.SetAttribute(L"buttonmenualign", a.text);
    EXPECT_EQ(button.GetButtonMenuAlign(), a.code);
  }
  button.SetRect(RECT{10, 20, 50, 40});
  const struct {
    UINT code;
    POINT point;
  } points[] = {{1, {10, 40}}, {2, {10, 40}}, {3, {10, 20}}, {4, {50, 20}}, {8, {50, 40}}, {9, {10, 40}}};
  // The rectangle runs from (10, 20) to (50, 40). Codes 1, 2 and 9 give its bottom left corner, 3
  // the top left, 4 the top right and 8 the bottom right.
  for (const auto& p : points) {
    button.SetButtonMenuAlign(p.code);
    EXPECT_EQ(button.GetButtonMenuAlignPoint().x, p.point.x) << p.code;
    EXPECT_EQ(button.GetButtonMenuAlignPoint().y, p.point.y) << p.code;
  }
}

TEST_F(TargetTest, SourceValueReachesATabPanelThroughParentOrNameMap) {
  for (bool inParent : {true, false}) {
    SCOPED_TRACE(inParent ? "through the parent" : "through the name map");
    auto* holder = new CPanelUI;
    root->Add(holder);
    auto* tab = new ValueControl(L"TABPANEL_SETUP", {{L"selectedindex", {1, L"0"}}});
    (inParent ? holder : root)->Add(tab);
    if (!inParent) Manager()->AddControlToNameHash(L"TABPANEL_SETUP", tab);
    CButtonUI* button = AttributeButton(L"@TABPANEL_SETUP:selectedindex", holder);
    // The value comes from the button itself: this names the button's attribute to read, and its 2
    // must end up in the tab's selectedindex.
    button->SetAttribute(L"targetsourceattribute", L"uservalue");
    button->SetAttribute(L"uservalue", L"2");
    Click(button);
    EXPECT_EQ(tab->Value(L"selectedindex"), L"2");
    // The name leaves the map before the control is removed, so the map does not hold on to a
    // control that is gone.
    if (!inParent) Manager()->RemoveControlFromNameHash(L"TABPANEL_SETUP");
    root->Remove(holder, true);
    // In the first case the tab sat in the holder and went with it; only in the second is it still
    // a child of the root.
    if (!inParent) root->Remove(tab, true);
  }
}

TEST_F(TargetTest, EntryOperatorsComputeTheNewValue) {
  struct Case {
    unsigned char kind;
    const wchar_t* current;
    const wchar_t* entry;
    const wchar_t* expected;
  };
  // Kind 3 stops at 0, so 1 - 3 gives 0, while kind 1 goes on to -2 and wraps from the largest
  // 32-bit value to the smallest. The exclamation mark flips a truth value. A bare number after
  // the equals sign is no operation and leaves the 7 as it was.
  const Case cases[] = {
      {3, L"1", L"@v:count=+3", L"4"},       {3, L"1", L"@v:count=-3", L"0"},
      {1, L"1", L"@v:count=-3", L"-2"},      {1, L"2147483647", L"@v:count=+1", L"-2147483648"},
      {2, L"true", L"@v:count=!", L"false"}, {1, L"7", L"@v:count=5", L"7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.entry).size() << " " << c.kind);
    auto* target = Child(new ValueControl(L"v", {{L"count", {c.kind, c.current}}}));
    CButtonUI* button = AttributeButton(c.entry);
    Click(button);
    EXPECT_EQ(target->Value(L"count"), c.expected);
    // Every case uses the name v, so the old target must go before the next click looks it up.
    root->Remove(button, true);
    root->Remove(target, true);
  }

  auto* a = Child(new ValueControl(L"a", {{L"width", {1, L"5"}}}));
  auto* b = Child(new ValueControl(L"b", {{L"width", {1, L"10"}}}));
  // Entries run from left to right and pass their result on: a becomes 5 + 1 = 6, and b, which has
  // no operation of its own, becomes 10 + 6 = 16.
  Click(AttributeButton(L"@a:width=+1;@b:width"));
  EXPECT_EQ(a->Value(L"width"), L"6");
  EXPECT_EQ(b->Value(L"width"), L"16");
}

TEST_F(TargetTest, ActionNotificationDecidesWhetherTheClickTravelsOn) {
  auto* target = Child(new ValueControl(L"v", {{L"count", {1, L"1"}}}));
  CButtonUI* button = AttributeButton(L"@v:count=+1");
  // Answering 130 claims the click: the count stays 1, and no 102 follows. The 5 sent along is the
  // target type for attributes.
  notifier.answerCode = 130;
  Click(button);
  EXPECT_EQ(target->Value(L"count"), L"1");
  EXPECT_EQ(notifier.ActionCodes(), (std::vector<std::pair<UINT, WPARAM>>{{130, 5}}));

  notifier.answerCode = 0;
  notifier.heard.clear();
  // With the list cleared there is nothing to act on, so 130 is not sent and the click goes out as
  // a plain 102.
  button->SetTargetControlAttribute(nullptr);
  Click(button);
  EXPECT_EQ(notifier.ActionCodes(), (std::vector<std::pair<UINT, WPARAM>>{{102, 0}}));
}

TEST_F(TargetTest, FrameTargetReloadsTheFrameUnlessItHoldsTheButton) {
  Resources()->SetResourcePath(folder.Path().c_str());
  Write(L"page.kiv", "<KivFrame><FramePanel><Control name=\"loaded\"/></FramePanel></KivFrame>");
  auto* frame = new CFramePanelUI;
  frame->SetName(L"frame");
  root->Add(frame);
  frame->Init();
  frame->GetLocalResourceManager()->SetResourcePath(folder.Path().c_str());
  frame->EnableParentResource(true);
  auto* button = Child(new CButtonUI);
  button->Init();
  button->SetRect(RECT{10, 10, 110, 50});
  button->SetAttribute(L"targettype", L"frame");
  // The frame was named in lower case, so this also shows that the lookup by name ignores case.
  button->SetAttribute(L"targetname", L"FRAME");
  button->SetAttribute(L"targetsource", L"page.kiv");
  // Unlike 130, an answer to 134 does not hold the load back: 135 follows in both rounds.
  for (UINT answer : {0u, 134u}) {
    notifier.heard.clear();
    notifier.answerCode = answer;
    Click(button);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {130, 1}, {134, WPARAM(frame)}, {135, WPARAM(frame)}};
    EXPECT_EQ(notifier.ActionCodes(), expected);
  }
  // Two loads have run, but a load replaces the frame's content, so there is one control and not
  // two.
  ASSERT_EQ(frame->GetControlCount(), 1);
  EXPECT_TRUE(frame->GetControlAt(0, false)->IsName(L"loaded"));

  // A button inside the frame it reloads would be freed during its own click.
  auto* inner = new CButtonUI;
  frame->Add(inner);
  inner->Init();
  inner->SetRect(RECT{10, 10, 110, 50});
  inner->SetAttribute(L"targettype", L"frame");
  inner->SetAttribute(L"targetname", L"frame");
  inner->SetAttribute(L"targetsource", L"page.kiv");
  notifier.answerCode = 0;
  notifier.heard.clear();
  Click(inner);
  EXPECT_FALSE(notifier.Between(130, 130).empty());
  EXPECT_TRUE(notifier.Between(102, 102).empty());
  EXPECT_TRUE(notifier.Between(134, 137).empty());
  // The loaded control and the inner button are both still there, which shows that no reload took
  // place.
  EXPECT_EQ(frame->GetControlCount(), 2);
}

TEST_F(TargetTest, TextPanelTargetLoadsOnlyTextControls) {
  auto* label = Place(new CLabelUI);
  label->SetName(L"plain");
  auto* box = new CTextBoxUI;
  box->SetName(L"box");
  root->Add(box);
  auto* button = Place(new CButtonUI);
  button->SetAttribute(L"targettype", L"textpanel");
  button->SetAttribute(L"targetname", L"plain");
  button->SetAttribute(L"targetsource", L"notes.txt");
  button->SetAttribute(L"targetsourcetextencode", L"2");
  // A label is no text target: the click announces the action with 130, but neither 138 nor 139
  // follows.
  Click(button);
  EXPECT_EQ(notifier.ActionCodes(), (std::vector<std::pair<UINT, WPARAM>>{{130, 3}}));

  notifier.heard.clear();
  Resources()->SetResourcePath(folder.Path().c_str());
  // Encoding 2 reads the bytes in the ANSI code page (936 here).
  Write(L"notes.txt", "\xC8\xD5\xC0\xFA notes");
  button->SetTargetName(L"box");
  // Reads the target's text when 138 arrives, before the load.
  struct Probe : IUINOTIFY {
    bool HandleNotify(tagUINOTIFY& n) override {
      // The text is read while 138 is being handled, so it shows the state before the load. The
      // initial marker tells a notification that never came from a target that was empty.
      if (n.code == 138) text = target->GetText() ? target->GetText() : L"";
      return false;
    }
    CControlUI* target = nullptr;
    std::wstring text = L"(no 138)";
  } probe;
  auto clickWithProbe = [&](CControlUI* target) {
    probe.target = target;
    probe.text = L"(no 138)";
    Manager()->AddNotifier(&probe);
    Click(button);
    // The probe lives on this test's stack, so it must not stay registered once the click is over.
    Manager()->RemoveNotifier(&probe);
  };
  clickWithProbe(box);
  EXPECT_EQ(probe.text, L"");
  // In code page 936 the bytes C8 D5 stand for U+65E5 and C0 FA for U+5386, so four bytes become
  // two characters.
  EXPECT_EQ(std::wstring(box->GetText() ? box->GetText() : L""), L"\x65E5\x5386 notes");
  EXPECT_EQ(notifier.ActionCodes(),
            (std::vector<std::pair<UINT, WPARAM>>{{130, 3}, {138, WPARAM(box)}, {139, WPARAM(box)}}));

  // The text editor loads the same way, through its own reader and the target's encoding.
  auto* editor = new CTextEditUI;
  editor->SetName(L"editor");
  root->Add(editor);
  editor->SetText(L"old text");
  button->SetTargetName(L"editor");
  notifier.heard.clear();
  clickWithProbe(editor);
  EXPECT_EQ(probe.text, L"old text");
  EXPECT_EQ(std::wstring(editor->GetText() ? editor->GetText() : L""), L"\x65E5\x5386 notes");
  EXPECT_EQ(notifier.ActionCodes(),
            (std::vector<std::pair<UINT, WPARAM>>{{130, 3}, {138, WPARAM(editor)}, {139, WPARAM(editor)}}));
}

TEST_F(ControlWindowTest, ButtonMenuOpensAtTheAlignPointAndKeepsThePress) {
  ASSERT_TRUE(Resources()->AddMenuTemplateFromBuffer(L"<Menu name=\"bm\" minsize=\"120,60\"/>"));
  auto* button = Place(new CButtonUI, RECT{10, 20, 60, 45});
  button->SetMenuName(L"bm");
  button->SetAttribute(L"buttonmenu", L"true");
  button->SetAttribute(L"buttonmenuoffset", L"3,4");
  Send(button, UIEVENT_BUTTONDOWN, POINT{15, 25}, 0, UIKEY_LBUTTON);
  CMenuUI* menu = Manager()->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetMenuOffset().x, 3);
  EXPECT_EQ(menu->GetMenuOffset().y, 4);
  // Type 9 aligns at the button's bottom left, (10, 45) in window coordinates. The menu keeps that
  // point in screen coordinates without the offset, which only shows in where the popup stands.
  POINT corner = {10, 45};
  ::ClientToScreen(window.GetHWND(), &corner);
  EXPECT_EQ(menu->GetMenuShowPoint().x, corner.x);
  EXPECT_EQ(menu->GetMenuShowPoint().y, corner.y);
  // Aligned by type 9 below the button, moved by the offset.
  HWND popup = static_cast<CMenuWndUI*>(menu)->GetHWND();
  ASSERT_TRUE(::IsWindow(popup));
  RECT placed = {};
  ::GetWindowRect(popup, &placed);
  EXPECT_EQ(placed.left, corner.x + 3);
  EXPECT_EQ(placed.top, corner.y + 4);
  Send(button, UIEVENT_BUTTONUP, POINT{15, 25});
  // The release does not lift the button while its menu is open.
  EXPECT_TRUE(button->IsStatus(UISTATE_PUSHED));
  menu->CloseMenu(true);
  // The wait uses the window handle copied beforehand, not the menu object, which may be gone once
  // its window closes.
  kivtest::PumpUntil([popup] { return !::IsWindow(popup); });
}
