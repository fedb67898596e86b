/*
 * Exercises the life of a window object beside that of its native handle: creation and failed
 * creation, parent and child lists, closing, destruction from within its own message handling, and
 * deletion of the object while the window still exists. Further tests cover message dispatch on a
 * foreign window whose procedure is replaced and given back, pre-translation, notifications, and
 * replacing the root control. Results are often read from side effects, such as posted close
 * messages, counters in the test window, and logs behind global pointers that a test has to set
 * before use and clear afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <type_traits>

#include "KivWndTestSupport.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::ExpectMessageBoxes;
using kivtest::PumpMessages;
using kivtest::RecordingControl;
using kivtest::TakeCloseMessages;
using kivtest::TestWindow;

namespace {

// Registers a window as the main window for one test.
class MainWindowScope {
 public:
  // The registration is static state. Left in place, it would make later windows opened without a
  // parent join this one.
  explicit MainWindowScope(CKivWnd* window) { CResourceManager::SetMainWindow(window); }
  // Clears to null and does not restore an earlier window, so these scopes must not be nested.
  ~MainWindowScope() { CResourceManager::SetMainWindow(nullptr); }
};

}  // namespace

TEST(KivWndLife, JoinsItsParentElseTheMainWindowElseNoList) {
  TestWindow main;
  ASSERT_TRUE(main.Open());
  TestWindow parent;
  ASSERT_TRUE(parent.Open());
  TestWindow loose;
  ASSERT_TRUE(loose.Open());
  EXPECT_EQ(parent.GetChildWindowCount(), 0);

  // From here on a window without a parent joins main. The loose one was opened before this and
  // stays in no list.
  MainWindowScope scope(&main);
  TestWindow child;
  ASSERT_TRUE(child.Open(&parent));
  TestWindow adopted;
  ASSERT_TRUE(adopted.Open());
  EXPECT_EQ(parent.GetChildWindowCount(), 1);
  EXPECT_EQ(child.GetParentWnd(), &parent);
  EXPECT_EQ(main.GetChildWindowCount(), 1);
  EXPECT_EQ(loose.GetChildWindowCount(), 0);
}

TEST(KivWndLife, CloseTwicePostsOnceAndTellsTheOwnerControlOnce) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  RecordingControl owner;
  window.SetOwnerControl(&owner);
  window.Close(1);
  // Close only posts a message, so the handle is still valid here and the second call has to
  // notice the first by itself.
  window.Close(1);
  EXPECT_EQ(TakeCloseMessages(window.GetHWND()), std::vector<WPARAM>{1});
  ASSERT_EQ(owner.Count('N', UINOTIFY_WINDOWCLOSED), 1);
  // The cast to the base comes first because the notification carries a CKivWnd pointer, and a
  // derived object's address need not be the same.
  EXPECT_EQ(owner.Log()[0].wParam, reinterpret_cast<WPARAM>(static_cast<CKivWnd*>(&window)));
  EXPECT_EQ(owner.Log()[0].lParam, 1);
  EXPECT_EQ(window.GetOwnerControl(), nullptr);
}

TEST(KivWndLife, ClosingWithTheParentTellsNobodyButCutsTheLinkAndClosesChildren) {
  TestWindow parent;
  ASSERT_TRUE(parent.Open());
  TestWindow child;
  ASSERT_TRUE(child.Open(&parent));
  RecordingControl owner;
  child.SetOwnerControl(&owner);

  parent.Close(1);
  // The child gets 3 and not the parent's 1, and with that code its owner control hears nothing.
  EXPECT_EQ(TakeCloseMessages(child.GetHWND()), std::vector<WPARAM>{3});
  EXPECT_EQ(TakeCloseMessages(parent.GetHWND()), std::vector<WPARAM>{1});
  EXPECT_EQ(owner.Count('N', UINOTIFY_WINDOWCLOSED), 0);
  // The link is cut all the same, so the child keeps no pointer to a control that may go before it
  // does.
  EXPECT_EQ(child.GetOwnerControl(), nullptr);
  EXPECT_EQ(parent.GetChildWindowCount(), 0);
}

TEST(KivWndLife, CloseAllChildSkipsDeadChildrenAndEmptiesTheList) {
  TestWindow parent;
  ASSERT_TRUE(parent.Open());
  TestWindow dead;
  ASSERT_TRUE(dead.Open(&parent));
  TestWindow alive;
  ASSERT_TRUE(alive.Open(&parent));
  ::DestroyWindow(dead.GetHWND());
  // Destroying the handle does not take the object out of the list, so the walk below meets one
  // dead and one living child.
  ASSERT_EQ(parent.GetChildWindowCount(), 2);

  parent.CloseAllChild(3);
  EXPECT_EQ(parent.GetChildWindowCount(), 0);
  EXPECT_EQ(TakeCloseMessages(alive.GetHWND()), std::vector<WPARAM>{3});
}

TEST(KivWndLife, FinalMessageRunsOnceAfterTheHandleIsGone) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  window.Close(8);
  // The posted close is handled only now, and it destroys the window.
  PumpMessages();
  EXPECT_FALSE(window.IsWindow());
  EXPECT_EQ(window.finalMessages, 1);
  // The handle is cleared before the final message runs, so an override must use its parameter and
  // not GetHWND.
  EXPECT_EQ(window.handleAtFinal, nullptr);
  // Without a handle a message is answered with 0.
  EXPECT_EQ(window.HandleMessage(WM_USER, 0, 0), 0);
}

TEST(KivWndLife, ADeletedChildLeavesItsParentAndItsChildrenForgetIt) {
  TestWindow parent;
  ASSERT_TRUE(parent.Open());
  // Declared outside the block so that it outlives its parent object and can be asked for it
  // afterwards.
  TestWindow grandchild;
  {
    TestWindow child;
    ASSERT_TRUE(child.Open(&parent));
    ASSERT_TRUE(grandchild.Open(&child));
  }
  EXPECT_EQ(parent.GetChildWindowCount(), 0);
  EXPECT_EQ(grandchild.GetParentWnd(), nullptr);
  // Walks the list once more. A pointer to the deleted child left in it would be followed here.
  parent.CloseAllChild(3);

  {
    TestWindow doomed;
    // The window is still registered when it is destroyed, so its own destructor has to withdraw
    // it.
    CResourceManager::SetMainWindow(&doomed);
  }
  EXPECT_EQ(CResourceManager::GetMainWindow(), nullptr);
}

namespace {

// Deletes itself the way the popups do, through its own class.
class SelfDeletingWindow : public TestWindow {
 public:
  void OnFinalMessage(HWND) override { delete this; }
};

// The delete sits in the base class, so this destructor runs only because destruction is virtual.
class DerivedPopup : public SelfDeletingWindow {
 public:
  explicit DerivedPopup(bool* destroyed) : m_destroyed(destroyed) {}
  ~DerivedPopup() override { *m_destroyed = true; }

 private:
  // Points at a flag of the test, which can still be read when the object is gone.
  bool* m_destroyed;
};

}  // namespace

TEST(KivWndLife, ASelfDeletingPopupRunsTheDestructorOfItsOwnClass) {
  bool destroyed = false;
  // Not deleted by the test: the pumped close ends the window, and the final message deletes the
  // object.
  auto* popup = new DerivedPopup(&destroyed);
  ASSERT_TRUE(popup->Open());
  popup->Close(8);
  PumpMessages();
  EXPECT_TRUE(destroyed);
}

namespace {

// What happened to the window below, in order.
std::vector<std::string> g_lifeLog;

// Handles WM_APP by ending its own window in the way the case asks, then, as code that unwinds
// after a modal loop does, reads its own state once more.
class EndsInItsOwnCall : public SelfDeletingWindow {
 public:
  // The numbers 0, 1 and 2 end up in the log text, so a change of order breaks the expected
  // strings.
  enum How { DESTROYED, DESTROYED_IN_A_NESTED_CALL, CLOSED_FROM_A_MODAL_LOOP };
  explicit EndsInItsOwnCall(How how) : m_how(how) {}
  ~EndsInItsOwnCall() override { g_lifeLog.push_back("deleted"); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A local copy, because the object's own handle can be gone by the time the waiting lambda
    // looks at it.
    const HWND hwnd = GetHWND();
    if (message == WM_APP + 1) {
      ::DestroyWindow(hwnd);
      g_lifeLog.push_back("nested call returns");
      return 0;
    }
    if (message != WM_APP) return SelfDeletingWindow::HandleMessage(message, wParam, lParam);
    if (m_how == DESTROYED) ::DestroyWindow(hwnd);
    // Sending to a window of the same thread calls its procedure directly, so a second call runs
    // inside this one.
    if (m_how == DESTROYED_IN_A_NESTED_CALL) ::SendMessageW(hwnd, WM_APP + 1, 0, 0);
    if (m_how == CLOSED_FROM_A_MODAL_LOOP) {
      ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
      // The posted close is handled by this inner loop, so the window ends while the WM_APP call
      // is still on the stack.
      kivtest::PumpUntil([hwnd] { return !::IsWindow(hwnd); });
    }
    // Reads a member after the window is gone. This works only because the delete waits for the
    // outermost call. Otherwise it would read freed memory.
    g_lifeLog.push_back("call returns, how " + std::to_string(static_cast<int>(m_how)));
    return 0;
  }
  void OnFinalMessage(HWND hwnd) override {
    // Logged before the base deletes the object. No member may be used after that call.
    g_lifeLog.push_back("final message");
    SelfDeletingWindow::OnFinalMessage(hwnd);
  }

 private:
  How m_how;
};

}  // namespace

// In the nested case WM_APP sends WM_APP + 1, which destroys the window. The inner call returns
// while the outer one is still running, so nothing is deleted yet. The outer call then logs its
// return, and only after that come the final message and the delete.
TEST(KivWndLife, AWindowEndedUnderItsOwnCallIsDeletedOnlyWhenTheOutermostCallReturns) {
  const struct {
    EndsInItsOwnCall::How how;
    std::vector<std::string> expected;
  } cases[] = {
      {EndsInItsOwnCall::DESTROYED, {"call returns, how 0", "final message", "deleted"}},
      {EndsInItsOwnCall::DESTROYED_IN_A_NESTED_CALL,
       {"nested call returns", "call returns, how 1", "final message", "deleted"}},
      {EndsInItsOwnCall::CLOSED_FROM_A_MODAL_LOOP, {"call returns, how 2", "final message", "deleted"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    g_lifeLog.clear();
    auto* window = new EndsInItsOwnCall(c.how);
    // Kept apart from the object, which is already deleted when SendMessageW returns.
    const HWND hwnd = window->Open();
    ASSERT_NE(hwnd, nullptr);
    ::SendMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_lifeLog, c.expected);
  }
}

namespace {

// What became of the one object the failing window below deleted: its memory stays reserved and
// marked, so that a write after the delete changes the mark.
struct tagFREEDOBJECT {
  void* block;
  size_t size;
  int deletes;
};
tagFREEDOBJECT g_freed = {};
constexpr unsigned char kFreedMark = 0xA5;

class FailingWindow : public TestWindow {
 public:
  // Answering WM_CREATE with -1 makes Windows destroy the window and CreateWindowExW return null.
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override { return -1; }
};

// Windows destroy it inside CreateWindowExW, and it deletes itself there like every popup.
class FailingSelfDeletingWindow : public FailingWindow {
 public:
  // Forwards to the global operator, so that the test can hand the block back with the global
  // delete.
  static void* operator new(size_t size) { return ::operator new(size); }
  // Runs after the destructors and does not free the block. The virtual destructor makes the size
  // that of the complete object, so the whole of it is marked.
  static void operator delete(void* block, size_t size) {
    std::memset(block, kFreedMark, size);
    g_freed.block = block;
    g_freed.size = size;
    ++g_freed.deletes;
  }
  void OnFinalMessage(HWND) override { delete this; }
};

// A thread message reaches every listed window that has no handle.
bool StillListed(TestWindow& window) {
  // The window handle in the message stays null, which is what makes it a thread message.
  MSG msg = {};
  msg.message = WM_USER + 41;
  // Earlier messages must not count as an answer to this one.
  window.preMessages.clear();
  CKivWnd::PreTranslateMessage(&msg);
  return !window.preMessages.empty();
}

}  // namespace

TEST(KivWndLife, AWindowDestroyedWhileBeingCreatedIsNotTouchedAfterwards) {
  // The record is global, so a repeated run has to start from zero.
  g_freed = {};
  auto* doomed = new FailingSelfDeletingWindow;
  EXPECT_EQ(doomed->Open(), nullptr);
  ASSERT_EQ(g_freed.deletes, 1);
  // Only the address is compared. The object is gone and must not be read through this pointer.
  ASSERT_EQ(g_freed.block, static_cast<void*>(doomed));
  const auto* bytes = static_cast<const unsigned char*>(g_freed.block);
  size_t written = 0;
  // Every byte that no longer holds the mark was written after the delete, for example by creation
  // code still storing into its window.
  for (size_t i = 0; i < g_freed.size; ++i)
    if (bytes[i] != kFreedMark) ++written;
  EXPECT_EQ(written, 0u) << "bytes written into the deleted window";
  ::operator delete(g_freed.block);

  // A window that outlives its failed creation is no longer listed either.
  FailingWindow survivor;
  EXPECT_EQ(survivor.Open(), nullptr);
  // This one does not delete itself, but it still gets its final message exactly once.
  EXPECT_EQ(survivor.finalMessages, 1);
  EXPECT_EQ(survivor.GetHWND(), nullptr);
  EXPECT_FALSE(StillListed(survivor));
}

// The failed layout does not make creation fail. Open answers a handle, the error goes into a
// message box, and a close with code 8 is posted, so a caller cannot judge the layout by the
// handle.
TEST(KivWndLife, AMissingLayoutStillCreatesTheWindowThatThenClosesItself) {
  // Has to exist before the window opens, because the box is raised during creation.
  ExpectMessageBoxes boxes;
  TestWindow window(nullptr, L"missing-layout.kiv");
  window.UseBaseCreate();
  ASSERT_TRUE(window.Open());
  kivtest::ExpectLayoutErrorBox(boxes, &window);
  EXPECT_EQ(TakeCloseMessages(window.GetHWND()), std::vector<WPARAM>{8});
}

// ---- dispatch on a foreign window ----

namespace {

// Both pointers are null unless a test is listening. They point at locals of that test, so it must
// reset them before it returns.
std::vector<UINT>* g_foreignLog = nullptr;
std::vector<std::wstring>* g_order = nullptr;

LRESULT CALLBACK ForeignProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_foreignLog) g_foreignLog->push_back(message);
  // Only this one message is noted here, so the order list holds nothing but what the dispatch
  // test compares.
  if (g_order && message == WM_USER + 7) g_order->push_back(L"old procedure");
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateForeignWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ForeignProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KivForeignTest";
  ::RegisterClassW(&wc);
  // After the first call the class is already registered and registering it again fails, which
  // does not matter, as creation uses the earlier registration.
  return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance,
                           nullptr);
}

// Keeps "handled" for WM_KEYDOWN; the base handler passes WM_KEYUP on.
class SubclassingWindow : public TestWindow {
 public:
  LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&) override { return 5; }
};

bool Saw(const std::vector<UINT>& log, UINT message) {
  for (UINT seen : log)
    if (seen == message) return true;
  return false;
}

}  // namespace

TEST(KivWndDispatch, OwnHandlersStopMessagesOthersReachTheOldProcedureAfterTheManager) {
  std::vector<UINT> foreign;
  std::vector<std::wstring> order;
  g_foreignLog = &foreign;
  g_order = &order;
  const HWND hwnd = CreateForeignWindow();
  ASSERT_TRUE(hwnd);
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x1234);
  const LONG_PTR oldProc = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);

  SubclassingWindow window;
  ASSERT_EQ(window.Subclass(hwnd), hwnd);
  window.EnableHandleNotify(true);
  window.order = &order;
  // The user data belongs to the foreign window, so subclassing has to keep its object pointer
  // somewhere else.
  EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0x1234);

  // Subclassing may have sent messages of its own, and they must not count below.
  foreign.clear();
  EXPECT_EQ(::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0), 5);
  ::SendMessageW(hwnd, WM_NCPAINT, 1, 0);
  ::SendMessageW(hwnd, WM_PAINT, 0, 0);
  // The key press stopped at the override, and both paint messages stopped at the window's own
  // handlers.
  EXPECT_TRUE(foreign.empty());

  ::SendMessageW(hwnd, WM_KEYUP, 'A', 0);
  EXPECT_TRUE(Saw(foreign, WM_KEYUP));
  // The posted notification waits for the next message. The manager delivers it while that message
  // passes through, before the old procedure sees the message.
  window.PostNotify(99);
  ::SendMessageW(hwnd, WM_USER + 7, 0, 0);
  EXPECT_EQ(order, (std::vector<std::wstring>{L"notify", L"old procedure"}));

  window.Unsubclass();
  EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC), oldProc);
  foreign.clear();
  ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  // The same key press that was answered with 5 above now goes straight to the foreign procedure.
  EXPECT_TRUE(Saw(foreign, WM_KEYDOWN));

  // Subclassed again to cover the other ending, in which the window dies with the procedure still
  // replaced.
  ASSERT_EQ(window.Subclass(hwnd), hwnd);
  ::DestroyWindow(hwnd);
  // Even the last message a window gets is passed on, so the foreign procedure can do its own
  // cleanup.
  EXPECT_TRUE(Saw(foreign, WM_NCDESTROY));
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_EQ(window.finalMessages, 1);
  EXPECT_EQ(window.HandleMessage(WM_USER, 0, 0), 0);
  g_foreignLog = nullptr;
  g_order = nullptr;
}

// An object deleted while its window lives leaves no window that would hand a message to freed
// memory: its own window goes with it, a foreign one gets its own procedure back and stays.
namespace {

// A window with nothing of its own to do when it is deleted.
class BareWindow : public CKivWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"KivBareTestWindow"; }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override {
    AttachClientUI(new CControlUI);
    return 0;
  }
};

}  // namespace

TEST(KivWndLife, AnObjectDeletedBeforeItsWindowLeavesNoWindowReachingIt) {
  HWND own = nullptr;
  {
    BareWindow window;
    own = window.Create(nullptr, L"bare", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_TRUE(own);
  }
  // The handle was copied out, since the object that knew it is gone.
  EXPECT_FALSE(::IsWindow(own));

  std::vector<UINT> foreign;
  g_foreignLog = &foreign;
  const HWND hwnd = CreateForeignWindow();
  ASSERT_TRUE(hwnd);
  const LONG_PTR oldProc = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
  {
    BareWindow window;
    ASSERT_EQ(window.Subclass(hwnd), hwnd);
  }
  ASSERT_TRUE(::IsWindow(hwnd));
  // The exact earlier procedure is back, so later messages no longer go through the deleted
  // object.
  EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC), oldProc);
  ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(Saw(foreign, WM_KEYDOWN));
  ::DestroyWindow(hwnd);
  g_foreignLog = nullptr;
}

// ---- pre-translation ----

TEST(KivWndPreTranslation, DirectChildrenOnlyAndTheEarlierWindowFirst) {
  std::vector<TestWindow*> asked;
  TestWindow first;
  ASSERT_TRUE(first.Open());
  first.preLog = &asked;
  TestWindow second;
  // A real child window, so that first is its native parent as well as its parent in the window
  // list.
  ASSERT_TRUE(second.Open(&first, WS_CHILD));
  second.preLog = &asked;
  // A plain system control with no window object behind it, so it can be a message's target but
  // cannot be asked.
  const HWND grandchild =
      ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, second.GetHWND(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(grandchild);

  MSG msg = {second.GetHWND(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(CKivWnd::PreTranslateMessage(&msg));
  // A message for second is offered to first, its direct parent, and to second itself, in the
  // order they were created.
  EXPECT_EQ(asked, (std::vector<TestWindow*>{&first, &second}));

  asked.clear();
  // A non-zero answer takes the message, so the later window is not asked any more.
  first.preAnswer = 1;
  EXPECT_TRUE(CKivWnd::PreTranslateMessage(&msg));
  EXPECT_EQ(asked, std::vector<TestWindow*>{&first});

  asked.clear();
  MSG deeper = {grandchild, WM_KEYDOWN, 'A', 0, 0, {}};
  second.preAnswer = 0;
  first.preAnswer = 0;
  EXPECT_FALSE(CKivWnd::PreTranslateMessage(&deeper));
  // Only the direct parent is asked. First is two levels above the target and is left out.
  EXPECT_EQ(asked, std::vector<TestWindow*>{&second});
}

// ---- members of other parts that wait for the window ----

TEST(KivWndResources, TheResourceManagerAnswersItsOwnerWindowsHandle) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  EXPECT_EQ(window.GetResourceManager()->GetOwnerHWND(), window.GetHWND());
  // A manager that belongs to no window answers null.
  CResourceManager alone;
  EXPECT_EQ(alone.GetOwnerHWND(), nullptr);
}

// ---- pointer-sized values ----

static_assert(sizeof(tagUIEVENT::wParam) == sizeof(void*) && sizeof(tagUIEVENT::lParam) == sizeof(void*));
static_assert(sizeof(tagUINOTIFY::wParam) == sizeof(void*) && sizeof(tagUINOTIFY::lParam) == sizeof(void*));
// The cast selects one overload by its exact signature, so a narrower parameter type stops the
// build here.
static_assert(
    std::is_same_v<decltype(static_cast<bool (CControlUI::*)(UINT, WPARAM, LPARAM)>(&CControlUI::Notify)),
                   bool (CControlUI::*)(UINT, WPARAM, LPARAM)>);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
// Taking the address without a cast also requires that SendNotify has no second overload.
static_assert(std::is_same_v<decltype(&CPaintManager::SendNotify),
                             bool (CPaintManager::*)(CControlUI*, UINT, WPARAM, LPARAM)>);

TEST(KivWndNotify, PointerSizedValuesArriveWhole) {
  auto* control = new RecordingControl(L"sender");
  TestWindow window(control);
  ASSERT_TRUE(window.Open());
  window.EnableHandleNotify(true);
  // On 64 bits the value needs 45 bits, so a step through a 32-bit type would leave 0x56789ABC and
  // fail the comparison. On 32 bits a smaller value is used that fits.
  const WPARAM wide = WPARAM(sizeof(void*) == 8 ? 0x123456789ABCull : 0x12345678u);
  control->Notify(77, wide, LPARAM(wide));
  ASSERT_EQ(window.notifications.size(), 1u);
  EXPECT_EQ(window.notifications[0].wParam, wide);
  EXPECT_EQ(window.notifications[0].lParam, LPARAM(wide));
  EXPECT_EQ(window.notifications[0].sender, control);
}

// ---- family, creaters and the root control ----

namespace {

// The creation calls produce nothing. The test needs only the addresses of two distinct creaters.
class NullCreater : public IUICreater {
 public:
  CControlUI* CreateControlUI(const wchar_t*) override { return nullptr; }
  CControlUI* CreateControlUI(unsigned int) override { return nullptr; }
  bool DeleteControlUI(CControlUI*) override { return false; }
};

}  // namespace

TEST(KivWndFamily, ReparentingMovesTheWindowBetweenLists) {
  // None of these windows is opened: the lists work on the objects and need no handle.
  TestWindow first;
  TestWindow second;
  TestWindow child;
  child.SetParentWnd(&first);
  EXPECT_EQ(first.GetChildWindowCount(), 1);
  // A new parent also takes the child out of the old parent's list, so it is in one list at a
  // time.
  child.SetParentWnd(&second);
  EXPECT_EQ(first.GetChildWindowCount(), 0);
  EXPECT_EQ(second.GetChildWindowCount(), 1);
  child.SetParentWnd(nullptr);
  EXPECT_EQ(second.GetChildWindowCount(), 0);

  NullCreater a, b;
  EXPECT_TRUE(first.AddUICreater(&a));
  EXPECT_FALSE(first.AddUICreater(&a));
  EXPECT_FALSE(first.AddUICreater(nullptr));
  EXPECT_TRUE(first.AddUICreater(&b));
  EXPECT_EQ(first.GetUICreater(1), &b);
  EXPECT_EQ(first.GetUICreater(2), nullptr);
  EXPECT_TRUE(first.RemoveUICreater(&a));
  EXPECT_FALSE(first.RemoveUICreater(&a));
  // Removing the first creater closes the gap, so b moves from index 1 to 0.
  EXPECT_EQ(first.GetUICreater(0), &b);
}

TEST(KivWndRoot, ANewRootReplacesTheOldAndTakesTheDefaultFocus) {
  static int destroyedRoots = 0;
  // A static keeps its value when the test is repeated in one process, so it is set back here.
  destroyedRoots = 0;
  auto* oldRoot = new kivtest::TestContainer;
  // Counts and answers true in one expression. The lambda needs no capture because the counter is
  // static.
  oldRoot->OnDestroy += [](void*) { return ++destroyedRoots > 0; };
  TestWindow window(oldRoot);
  ASSERT_TRUE(window.Open());
  ASSERT_EQ(window.GetClientUI(), oldRoot);

  auto* root = new kivtest::TestContainer;
  auto* focus = root->Add(new RecordingControl(L"start"));
  // Set before the attach, because that is when the control with this name receives the focus.
  window.SetDefaultFocusControlName(L"start");
  window.AttachClientUI(root);
  EXPECT_EQ(destroyedRoots, 1);
  EXPECT_EQ(window.GetClientUI(), root);
  EXPECT_EQ(window.GetPaintManager()->GetFocus(), focus);
  // The new tree was built without a window, so attaching must have given its controls the
  // window's resource manager.
  EXPECT_EQ(focus->GetResourceManager(), window.GetResourceManager());
  // The control is named in lower case, so the lookup ignores case.
  EXPECT_TRUE(window.SetControlAttribute(L"START", L"text", L"hi"));
  EXPECT_STREQ(focus->GetText(), L"hi");
  EXPECT_FALSE(window.SetControlAttribute(L"nobody", L"text", L"hi"));

  window.RemoveClientUI();
  EXPECT_EQ(window.GetClientUI(), nullptr);
  // Removing the root also takes its controls out of the manager's name lookup, which would
  // otherwise still lead to them.
  EXPECT_EQ(window.GetPaintManager()->FindControlFromNameHash(L"start"), nullptr);
}

TEST(KivWndShow, ShowingRaisesTheShowNotificationFirst) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  window.EnableHandleNotify(true);
  window.ShowWindow(true, false, false);
  EXPECT_TRUE(window.IsVisible());
  ASSERT_EQ(window.notifications.size(), 1u);
  EXPECT_EQ(window.notifications[0].code, UINT(UINOTIFY_WINDOWSHOW));
  // wParam carries the new state: 1 when the window is shown and 0 when it is hidden.
  EXPECT_EQ(window.notifications[0].wParam, 1u);
  window.ShowWindow(false, false, false);
  EXPECT_FALSE(window.IsVisible());
  // Looks at the newest notification only, since the one from showing is still in the list.
  EXPECT_EQ(window.notifications.back().wParam, 0u);
}
