// The web view against a fake browser: its event connection, the addresses it navigates to, the
// browser events as notifications, the names page script may call and who may call them, and
// callbacks stored on page elements; last, the system's own browser control created and let go.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "edit/ActiveXTestSupport.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::FakeBrowser;
using kivtest::HostWindow;
using kivtest::ScopedOle;
using kivtest::ScopedTestClass;
using kivtest::ScriptObject;

namespace {

// Records the notifications the view sends itself and answers them as told.
class RecordingView : public CHtmlViewUI {
 public:
  // Stores each notification in three parallel vectors, so codes[i], wParams[i] and lParams[i]
  // describe the same one. A code without an entry in answers gets false, meaning nobody took it.
  bool DoNotify(tagUINOTIFY& notify) override {
    // The creation notice goes to the base class and is left out of the record, so a test can
    // compare codes with exactly the events it fired.
    if (notify.code == UINOTIFY_ACTIVEXCREATED) return CHtmlViewUI::DoNotify(notify);
    codes.push_back(notify.code);
    wParams.push_back(notify.wParam);
    lParams.push_back(notify.lParam);
    // find leaves the map as it is, where operator[] would add an entry for each code asked about.
    const auto answer = answers.find(notify.code);
    return answer != answers.end() && answer->second;
  }
  // Clears the record but keeps answers, so replies set earlier stay in force for later events.
  void Forget() {
    codes.clear();
    wParams.clear();
    lParams.clear();
  }

  std::vector<UINT> codes;
  std::vector<WPARAM> wParams;
  std::vector<LPARAM> lParams;
  std::map<UINT, bool> answers;
};

// Bases are built in the order listed and destroyed in reverse, so the class registration lives
// entirely within the ScopedOle. Tests declare this before the view or window, which makes it
// outlive them.
struct BrowserClass : ScopedOle, ScopedTestClass<FakeBrowser> {
  BrowserClass() : ScopedTestClass(CLSID_WebBrowser) {}
};

VARIANTARG Empty() {
  VARIANTARG value;
  ::VariantInit(&value);
  return value;
}

// The result only points at target, which stays the caller's: it must outlive the event, and the
// caller clears whatever it holds.
VARIANTARG ByRef(VARIANT* target) {
  VARIANTARG value = Empty();
  value.vt = VT_VARIANT | VT_BYREF;
  value.pvarVal = target;
  return value;
}

TEST(HtmlView, AdvisesAtInitAndUnadvisesAtRelease) {
  BrowserClass registered;
  RecordingView view;
  view.Init();
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);
  // An own reference keeps the browser alive past ReleaseControl, so that its sink and log can
  // still be read afterwards.
  browser->AddRef();
  EXPECT_EQ(browser->sink, static_cast<IDispatch*>(&view));
  EXPECT_EQ(view.GetWebBrowser2(), static_cast<IWebBrowser2*>(browser));
  view.ReleaseControl();
  EXPECT_EQ(browser->sink, nullptr);
  // Exact counts, so a second connection or a second disconnection would fail the test as well as
  // a missing one.
  EXPECT_EQ(std::count(browser->log.begin(), browser->log.end(), L"Advise"), 1);
  EXPECT_EQ(std::count(browser->log.begin(), browser->log.end(), L"Unadvise(7)"), 1);
  EXPECT_EQ(view.GetWebBrowser2(), nullptr);
  browser->Release();
}

