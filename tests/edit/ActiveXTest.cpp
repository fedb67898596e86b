// The ActiveX host against a small in-process control: creation by CLSID and ProgID, the order of
// the container calls, window-less input and drawing, the windowed child, repaint timing and
// release; then the Flash control and the web view against fakes of the player and the browser.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "edit/ActiveXTestSupport.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::HostWindow;
using kivtest::ScopedOle;
using kivtest::ScopedTestClass;
using kivtest::TestControl;

namespace {

constexpr LONG kInPlaceActivate = OLEIVERB_INPLACEACTIVATE;
constexpr LONG kUIActivate = OLEIVERB_UIACTIVATE;

// Builds the text the test control logs for a verb: in-place activation is -5 in OLE, which gives
// "DoVerb(-5)".
std::wstring Verb(LONG verb) { return L"DoVerb(" + std::to_wstring(verb) + L")"; }

// Counts the host's "control created" notifications.
class CountingActiveX : public CActiveXUI {
 public:
  bool DoNotify(tagUINOTIFY& notify) override {
    if (notify.code == UINOTIFY_ACTIVEXCREATED) ++created;
    // The base class still gets the notification, so counting does not change what the host does
    // with it.
    return CActiveXUI::DoNotify(notify);
  }
  int created = 0;
};

// Registers the test control for one test, by class id and by ProgID.
struct TestControlClass : ScopedOle, ScopedTestClass<TestControl> {
  // Bases are built in the order they are listed, so ScopedOle is set up before the class is
  // registered and torn down after the registration is gone.
  TestControlClass()
      : ScopedTestClass(kivtest::CLSID_KivTestControl, kivtest::kTestControlProgId,
                        kivtest::kTestControlClsid) {}
};

// ---- creation ----

TEST(ActiveXCreation, ProgIdAndBracedClsidMakeTheSameControl) {
  TestControlClass registered;
  for (const wchar_t* text : {kivtest::kTestControlProgId, kivtest::kTestControlClsid}) {
    SCOPED_TRACE(testing::PrintToString(text));
    CActiveXUI host;
    EXPECT_TRUE(host.CreateControl(text));
    EXPECT_TRUE(IsEqualGUID(host.GetCLSID(), kivtest::CLSID_KivTestControl));
    IOleObject* object = nullptr;
    EXPECT_EQ(host.GetControl(IID_IOleObject, reinterpret_cast<LPVOID*>(&object)), S_OK);
    ASSERT_NE(object, nullptr);
    // The control has several interfaces at different addresses, so both sides are compared as
    // IOleObject.
    EXPECT_EQ(object, static_cast<IOleObject*>(registered.Last()));
    // GetControl hands out a counted reference, which the caller must release.
    object->Release();
  }
}

TEST(ActiveXCreation, TextsThatNameNoClassCreateNothing) {
  TestControlClass registered;
  // In turn: a class ID that is too short, braces without an ID, a ProgID that is not registered,
  // and an empty text.
  for (const wchar_t* text : {L"{6F1B4C1A-2D7E-4A3B-9C55}", L"{nonsense}", L"KivTest.NoSuchControl", L""}) {
    SCOPED_TRACE(testing::PrintToString(text));
    CActiveXUI host;
    EXPECT_FALSE(host.CreateControl(text));
    IUnknown* control = nullptr;
    // A host without a control answers E_PENDING.
    EXPECT_EQ(host.GetControl(IID_IUnknown, reinterpret_cast<LPVOID*>(&control)), E_PENDING);
  }
  EXPECT_TRUE(registered.factory.made.empty());
  CActiveXUI host;
  EXPECT_FALSE(host.CreateControl(GUID_NULL));
  // This host has no control either, yet the answer is E_POINTER: the null out pointer is checked
  // before the control is looked for.
  EXPECT_EQ(host.GetControl(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ActiveXCreation, ContainerCallsComeInOrderAndCreatedIsSentOnce) {
  // A control's OLEMISC_SETCLIENTSITEFIRST flag decides whether it gets its client site before or
  // after InitNew. The rest of the sequence is the same in both cases.
  struct Case {
    DWORD misc;
    std::vector<std::wstring> calls;
  };
  const std::wstring names = L"SetHostNames(KIVActiveX,null)";
  const Case cases[] = {
      {OLEMISC_SETCLIENTSITEFIRST,
       {L"SetClientSite", L"InitNew", names, Verb(kInPlaceActivate), Verb(kUIActivate), L"SetSite"}},
      {0, {L"InitNew", L"SetClientSite", names, Verb(kInPlaceActivate), Verb(kUIActivate), L"SetSite"}},
  };
  for (const Case& c : cases) {
    // Registered afresh for each case, so that the flag and the list of made controls do not carry
    // over.
    TestControlClass registered;
    registered.factory.options.miscStatus = c.misc;
    CountingActiveX host;
    ASSERT_TRUE(host.CreateControl(kivtest::kTestControlClsid));
    ASSERT_NE(registered.Last(), nullptr);
    // The whole log is compared, so an extra or repeated call fails as well as a wrong order.
    EXPECT_EQ(registered.Last()->log, c.calls);
    EXPECT_EQ(host.created, 1);
  }
}

TEST(ActiveXCreation, DelayCreateChoosesInitOrTheFirstLayout) {
  // One factory serves both hosts, so its count runs on: the first host makes one control in Init,
  // the second leaves the count at 1 in Init and raises it to 2 when it gets its rectangle.
  TestControlClass registered;
  {
    CActiveXUI host;
    host.SetAttribute(L"clsid", kivtest::kTestControlProgId);
    host.SetAttribute(L"delaycreate", L"false");
    host.Init();
    EXPECT_EQ(registered.factory.made.size(), 1u);
  }
  CActiveXUI host;
  host.SetAttribute(L"clsid", kivtest::kTestControlProgId);
  host.Init();
  EXPECT_EQ(registered.factory.made.size(), 1u);
  host.SetRect(RECT{0, 0, 40, 30});
  EXPECT_EQ(registered.factory.made.size(), 2u);
  // OLE extents are in HIMETRIC units and not in pixels, so the 40 by 30 rectangle does not come
  // back as those numbers; both sides need only be positive.
  const SIZEL extent = registered.Last()->extent;
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
}

// ---- release ----

TEST(ActiveXRelease, ControlIsToldAndTheKeptSiteAnswersLateCallsWithUnexpected) {
  TestControlClass registered;
  auto* host = new CActiveXUI;
  ASSERT_TRUE(host->CreateControl(kivtest::kTestControlClsid));
  TestControl* control = registered.Last();
  // The test's own reference keeps the control, and so its log, readable after the host has let go
  // of it.
  control->AddRef();
  IOleClientSite* kept = control->site;
  ASSERT_NE(kept, nullptr);
  // Holds the site beyond the host's life, as a control that is slow to release it would.
  kept->AddRef();
  const size_t before = control->log.size();

  host->ReleaseControl();
  const std::vector<std::wstring> tail(control->log.begin() + long(before), control->log.end());
  // The control is told to drop its site first, then closed without saving, and loses its client
  // site last.
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"SetSite(null)", L"Close(nosave)", L"SetClientSite(null)"}));
  // From here on the site has no host behind it. Each call must notice that and fail rather than
  // reach the deleted object.
  delete host;

