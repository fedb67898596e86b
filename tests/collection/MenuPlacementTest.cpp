#include "collection/MenuTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/collection/TabViewUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::MenuFixture;
using kivtest::WindowRect;
using kivtest::WorkArea;

namespace {

// A menu with entries whose own size never passes its minimum size.
std::wstring SizedMenu(const wchar_t* name, const wchar_t* minSize) {
  return std::wstring(L"<Menu name=\"") + name + L"\" minsize=\"" + minSize + L"\"/>";
}

}  // namespace

using MenuPlacement = MenuFixture;

TEST_F(MenuPlacement, ARootNearTheBottomRightOpensUpAndLeftOrPinsToTheTop) {
  const RECT work = WorkArea();
  struct Case {
    const wchar_t* name;
    const wchar_t* minSize;
    long cy;
    bool pinned;
  };
  for (const Case& c : {Case{L"corner", L"150,100", 100, false}, Case{L"tall", L"150,4000", 4000, true}}) {
    CMenuWndUI* menu = LoadBufferMenu(SizedMenu(c.name, c.minSize).c_str());
    ASSERT_NE(menu, nullptr) << c.name;
    POINT at = {work.right - 10, work.bottom - 10};
    menu->ShowMenu(at);
    const RECT rect = WindowRect(menu->GetHWND());
    EXPECT_EQ(rect.left, at.x - 150) << c.name;
    EXPECT_EQ(rect.top, c.pinned ? work.top : at.y - c.cy) << c.name;
    EXPECT_EQ(rect.right - rect.left, 150) << c.name;
    menu->CloseMenu(true);
    kivtest::PumpUntilNoMenus();
  }
}

TEST_F(MenuPlacement, AlignTypesPlaceTheMenuAgainstItsOwnerWithoutClamping) {
  const RECT work = WorkArea();
  // The owner window sits at the bottom of the work area, so that below it nothing fits.
  ::SetWindowPos(window->GetHWND(), nullptr, 0, work.bottom - 100, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT owned = button->GetScreenRect();
  struct Case {
    unsigned int type;
    POINT offset;
    long x;
    long y;
  };
  const Case cases[] = {
      {9, {5, 7}, owned.left + 5, owned.bottom + 7},
      {1, {0, 0}, owned.left, owned.top - 100},
      {0, {5, 7}, 33, 44},
  };
  for (const Case& c : cases) {
    auto* menu = new CMenuWndUI(static_cast<CControlUI*>(button));
    window->GetResourceManager()->AddMenuTemplateFromBuffer(SizedMenu(L"aligned", L"150,100").c_str());
    ASSERT_TRUE(menu->LoadMenuFromResource(L"aligned"));
    menu->EnableMenuAlign(true);
    menu->SetMenuAlignType(c.type);
    menu->SetMenuOffset(c.offset);
    POINT at = {33, 44};
    menu->ShowMenu(at);
    const RECT rect = WindowRect(menu->GetHWND());
    EXPECT_EQ(rect.left, c.x) << c.type;
    EXPECT_EQ(rect.top, c.y) << c.type;
    menu->CloseMenu(true);
    kivtest::PumpUntilNoMenus();
  }
}

TEST_F(MenuPlacement, AButtonMenuOpensBelowTheButtonWithTheLeftEdgesLevel) {
  window->GetResourceManager()->AddMenuTemplateFromBuffer(SizedMenu(L"buttonmenu", L"150,100").c_str());
  button->SetMenuName(L"buttonmenu");
  CMenuUI* menu = window->GetPaintManager()->CreateMenu(button);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(window->GetPaintManager()->GetMenu(), menu);
  menu->EnableMenuAlign(true);
  menu->SetMenuAlignType(9);
  menu->SetMenuOffset({0, 0});
  POINT at = {0, 0};
  menu->ShowMenu(at);
  const RECT owned = button->GetScreenRect();
  const RECT rect = WindowRect(static_cast<CMenuWndUI*>(menu)->GetHWND());
  EXPECT_EQ(rect.left, owned.left);
  EXPECT_EQ(rect.top, owned.bottom);
  menu->CloseMenu(true);
  EXPECT_EQ(window->GetPaintManager()->GetMenu(), nullptr);
  kivtest::PumpUntilNoMenus();
}

TEST_F(MenuPlacement, ASubMenuThatDoesNotFitOpensLeftOfItsItemAndEndsLevelWithIt) {
  const RECT work = WorkArea();
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"edge\"><MenuItem name=\"c\" text=\"丙\"><MenuItem name=\"c1\"/><MenuItem name=\"c2\"/>"
      L"<MenuItem name=\"c3\"/><MenuItem name=\"c4\"/><MenuItem name=\"c5\"/></MenuItem></Menu>");
  ASSERT_NE(menu, nullptr);
  POINT at = {work.right - 130, work.bottom - 40};
  menu->ShowMenu(at);
  menu->GetPaintManager()->InitLayout();
  CMenuItemUI* opener = ItemAt(menu, 0);
  ASSERT_GT(opener->GetWidth(), 0);
  CMenuWndUI* sub = HoverOpener(menu, opener->GetIndex());
  ASSERT_NE(sub, nullptr);
  RECT item = opener->GetRect();
  ::MapWindowPoints(menu->GetHWND(), nullptr, reinterpret_cast<POINT*>(&item), 2);
  const RECT rect = WindowRect(sub->GetHWND());
  EXPECT_EQ(rect.right, item.left);
  EXPECT_EQ(rect.bottom, item.bottom);
  menu->CloseMenu(true);
  kivtest::PumpUntilNoMenus();
}

