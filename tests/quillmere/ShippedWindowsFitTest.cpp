// Every window Quillmere can show, built from the shipped layouts at its own size: the calendar in
// both layouts and every skin, its two pop-ups, every menu, the dialogs, the message boxes and the
// main frame, and the message box with every text the program shows in it. A visible control whose
// rectangle leaves its panel or the client area, a one-line label or button whose text is wider
// than the control showing it, or a wrapped text that does not fit its control, is what a user
// would see cut off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/WindowLayout.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"
#include "quillmere/BuiltProgram.h"
#include "quillmere/HttpHostWnd.h"
#include "quillmere/MainFrame.h"
#include "support/LayoutCuts.h"

namespace {

using KivLib::CControlUI;
using KivLib::IPanelUI;

using kivtest::CutsOf;
using kivtest::Join;
using kivtest::Narrow;

class LayoutWindow : public KivLib::CKivWnd {
 public:
  explicit LayoutWindow(const std::wstring& folder) {
    GetResourceManager()->SetResourcePath((quillmeretest::BuiltProgramFolder() + folder).c_str());
  }
  const wchar_t* GetWindowClass() const override { return L"QuillmereLayoutFitTest"; }
  bool HandleNotify(KivLib::tagUINOTIFY&) override { return false; }
  // The layout is attached before the native window exists; creation has nothing to load.
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override { return 0; }
  // A hidden native window of the layout's own size, so that fonts and text measure as shown.
  bool Open(SIZE size) {
    return Create(nullptr, L"", WS_POPUP, 0, 0, 0, int(size.cx), int(size.cy)) != nullptr;
  }
};

// What the frame managers do with a skin folder: the folder becomes the panel's skin path and its
// frame file the panel's content.
bool LoadSkinFolder(KivLib::CKivWnd& window, const wchar_t* panelName, const std::wstring& path) {
  CControlUI* control = window.FindControlFromNameMap(panelName);
  auto* panel = control ? static_cast<KivLib::CFramePanelUI*>(control->GetInterface(L"FramePanel")) : nullptr;
  if (!panel) return false;
  KivLib::CResourceManager* local = panel->GetLocalResourceManager();
  local->ReleaseResources();
  panel->RemoveAll(true);
  local->SetSkinPath(path.c_str());
  const std::wstring file = quillmeretest::BuiltProgramFolder() + L"calendar\\" + path + L"skin.xml";
  panel->SetSourceFile(file.c_str());
  return panel->LoadFromSourceFile(true);
}

TEST(ShippedWindowsFit, CalendarInBothLayoutsAndEverySkin) {
  for (const wchar_t* layout : {L"calendar.kiv", L"calendar_win10.kiv"}) {
    for (const wchar_t* skin : {L"default", L"green", L"white"}) {
      SCOPED_TRACE(Narrow(std::wstring(layout) + L" " + skin));
      LayoutWindow window(L"calendar\\");
      ASSERT_TRUE(window.AttachClientUI(layout));
      ASSERT_TRUE(window.Open(window.GetInitSize()));
      ASSERT_TRUE(LoadSkinFolder(window, L"CLOCK_FRAME_PANEL", std::wstring(L"clock\\") + skin + L"\\"));
      ASSERT_TRUE(LoadSkinFolder(window, L"CALENDAR_FRAME_PANEL", L"calendar\\"));
      const std::vector<std::string> cuts = CutsOf(window);
      EXPECT_TRUE(cuts.empty()) << Join(cuts);
    }
  }
}

// The pop-ups with the widest texts the month view writes into them.
TEST(ShippedWindowsFit, YearAndMonthPopUps) {
  struct Case {
    const wchar_t* file;
    const wchar_t* buttons;
    const wchar_t* widest;
  } const cases[] = {{L"calendar\\year_popup.kiv", L"YEAR_PANEL", L"2048"},
                     {L"calendar\\month_popup.kiv", L"MONTH_PANEL", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    LayoutWindow window(L"calendar\\");
    ASSERT_TRUE(window.AttachClientUI(c.file));
    ASSERT_TRUE(window.Open(window.GetInitSize()));
    CControlUI* grid = window.FindControlFromNameMap(c.buttons);
    ASSERT_NE(nullptr, grid);
    auto* panel = static_cast<IPanelUI*>(grid->GetInterface(L"IPanel"));
    ASSERT_NE(nullptr, panel);
    if (c.widest) {
      for (int i = 0; i < panel->GetControlCount(); ++i) panel->GetControlAt(i, false)->SetText(c.widest);
    }
    const std::vector<std::string> cuts = CutsOf(window);
    EXPECT_TRUE(cuts.empty()) << Join(cuts);
    // Every button has a whole cell: nothing of the grid is drawn outside the window.
    RECT client = {};
    ::GetClientRect(window.GetHWND(), &client);
    for (int i = 0; i < panel->GetControlCount(); ++i) {
      const RECT r = panel->GetControlAt(i, false)->GetRect();
      EXPECT_TRUE(r.right > r.left && r.bottom <= client.bottom && r.right <= client.right) << "button " << i;
    }
  }
}

TEST(ShippedWindowsFit, DialogsAndTheMainFrame) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* file;
    const wchar_t* templateName;
  } const cases[] = {
      {L"calendar\\", L"dialog_timezone.kiv", nullptr},
      {L"resource\\", L"dialog_about.kiv", nullptr},
      {L"resource\\", L"dialog_update.kiv", nullptr},
      {L"resource\\", L"main_frame.kiv", nullptr},
      {L"resource\\", L"system\\msgbox\\dialog.kiv", L"msgdlg_1"},
      {L"resource\\", L"system\\msgbox\\dialog.kiv", L"msgdlg_2"},
      {L"resource\\", L"system\\msgbox\\dialog.kiv", L"msgdlg_3"},
      {L"resource\\", L"system\\msgbox\\dialog.kiv", L"msgdlg_4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.file) + L" " + (c.templateName ? c.templateName : L"")));
    LayoutWindow window(c.folder);
    if (c.templateName) {
      CControlUI* root = KivLib::BuildWindowLayout(window, {c.file, c.templateName, false, nullptr});
      ASSERT_NE(nullptr, root);
      window.AttachClientUI(root);
    } else {
      ASSERT_TRUE(window.AttachClientUI(c.file));
    }
    const SIZE size = window.GetInitSize();
    ASSERT_GT(size.cx, 0);
    ASSERT_TRUE(window.Open(size));
    const std::vector<std::string> cuts = CutsOf(window);
    EXPECT_TRUE(cuts.empty()) << Join(cuts);
  }
}

// The message box with every text Quillmere shows in it, as the program lists them, over the
// main frame's resources: wrapped whole inside the box.
TEST(ShippedWindowsFit, AMessageBoxForEveryTextQuillmereShows) {
  std::vector<std::wstring> texts;
  int count = 0;
  const wchar_t* const* update = CMainFrame::GetUpdateMessages(count);
  for (int i = 0; i < count; ++i) texts.push_back(update[i]);
  for (ServerFailure failure : {SERVER_FAILED_SOCKET, SERVER_FAILED_OPTION, SERVER_FAILED_BIND,
                                SERVER_FAILED_LISTEN, SERVER_FAILED_FUNCTION})
    texts.push_back(CHttpHostWnd::GetFailureText(failure));
  ASSERT_GT(count, 0);
  LayoutWindow window(L"resource\\");
  ASSERT_TRUE(window.AttachClientUI(L"main_frame.kiv"));
  ASSERT_TRUE(window.Open({200, 100}));
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Narrow(texts[i]));
    const std::vector<std::string> cuts =
        kivtest::MessageBoxCuts(L"Dalvenor", L"检查新版本", texts[i].c_str(), 2, &window);
    EXPECT_TRUE(cuts.empty()) << Join(cuts);
  }
}

