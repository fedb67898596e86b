#include <gtest/gtest.h>

#include <cwchar>

#include "ControlTestSupport.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;

// The factory makes each of the periphery controls by element name and by class id, and they
// answer their own class and interface names.
TEST(PeripheryFactory, MakesEachControlByNameAndId) {
  struct Row {
    const wchar_t* name;
    unsigned int id;
    const wchar_t* base;
  };
  const Row rows[] = {{L"TilePanel", 6, L"Panel"},   {L"ToolBarPanel", 69, L"Panel"},
                      {L"SlidePanel", 67, L"Panel"}, {L"TimerPanel", 70, L"Panel"},
                      {L"ZoomPanel", 66, L"Panel"},  {L"SplitBar", 58, L"Control"}};
  CResourceManager manager;
  for (const Row& row : rows) {
    for (CControlUI* control : {manager.CreateControlUI(row.name), manager.CreateControlUI(row.id)}) {
      ASSERT_NE(control, nullptr) << row.id;
      EXPECT_EQ(control->GetClassID(), row.id);
      EXPECT_STREQ(control->GetClass(0), row.name);
      EXPECT_STREQ(control->GetClass(1), row.base);
      EXPECT_EQ(control->GetInterface(row.name), static_cast<void*>(control));
      EXPECT_EQ(control->GetInterface(L"Panel") != nullptr, ::wcscmp(row.base, L"Panel") == 0);
      EXPECT_TRUE(control->ReleaseControlUI());
    }
  }
}