using MenuFocus = MenuFixture;

TEST_F(MenuFocus, FocusWithinTheChainKeepsItAndFocusElsewhereClosesIt) {
  CMenuWndUI* menu = ShowFileMenu();
  ASSERT_NE(menu, nullptr);
  CMenuWndUI* sub = HoverOpener(menu, 3);
  ASSERT_NE(sub, nullptr);
  ::SetFocus(menu->GetHWND());
  ::SetFocus(sub->GetHWND());
  ::SetFocus(menu->GetHWND());
  kivtest::PumpMessages();
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_TRUE(sub->IsVisible());
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCLOSED}).empty());

  ::SetFocus(window->GetHWND());
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(owner.Of({UINOTIFY_MENUCLOSED}).size(), 1u);
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
}

// A command handler that destroys the window owning the menus: the menus must not run on. The
// first parameter: the owner is closed (else destroyed); the second: the entry is chosen in the
// sub-menu that the file menu's fourth entry opens (else in the file menu itself).
class MenuOwnerDies : public MenuFixture, public testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  // Shows the file menu and returns the menu whose first entry the test chooses; null when
  // either menu did not open.
  CMenuWndUI* ShowChosenMenu() {
    CMenuWndUI* menu = ShowFileMenu();
    if (!menu || !std::get<1>(GetParam())) return menu;
    return HoverOpener(menu, 3);
  }
};

TEST_P(MenuOwnerDies, ACommandHandlerMayDestroyTheOwnerWindow) {
  const bool byClose = std::get<0>(GetParam());
  CMenuWndUI* chosenIn = ShowChosenMenu();
  ASSERT_NE(chosenIn, nullptr);
  const HWND ownerHwnd = window->GetHWND();
  bool ownerGone = false;
  int closedAfterDeath = 0;
  owner.answer = [&](tagUINOTIFY& notify) {
    if (notify.code == UINOTIFY_MENUCLOSED && ownerGone) ++closedAfterDeath;
    if (notify.code != UINOTIFY_MENUCOMMAND) return false;
    if (byClose) {
      window->Close(UICLOSE_SELF);
      kivtest::PumpUntilGone(ownerHwnd);
    } else {
      ::DestroyWindow(ownerHwnd);
    }
    ownerGone = !::IsWindow(ownerHwnd);
    return false;
  };
  chosenIn->GetMenuHookList()->SelectItem(0, false, 0);
  EXPECT_TRUE(ownerGone);
  EXPECT_EQ(closedAfterDeath, 0);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
  owner.answer = nullptr;
}

INSTANTIATE_TEST_SUITE_P(CloseOrDestroy, MenuOwnerDies, testing::Combine(testing::Bool(), testing::Bool()));

