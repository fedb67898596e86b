/*
 * Checks that a window builds its control tree from a layout file in its resource folder or from
 * layout bytes in memory, and that the unusable inputs tried here are refused. One window serves
 * the whole test, so a later attach works on the tree an earlier one left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"

namespace {

using kivtest::DescribeTree;
using kivtest::Narrow;

TEST(KivWndLayout, AttachesTheRootOfALayoutFileOrText) {
  kivtest::ScratchFolder folder;
  kivtest::RecordingWindow window;
  window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"main.kiv",
                                  "<VerOzo><Window size=\"10,10\"><Panel name=\"file\"/></Window></VerOzo>"));
  EXPECT_FALSE(window.AttachClientUI(L""));
  EXPECT_FALSE(window.AttachClientUI(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(window.AttachClientUI(L"missing.kiv"));
  ASSERT_TRUE(window.AttachClientUI(L"main.kiv"));
  EXPECT_EQ(Narrow(DescribeTree(window.GetClientUI())), "Panel file");
  EXPECT_EQ(window.GetClientUI()->GetPaintManager(), window.GetPaintManager());

  std::string text = "<VerOzo><Window><Control name=\"text\"/></Window></VerOzo>";
  BYTE* bytes = reinterpret_cast<BYTE*>(text.data());
  EXPECT_FALSE(window.AttachClientUI(static_cast<BYTE*>(nullptr), DWORD(text.size()), 0));
  EXPECT_FALSE(window.AttachClientUI(bytes, 0, 0));
  // Two zero bytes give a valid pointer and a non-zero size, so here the refusal has to come from
  // the content.
  BYTE empty[] = {0, 0};
  EXPECT_FALSE(window.AttachClientUI(empty, 2, 0));
  ASSERT_TRUE(window.AttachClientUI(bytes, DWORD(text.size()), 0));
  EXPECT_EQ(Narrow(DescribeTree(window.GetClientUI())), "Control text");
  {
    kivtest::RecordSystemBoxes boxes;
    std::string other = "<Other/>";
    EXPECT_FALSE(window.AttachClientUI(reinterpret_cast<BYTE*>(other.data()), DWORD(other.size()), 0));
  }
  // The refused text left the tree of the previous attach in place.
  EXPECT_EQ(Narrow(DescribeTree(window.GetClientUI())), "Control text");
  window.RemoveClientUI();
}

}  // namespace