// A menu as its owner shows it: its window sized by the menu, its entries laid out inside.
class ShownMenu {
 public:
  ShownMenu(KivLib::CMenuWndUI* menu, POINT at) : menu_(menu) {
    if (menu_) menu_->ShowMenu(at);
  }
  ~ShownMenu() {
    if (menu_) menu_->CloseMenu(true);
    for (int i = 0; i < 200 && KivLib::CMenuWndUI::GetLiveCount() > 0; ++i) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::Sleep(5);
    }
  }
  KivLib::CMenuWndUI* menu_;
};

// The separators are rows of their own template's height with their line inside; the items keep
// the menu's item height; and nothing is cut.
void ExpectMenuFits(KivLib::CMenuWndUI* menu, int itemHeight) {
  const std::vector<std::string> cuts = CutsOf(*menu);
  EXPECT_TRUE(cuts.empty()) << Join(cuts);
  KivLib::CListUI* list = menu->GetMenuHookList();
  ASSERT_NE(nullptr, list);
  int separators = 0;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    CControlUI* entry = list->GetItemAt(i);
    const RECT r = entry->GetRect();
    if (entry->GetInterface(L"MenuItem")) {
      EXPECT_EQ(itemHeight, r.bottom - r.top) << Narrow(kivtest::Describe(entry));
      continue;
    }
    ++separators;
    EXPECT_GT(entry->GetFixedHeight(), 0) << Narrow(kivtest::Describe(entry));
    EXPECT_EQ(entry->GetFixedHeight(), r.bottom - r.top) << Narrow(kivtest::Describe(entry));
    EXPECT_LT(r.bottom - r.top, itemHeight / 2) << Narrow(kivtest::Describe(entry));
    auto* panel = static_cast<IPanelUI*>(entry->GetInterface(L"IPanel"));
    ASSERT_NE(nullptr, panel);
    ASSERT_EQ(1, panel->GetControlCount());
    const RECT line = panel->GetControlAt(0, false)->GetRect();
    EXPECT_EQ(1, line.bottom - line.top);
    EXPECT_GT(line.right - line.left, 0);
    EXPECT_TRUE(line.top > r.top && line.bottom < r.bottom) << "the line has room above and below";
  }
  EXPECT_GT(separators, 0);
}