// The same through the user's own path: the mouse messages of a click over the entry go to the
// menu window's procedure, so the command runs inside its handling of the release, which must not
// find its menu deleted when it unwinds.
TEST_P(MenuOwnerDies, AClickWhoseCommandEndsTheOwnerWindowUnwindsSafely) {
  const bool byClose = std::get<0>(GetParam());
  CMenuWndUI* chosenIn = ShowChosenMenu();
  ASSERT_NE(chosenIn, nullptr);
  kivtest::PumpMessages();
  const HWND ownerHwnd = window->GetHWND();
  int commands = 0;
  owner.answer = [&](tagUINOTIFY& notify) {
    if (notify.code != UINOTIFY_MENUCOMMAND) return false;
    ++commands;
    // A dialog's loop would run here; the owner goes under it, from outside or by itself.
    if (byClose) {
      ::PostMessageW(ownerHwnd, WM_CLOSE, 0, 0);
      kivtest::PumpUntilGone(ownerHwnd);
    } else {
      ::DestroyWindow(ownerHwnd);
    }
    return false;
  };
  const HWND clicked = chosenIn->GetHWND();
  ASSERT_TRUE(ClickFirstEntry(chosenIn));
  kivtest::PumpUntilGone(ownerHwnd);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(commands, 1);
  EXPECT_FALSE(::IsWindow(ownerHwnd));
  EXPECT_FALSE(::IsWindow(clicked));
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
  owner.answer = nullptr;
}

// A window that deletes itself once its native window is gone, as the calendar window does.
class SelfDeletingWindow : public kivtest::TestWindow {
 public:
  explicit SelfDeletingWindow(CControlUI* root) : TestWindow(root) {}
  ~SelfDeletingWindow() override { ++Deleted(); }
  void OnFinalMessage(HWND hwnd) override {
    TestWindow::OnFinalMessage(hwnd);
    delete this;
  }
  static int& Deleted() {
    static int deleted = 0;
    return deleted;
  }
};

// The control that owns the menu opens the command's dialog in its own handling of 502, and the
// window it lives in goes under that dialog: closed from outside, or destroyed by the shell.
// Until the command has returned, the owner and every menu of the chain must stay; afterwards
// they go, and no menu reaches its owner control or window once they are gone.
class CommandDialogControl : public CControlUI {
 public:
  // What the command saw once the window had gone; kept by the test, since the control goes too.
  struct Seen {
    int commands = 0;
    bool hostGone = false, menusKept = false, ownerKept = false;
  };
  CommandDialogControl(bool closeHost, Seen* seen) : m_bCloseHost(closeHost), m_pSeen(seen) {}
  bool DoNotify(tagUINOTIFY& notify) override {
    if (notify.code != UINOTIFY_MENUCOMMAND) return CControlUI::DoNotify(notify);
    ++m_pSeen->commands;
    const HWND host = GetPaintManager()->GetPaintWindow();
    const int menus = CMenuWndUI::GetLiveCount();
    if (m_bCloseHost) {
      ::PostMessageW(host, WM_CLOSE, 0, 0);
      kivtest::PumpUntilGone(host);
    } else {
      ::DestroyWindow(host);
    }
    m_pSeen->hostGone = !::IsWindow(host);
    m_pSeen->menusKept = CMenuWndUI::GetLiveCount() == menus;
    m_pSeen->ownerKept = SelfDeletingWindow::Deleted() == 0;
    return false;
  }

 private:
  bool m_bCloseHost;
  Seen* m_pSeen;
};

class MenuOwnerWindowDies : public MenuFixture, public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(MenuOwnerWindowDies, TheOwnerAndTheMenusStayUntilTheCommandReturns) {
  const bool inSubMenu = std::get<1>(GetParam());
  CommandDialogControl::Seen seen;
  auto* hostRoot = new kivtest::TestContainer;
  auto* control = hostRoot->Add(new CommandDialogControl(std::get<0>(GetParam()), &seen));
  SelfDeletingWindow::Deleted() = 0;
  auto* host = new SelfDeletingWindow(hostRoot);
  ASSERT_TRUE(host->AddUICreater(&standIns));
  ASSERT_TRUE(host->Open());
  const HWND hostHwnd = host->GetHWND();
  host->GetResourceManager()->SetResourcePath(FixtureFolder().c_str());
  control->SetRect({10, 20, 60, 40});
  auto* menu = new CMenuWndUI(static_cast<CControlUI*>(control), L"menus.kiv");
  ASSERT_TRUE(menu->LoadMenuFromResource(L"m"));
  POINT at = {50, 50};
  menu->ShowMenu(at);
  CMenuWndUI* chosenIn = inSubMenu ? HoverOpener(menu, 3) : menu;
  ASSERT_NE(chosenIn, nullptr);
  kivtest::PumpMessages();
  const HWND clicked = chosenIn->GetHWND();
  ASSERT_TRUE(ClickFirstEntry(chosenIn));
  kivtest::PumpUntilGone(hostHwnd);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(seen.commands, 1);
  EXPECT_TRUE(seen.hostGone);
  EXPECT_TRUE(seen.menusKept);
  EXPECT_TRUE(seen.ownerKept);
  EXPECT_EQ(SelfDeletingWindow::Deleted(), 1);
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
  EXPECT_FALSE(::IsWindow(clicked));
  if (::IsWindow(hostHwnd)) ::DestroyWindow(hostHwnd);
}

