/*
 * Checks a window that attaches itself to the window hosting a control. Its constructor does the
 * work: it creates a child window if the host has a handle, and otherwise leaves the handle null.
 * The tests cover both outcomes, then the styles and resource parent of the created window.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "kivlib/control/KivAttachWnd.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;

TEST(KivAttachWnd, WithoutAHostWindowTheHandleStaysNull) {
  CControlUI loose;
  CKivAttachWnd attached(&loose);
  EXPECT_EQ(attached.GetHWND(), nullptr);
  EXPECT_EQ(attached.GetOwnerControl(), &loose);
  // A negative index means the window is not in the pre-message list.
  EXPECT_LT(CKivWnd::m_aPreMessages.Find(&attached), 0);

  // A control of a window that has no handle yet fares the same.
  CControlUI* root = new CControlUI;
  // The host gets a root but is not opened, so it has no handle to be a parent.
  kivtest::TestWindow host(root);
  host.AttachClientUI(root);
  CKivAttachWnd early(root);
  EXPECT_EQ(early.GetHWND(), nullptr);
}

TEST(KivAttachWnd, IsAPlainChildOfTheHostWithTheControlsResources) {
  CControlUI* root = new CControlUI;
  kivtest::TestWindow host(root);
  ASSERT_TRUE(host.Open());
  CKivAttachWnd attached(root);
  ASSERT_NE(attached.GetHWND(), nullptr);
  EXPECT_EQ(::GetParent(attached), host.GetHWND());
  const LONG_PTR style = ::GetWindowLongPtrW(attached, GWL_STYLE);
  EXPECT_NE(style & WS_CHILD, 0);
  EXPECT_NE(style & WS_CLIPSIBLINGS, 0);
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_EQ(::GetWindowLongPtrW(attached, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(attached.GetResourceManager()->GetParentManager(), host.GetResourceManager());

  // Everything but WM_CREATE goes straight to DefWindowProcW.
  ::SetWindowTextW(attached, L"attached");
  wchar_t text[16] = {};
  ::GetWindowTextW(attached, text, 16);
  // DefWindowProcW stores the caption, so reading it back shows that the message got through.
  EXPECT_STREQ(text, L"attached");
  ::DestroyWindow(attached);
}