  EXPECT_EQ(kept->ShowObject(), E_UNEXPECTED);
  IOleInPlaceSiteWindowless* inPlace = nullptr;
  // Asking for another interface still works without the host; only calls that need the host fail.
  ASSERT_EQ(kept->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&inPlace)), S_OK);
  EXPECT_EQ(inPlace->GetFocus(), E_UNEXPECTED);
  EXPECT_EQ(inPlace->InvalidateRect(nullptr, FALSE), E_UNEXPECTED);
  HWND window = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&window), E_UNEXPECTED);
  // Every part answers with one IUnknown and counts on one counter.
  IUnknown* fromSite = nullptr;
  IUnknown* fromInPlace = nullptr;
  kept->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromSite));
  inPlace->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromInPlace));
  // COM identity requires the same IUnknown pointer whichever interface is asked.
  EXPECT_EQ(fromSite, fromInPlace);
  fromSite->Release();
  fromInPlace->Release();
  // All references taken through QueryInterface are given back here, so the one in kept is the
  // last, and its Release can be expected to return 0.
  inPlace->Release();

  // The site still holds the control's view and in-place objects; its last reference frees it and
  // them.
  EXPECT_GT(control->refs, 1);
  EXPECT_EQ(kept->Release(), 0u);
  // Only the reference added at the start of the test is left.
  EXPECT_EQ(control->refs, 1);
  control->Release();
  EXPECT_EQ(TestControl::Live(), 0);
}

