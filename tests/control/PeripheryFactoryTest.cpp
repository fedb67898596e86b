#include <gtest/gtest.h>

#include <cwchar>

#include "ControlTestSupport.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;

// The factory makes each of the periphery controls by element name and by class id, and they
// answer their own class id, class names by level and interface name.
TEST(PeripheryFactory, MakesEachControlByNameAndId) {
  struct Row {
    const wchar_t* name;
    unsigned int id;
    // GetClass at levels 1 to 3.
    const wchar_t* bases[3];
  };
  const Row rows[] = {
      {L"TilePanel", 6, {L"Panel", L"Control", nullptr}},
      {L"ToolBarPanel", 69, {L"Panel", L"Control", nullptr}},
      {L"SlidePanel", 67, {L"Panel", L"Control", nullptr}},
      {L"TimerPanel", 70, {L"Panel", L"Control", nullptr}},
      {L"ZoomPanel", 66, {L"Panel", L"Control", nullptr}},
      {L"SplitBar", 58, {L"Control", nullptr, nullptr}},
  };
  CResourceManager manager;
  for (const Row& row : rows) {
    for (CControlUI* control : {manager.CreateControlUI(row.name), manager.CreateControlUI(row.id)}) {
      ASSERT_NE(control, nullptr) << row.id;
      EXPECT_EQ(control->GetClassID(), row.id);
      EXPECT_TRUE(control->IsClassID(row.id));
      EXPECT_FALSE(control->IsClassID(row.id + 1));
      EXPECT_STREQ(control->GetClass(0), row.name);
      for (int level = 1; level <= 3; ++level) EXPECT_STREQ(control->GetClass(level), row.bases[level - 1]);
      EXPECT_EQ(control->GetInterface(row.name), static_cast<void*>(control));
      // Interface names are exact.
      EXPECT_EQ(control->GetInterface(L"splitbar"), nullptr);
      EXPECT_EQ(control->GetInterface(L"Panel") != nullptr, ::wcscmp(row.bases[0], L"Panel") == 0);
      EXPECT_TRUE(control->ReleaseControlUI());
    }
  }
}