INSTANTIATE_TEST_SUITE_P(CloseOrDestroy, MenuOwnerWindowDies,
                         testing::Combine(testing::Bool(), testing::Bool()));

// The owner of an open menu chain goes: a control, whose menu a right click opened, or a window
// that opened its own menu as the tray's does; from outside (destroyed, or sent WM_CLOSE), closed
// by the program, or remade (a control goes when its window's layout is made again, a window
// object may be deleted), or destroyed while a call of its own runs. The owner sits on the desktop, where
// Windows destroys the menus it owns with it, or inside another window, where Windows gives them that
// window's top-level ancestor, as the embedded calendar's are given the desktop's. Either way the whole chain
// closes with its owner, its paint manager forgets it, and nothing a user then does with it reaches anything.
enum class MenuEnding {
  DestroyedFromOutside,
  DestroyedInItsCall,
  ClosedFromOutside,
  ClosedByProgram,
  Remade
};
enum class MenuUse { Pointer, Repaint, Keys, Click, Escape };

class MenuOwnerGoes : public MenuFixture,
                      public testing::WithParamInterface<std::tuple<bool, bool, MenuEnding, MenuUse>> {};

TEST_P(MenuOwnerGoes, TheWholeChainClosesWithIt) {
  const bool embedded = std::get<0>(GetParam());
  const bool byControl = std::get<1>(GetParam());
  const MenuEnding ending = std::get<2>(GetParam());
  const MenuUse use = std::get<3>(GetParam());
  auto* hostRoot = new kivtest::TestContainer;
  auto* control = hostRoot->Add(new kivtest::RecordingControl(L"owner"));
  SelfDeletingWindow::Deleted() = 0;
  auto* host = new SelfDeletingWindow(hostRoot);
  ASSERT_TRUE(host->AddUICreater(&standIns));
  ASSERT_TRUE(embedded ? host->Open(window.get(), WS_CHILD | WS_VISIBLE) : host->Open());
  const HWND hostHwnd = host->GetHWND();
  host->GetResourceManager()->SetResourcePath(FixtureFolder().c_str());
  control->SetRect({10, 20, 60, 40});
  CMenuWndUI* menu = nullptr;
  if (byControl) {
    control->EnableContextMenu(true);
    control->SetMenuFile(L"menus.kiv");
    control->SetMenuName(L"m");
    POINT at = {30, 30};
    ::SendMessageW(hostHwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ::ClientToScreen(hostHwnd, &at);
    ::SendMessageW(hostHwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hostHwnd), MAKELPARAM(at.x, at.y));
    menu = static_cast<CMenuWndUI*>(host->GetPaintManager()->GetMenu());
  } else {
    menu = new CMenuWndUI(host, L"menus.kiv");
    ASSERT_TRUE(menu->LoadMenuFromResource(L"m"));
    POINT at = {50, 50};
    menu->ShowMenu(at);
  }
  ASSERT_NE(menu, nullptr);
  CMenuWndUI* sub = HoverOpener(menu, 3);
  ASSERT_NE(sub, nullptr);
  // Where a user would point and click in each menu, taken while the menus surely exist.
  struct Open {
    HWND hwnd;
    std::vector<LPARAM> items;
  };
  std::vector<Open> chain;
  for (CMenuWndUI* open : {menu, sub}) {
    open->GetPaintManager()->InitLayout();
    Open record = {open->GetHWND(), {}};
    for (int i = 0; i < open->GetMenuHookList()->GetItemCount(); ++i) {
      const RECT rect = open->GetMenuHookList()->GetItemAt(i)->GetRect();
      record.items.push_back(MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    chain.push_back(record);
  }
  switch (ending) {
    case MenuEnding::DestroyedFromOutside:
      ::DestroyWindow(hostHwnd);
      break;
    case MenuEnding::DestroyedInItsCall: {
      // As when the menu's command runs a dialog in which the owner's window goes: the object
      // stays until the call returns, its native window does not, and neither do the menus.
      CKivWnd::CCallScope call(host);
      ::DestroyWindow(hostHwnd);
      int open = 0;
      for (const Open& record : chain) open += ::IsWindow(record.hwnd) != FALSE;
      EXPECT_EQ(open, 0);
      break;
    }
    case MenuEnding::ClosedFromOutside:
      ::PostMessageW(hostHwnd, WM_CLOSE, 0, 0);
      kivtest::PumpUntilGone(hostHwnd);
      break;
    case MenuEnding::ClosedByProgram:
      host->Close(UICLOSE_SELF);
      kivtest::PumpUntilGone(hostHwnd);
      break;
    case MenuEnding::Remade:
      if (byControl)
        host->AttachClientUI(new kivtest::TestContainer);
      else
        delete host;
      break;
  }
  int left = 0;
  for (const Open& open : chain) left += ::IsWindow(open.hwnd) != FALSE;
  EXPECT_EQ(left, 0);
  if (byControl && ending == MenuEnding::Remade) {
    EXPECT_EQ(host->GetPaintManager()->GetMenu(), nullptr);
  }
  // What a user does with a menu left on the screen.
  for (const Open& open : chain) {
    switch (use) {
      case MenuUse::Pointer:
        for (const LPARAM at : open.items) ::SendMessageW(open.hwnd, WM_MOUSEMOVE, 0, at);
        break;
      case MenuUse::Repaint:
        ::RedrawWindow(open.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        break;
      case MenuUse::Keys:
        for (const WPARAM key : {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT})
          ::SendMessageW(open.hwnd, WM_KEYDOWN, key, 0);
        break;
      case MenuUse::Click:
        ::SendMessageW(open.hwnd, WM_MOUSEMOVE, 0, open.items[0]);
        ::SendMessageW(open.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, open.items[0]);
        ::SendMessageW(open.hwnd, WM_LBUTTONUP, 0, open.items[0]);
        break;
      case MenuUse::Escape:
        ::SendMessageW(open.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    }
  }
  for (const Open& open : chain) ::SendMessageW(open.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
  // No command reached the window the test's menus have nothing to do with.
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCOMMAND}).empty());
  if (::IsWindow(hostHwnd)) ::DestroyWindow(hostHwnd);
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, MenuOwnerGoes,
                         testing::Combine(testing::Bool(), testing::Bool(),
                                          testing::Values(MenuEnding::DestroyedFromOutside,
                                                          MenuEnding::DestroyedInItsCall,
                                                          MenuEnding::ClosedFromOutside,
                                                          MenuEnding::ClosedByProgram, MenuEnding::Remade),
                                          testing::Values(MenuUse::Pointer, MenuUse::Repaint, MenuUse::Keys,
                                                          MenuUse::Click, MenuUse::Escape)));

// A context menu whose window loads a frame with a root the parser refuses while it is made: the
// library's box opens then, and the owner window is destroyed under it, which ends the menu window
// inside its own creation. The menu that never came up is its creator's to free, once. Opened by
// the right click a user makes.
TEST_F(MenuFocus, AContextMenuWhoseWindowEndsWhileItIsMadeIsFreedOnce) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"wrongroot.kiv", "<VerOzo><Window/></VerOzo>"));
  const std::string menus =
      "<Resources><Menus><Menu name=\"m\"><MenuItem name=\"a\" text=\"A\"/></Menu></Menus></Resources>"
      "<Window><VertiPanel><FramePanel loadsrcfilebyinit=\"true\" src=\"" +
      kivtest::Narrow(folder.Path()) + "wrongroot.kiv\"/><List name=\"menuitemlist\"/></VertiPanel></Window>";
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"framed.kiv", menus));
  const std::wstring menuFile = folder.Path() + L"framed.kiv";
  button->EnableContextMenu(true);
  button->SetMenuFile(menuFile.c_str());
  button->SetMenuName(L"m");
  static HWND host = nullptr;
  static int shown = 0;
  host = window->GetHWND();
  shown = 0;
  const SYSTEMMESSAGEBOXFUNC previous = SetSystemMessageBox([](HWND, const wchar_t*, const wchar_t*, UINT) {
    ++shown;
    ::DestroyWindow(host);
    return IDOK;
  });
  const RECT rect = button->GetRect();
  POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::SendMessageW(host, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  ::ClientToScreen(host, &at);
  ::SendMessageW(host, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host), MAKELPARAM(at.x, at.y));
  SetSystemMessageBox(previous);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(::IsWindow(host));
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
}

