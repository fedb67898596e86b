// Shared by the menu tests: an owner window that records and answers the menu notifications, the
// "Text" and "Picture" controls the default menu item asks the factory for, and a pump that runs
// until posted closes have destroyed the menus.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collection/ListTestSupport.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UICreater.h"
#include "window/KivWndTestSupport.h"

namespace kivtest {

// Plain controls under the names of the text and picture controls: both keep "text" and
// "bkimage" the way the control base does.
class StandInCreater : public KivLib::IUICreater {
 public:
  KivLib::CControlUI* CreateControlUI(const wchar_t* name) override {
    if (name && (std::wcscmp(name, L"Text") == 0 || std::wcscmp(name, L"Picture") == 0))
      return new KivLib::CControlUI;
    return nullptr;
  }
  KivLib::CControlUI* CreateControlUI(unsigned int) override { return nullptr; }
  bool DeleteControlUI(KivLib::CControlUI* control) override {
    delete control;
    return true;
  }
};

// Records every notification of the owner window's paint manager; answer decides the result.
class MenuOwner : public NoteRecorder {
 public:
  bool HandleNotify(KivLib::tagUINOTIFY& notify) override {
    NoteRecorder::HandleNotify(notify);
    return answer ? answer(notify) : false;
  }
  std::function<bool(KivLib::tagUINOTIFY&)> answer;
};

// Pumps until the window is gone.
inline void PumpUntilGone(HWND hwnd) {
  PumpUntil([hwnd] { return !::IsWindow(hwnd); });
}

inline void PumpUntilNoMenus() {
  PumpUntil([] { return KivLib::CMenuWndUI::GetLiveCount() == 0; });
}

inline RECT WorkArea() {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

inline RECT WindowRect(HWND hwnd) {
  RECT rect = {};
  ::GetWindowRect(hwnd, &rect);
  return rect;
}

// A window that owns menus, as the tray menu's main window does; its root holds one control
// that can own context menus too.
class MenuFixture : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    button = root->Add(new RecordingControl(L"button"));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->AddUICreater(&standIns));
    ASSERT_TRUE(window->Open());
    window->GetResourceManager()->SetResourcePath(FixtureFolder().c_str());
    button->SetRect({10, 20, 60, 40});
    window->GetPaintManager()->AddNotifier(&owner);
  }
  void TearDown() override {
    window->GetPaintManager()->RemoveNotifier(&owner);
    window.reset();
    PumpUntilNoMenus();
    EXPECT_EQ(KivLib::CMenuWndUI::GetLiveCount(), 0);
  }

  // The folder of the menu file, beside the test program.
  static std::wstring FixtureFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"collection\\";
  }
  // A menu of the owner window loaded from the test menu file.
  KivLib::CMenuWndUI* LoadFileMenu(const wchar_t* name = L"m") {
    auto* menu = new KivLib::CMenuWndUI(window.get(), L"menus.kiv");
    if (!menu->LoadMenuFromResource(name)) {
      delete menu;
      return nullptr;
    }
    return menu;
  }
  // The file menu, shown at (50, 50).
  KivLib::CMenuWndUI* ShowFileMenu() {
    KivLib::CMenuWndUI* menu = LoadFileMenu();
    POINT at = {50, 50};
    if (menu) menu->ShowMenu(at);
    return menu;
  }
  // A menu of the owner window from a Menu element added to the window's resources.
  KivLib::CMenuWndUI* LoadBufferMenu(const wchar_t* xml) {
    KivLib::CMenuTemplate* templ = window->GetResourceManager()->AddMenuTemplateFromBuffer(xml);
    if (!templ) return nullptr;
    auto* menu = new KivLib::CMenuWndUI(window.get());
    if (!menu->LoadMenuFromResource(templ->GetMenuName())) {
      delete menu;
      return nullptr;
    }
    return menu;
  }
  static KivLib::CMenuItemUI* ItemAt(KivLib::CMenuWndUI* menu, int index) {
    KivLib::CControlUI* entry = menu->GetMenuHookList()->GetItemAt(index);
    return entry ? static_cast<KivLib::CMenuItemUI*>(entry->GetInterface(L"MenuItem")) : nullptr;
  }
  static KivLib::CMenuWndUI* SubOf(KivLib::CMenuItemUI* item) {
    return static_cast<KivLib::CMenuWndUI*>(item->GetSubMenu());
  }
  // Hovers the opener at index and returns the sub-menu it opened.
  static KivLib::CMenuWndUI* HoverOpener(KivLib::CMenuWndUI* menu, int index) {
    KivLib::CMenuItemUI* opener = ItemAt(menu, index);
    if (!opener) return nullptr;
    KivLib::tagUIEVENT enter = MakeEvent(KivLib::UIEVENT_MOUSEENTER);
    opener->DoEvent(enter);
    return SubOf(opener);
  }
  // Clicks the menu's first entry with the mouse messages a click sends the menu window, so that
  // its command runs inside the menu's handling of the release. They are sent, not posted: under
  // Wine without a window manager an X event queued behind posted ones can take the activation
  // from the menu, which then closes. False when the entry is missing or not laid out.
  static bool ClickFirstEntry(KivLib::CMenuWndUI* menu) {
    KivLib::CMenuItemUI* item = ItemAt(menu, 0);
    if (!item) return false;
    const RECT rect = item->GetRect();
    if (rect.top >= rect.bottom) return false;
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const HWND clicked = menu->GetHWND();
    ::SendMessageW(clicked, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(clicked, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(clicked, WM_LBUTTONUP, 0, at);
    return true;
  }
  static void Key(KivLib::CMenuWndUI* menu, WPARAM key) {
    ::SendMessageW(menu->GetHWND(), WM_KEYDOWN, key, 0);
  }

  StandInCreater standIns;
  MenuOwner owner;
  TestContainer* root = nullptr;
  RecordingControl* button = nullptr;
  std::unique_ptr<TestWindow> window;
};

}  // namespace kivtest