// ---- window-less and windowed activation (Wine and Xvfb) ----

TEST(ActiveXWindowless, HostsInThePaintWindowAndTakesHitsOnlyOverItsHitArea) {
  TestControlClass registered;
  auto* host = new CActiveXUI;
  host->SetAttribute(L"clsid", kivtest::kTestControlClsid);
  HostWindow<CActiveXUI> w(host);
  TestControl* control = registered.Last();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(host->GetHostWindow(), w.window.GetHWND());
  // A window-less control has no window of its own, so its rectangle is in the paint window's
  // coordinates and starts at the host's position, 20 and 10. The windowed control further down
  // starts at 0.
  EXPECT_EQ(control->objectRect.left, 20);
  EXPECT_EQ(control->objectRect.top, 10);

  // Keys only while the host has the library's focus.
  const HWND hwnd = w.window.GetHWND();
  // The first key is only a fair check if the focus is elsewhere to begin with.
  ASSERT_NE(w.Paint()->GetFocus(), host);
  ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(control->messages.empty());
  host->SetFocus();
  ASSERT_EQ(w.Paint()->GetFocus(), host);
  ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(control->messages, (std::vector<UINT>{WM_KEYDOWN}));
  control->messages.clear();

  // The control answers hits over the left half of 20..120.
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
  EXPECT_EQ(control->messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // The next click, at x = 100, is inside the host but right of its middle at 70, so the control
  // must see neither the press nor the release.
  control->messages.clear();
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 20));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 20));
  EXPECT_TRUE(control->messages.empty());
}

// The control activates in place once more, with or without a deactivation before: it is held
// once, sees each message once, and the host's release leaves no message filter behind.
TEST(ActiveXWindowless, ActivatingAgainKeepsOneObjectAndOneFilter) {
  for (const bool deactivated : {false, true}) {
    SCOPED_TRACE(deactivated ? "after a deactivation" : "without a deactivation");
    TestControlClass registered;
    auto* host = new CActiveXUI;
    host->SetAttribute(L"clsid", kivtest::kTestControlClsid);
    HostWindow<CActiveXUI> w(host);
    TestControl* control = registered.Last();
    ASSERT_NE(control, nullptr);
    IOleInPlaceSiteWindowless* site = nullptr;
    ASSERT_EQ(control->site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site)),
              S_OK);
    // Taken before the second activation, so a reference that is added and not dropped shows up as
    // a higher count afterwards.
    const LONG start = control->refs;
    if (deactivated) {
      // With this step the control's in-place object is given up first; without it, the second
      // activation meets one that is still held.
      EXPECT_EQ(site->OnInPlaceDeactivateEx(TRUE), S_OK);
    }
    EXPECT_EQ(site->OnInPlaceActivateEx(nullptr, ACTIVATE_WINDOWLESS), S_OK);
    site->Release();
    EXPECT_EQ(control->refs, start);

    host->SetFocus();
    ::SendMessageW(w.window.GetHWND(), WM_KEYDOWN, 'A', 0);
    // A second message filter for the same host would deliver the key twice.
    EXPECT_EQ(control->messages, (std::vector<UINT>{WM_KEYDOWN}));
    host->ReleaseControl();
    // Removing a filter that is not there returns false, which shows that the release already took
    // it out.
    EXPECT_FALSE(w.Paint()->RemoveMessageFilter(host));
  }
}

