#include <gtest/gtest.h>

#include "quillmere/ruzedor/RUZEdorCreater.h"

namespace {

// The program imports the constructor from ruzedor.dll, as this test does.
TEST(RUZEdorCreater, KnowsNoElementAndDeletesNothing) {
  CRUZEdorCreater* creater = new CRUZEdorCreater();
  KivLib::IUICreater* asCreater = creater;
  EXPECT_EQ(nullptr, asCreater->CreateControlUI(L"Button"));
  EXPECT_EQ(nullptr, asCreater->CreateControlUI(L""));
  EXPECT_EQ(nullptr, asCreater->CreateControlUI(0u));
  EXPECT_EQ(nullptr, asCreater->CreateControlUI(0xFFFFFFFFu));
  EXPECT_FALSE(asCreater->DeleteControlUI(nullptr));
  delete creater;
}

}  // namespace