using MenuTarget = MenuFixture;

TEST_F(MenuTarget, AnUnhandledCommandLoadsTheItemTargetIntoAPanelOrAFrame) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"part.kiv", "<Include><Control name=\"loaded\"/></Include>"));
  ASSERT_TRUE(kivtest::WriteBytes(
      folder / L"frame.kiv", "<KivFrame><FramePanel><Control name=\"framed\"/></FramePanel></KivFrame>"));
  auto* host = root->Add(new CPanelUI);
  host->SetName(L"host");
  auto* frame = root->Add(new CFramePanelUI);
  frame->SetName(L"frame");
  ASSERT_TRUE(frame->Add(new CControlUI));
  auto* tabs = root->Add(new CTabViewUI);
  tabs->SetName(L"tabs");
  for (const wchar_t* text : {L"Alpha", L"Beta"}) {
    auto* page = new CControlUI;
    page->SetText(text);
    ASSERT_TRUE(tabs->Add(page));
  }
  root->SetManager(window->GetPaintManager(), window->GetResourceManager());
  tabs->Init();
  const std::wstring part = folder.Path() + L"part.kiv";
  const std::wstring framed = folder.Path() + L"frame.kiv";
  const std::wstring xml =
      L"<Menu name=\"targets\" itemtargetload=\"true\">"
      L"<MenuItem name=\"p\" targetname=\"host\" targetresource=\"" +
      part + L"\"/><MenuItem name=\"f\" targetname=\"frame\" targetresource=\"" + framed +
      L"\"/><MenuItem name=\"x\" targetname=\"nosuch\" targetresource=\"" + part +
      L"\"/><MenuItem name=\"n\"/>"
      L"<MenuItem name=\"t\" text=\"beta\" targetname=\"tabs\" targetresource=\"" +
      part + L"\"/><MenuItem name=\"u\" text=\"新页\" targetname=\"tabs\" targetresource=\"" + framed +
      L"\"/><MenuItem name=\"v\" text=\"坏页\" targetname=\"tabs\" targetresource=\"" + folder.Path() +
      L"none.kiv\"/></Menu>";
  CMenuWndUI* menu = LoadBufferMenu(xml.c_str());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsMenuItemTargetDynamicLoad());
  EXPECT_FALSE(menu->OnMenuItemTarget(ItemAt(menu, 2)));
  EXPECT_FALSE(menu->OnMenuItemTarget(ItemAt(menu, 3)));
  EXPECT_TRUE(menu->OnMenuItemTarget(ItemAt(menu, 1)));
  ASSERT_EQ(frame->GetControlCount(), 1);
  EXPECT_STREQ(frame->GetControlAt(0, false)->GetName(), L"framed");
  // A tab view selects the page of the item's text, ignoring case, or loads a new page for it.
  EXPECT_TRUE(menu->OnMenuItemTarget(ItemAt(menu, 4)));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(menu->OnMenuItemTarget(ItemAt(menu, 5)));
  ASSERT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_STREQ(tabs->GetItemAt(2)->GetText(), L"新页");
  EXPECT_NE(tabs->GetItemAt(2)->GetControlByName(L"framed"), nullptr);
  EXPECT_FALSE(menu->OnMenuItemTarget(ItemAt(menu, 6)));
  EXPECT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetCurSel(), 2);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  menu->GetMenuHookList()->SelectItem(0, false, 0);
  EXPECT_NE(host->GetControlByName(L"loaded"), nullptr);
  EXPECT_STREQ(host->GetIncludeFile(), part.c_str());
  kivtest::PumpUntilNoMenus();
}