TEST(ActiveXWindowless, DrawsIntoTheMemoryDCAndLeavesUndrawnPixelsTransparent) {
  TestControlClass registered;
  auto* host = new CActiveXUI;
  host->SetAttribute(L"clsid", kivtest::kTestControlClsid);
  host->SetAttribute(L"alphamask", L"#00000000");
  host->SetAttribute(L"alphacolor", L"#00000000");
  HostWindow<CActiveXUI> w(host);
  ASSERT_NE(registered.Last(), nullptr);
  // The left half is drawn red and made opaque; the right half lets the green through.
  EXPECT_EQ(w.PixelAfterPaint(POINT{30, 30}), 0xFFFF0000u);
  // The pixels read as alpha, red, green, blue: 0xFF00FF00 is the opaque green from behind the
  // control, where the control drew nothing.
  EXPECT_EQ(w.PixelAfterPaint(POINT{100, 30}), 0xFF00FF00u);
  EXPECT_GT(registered.Last()->draws, 0);
  // The window's own picture shows the same after the control asks for a repaint.
  host->Invalidate();
  const CMemDC* picture = w.Paint()->GetAlphaDC();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(kivtest::SurfacePixel(*picture, 30, 30), 0xFFFF0000u);
  EXPECT_EQ(kivtest::SurfacePixel(*picture, 100, 30), 0xFF00FF00u);
}

TEST(ActiveXWindowed, ChildWindowFollowsTheControlAndItsVisibility) {
  TestControlClass registered;
  // Must be set before the host window is built, because the control is made during that and takes
  // its options from the factory.
  registered.factory.options.windowed = true;
  auto* host = new CActiveXUI;
  host->SetAttribute(L"clsid", kivtest::kTestControlClsid);
  HostWindow<CActiveXUI> w(host);
  const HWND child = host->GetHostWindow();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child, w.window.GetHWND());
  EXPECT_EQ(::GetParent(child), w.window.GetHWND());
  wchar_t name[32] = {};
  ::GetClassNameW(child, name, 32);
  EXPECT_STREQ(name, L"ActiveXWnd");
  // WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and WS_CLIPCHILDREN: 0x40000000 + 0x10000000 +
  // 0x04000000 + 0x02000000.
  EXPECT_EQ(DWORD(::GetWindowLongPtrW(child, GWL_STYLE)), 0x56000000u);
  // The control fills its own child window, so its rectangle is relative to that window and not to
  // the parent.
  EXPECT_EQ(registered.Last()->objectRect.left, 0);

  host->SetRect(RECT{30, 25, 130, 85});
  RECT placed = {};
  ::GetWindowRect(child, &placed);
  // GetWindowRect answers in screen coordinates; taking off the parent's client origin gives back
  // the position set above.
  POINT origin = {0, 0};
  ::ClientToScreen(w.window.GetHWND(), &origin);
  EXPECT_EQ(placed.left - origin.x, 30);
  EXPECT_EQ(placed.top - origin.y, 25);
  EXPECT_EQ(placed.right - placed.left, 100);
  EXPECT_EQ(placed.bottom - placed.top, 60);

  host->SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(child));
  host->SetVisible(true);
  EXPECT_TRUE(::IsWindowVisible(child));
}

// ---- repaint timing ----

TEST(ActiveXRefresh, RateIsCappedAtFiftyAndZeroRunsNoTimer) {
  TestControlClass registered;
  // Declared before the host window, so the fake timers are in place when it is built and outlive
  // it.
  kivtest::FakeTimers timers;
  auto* host = new CActiveXUI;
  HostWindow<CActiveXUI> w(host);
  host->SetRefreshRate(60);
  EXPECT_EQ(host->GetRefreshRate(), 50);
  EXPECT_TRUE(w.Paint()->IsTimer(host, UIACTIVEX_REFRESH_TIMERID));
  ASSERT_EQ(timers.starts.size(), 1u);
  // The period is 1000 divided by the capped rate: 1000 / 50 = 20 milliseconds, where an uncapped
  // 60 would give 16.
  EXPECT_EQ(timers.starts.back().second, 20u);
  // Zero must also stop the timer that is already running, not just keep a new one from starting.
  host->SetRefreshRate(0);
  EXPECT_TRUE(timers.running.empty());
}

// ---- Flash ----

struct FlashClass : ScopedOle, ScopedTestClass<kivtest::FakeFlash> {
  FlashClass() : ScopedTestClass(CLSID_ShockwaveFlash) {}
};

