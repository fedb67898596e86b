/*
 * Checks how a CPaintManager delivers notifications and in which order its message filters run.
 * Notifier and Filter write into one shared order list, so a test can compare the sequence across
 * both. A sent notification arrives during the call, while a posted one waits until the window
 * next processes a message; tests therefore post first and then Send a plain message to bring it
 * out. Notifiers and filters are registered by address and are locals of the tests, which remove
 * their filters before these go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivWndTestSupport.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Used to make the window process something, and with it the queue of posted notifications,
// without the side effects of a real input or paint message.
const UINT kPlainMessage = WM_USER + 7;

// Writes what it hears into a shared order list; answers as told.
class Notifier : public IUINOTIFY {
 public:
  Notifier(const wchar_t* name, std::vector<std::wstring>* order, bool answer = false)
      : m_name(name), m_order(order), m_answer(answer) {}
  bool HandleNotify(tagUINOTIFY& notify) override {
    // Keeps a copy, so the fields can be examined after the delivery is over.
    heard.push_back(notify);
    m_order->push_back(m_name + L":" + std::to_wstring(notify.code));
    // True ends the delivery of a sent notification; for a posted one the answer makes no
    // difference.
    return m_answer;
  }
  std::vector<tagUINOTIFY> heard;

 private:
  std::wstring m_name;
  std::vector<std::wstring>* m_order;
  bool m_answer;
};

// Counts its calls, may post a notification while it runs, and handles one message if told.
class Filter : public IUIMessageFilter {
 public:
  Filter(std::vector<std::wstring>* order, CPaintManager* manager) : m_order(order), m_manager(manager) {}
  LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool& handled) override {
    ++calls;
    m_order->push_back(L"filter");
    // Posting from inside a filter queues the notification after the manager has already delivered
    // what was waiting for this message. It can then arrive in the same message only through a
    // second delivery.
    if (postCode) m_manager->PostNotify(nullptr, postCode);
    // Written on every call. The default of 0 matches none of the messages that the tests send, so
    // an unconfigured filter lets them all through.
    handled = message == handleMessage;
    return answer;
  }
  int calls = 0;
  // Zero posts nothing.
  UINT postCode = 0;
  UINT handleMessage = 0;
  LRESULT answer = 0;

 private:
  std::vector<std::wstring>* m_order;
  CPaintManager* m_manager;
};

class NotifyFixture : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    child = root->Add(new RecordingControl(L"child"));
    window = std::make_unique<TestWindow>(root);
    // Stops the test here if the window fails to open, before manager is used.
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(window->GetHWND(), message, wParam, lParam);
  }

  std::vector<std::wstring> order;
  TestContainer* root = nullptr;
  RecordingControl* child = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
};

using PaintManagerNotify = NotifyFixture;

}  // namespace

TEST_F(PaintManagerNotify, SentStopsAtTheFirstTakerPostedReachesEveryone) {
  Notifier first(L"first", &order, true), second(L"second", &order);
  manager->AddNotifier(&first);
  manager->AddNotifier(&second);
  EXPECT_TRUE(manager->SendNotify(child, 60, 1, 2));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"first:60"}));

  order.clear();
  EXPECT_TRUE(manager->PostNotify(child, 61, 1, 2));
  // Posting alone reaches nobody; the notification waits for the next message.
  EXPECT_TRUE(order.empty());
  Send(kPlainMessage);
  // The first notifier answers true here too, but that does not keep a posted notification from
  // the second.
  EXPECT_EQ(order, (std::vector<std::wstring>{L"first:61", L"second:61"}));
  ASSERT_EQ(second.heard.size(), 1u);
  EXPECT_EQ(second.heard[0].sender, child);
  EXPECT_EQ(second.heard[0].lParam, 2);
}

TEST_F(PaintManagerNotify, ANotifierAddedTwiceHearsTwiceAndLeavesOnePerRemoval) {
  Notifier twice(L"n", &order);
  manager->AddNotifier(&twice);
  manager->AddNotifier(&twice);
  // Neither entry takes the notification, so the result is false although it was heard twice.
  EXPECT_FALSE(manager->SendNotify(nullptr, 62));
  EXPECT_EQ(twice.heard.size(), 2u);
  EXPECT_TRUE(manager->RemoveNotifier(&twice));
  manager->SendNotify(nullptr, 62);
  // Two from the first sending plus one from the single entry left. Each removal takes out one
  // entry, so the second still succeeds and the third finds nothing.
  EXPECT_EQ(twice.heard.size(), 3u);
  EXPECT_TRUE(manager->RemoveNotifier(&twice));
  EXPECT_FALSE(manager->RemoveNotifier(&twice));
}

TEST_F(PaintManagerNotify, PostedNotificationsArriveBeforeTheFiltersSeeTheNextMessage) {
  Notifier notifier(L"n", &order);
  Filter filter(&order, manager);
  manager->AddNotifier(&notifier);
  manager->AddMessageFilter(&filter);
  manager->PostNotify(nullptr, 63);
  Send(kPlainMessage);
  // Only the first two entries are fixed; handling the message may add more.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], L"n:63");
  EXPECT_EQ(order[1], L"filter");
  manager->RemoveMessageFilter(&filter);
}

TEST_F(PaintManagerNotify, OnlyMessagesThatFallThroughDeliverASecondTime) {
  struct Case {
    UINT message;
    bool deliveredNow;
  };
  // WM_ERASEBKGND and WM_SIZE answer at once; a plain message and WM_TIMER fall through.
  const Case cases[] = {{kPlainMessage, true}, {WM_TIMER, true}, {WM_ERASEBKGND, false}, {WM_SIZE, false}};
  Notifier notifier(L"n", &order);
  Filter filter(&order, manager);
  filter.postCode = 64;
  manager->AddNotifier(&notifier);
  manager->AddMessageFilter(&filter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Anything still queued from the case before goes first, without the filter posting.
    filter.postCode = 0;
    Send(kPlainMessage);
    filter.postCode = 64;
    notifier.heard.clear();
    Send(c.message, 0, 0);
    int posted = 0;
    // Counts only code 64, because handling the message may produce other notifications, such as
    // the one for a new window size.
    for (const tagUINOTIFY& notify : notifier.heard) posted += notify.code == 64;
    // For the plain message the queue is empty when the filter runs, the filter posts 64, and the
    // message falls through to the second delivery, which gives 1. WM_ERASEBKGND is answered
    // before that point, so its 64 stays queued and the count is 0.
    EXPECT_EQ(posted, c.deliveredNow ? 1 : 0);
  }
  manager->RemoveMessageFilter(&filter);
}

TEST_F(PaintManagerNotify, AFilterIsKeptOnceAndItsHandledValueIsTheAnswer) {
  Filter filter(&order, manager);
  EXPECT_TRUE(manager->AddMessageFilter(&filter));
  // Adding the same filter again still reports success but makes no second entry, as the single
  // call below shows.
  EXPECT_TRUE(manager->AddMessageFilter(&filter));
  Send(kPlainMessage);
  EXPECT_EQ(filter.calls, 1);

  filter.handleMessage = kPlainMessage;
  filter.answer = 1234;
  EXPECT_EQ(Send(kPlainMessage), 1234);

  EXPECT_TRUE(manager->RemoveMessageFilter(&filter));
  EXPECT_FALSE(manager->RemoveMessageFilter(&filter));
  Send(kPlainMessage);
  // One call from each of the first two messages; the third came after the removal and adds none.
  EXPECT_EQ(filter.calls, 2);
}

TEST_F(PaintManagerNotify, APreMessageFilterThatHandlesConsumesTheMessage) {
  Filter filter(&order, manager);
  manager->AddPreMessageFilter(&filter);
  LRESULT result = 77;
  filter.handleMessage = WM_KEYDOWN;
  filter.answer = 5;
  EXPECT_TRUE(manager->HandlePreMessage(WM_KEYDOWN, 'A', 0, result));
  // The filter answered 5, but a pre-message filter only decides whether the message is consumed.
  // The caller's result keeps the 77 it started with.
  EXPECT_EQ(result, 77);
  filter.handleMessage = 0;
  EXPECT_FALSE(manager->HandlePreMessage(WM_KEYDOWN, 'A', 0, result));
  EXPECT_EQ(filter.calls, 2);
  manager->RemovePreMessageFilter(&filter);
}

TEST_F(PaintManagerNotify, APostedNotificationOfADestroyedSenderArrivesWithoutIt) {
  Notifier notifier(L"n", &order);
  manager->AddNotifier(&notifier);
  manager->PostNotify(child, 65);
  // Destroys the sender between posting and delivery. The notification must still arrive, but with
  // a null sender, since the pointer would otherwise refer to a control that no longer exists.
  root->Destroy(child);
  Send(kPlainMessage);
  ASSERT_EQ(notifier.heard.size(), 1u);
  EXPECT_EQ(notifier.heard[0].code, 65u);
  EXPECT_EQ(notifier.heard[0].sender, nullptr);
}
