/*
 * Drives check boxes and a submit button through a real control window and checks what they
 * report. Clicks and attributes go in through the fixture, and results come back as recorded
 * notifications, status bits and state texts. The submit test builds a small panel of labels and
 * shows that the button finds the panel by name on each read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/SubmitButtonUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

// (code, wParam) of the 102 and 611 notifications.
std::vector<std::pair<UINT, WPARAM>> Clicks(const kivtest::RecordingNotifier& notifier) {
  std::vector<std::pair<UINT, WPARAM>> out;
  for (const kivtest::Heard& h : notifier.heard)
    if (h.code == 102 || h.code == 611) out.push_back({h.code, h.wParam});
  return out;
}

}  // namespace

TEST_F(ControlWindowTest, CheckBoxClicksCycleItsStates) {
  struct Case {
    const char* name;
    const wchar_t* tristate;
    const wchar_t* autochange;
    int clicks;
    std::vector<std::pair<UINT, WPARAM>> heard;
  };
  // Each row clicks until the box is back at state 0, so one check on the final state fits all
  // rows. Two states step 0, 2, 0 and three step 0, 1, 2, 0; the fixed box never moves and reports
  // 102 alone.
  const Case cases[] = {
      {"two states", L"false", L"true", 2, {{611, 2}, {102, 0}, {611, 0}, {102, 0}}},
      {"three states", L"true", L"true", 3, {{611, 1}, {102, 0}, {611, 2}, {102, 0}, {611, 0}, {102, 0}}},
      {"fixed", L"false", L"false", 2, {{102, 0}, {102, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Place(new CCheckBoxUI);
    box->SetAttribute(L"tristate", c.tristate);
    box->SetAttribute(L"autochange", c.autochange);
    // Placing the box and setting its attributes may notify too, so the record starts empty just
    // before the clicks.
    notifier.heard.clear();
    for (int i = 0; i < c.clicks; ++i) Click(box);
    EXPECT_EQ(Clicks(notifier), c.heard);
    EXPECT_EQ(box->GetSelStatus(), 0);
    root->Remove(box, true);
  }
}

TEST_F(ControlWindowTest, CheckBoxStatusBitsAndStateValues) {
  auto* box = Place(new CCheckBoxUI);
  EXPECT_EQ(box->GetTextStyle(), 0x24u);
  box->SetAttribute(L"statevalue", L"off;on");
  EXPECT_EQ(std::wstring(box->GetCurStateValue()), L"off");
  box->SetAttribute(L"selected", L"true");
  EXPECT_EQ(box->GetSelStatus(), 2);
  // The mask 0x82 covers both state bits: fully selected is 0x80 alone, and the middle state is
  // 0x02 alone.
  EXPECT_EQ(box->GetStatus() & 0x82, 0x80u);
  EXPECT_EQ(std::wstring(box->GetCurStateValue()), L"on");
  box->Enable(false);
  EXPECT_EQ(box->GetStatus(), 0x80u);
  box->Enable(true);

  auto* tri = Place(new CCheckBoxUI);
  tri->SetAttribute(L"tristate", L"true");
  tri->SetAttribute(L"statevalue", L"a;b;c");
  tri->SetSelStatus(1);
  EXPECT_EQ(tri->GetStatus() & 0x82, 0x02u);
  EXPECT_EQ(std::wstring(tri->GetCurStateValue()), L"b");
  // Turning tristate off moves the status bit from 0x02 to 0x80, while the stored state stays 1.
  // The two therefore need not agree, and curstatus reports the stored one.
  tri->EnableTristate(false);
  EXPECT_EQ(tri->GetStatus() & 0x82, 0x80u);
  EXPECT_EQ(tri->GetSelStatus(), 1);
  tagUIXVALUE value;
  ASSERT_TRUE(tri->GetAttributeValue(L"curstatus", &value));
  EXPECT_EQ(value.type, 1);
  EXPECT_EQ(std::wstring(value.text.GetData()), L"1");
}

TEST_F(ControlWindowTest, SubmitListReadsTheNamedControlsOfItsPanel) {
  auto* form = Child(new CPanelUI);
  form->SetName(L"form");
  Child(new CLabelUI, form)->SetName(L"lbl1");
  Child(new CLabelUI, form)->SetName(L"lbl2");
  form->GetControlAt(0, false)->SetText(L"first");
  form->GetControlAt(1, false)->SetText(L"second");
  Manager()->AddControlToNameHash(L"form", form);
  auto* submit = Place(new CSubmitButtonUI);
  submit->SetAttribute(L"submitlist", L"text:lbl1;lbl2");
  submit->SetAttribute(L"submitpanel", L"form");
  ASSERT_EQ(submit->GetSubmitParamCount(), 2);
  EXPECT_EQ(std::wstring(submit->GetSubmitParamName(0)), L"lbl1");
  EXPECT_EQ(std::wstring(submit->GetSubmitParamValue(0).GetData()), L"first");
  EXPECT_EQ(std::wstring(submit->GetSubmitParamValue(1).GetData()), L"second");
  // An index past the end gives an empty text.
  EXPECT_TRUE(submit->GetSubmitParamValue(2).IsEmpty());

  // A panel freed and made again under its name is the one read next.
  Manager()->RemoveControlFromNameHash(L"form");
  root->Remove(form, true);
  auto* again = Child(new CPanelUI);
  again->SetName(L"form");
  Child(new CLabelUI, again)->SetName(L"lbl1");
  again->GetControlAt(0, false)->SetText(L"renewed");
  Manager()->AddControlToNameHash(L"form", again);
  EXPECT_EQ(submit->GetSubmitPanel(), again);
  EXPECT_EQ(std::wstring(submit->GetSubmitParamValue(0).GetData()), L"renewed");
  // The new panel has no lbl2, so that entry reads empty although its name is still on the list.
  EXPECT_TRUE(submit->GetSubmitParamValue(1).IsEmpty());
  // The removal finds lbl1 in spite of the different case.
  EXPECT_TRUE(submit->RemoveSubmitParam(L"LBL1"));
  EXPECT_EQ(submit->GetSubmitParamCount(), 1);
  Manager()->RemoveControlFromNameHash(L"form");
}