// A browser made again is connected like the first: one released with ReleaseControl and made
// by the next layout, and one that CreateControl makes while another exists, which is
// disconnected first.
TEST(HtmlView, ABrowserMadeAgainSendsItsEvents) {
  using ViewWindow = HostWindow<RecordingView>;
  // Each case replaces the browser in its own way; the checks after remake are the same for all of
  // them.
  struct Case {
    const char* name;
    std::function<void(ViewWindow&)> remake;
  };
  const Case cases[] = {
      {"released, then laid out",
       [](ViewWindow& w) {
         w.control->ReleaseControl();
         // The new rectangle alone has to bring the second browser into being; nothing in this
         // case calls CreateControl.
         w.control->SetRect(RECT{20, 10, 120, 60});
       }},
      {"created by class id", [](ViewWindow& w) { EXPECT_TRUE(w.control->CreateControl(CLSID_WebBrowser)); }},
      {"created by text",
       [](ViewWindow& w) {
         // This text is the class id of CLSID_WebBrowser, the one the fake is registered under, so
         // it must lead to the same fake.
         EXPECT_TRUE(w.control->CreateControl(L"{8856F961-340A-11D0-A96B-00C04FD705A2}"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserClass registered;
    ViewWindow w(new RecordingView);
    FakeBrowser* first = registered.Last();
    ASSERT_NE(first, nullptr);
    // Besides letting the sink be read later, this reference keeps the first browser's memory in
    // use. Without it the second could be given the same address, and the comparison of the two
    // pointers would mean nothing.
    first->AddRef();
    c.remake(w);
    FakeBrowser* second = registered.Last();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->sink, nullptr);
    EXPECT_EQ(second->sink, static_cast<IDispatch*>(w.control));
    EXPECT_EQ(w.control->GetWebBrowser2(), static_cast<IWebBrowser2*>(second));
    // Drops whatever was recorded while the browsers were being made, so that codes holds only the
    // event fired next.
    w.control->Forget();
    EXPECT_EQ(second->Fire(259, std::vector<VARIANTARG>(2, Empty())), S_OK);
    EXPECT_EQ(w.control->codes, std::vector<UINT>{UINOTIFY_WEBDOCUMENTCOMPLETE});
    first->Release();
  }
}

// Relative text is joined to the resource folder, with backslashes turned into slashes and a
// leading one dropped: "\b.html" becomes "C:/kivtest/res/b.html". Text that already has a scheme
// or a drive passes unchanged, so "C:\p.html" keeps its backslash.
TEST(HtmlView, NavigatesToResourceNamesAndTakesAddressesAsTheyAre) {
  BrowserClass registered;
  HostWindow<RecordingView> w(new RecordingView);
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);
  struct Case {
    const wchar_t* text;
    const wchar_t* address;
  };
  const Case cases[] = {
      {L"index.html", L"C:/kivtest/res/index.html"},
      {L"pages\\sub\\a.html", L"C:/kivtest/res/pages/sub/a.html"},
      {L"/a.html", L"C:/kivtest/res/a.html"},
      {L"\\b.html", L"C:/kivtest/res/b.html"},
      {L"http://x/", L"http://x/"},
      {L"https://x/", L"https://x/"},
      {L"res://ieframe.dll/x", L"res://ieframe.dll/x"},
      {L"C:\\p.html", L"C:\\p.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    browser->navigations.clear();
    w.control->NavigateUrl(c.text);
    w.control->Navigate2(c.text);
    // Comparing the whole list checks that each call navigates exactly once, and that each uses
    // its own browser method with the same resolved address.
    EXPECT_EQ(browser->navigations, (std::vector<std::wstring>{std::wstring(L"Navigate ") + c.address,
                                                               std::wstring(L"Navigate2 ") + c.address}));
  }
  browser->navigations.clear();
  // Empty and null text both lead to no navigation at all, rather than to the bare resource
  // folder.
  w.control->NavigateUrl(L"");
  w.control->NavigateUrl(nullptr);
  EXPECT_TRUE(browser->navigations.empty());
}

TEST(HtmlView, HomePageLoadsOnCreationOnlyWithAutoNavigation) {
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    BrowserClass registered;
    auto* view = new RecordingView;
    // The address and the switch are set before the window is opened, because opening it creates
    // the browser, and that is the moment the home page is loaded or skipped.
    view->SetAttribute(L"url", L"index.html");
    view->SetAutoNavigation(automatic);
    HostWindow<RecordingView> w(view);
    ASSERT_NE(registered.Last(), nullptr);
    const std::vector<std::wstring> expected =
        automatic ? std::vector<std::wstring>{L"Navigate C:/kivtest/res/index.html"}
                  : std::vector<std::wstring>{};
    EXPECT_EQ(registered.Last()->navigations, expected);
  }
}

TEST(HtmlView, BrowserEventsBecomeNotifications) {
  BrowserClass registered;
  RecordingView view;
  view.Init();
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);
  // args is the number of arguments the event is fired with, and carriesParams tells whether the
  // notification's wParam must be nonzero.
  struct Case {
    DISPID id;
    size_t args;
    UINT code;
    bool carriesParams;
  };
  const Case cases[] = {
      {100, 6, UINOTIFY_WEBBEFORENAVIGATE, true},  {105, 2, UINOTIFY_WEBCOMMANDSTATECHANGE, true},
      {250, 7, UINOTIFY_WEBBEFORENAVIGATE2, true}, {259, 2, UINOTIFY_WEBDOCUMENTCOMPLETE, false},
      {271, 5, UINOTIFY_WEBNAVIGATEERROR, true},   {273, 5, UINOTIFY_WEBNEWWINDOW3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    view.Forget();
    // The answer matters for the result: event 100 returns S_OK only when its notification is
    // answered true, as the end of this test shows.
    view.answers[c.code] = true;
    EXPECT_EQ(browser->Fire(c.id, std::vector<VARIANTARG>(c.args, Empty())), S_OK);
    EXPECT_EQ(view.codes, std::vector<UINT>{c.code});
    // A failed EXPECT does not stop the test, so this guards the index below when no notification
    // came.
    if (!view.wParams.empty()) {
      EXPECT_EQ(view.wParams[0] != 0, c.carriesParams);
    }
  }
  view.Forget();
  // Two ways of sending nothing: event 102 is known and accepted silently with S_OK, while 999 is
  // unknown and refused.
  EXPECT_EQ(browser->Fire(102), S_OK);
  EXPECT_EQ(browser->Fire(999), DISP_E_MEMBERNOTFOUND);
  EXPECT_TRUE(view.codes.empty());
  DISPPARAMS none = {};
  // Event 250 needs its seven arguments. Called with none, the view must refuse before reading
  // them, here through Invoke directly instead of the fake's Fire.
  EXPECT_EQ(view.Invoke(250, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // An unanswered old-style BeforeNavigate tells the browser nobody took it.
  view.answers[UINOTIFY_WEBBEFORENAVIGATE] = false;
  EXPECT_EQ(browser->Fire(100, std::vector<VARIANTARG>(6, Empty())), DISP_E_MEMBERNOTFOUND);
}

// Records BeforeNavigate2 and cancels the navigation through the reference it is given.
class CancellingHandler : public CActiveXEventHandler {
 public:
  void BeforeNavigate2(IDispatch*, VARIANT*& url, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&,
                       short*& cancel) override {
    // A missing or non-string url is recorded as "?", so wrong unpacking of the arguments shows up
    // as a failed comparison and not as a crash. The text is copied, since the test frees the
    // string after the event.
    urls.push_back(url && url->vt == VT_BSTR ? url->bstrVal : L"?");
    *cancel = VARIANT_TRUE;
  }
  std::vector<std::wstring> urls;
};

// The notification is asked first. Answered true, it ends the matter and cancel stays as it was;
// answered false, the event goes on to the handler, whose write to cancel must arrive in the
// caller's variable.
TEST(HtmlView, AnAnsweredBeforeNavigate2NeverReachesTheHandler) {
  BrowserClass registered;
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    RecordingView view;
    CancellingHandler handler;
    // The handler and the answer are in place before Init makes the browser, so no event can come
    // ahead of them.
    view.SetEventHandler(&handler);
    view.answers[UINOTIFY_WEBBEFORENAVIGATE2] = answered;
    view.Init();
    FakeBrowser* browser = registered.Last();
    ASSERT_NE(browser, nullptr);

    VARIANT url = Empty();
    url.vt = VT_BSTR;
    url.bstrVal = ::SysAllocString(L"http://a/");
    VARIANT flags = Empty(), frame = Empty(), post = Empty(), headers = Empty();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANTARG cancelArg = Empty();
    // Passed by reference, so the handler's write lands in the local cancel, which the checks
    // below read.
    cancelArg.vt = VT_BOOL | VT_BYREF;
    cancelArg.pboolVal = &cancel;
    VARIANTARG disp = Empty();
    disp.vt = VT_DISPATCH;
    // The arguments stand in the order of BeforeNavigate2's own parameters, from the dispatch
    // object to cancel.
    EXPECT_EQ(browser->Fire(250, {disp, ByRef(&url), ByRef(&flags), ByRef(&frame), ByRef(&post),
                                  ByRef(&headers), cancelArg}),
              S_OK);
    ::VariantClear(&url);
    if (answered) {
      EXPECT_TRUE(handler.urls.empty());
      EXPECT_EQ(cancel, VARIANT_FALSE);
    } else {
      EXPECT_EQ(handler.urls, std::vector<std::wstring>{L"http://a/"});
      EXPECT_EQ(cancel, VARIANT_TRUE);
    }
  }
}

TEST(HtmlView, PaintsNothingUntilTheDocumentCompletes) {
  BrowserClass registered;
  auto* view = new RecordingView;
  // A colour different from the 0xFF00FF00 seen while the view stays unpainted, so one pixel tells
  // the two states apart. Before completion not even this background may appear.
  view->SetBkColor(0xFFFF0000);
  HostWindow<RecordingView> w(view);
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(w.PixelAfterPaint(POINT{100, 30}), 0xFF00FF00u);
  EXPECT_EQ(browser->draws, 0);
  // Starting a navigation is not enough to show the page; the completion event that follows is
  // what allows painting.
  browser->Fire(250, std::vector<VARIANTARG>(7, Empty()));
  browser->Fire(259, std::vector<VARIANTARG>(2, Empty()));
  EXPECT_EQ(w.PixelAfterPaint(POINT{100, 30}), 0xFFFF0000u);
  EXPECT_GT(browser->draws, 0);
  // A new navigation hides the page again until it completes.
  browser->Fire(250, std::vector<VARIANTARG>(7, Empty()));
  EXPECT_EQ(w.PixelAfterPaint(POINT{100, 30}), 0xFF00FF00u);
}

// A page's document whose getElementById gives the element; the id it was asked for goes to asked
// when one is given.
ScriptObject* DocumentGiving(ScriptObject* element, std::wstring* asked) {
  // The document holds plain pointers to element and asked and takes no reference when it is made,
  // so both must outlive its last call.
  return new ScriptObject({{L"getElementById", 2}},
                          [element, asked](DISPID id, WORD, DISPPARAMS* p, VARIANT* result) {
                            // Accepts only a call with a single string argument, so a wrongly
                            // packed id fails here and never reaches the element.
                            if (id != 2 || p->cArgs != 1 || p->rgvarg[0].vt != VT_BSTR)
                              return DISP_E_MEMBERNOTFOUND;
                            if (asked) *asked = p->rgvarg[0].bstrVal;
                            result->vt = VT_DISPATCH;
                            result->pdispVal = element;
                            // The caller owns the pointer it gets back and will release it, so
                            // each answer adds a reference.
                            element->AddRef();
                            return S_OK;
                          });
}

// A page's window object whose "document" property gives the document.
ScriptObject* WindowOfDocument(ScriptObject* document) {
  // Like DocumentGiving, this keeps a plain pointer: the caller must hold the document for as long
  // as the window object is in use.
  return new ScriptObject({{L"document", 1}},
                          [document](DISPID id, WORD flags, DISPPARAMS*, VARIANT* result) {
                            // The flags must be exactly a property get; asking for "document" as a
                            // method is refused.
                            if (id != 1 || flags != DISPATCH_PROPERTYGET) return DISP_E_MEMBERNOTFOUND;
                            result->vt = VT_DISPATCH;
                            result->pdispVal = document;
                            document->AddRef();
                            return S_OK;
                          });
}

TEST(HtmlViewScript, RegisteringNamesAnswersAsDocumented) {
  CHtmlViewUI view;
  struct Case {
    const wchar_t* name;
    BYTE id;
    int result;
  };
  // The rows share one view, so their order counts. After Foo takes 3, a known name gives -1, a
  // used id -2 and both together -3, ignoring case. Id 0 gives 1 and a null name 2. The last row
  // succeeds because the refused {Foo, 4} left id 4 free.
  const Case cases[] = {
      {L"Foo", 3, 0}, {L"Foo", 4, -1}, {L"Bar", 3, -2}, {L"FOO", 3, -3},
      {L"Baz", 0, 1}, {nullptr, 5, 2}, {L"Bar", 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name ? c.name : L"(null)"));
    EXPECT_EQ(view.RegisterFunctionNameId(c.name, c.id), c.result);
  }
  EXPECT_EQ(view.GetIDFromRegisterNameIdArray(L"fOo"), 3);
  EXPECT_EQ(view.GetIDFromRegisterNameIdArray(L"nope"), -1);
  // Refused registrations take up no slot: Foo is at 0 and Bar at 1, though five other calls were
  // made, and index 2 is past the end and gives null.
  ASSERT_NE(view.GetFunctionNameIdAt(1), nullptr);
  EXPECT_STREQ(view.GetFunctionNameIdAt(1)->name, L"Bar");
  EXPECT_EQ(view.GetFunctionNameIdAt(2), nullptr);
  view.RemoveAllFunctionNameId();
  EXPECT_EQ(view.GetFunctionNameIdAt(0), nullptr);
}

TEST(HtmlViewScript, OnlyLocalPagesReachRegisteredFunctions) {
  BrowserClass registered;
  HostWindow<RecordingView> w(new RecordingView);
  RecordingView* view = w.control;
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(view->RegisterFunctionNameId(L"Foo", 3), 0);
  view->answers[UINOTIFY_WEBSCRIPTCALL] = true;

  // The page finds the external object through the site, and foo on it in any case.
  IDocHostUIHandler* host = nullptr;
  ASSERT_EQ(browser->site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&host)), S_OK);
  IDispatch* external = nullptr;
  EXPECT_EQ(host->GetExternal(&external), S_OK);
  // QueryInterface added this reference. The external object carries its own, released at the end
  // of the test.
  host->Release();
  ASSERT_EQ(external, static_cast<IDispatch*>(view));
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"foo"), const_cast<LPOLESTR>(L"nope")};
  DISPID ids[2] = {};
  // One unknown name fails the whole call, yet every slot is filled in: the known name still gets
  // its id and the other DISPID_UNKNOWN.
  EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  // The id script sees is the registered one moved up by the base; Invoke takes the base off
  // again, so the notification carries 3.
  EXPECT_EQ(ids[0], UIWEB_SCRIPT_DISPID_BASE + 3);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, 0, ids), S_OK);

  struct Case {
    const wchar_t* resources;
    const wchar_t* location;
    bool reaches;
  };
  const Case cases[] = {
      {L"C:\\kivtest\\res\\", L"file:///C:/kivtest/res/index.html", true},
      {L"C:\\kivtest\\res\\", L"C:\\kivtest\\res\\index.html", true},
      {L"C:\\kivtest\\res\\", L"http://evil.example/x.html", false},
      {L"C:\\kivtest\\res\\", L"about:blank", false},
      {L"C:\\kivtest\\res\\", L"", false},
      {L"http://skin.example/res/", L"http://skin.example/res/page.html", true},
      {L"http://skin.example/res/", L"http://skin.example/other.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.location));
    // Path and location change while the registration and ids[0] stay the same, so the check has
    // to be made at each call and not once when the name is looked up.
    w.window.GetResourceManager()->SetResourcePath(c.resources);
    browser->location = c.location;
    view->Forget();
    DISPPARAMS params = {};
    const HRESULT hr =
        external->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    if (c.reaches) {
      EXPECT_EQ(hr, S_OK);
      // ASSERT, because the lines below index the first entry.
      ASSERT_EQ(view->codes, std::vector<UINT>{UINOTIFY_WEBSCRIPTCALL});
      EXPECT_EQ(view->wParams[0], 3u);
      // The notification points at the caller's own DISPPARAMS, which is how a receiver gets at
      // the script's arguments.
      EXPECT_EQ(view->lParams[0], reinterpret_cast<LPARAM>(&params));
    } else {
      EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
      // The view would have answered true, so an empty record shows that the call was refused
      // before anyone was asked.
      EXPECT_TRUE(view->codes.empty());
    }
  }
  // Nobody answering is an error the script sees.
  w.window.GetResourceManager()->SetResourcePath(L"C:\\kivtest\\res\\");
  // A location that reached the function above, so the missing answer is the only reason left for
  // the error.
  browser->location = L"file:///C:/kivtest/res/index.html";
  view->answers[UINOTIFY_WEBSCRIPTCALL] = false;
  DISPPARAMS params = {};
  EXPECT_EQ(external->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  external->Release();
}

// Matches the callback type the view takes, calling convention included; data is the pointer
// handed over at registration, here the test's counter.
void STDMETHODCALLTYPE CountCall(void* data) { ++*static_cast<int*>(data); }

TEST(HtmlViewScript, AStoredCallbackRunsWheneverThePageCallsIt) {
  BrowserClass registered;
  RecordingView view;
  view.Init();
  FakeBrowser* browser = registered.Last();
  ASSERT_NE(browser, nullptr);

  // window.document.getElementById("go").onclick = <the callback>, where the element takes a
  // property put only in the form IDispatch prescribes.
  IDispatch* stored = nullptr;
  std::wstring asked;
  // The lambda captures locals by reference, so the element may be called only while this test's
  // variables exist.
  auto* element = new ScriptObject({{L"onclick", 3}}, [&](DISPID id, WORD flags, DISPPARAMS* p, VARIANT*) {
    if (id != 3 || flags != DISPATCH_PROPERTYPUT) return DISP_E_MEMBERNOTFOUND;
    // IDispatch requires the new value of a property put to be a named argument with the id
    // DISPID_PROPERTYPUT; a put without it is refused, as a strict script object would do.
    if (p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTOPTIONAL;
    if (p->cArgs != 1 || p->rgvarg[0].vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    stored = p->rgvarg[0].pdispVal;
    // The argument belongs to the caller, so the element needs its own reference to keep the
    // callback after the call.
    stored->AddRef();
    return S_OK;
  });
  auto* document = DocumentGiving(element, &asked);
  auto* window = WindowOfDocument(document);
  kivtest::FakeDocument html(window);
  // The fake document lives on the stack, so the browser's pointer to it is cleared before the
  // test ends.
  browser->document = &html;

  int calls = 0;
  // The view walks from the page's window to its document, calls the named method with "go", and
  // puts the callback on the onclick of the element it gets.
  EXPECT_TRUE(view.AddJavaScriptCallFunction(L"getElementById", L"go", CountCall, &calls, L"onclick"));
  EXPECT_EQ(asked, L"go");
  ASSERT_NE(stored, nullptr);
  DISPPARAMS none = {};
  EXPECT_EQ(stored->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            S_OK);
  // An arbitrary id and a property get run the callback just as the default method does, which
  // brings the count to 2.
  EXPECT_EQ(stored->Invoke(42, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(calls, 2);
  // A name the page does not know stores nothing.
  EXPECT_FALSE(view.AddJavaScriptCallFunction(L"querySelector", L"go", CountCall, &calls, L"onclick"));

  browser->document = nullptr;
  view.ReleaseControl();
  // The view and its browser connection are already gone here; the callback object lives on
  // through the element's reference until this release.
  stored->Release();
  element->Release();
  document->Release();
  window->Release();
}

// The element keeps a reference to what it is given whether it takes the property or not, so that
// after the call it holds the only one: the view keeps none of its own either way.
TEST(HtmlViewScript, TheViewKeepsNoReferenceToTheCallback) {
  // S_OK stands for an element that takes the property, the type mismatch for one that refuses it
  // after already taking a reference.
  for (const HRESULT answer : {S_OK, DISP_E_TYPEMISMATCH}) {
    SCOPED_TRACE(answer);
    BrowserClass registered;
    RecordingView view;
    view.Init();
    FakeBrowser* browser = registered.Last();
    ASSERT_NE(browser, nullptr);
    IDispatch* kept = nullptr;
    auto* element = new ScriptObject({{L"onclick", 3}}, [&](DISPID, WORD, DISPPARAMS* p, VARIANT*) {
      if (p->cArgs != 1 || p->rgvarg[0].vt != VT_DISPATCH) return DISP_E_PARAMNOTOPTIONAL;
      kept = p->rgvarg[0].pdispVal;
      kept->AddRef();
      return answer;
    });
    auto* document = DocumentGiving(element, nullptr);
    auto* window = WindowOfDocument(document);
    kivtest::FakeDocument html(window);
    browser->document = &html;

    int calls = 0;
    // The element's refusal must come back to the caller as false, not be swallowed.
    EXPECT_EQ(view.AddJavaScriptCallFunction(L"getElementById", L"go", CountCall, &calls, L"onclick"),
              answer == S_OK);
    ASSERT_NE(kept, nullptr);
    // Release returns the count that remains, so 0 means the element's reference was the last; a
    // reference left behind by the view would give 1 or more.
    EXPECT_EQ(kept->Release(), 0u);

    browser->document = nullptr;
    view.ReleaseControl();
    element->Release();
    document->Release();
    window->Release();
  }
}

// Wine's own browser control cannot draw without Gecko, which the test environment turns off; it
// must still come and go quietly.
TEST(HtmlViewRealBrowser, IsCreatedAndReleasedWithoutGecko) {
  // Declared first and so destroyed last, after the window and the browser control are gone.
  ScopedOle ole;
  auto* view = new CHtmlViewUI;
  {
    HostWindow<CHtmlViewUI> w(view);
    // The browser is made and placed while the window opens; what it queued for itself meanwhile
    // is handled before it goes.
    kivtest::PumpMessages();
    // Wine's ieframe makes the control; only its rendering engine is missing.
    EXPECT_NE(view->GetWebBrowser2(), nullptr);
    EXPECT_NE(view->GetHostWindow(), nullptr);
  }
  // Handles what the control left in the queue on its way out, while OLE is still up; the view is
  // not used after the inner block.
  kivtest::PumpMessages();
}

}  // namespace