TEST(Flash, LoadsTheMovieInTransparentModeAndKeepsItsClass) {
  FlashClass registered;
  auto* flash = new CFlashUI;
  // Another class is offered on purpose: the Flash element ignores it and keeps the player's class
  // ID.
  flash->SetAttribute(L"clsid", kivtest::kTestControlClsid);
  flash->SetAttribute(L"url", L"movies\\intro.swf");
  HostWindow<CFlashUI> w(flash);
  ASSERT_NE(registered.Last(), nullptr);
  EXPECT_TRUE(IsEqualGUID(flash->GetCLSID(), CLSID_ShockwaveFlash));
  // The relative url goes through the window's resource manager, so the player is given the
  // resolved file path.
  const std::wstring path =
      w.window.GetResourceManager()->GetResourceFilePath(L"movies\\intro.swf").GetData();
  ASSERT_FALSE(path.empty());
  std::vector<std::wstring> asked;
  // Only property writes are kept from the log. Their order matters to the check: the window mode
  // is set before the movie is loaded.
  for (const std::wstring& call : registered.Last()->log)
    if (call.compare(0, 4, L"put_") == 0) asked.push_back(call);
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"put_WMode(Transparent)", L"put_Movie(" + path + L")"}));
}

TEST(Flash, WithoutAMovieTheControlIsCreatedButNeitherLoadsNorDraws) {
  FlashClass registered;
  auto* flash = new CFlashUI;
  HostWindow<CFlashUI> w(flash);
  ASSERT_NE(registered.Last(), nullptr);
  // Forces a paint; without it, a draw count of 0 would prove nothing.
  w.PixelAfterPaint(POINT{30, 30});
  EXPECT_EQ(registered.Last()->draws, 0);
  for (const std::wstring& call : registered.Last()->log) EXPECT_NE(call.compare(0, 4, L"put_"), 0);
}

TEST(Flash, AnObjectWithoutThePlayerInterfaceIsLeftAlone) {
  ScopedOle ole;
  // Registers the plain test control under the player's class ID, so creation succeeds but the
  // object lacks the player's interface.
  ScopedTestClass<TestControl> notAPlayer(CLSID_ShockwaveFlash);
  auto* flash = new CFlashUI;
  flash->SetAttribute(L"url", L"intro.swf");
  HostWindow<CFlashUI> w(flash);
  ASSERT_NE(notAPlayer.Last(), nullptr);
  // The object is still handed out, as a counted reference, although no movie could be loaded into
  // it.
  IUnknown* control = flash->GetFlashControl();
  ASSERT_NE(control, nullptr);
  control->Release();
}

TEST(Flash, OpacityScalesTheDrawnPixels) {
  struct Case {
    const wchar_t* alpha;
    BYTE stored;
    int blue;
  };
  // The movie paints blue over a green background. At 128 the blue is about 128 and the green left
  // is 255 - 128 = 127; 300 is limited to 255, which leaves no green. One step of rounding is
  // allowed.
  const Case cases[] = {{L"255", 255, 255}, {L"128", 128, 128}, {L"300", 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.alpha));
    FlashClass registered;
    auto* flash = new CFlashUI;
    flash->SetAttribute(L"url", L"intro.swf");
    flash->SetAttribute(L"alpha", c.alpha);
    EXPECT_EQ(flash->GetAlpha(), c.stored);
    HostWindow<CFlashUI> w(flash);
    const DWORD pixel = w.PixelAfterPaint(POINT{60, 30});
    EXPECT_NEAR(int(pixel & 0xFF), c.blue, 1);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 255 - c.blue, 1);
  }
}

TEST(Flash, RefreshRunsTheRepaintTimerAtTheCappedRate) {
  struct Case {
    const wchar_t* refresh;
    UINT period;
  };
  // The periods are 1000 divided by the rate: 10 gives 100 and 100 is capped at 50, giving 20.
  // Without the attribute the period is 25, a rate of 40. Zero starts no timer.
  const Case cases[] = {{nullptr, 25}, {L"0", 0}, {L"100", 20}, {L"10", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.refresh ? c.refresh : L"(default)"));
    FlashClass registered;
    kivtest::FakeTimers timers;
    auto* flash = new CFlashUI;
    if (c.refresh) flash->SetAttribute(L"refresh", c.refresh);
    HostWindow<CFlashUI> w(flash);
    if (c.period == 0) {
      EXPECT_TRUE(timers.running.empty());
    } else {
      ASSERT_EQ(timers.running.size(), 1u);
      EXPECT_EQ(timers.running.begin()->second, c.period);
    }
  }
}

}  // namespace