TEST(ShippedWindowsFit, CalendarMenus) {
  for (const wchar_t* layout : {L"calendar.kiv", L"calendar_win10.kiv"}) {
    for (const wchar_t* name : {L"clock_menu", L"calendar_menu"}) {
      SCOPED_TRACE(Narrow(std::wstring(layout) + L" " + name));
      LayoutWindow window(L"calendar\\");
      ASSERT_TRUE(window.AttachClientUI(layout));
      ASSERT_TRUE(window.Open(window.GetInitSize()));
      auto* menu = new KivLib::CMenuWndUI(&window);
      ASSERT_TRUE(menu->LoadMenuFromResource(name));
      ShownMenu shown(menu, {200, 200});
      ExpectMenuFits(menu, 24);
    }
  }
}

TEST(ShippedWindowsFit, TrayMenuAndItsCalendarSubMenu) {
  LayoutWindow window(L"resource\\");
  ASSERT_TRUE(window.AttachClientUI(L"main_frame.kiv"));
  ASSERT_TRUE(window.Open({200, 100}));
  auto* menu = new KivLib::CMenuWndUI(&window, L"menu_tray.kiv");
  ASSERT_TRUE(menu->LoadMenuFromResource(L"tray_menu"));
  ShownMenu shown(menu, {200, 200});
  ExpectMenuFits(menu, 24);
  KivLib::CListUI* list = menu->GetMenuHookList();
  ASSERT_NE(nullptr, list);
  auto* opener = static_cast<KivLib::CMenuItemUI*>(list->GetItemAt(0)->GetInterface(L"MenuItem"));
  ASSERT_NE(nullptr, opener);
  auto* sub = static_cast<KivLib::CMenuWndUI*>(opener->CreateSubMenu(&window));
  ASSERT_NE(nullptr, sub);
  POINT at = {360, 200};
  sub->ShowMenu(at);
  ExpectMenuFits(sub, 24);
}

}  // namespace
