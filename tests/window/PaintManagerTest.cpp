/*
 * Exercises CPaintManager on test windows: searches of the control tree and the name and id maps,
 * links between managers, focus changes, control and animation timers, and the tooltip. The
 * fixture builds a container with three controls that write to one shared log, so a test can check
 * the order of messages across controls and not just their number. Tests that read the shared log
 * by index clear it first, which makes entry 0 the first effect of the call under test. Timer
 * tests create FakeTimers before setting a timer and read its records instead of waiting for real
 * ticks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "KivWndTestSupport.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/core/ResourceManager.h"
#include "support/ScopedRestore.h"

using namespace KivLib;
using kivtest::FakeTimers;
using kivtest::PumpMessages;
using kivtest::RecordingControl;
using kivtest::Seen;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// A window over a root container with three recording children: "btn", "second" and "third".
class TreeFixture : public testing::Test {
 protected:
  // The tree is complete before the window opens, so these three controls can be found by name
  // without a call to InitControls. A failed ASSERT here makes gtest skip the test body, so no
  // test runs with a null manager.
  void SetUp() override {
    root = new TestContainer;
    root->SetName(L"root");
    btn = root->Add(new RecordingControl(L"btn", &log));
    second = root->Add(new RecordingControl(L"second", &log));
    third = root->Add(new RecordingControl(L"third", &log));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
  }

  // The controls hold the address of this log. It is declared before the window and so is
  // destroyed after it.
  std::vector<Seen> log;
  TestContainer* root = nullptr;
  RecordingControl* btn = nullptr;
  RecordingControl* second = nullptr;
  RecordingControl* third = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
};

using PaintManagerTree = TreeFixture;
using PaintManagerTimers = TreeFixture;

}  // namespace

TEST_F(PaintManagerTree, SearchesAndMaps) {
  // The star matches the container too, and the index counts from the root: root is 0, btn 1,
  // second 2. A class name passes over the container, so index 0 is then btn.
  EXPECT_EQ(manager->FindSubControlByClass(nullptr, L"*", 0), root);
  EXPECT_EQ(manager->FindSubControlByClass(nullptr, L"*", 2), second);
  EXPECT_EQ(manager->FindSubControlByClass(nullptr, L"Control", 0), btn);
  EXPECT_EQ(manager->FindSubControlByClass(nullptr, L"control", 0), nullptr);
  EXPECT_EQ(manager->FindSubControlsByClass(nullptr, L"Control")->GetSize(), 3);

  EXPECT_EQ(manager->FindControlFromNameHash(L"btn"), btn);
  // The hash lookup is case-sensitive, while the lookup by name ignores case.
  EXPECT_EQ(manager->FindControlFromNameHash(L"BTN"), nullptr);
  EXPECT_EQ(manager->FindControlByName(L"BTN"), btn);
  EXPECT_EQ(window->GetControlByName(L"BTN"), btn);

  btn->SetRect({0, 0, 50, 50});
  third->SetRect({40, 0, 90, 50});
  // x = 45 lies in both btn (0 to 50) and third (40 to 90); the control added later wins.
  EXPECT_EQ(manager->FindControl(POINT{45, 10}), third);
  EXPECT_EQ(manager->FindControl(POINT{10, 10}), btn);
}

TEST_F(PaintManagerTree, SharedNamesKeepTheLiveControlMapped) {
  auto* twin = root->Add(new RecordingControl(L"dup", &log));
  auto* later = root->Add(new RecordingControl(L"dup", &log));
  // Controls added after the window has opened need InitControls to enter the name map. The second
  // registration takes over the shared name.
  manager->InitControls(twin, root);
  manager->InitControls(later, root);
  ASSERT_EQ(manager->FindControlFromNameHash(L"dup"), later);
  // The entry for "dup" now points at the later control, so removing its twin must not erase it by
  // name alone.
  root->Destroy(twin);
  EXPECT_EQ(manager->FindControlFromNameHash(L"dup"), later);
  later->SetName(L"renamed");
  EXPECT_EQ(manager->FindControlFromNameHash(L"dup"), nullptr);
  EXPECT_EQ(manager->FindControlFromNameHash(L"renamed"), later);
}

TEST(PaintManagerLinks, SetParentManagerRefusesACycle) {
  CPaintManager first, second, third;
  second.SetParentManager(&first);
  third.SetParentManager(&second);
  // The chain is already third to second to first. Accepting this link would close a ring, and a
  // walk up the parents would never end.
  first.SetParentManager(&third);
  EXPECT_EQ(first.GetParentManager(), nullptr);
  first.SetParentManager(&first);
  EXPECT_EQ(first.GetParentManager(), nullptr);
}

// A window that goes leaves no window's paint manager naming its manager as parent; a manager
// that went, or that took another parent, is no longer its parent's to clear.
TEST(PaintManagerLinks, AParentThatGoesLeavesNoManagerNamingIt) {
  auto parent = std::make_unique<TestWindow>();
  ASSERT_TRUE(parent->Open());
  TestWindow child, moved, other;
  ASSERT_TRUE(child.Open());
  child.SetParentPaintManager(parent->GetPaintManager());
  moved.SetParentPaintManager(parent->GetPaintManager());
  moved.SetParentPaintManager(other.GetPaintManager());
  // The manager is built in raw storage so that its bytes can still be read after its destructor
  // has run. The 0xA5 fill then shows a write through a stale pointer when the parent goes.
  alignas(CPaintManager) unsigned char place[sizeof(CPaintManager)];
  auto* gone = new (place) CPaintManager;
  gone->SetParentManager(parent->GetPaintManager());
  gone->~CPaintManager();
  std::memset(place, 0xA5, sizeof place);
  // Proves the link was in place, so the null after the reset is a real change.
  ASSERT_EQ(parent->GetPaintManager(), child.GetPaintManager()->GetParentManager());

  parent.reset();
  EXPECT_EQ(nullptr, child.GetPaintManager()->GetParentManager());
  EXPECT_EQ(other.GetPaintManager(), moved.GetPaintManager()->GetParentManager());
  for (unsigned char byte : place) ASSERT_EQ(0xA5, byte) << "the parent wrote into a manager that went";
}

TEST_F(PaintManagerTree, SetFocusSendsKillThenSetInOrder) {
  manager->SetFocus(btn, false);
  log.clear();
  manager->SetFocus(second, false);
  // The control losing focus hears first, by event and then by notification, and both name the
  // control that gains it. The new holder gets its pair afterwards.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, 'E');
  EXPECT_EQ(log[0].control, btn);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_KILLFOCUS));
  EXPECT_EQ(log[0].sender, second);
  EXPECT_EQ(log[1].kind, 'N');
  EXPECT_EQ(log[1].control, btn);
  EXPECT_EQ(log[1].code, UINT(UINOTIFY_KILLFOCUS));
  EXPECT_EQ(log[1].wParam, reinterpret_cast<WPARAM>(second));
  EXPECT_EQ(log[2].kind, 'E');
  EXPECT_EQ(log[2].control, second);
  EXPECT_EQ(log[2].code, UINT(UIEVENT_SETFOCUS));
  EXPECT_EQ(log[3].kind, 'N');
  EXPECT_EQ(log[3].control, second);
  EXPECT_EQ(log[3].code, UINT(UINOTIFY_SETFOCUS));
  EXPECT_EQ(manager->GetFocus(), second);
  EXPECT_TRUE(second->IsFocused());
  EXPECT_FALSE(btn->IsFocused());

  // A control that refuses focus must not cost the present holder its own: no kill message goes
  // out and the log stays empty.
  log.clear();
  ASSERT_TRUE(third->SetAttribute(L"enablefocused", L"false"));
  manager->SetFocus(third, false);
  EXPECT_EQ(manager->GetFocus(), second);
  EXPECT_TRUE(log.empty());
}

TEST_F(PaintManagerTree, HidingTheFocusedControlTakesTheFocusOnce) {
  manager->SetFocus(btn, false);
  btn->SetVisible(false);
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(btn->Count('E', UIEVENT_KILLFOCUS), 1);
  EXPECT_EQ(btn->Count('N', UINOTIFY_KILLFOCUS), 1);
  EXPECT_FALSE(btn->IsFocused());
  EXPECT_TRUE(manager->IsNeedUpdatePos());
}

TEST_F(PaintManagerTree, ADestroyedControlLeavesNoTraceInTheManager) {
  FakeTimers timers;
  manager->SetFocus(second, false);
  PaintManagerInspector::SetHover(*manager, second);
  PaintManagerInspector::SetPressed(*manager, second);
  ASSERT_TRUE(second->SetTimer(5, 100));
  ASSERT_EQ(timers.running.size(), 1u);
  second->SetID(L"x");
  second->EnableIDHash(true);
  // Shows that the id entry exists, so the null lookup after Destroy means it was removed.
  ASSERT_EQ(manager->FindControlFromIDHash(L"x"), second);

  root->Destroy(second);
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(manager->GetHover(), nullptr);
  EXPECT_EQ(manager->GetPressed(), nullptr);
  EXPECT_TRUE(timers.running.empty());
  EXPECT_EQ(manager->FindControlFromNameHash(L"second"), nullptr);
  EXPECT_EQ(manager->FindControlFromIDHash(L"x"), nullptr);
}

TEST_F(PaintManagerTimers, WindowTimerIdsSkipHeldAndReservedIds) {
  FakeTimers timers;
  // Two controls may use the same timer id, because each pair of control and id gets its own
  // window timer id, starting at 17.
  ASSERT_TRUE(manager->SetTimer(btn, 1, 10));
  ASSERT_TRUE(manager->SetTimer(second, 1, 10));
  EXPECT_EQ(timers.starts[0].first, 17u);
  EXPECT_EQ(timers.starts[1].first, 18u);
  // These 82 timers take the window ids 19 to 100. The next one has to jump over 101 to 110 and
  // lands on 111.
  for (UINT id = 2; id <= 83; ++id) ASSERT_TRUE(manager->SetTimer(btn, id, 10));
  ASSERT_EQ(timers.starts.back().first, 100u);
  ASSERT_TRUE(manager->SetTimer(third, 1, 10));
  EXPECT_EQ(timers.starts.back().first, 111u);

  // 255 ids less 0, 1 and 101-110 leave 243 for control timers.
  UINT id = 100;
  while (timers.running.size() < 243) ASSERT_TRUE(manager->SetTimer(third, ++id, 10));
  // 1 + 1 + 82 + 1 = 85 timers ran before the loop, which added 158. Fewer ids than that remain
  // above 111, so the search must also come round to those below 17. The id passed here is new to
  // the control, so the refusal comes from the full table and not from a pair already running.
  EXPECT_FALSE(manager->SetTimer(third, ++id, 10));
  for (const auto& started : timers.starts) {
    EXPECT_NE(started.first, 0u);
    EXPECT_NE(started.first, 1u);
    EXPECT_FALSE(started.first >= 101 && started.first <= 110) << started.first;
  }
}

TEST_F(PaintManagerTimers, ARunningPairKeepsItsPeriodAndRestartsOnItsId) {
  FakeTimers timers;
  ASSERT_TRUE(manager->SetTimer(btn, 4, 50));
  // A second start of a running pair is refused and leaves the period at 50; changing it takes a
  // kill first.
  EXPECT_FALSE(manager->SetTimer(btn, 4, 99));
  EXPECT_EQ(timers.running[17], 50u);
  EXPECT_TRUE(manager->IsTimer(btn, 4));

  ASSERT_TRUE(manager->KillTimer(btn, 4, false));
  EXPECT_FALSE(manager->IsTimer(btn, 4));
  EXPECT_TRUE(timers.running.empty());
  ASSERT_TRUE(manager->SetTimer(btn, 4, 80));
  EXPECT_EQ(timers.running[17], 80u);
  EXPECT_EQ(timers.running.size(), 1u);
}

TEST_F(PaintManagerTimers, WmTimerReachesTheControlWithItsOwnId) {
  FakeTimers timers;
  ASSERT_TRUE(manager->SetTimer(second, 9, 10));
  log.clear();
  // The message carries the window's timer id, 17, which the manager turns back into the control
  // and its own id, 9.
  window->HandleMessage(WM_TIMER, 17, 0);
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0].kind, 'E');
  EXPECT_EQ(log[0].control, second);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_TIMER));
  EXPECT_EQ(log[0].sender, second);
  EXPECT_EQ(log[0].wParam, 9u);
  EXPECT_EQ(second->Count('N', UINOTIFY_TIMER), 1);
}

TEST_F(PaintManagerTimers, TheAnimationTimerRunsAtTheLargestRequestUnlessFixed) {
  FakeTimers timers;
  const UINT_PTR ani = 8192;
  // All animated controls share one window timer. A request for 100 runs at 150, and one for 300
  // raises it to 300. Once fixed at 40, the period ignores a later request for 500.
  ASSERT_TRUE(manager->SetAniTimer(btn, 100));
  EXPECT_EQ(timers.running[ani], 150u);
  EXPECT_FALSE(manager->SetAniTimer(btn, 100));
  ASSERT_TRUE(manager->SetAniTimer(second, 300));
  EXPECT_EQ(timers.running[ani], 300u);
  manager->SetAniBoxTimerElapse(40);
  EXPECT_EQ(timers.running[ani], 40u);
  ASSERT_TRUE(manager->SetAniTimer(third, 500));
  EXPECT_EQ(timers.running[ani], 40u);
  EXPECT_EQ(manager->GetAniTimerCurElapse(), 40u);

  manager->KillAniTimer(btn);
  manager->KillAniTimer(second);
  // The shared timer must outlive each kill but the last, as third still needs it here.
  EXPECT_EQ(timers.running.count(ani), 1u);
  manager->KillAniTimer(third);
  EXPECT_EQ(timers.running.count(ani), 0u);
  // The fixed period survives the timer's stop, so a fresh start runs at 40 and not at 150.
  ASSERT_TRUE(manager->SetAniTimer(btn, 100));
  EXPECT_EQ(timers.running[ani], 40u);
}

// ---- the tooltip that the main window closes ----

namespace {

void FailOnDeadCall(const char* member) { ADD_FAILURE() << "call on a deleted tooltip: " << member; }

}  // namespace

TEST(PaintManagerToolTip, SurvivesTheMainWindowClosingIt) {
  CToolTipWndUI::SetDeadCallHook(FailOnDeadCall);
  const kivtest::ScopedRestore restoreHook([] { CToolTipWndUI::SetDeadCallHook(nullptr); });
  TestWindow main;
  ASSERT_TRUE(main.Open());
  CResourceManager::SetMainWindow(&main);
  // Destroyed before main, so the resource manager lets go of the window while it still exists.
  // The guards also run when an ASSERT leaves the test early.
  const kivtest::ScopedRestore restoreMain([] { CResourceManager::SetMainWindow(nullptr); });
  {
    auto* control = new RecordingControl(L"tipped");
    TestWindow holder(control);
    ASSERT_TRUE(holder.Open());
    CPaintManager* manager = holder.GetPaintManager();

    manager->ShowToolTip(control);
    ASSERT_EQ(CToolTipWndUI::GetLiveCount(), 1);
    EXPECT_EQ(control->Count('N', UINOTIFY_TOOLTIPSHOWING), 1);
    EXPECT_EQ(control->Count('N', UINOTIFY_TOOLTIPPLACED), 1);
    // The cast to CToolTipUI comes first because a base class pointer can differ in value from the
    // pointer to the whole object.
    EXPECT_EQ(control->Log()[0].wParam,
              reinterpret_cast<WPARAM>(static_cast<CToolTipUI*>(manager->GetToolTip())));
    EXPECT_EQ(manager->GetToolTip()->GetDelayTime(0), 400u);
    // Kept because the manager's tooltip pointer becomes null once the tip has closed, while the
    // loop below still has to ask whether the window exists.
    const HWND tipWindow = manager->GetToolTip()->GetHWND();

    main.Close(1);
    PumpMessages();
    // The tip fades out on its window's animation timer before the window goes: its ticks.
    for (int tick = 0; tick < 12 && ::IsWindow(tipWindow); ++tick) ::SendMessageW(tipWindow, WM_TIMER, 1, 0);
    PumpMessages();
    EXPECT_EQ(CToolTipWndUI::GetLiveCount(), 0);
    // The manager did not close the tip itself, yet it must forget it; otherwise the next
    // ShowToolTip would call into a deleted object and set off the hook.
    EXPECT_EQ(manager->GetToolTip(), nullptr);

    manager->ShowToolTip(control);
    EXPECT_EQ(CToolTipWndUI::GetLiveCount(), 1);
  }
  PumpMessages();
  EXPECT_EQ(CToolTipWndUI::GetLiveCount(), 0);
}
