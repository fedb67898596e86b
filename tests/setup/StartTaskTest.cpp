// The scheduled start against a fake Task Scheduler. Its interfaces have dozens of methods and
// setup calls a handful, so each fake object carries a table of its own: every slot answers
// E_NOTIMPL until a test puts a function there, found by the method it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/core/SystemMessageBox.h"
#include "setup/TaskScheduler.h"

using setuptest::Seams;

namespace {

constexpr size_t kSlots = 64;

HRESULT STDMETHODCALLTYPE NotImplemented(void*) { return E_NOTIMPL; }

// The table index of a virtual method, read from its member pointer (the Itanium form GCC uses:
// one plus the byte offset in the table).
template <typename C, typename R, typename... A>
size_t SlotOf(R (STDMETHODCALLTYPE C::*method)(A...)) {
  struct {
    ptrdiff_t pointer;
    ptrdiff_t adjust;
  } form;
  static_assert(sizeof(method) == sizeof(form), "a member pointer of two words");
  std::memcpy(&form, &method, sizeof(form));
  return size_t(form.pointer - 1) / sizeof(void*);
}

template <typename T>
struct Same {
  using type = T;
};

struct FakeScheduler;

struct FakeObject {
  void** table;
  FakeScheduler* owner;
  std::vector<void*> slots;
  LONG references = 1;
  // The interfaces QueryInterface hands this object out as, besides IUnknown and IDispatch.
  std::vector<GUID> answers;

  explicit FakeObject(FakeScheduler* scheduler) : owner(scheduler), slots(kSlots, (void*)&NotImplemented) {
    table = slots.data();
  }
  // Puts fn where the interface's method stands; its parameters must be the method's.
  template <typename C, typename R, typename... A>
  void Set(R (STDMETHODCALLTYPE C::*method)(A...), typename Same<R(STDMETHODCALLTYPE*)(C*, A...)>::type fn) {
    slots.at(SlotOf(method)) = reinterpret_cast<void*>(fn);
  }
};

FakeObject* Self(void* object) { return static_cast<FakeObject*>(object); }

std::wstring Text(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : L"(null)"; }

std::wstring Describe(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return L"empty";
  if (value.vt == VT_BSTR) return L"\"" + Text(value.bstrVal) + L"\"";
  return L"vt " + std::to_wstring(value.vt);
}

// The calls setup made, in order; the call numbered failAt answers E_FAIL.
struct FakeScheduler {
  std::vector<std::unique_ptr<FakeObject>> objects;
  std::vector<std::wstring> calls;
  int failAt = -1;

  static FakeScheduler*& Current() {
    static FakeScheduler* current = nullptr;
    return current;
  }

  // Records a call; false when it is the one to fail.
  bool Call(const std::wstring& what) {
    calls.push_back(what);
    return int(calls.size()) - 1 != failAt;
  }
  HRESULT Result(const std::wstring& what) { return Call(what) ? S_OK : E_FAIL; }

  LONG Outstanding() const {
    LONG total = 0;
    for (const auto& object : objects) total += object->references;
    return total;
  }

  // The fake methods. Each is a stdcall function of its own, as the interfaces' tables need: the
  // 32-bit ABI tells them apart from the default convention, which a lambda would have.
  static HRESULT STDMETHODCALLTYPE QueryInterface(IUnknown* self, REFIID id, void** out) {
    FakeObject* fake = Self(self);
    *out = nullptr;
    bool known = id == __uuidof(IUnknown) || id == __uuidof(IDispatch);
    for (const GUID& answer : fake->answers) known = known || id == answer;
    std::wstring name = id == kRegistrationTriggerId  ? L"IRegistrationTrigger"
                        : id == __uuidof(IExecAction) ? L"IExecAction"
                                                      : L"another interface";
    if (!fake->owner->Call(L"QueryInterface " + name) || !known) return E_NOINTERFACE;
    ++fake->references;
    *out = self;
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE AddRef(IUnknown* self) { return ULONG(++Self(self)->references); }
  static ULONG STDMETHODCALLTYPE Release(IUnknown* self) { return ULONG(--Self(self)->references); }

  static HRESULT STDMETHODCALLTYPE Connect(ITaskService*, VARIANT server, VARIANT user, VARIANT domain,
                                           VARIANT password) {
    return Current()->Result(L"Connect " + Describe(server) + L" " + Describe(user) + L" " +
                             Describe(domain) + L" " + Describe(password));
  }
  static HRESULT STDMETHODCALLTYPE GetFolder(ITaskService*, BSTR path, ITaskFolder** out) {
    return Current()->HandOut(L"GetFolder " + Text(path), Current()->folder, out);
  }
  static HRESULT STDMETHODCALLTYPE NewTask(ITaskService*, DWORD flags, ITaskDefinition** out) {
    return Current()->HandOut(L"NewTask " + std::to_wstring(flags), Current()->definition, out);
  }
  static HRESULT STDMETHODCALLTYPE DeleteTask(ITaskFolder*, BSTR name, LONG flags) {
    return Current()->Result(L"DeleteTask " + Text(name) + L" " + std::to_wstring(flags));
  }
  static HRESULT STDMETHODCALLTYPE GetTask(ITaskFolder*, BSTR path, IRegisteredTask** out) {
    return Current()->HandOut(L"GetTask " + Text(path), Current()->registered, out);
  }
  static HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(ITaskFolder*, BSTR path,
                                                          ITaskDefinition* definition, LONG flags,
                                                          VARIANT user, VARIANT password,
                                                          TASK_LOGON_TYPE logon, VARIANT descriptor,
                                                          IRegisteredTask** task) {
    const bool same = reinterpret_cast<FakeObject*>(definition) == Current()->definition;
    return Current()->HandOut(L"RegisterTaskDefinition " + Text(path) + (same ? L" definition " : L" ? ") +
                                  std::to_wstring(flags) + L" " + Describe(user) + L" " + Describe(password) +
                                  L" " + std::to_wstring(logon) + L" " + Describe(descriptor),
                              Current()->registered, task);
  }
  // The task runs once the Task Scheduler has been asked about it readyStates times.
  static HRESULT STDMETHODCALLTYPE GetState(IRegisteredTask*, TASK_STATE* state) {
    FakeScheduler* scheduler = Current();
    if (scheduler->onState) scheduler->onState();
    *state = scheduler->statesAsked++ >= scheduler->readyStates ? TASK_STATE_RUNNING : TASK_STATE_READY;
    return scheduler->Result(L"State");
  }
  static HRESULT STDMETHODCALLTYPE GetLastRunTime(IRegisteredTask*, DATE* last) {
    *last = 0;
    return Current()->Result(L"LastRunTime");
  }
  static HRESULT STDMETHODCALLTYPE GetRegistrationInfo(ITaskDefinition*, IRegistrationInfo** out) {
    return Current()->HandOut(L"RegistrationInfo", Current()->info, out);
  }
  static HRESULT STDMETHODCALLTYPE GetPrincipal(ITaskDefinition*, IPrincipal** out) {
    return Current()->HandOut(L"Principal", Current()->principal, out);
  }
  static HRESULT STDMETHODCALLTYPE GetSettings(ITaskDefinition*, ITaskSettings** out) {
    return Current()->HandOut(L"Settings", Current()->settings, out);
  }
  static HRESULT STDMETHODCALLTYPE GetTriggers(ITaskDefinition*, ITriggerCollection** out) {
    return Current()->HandOut(L"Triggers", Current()->triggers, out);
  }
  static HRESULT STDMETHODCALLTYPE GetActions(ITaskDefinition*, IActionCollection** out) {
    return Current()->HandOut(L"Actions", Current()->actions, out);
  }
  static HRESULT STDMETHODCALLTYPE PutAuthor(IRegistrationInfo*, BSTR author) {
    return Current()->Result(L"Author " + Text(author));
  }
  static HRESULT STDMETHODCALLTYPE PutPrincipalId(IPrincipal*, BSTR id) {
    return Current()->Result(L"PrincipalId " + Text(id));
  }
  static HRESULT STDMETHODCALLTYPE PutLogonType(IPrincipal*, TASK_LOGON_TYPE type) {
    return Current()->Result(L"LogonType " + std::to_wstring(type));
  }
  static HRESULT STDMETHODCALLTYPE PutRunLevel(IPrincipal*, TASK_RUNLEVEL_TYPE level) {
    return Current()->Result(L"RunLevel " + std::to_wstring(level));
  }
  static HRESULT STDMETHODCALLTYPE PutStartWhenAvailable(ITaskSettings*, VARIANT_BOOL start) {
    return Current()->Result(L"StartWhenAvailable " + std::to_wstring(start));
  }
  static HRESULT STDMETHODCALLTYPE CreateTrigger(ITriggerCollection*, TASK_TRIGGER_TYPE2 type,
                                                 ITrigger** out) {
    return Current()->HandOut(L"CreateTrigger " + std::to_wstring(type), Current()->trigger, out);
  }
  static HRESULT STDMETHODCALLTYPE PutTriggerId(ITrigger*, BSTR id) {
    return Current()->Result(L"TriggerId " + Text(id));
  }
  static HRESULT STDMETHODCALLTYPE PutDelay(IRegistrationTrigger*, BSTR delay) {
    return Current()->Result(L"Delay " + Text(delay));
  }
  static HRESULT STDMETHODCALLTYPE CreateAction(IActionCollection*, TASK_ACTION_TYPE type, IAction** out) {
    return Current()->HandOut(L"CreateAction " + std::to_wstring(type), Current()->action, out);
  }
  static HRESULT STDMETHODCALLTYPE PutPath(IExecAction*, BSTR path) {
    return Current()->Result(L"Path " + Text(path));
  }
  static HRESULT STDMETHODCALLTYPE PutWorkingDirectory(IExecAction*, BSTR folder) {
    return Current()->Result(L"WorkingDirectory " + Text(folder));
  }

  // A new object with IUnknown's three methods, handed out once.
  FakeObject* Make(std::vector<GUID> answers = {}) {
    objects.emplace_back(new FakeObject(this));
    FakeObject* object = objects.back().get();
    object->answers = answers;
    using QueryMethod = HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**);
    object->Set(static_cast<QueryMethod>(&IUnknown::QueryInterface), QueryInterface);
    object->Set(&IUnknown::AddRef, AddRef);
    object->Set(&IUnknown::Release, Release);
    return object;
  }

  // Hands object out through out when the call succeeds.
  template <typename T>
  HRESULT HandOut(const std::wstring& what, FakeObject* object, T** out) {
    *out = nullptr;
    if (!Call(what)) return E_FAIL;
    ++object->references;
    *out = reinterpret_cast<T*>(object);
    return S_OK;
  }

  FakeObject* service = nullptr;
  FakeObject* folder = nullptr;
  FakeObject* definition = nullptr;
  FakeObject* info = nullptr;
  FakeObject* principal = nullptr;
  FakeObject* settings = nullptr;
  FakeObject* triggers = nullptr;
  FakeObject* trigger = nullptr;
  FakeObject* actions = nullptr;
  FakeObject* action = nullptr;
  FakeObject* registered = nullptr;
  int statesAsked = 0;
  int readyStates = 0;
  // Called at every question about the task's state, before it is answered.
  std::function<void()> onState;

  FakeScheduler() {
    Current() = this;
    // Each object is made with no reference: it exists only once it is handed out.
    service = Make();
    folder = Make();
    definition = Make();
    info = Make();
    principal = Make();
    settings = Make();
    triggers = Make();
    trigger = Make({kRegistrationTriggerId});
    actions = Make();
    action = Make({__uuidof(IExecAction)});
    registered = Make();
    for (const auto& object : objects) object->references = 0;

    service->Set(&ITaskService::Connect, Connect);
    service->Set(&ITaskService::GetFolder, GetFolder);
    service->Set(&ITaskService::NewTask, NewTask);
    folder->Set(&ITaskFolder::DeleteTask, DeleteTask);
    folder->Set(&ITaskFolder::GetTask, GetTask);
    folder->Set(&ITaskFolder::RegisterTaskDefinition, RegisterTaskDefinition);
    definition->Set(&ITaskDefinition::get_RegistrationInfo, GetRegistrationInfo);
    definition->Set(&ITaskDefinition::get_Principal, GetPrincipal);
    definition->Set(&ITaskDefinition::get_Settings, GetSettings);
    definition->Set(&ITaskDefinition::get_Triggers, GetTriggers);
    definition->Set(&ITaskDefinition::get_Actions, GetActions);
    info->Set(&IRegistrationInfo::put_Author, PutAuthor);
    principal->Set(&IPrincipal::put_Id, PutPrincipalId);
    principal->Set(&IPrincipal::put_LogonType, PutLogonType);
    principal->Set(&IPrincipal::put_RunLevel, PutRunLevel);
    settings->Set(&ITaskSettings::put_StartWhenAvailable, PutStartWhenAvailable);
    triggers->Set(&ITriggerCollection::Create, CreateTrigger);
    trigger->Set(&ITrigger::put_Id, PutTriggerId);
    trigger->Set(&IRegistrationTrigger::put_Delay, PutDelay);
    actions->Set(&IActionCollection::Create, CreateAction);
    action->Set(&IExecAction::put_Path, PutPath);
    action->Set(&IExecAction::put_WorkingDirectory, PutWorkingDirectory);
    registered->Set(&IRegisteredTask::get_State, GetState);
    registered->Set(&IRegisteredTask::get_LastRunTime, GetLastRunTime);
  }
  ~FakeScheduler() { Current() = nullptr; }

  static HRESULT Create(void** out) { return Current()->HandOut(L"create", Current()->service, out); }
};

const std::vector<std::wstring> kAllCalls = {
    L"create",
    L"Connect empty empty empty empty",
    L"GetFolder \\",
    L"DeleteTask TASK_RUN_QUILLMERE 0",
    L"NewTask 0",
    L"RegistrationInfo",
    L"Author RunAsStdUser",
    L"Principal",
    L"PrincipalId RunAsStdUser_Principal",
    L"LogonType 3",
    L"RunLevel 0",
    L"Settings",
    L"StartWhenAvailable 1",
    L"Triggers",
    L"CreateTrigger 7",
    L"QueryInterface IRegistrationTrigger",
    L"TriggerId RunAsStdUser_Trigger",
    L"Delay PT0S",
    L"Actions",
    L"CreateAction 0",
    L"QueryInterface IExecAction",
    L"Path \"C:\\Program Files\\VEROZO\\Quillmere\\Quillmere.exe\"",
    L"WorkingDirectory C:\\Program Files\\VEROZO\\Quillmere\\",
    L"RegisterTaskDefinition TASK_RUN_QUILLMERE definition 6 empty empty 3 \"\"",
};

// The removal: the task looked up again, and deleted once its program runs.
const std::vector<std::wstring> kRemovalCalls = {
    L"create", L"Connect empty empty empty empty", L"GetFolder \\", L"GetTask TASK_RUN_QUILLMERE",
    L"State",  L"DeleteTask TASK_RUN_QUILLMERE 0",
};

std::vector<std::wstring> Joined(std::vector<std::wstring> first, const std::vector<std::wstring>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class StartTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    Seams().createTaskService = &FakeScheduler::Create;
    Seams().fakeClock = true;
    seams_.Install();
  }
  setuptest::ScopedSeams seams_;
};

// The registration asks nothing about the task: the wait for its program belongs to its removal.
TEST_F(StartTaskTest, RegistersTheTaskWithEverySettingInOrder) {
  FakeScheduler scheduler;
  EXPECT_TRUE(CreateStartTask(L"C:\\Program Files\\VEROZO\\Quillmere\\"));
  EXPECT_EQ(kAllCalls, scheduler.calls);
  EXPECT_EQ(0, scheduler.Outstanding());

  FakeScheduler withoutFolder;
  EXPECT_TRUE(CreateStartTask(nullptr));
  std::vector<std::wstring> expected = kAllCalls;
  const auto path =
      std::find(expected.begin(), expected.end(), L"WorkingDirectory C:\\Program Files\\VEROZO\\Quillmere\\");
  ASSERT_NE(expected.end(), path);
  // Without a folder there is no full path to give.
  *(path - 1) = L"Path Quillmere.exe";
  expected.erase(path);
  EXPECT_EQ(expected, withoutFolder.calls);
  EXPECT_EQ(0, withoutFolder.Outstanding());
}

// A task the Task Scheduler does not start at once is asked about again until it runs, and only
// then removed.
TEST_F(StartTaskTest, TheTaskGoesOnlyOnceItsProgramRan) {
  FakeScheduler scheduler;
  scheduler.readyStates = 2;
  EXPECT_TRUE(CreateStartTask(L"C:\\Program Files\\VEROZO\\Quillmere\\"));
  RemoveStartTaskOnceRun();
  std::vector<std::wstring> expected = Joined(kAllCalls, {kRemovalCalls.begin(), kRemovalCalls.end() - 2});
  for (const wchar_t* call :
       {L"State", L"LastRunTime", L"State", L"LastRunTime", L"State", L"DeleteTask TASK_RUN_QUILLMERE 0"})
    expected.push_back(call);
  EXPECT_EQ(expected, scheduler.calls);
  EXPECT_EQ(0, scheduler.Outstanding());
  EXPECT_EQ((std::vector<DWORD>{100, 100}), Seams().pauses);
}

// Asked every 100 ms for 30 s, across the tick count's wrap, a task that never starts stays.
TEST_F(StartTaskTest, ATaskThatHasNotStartedWithinTheWaitStays) {
  FakeScheduler scheduler;
  scheduler.readyStates = 1 << 30;
  Seams().now = 0xFFFFFF00;
  RemoveStartTaskOnceRun();
  std::vector<std::wstring> expected(kRemovalCalls.begin(), kRemovalCalls.end() - 2);
  for (int question = 0; question <= 300; ++question)
    expected.insert(expected.end(), {L"State", L"LastRunTime"});
  EXPECT_EQ(expected, scheduler.calls);
  EXPECT_EQ(std::vector<DWORD>(300, 100), Seams().pauses);
  EXPECT_EQ(0, scheduler.Outstanding());
}

TEST_F(StartTaskTest, AFailingStepEndsTheRestButAFailingDeleteIsPassedOver) {
  for (size_t step = 0; step < kAllCalls.size(); ++step) {
    FakeScheduler scheduler;
    scheduler.failAt = int(step);
    // The delete of an earlier task is passed over.
    const bool deleteStep = kAllCalls[step].rfind(L"DeleteTask", 0) == 0;
    EXPECT_EQ(deleteStep, CreateStartTask(L"C:\\Program Files\\VEROZO\\Quillmere\\")) << step;
    const std::vector<std::wstring> expected(kAllCalls.begin(),
                                             deleteStep ? kAllCalls.end() : kAllCalls.begin() + step + 1);
    EXPECT_EQ(expected, scheduler.calls) << "failing at " << step;
    EXPECT_EQ(0, scheduler.Outstanding()) << "failing at " << step;
  }
  // A removal that cannot find the task, or cannot learn that it ran, leaves it to start when it can.
  for (size_t step = 0; step < kRemovalCalls.size(); ++step) {
    FakeScheduler scheduler;
    scheduler.failAt = int(step);
    RemoveStartTaskOnceRun();
    const std::vector<std::wstring> expected(kRemovalCalls.begin(), kRemovalCalls.begin() + step + 1);
    EXPECT_EQ(expected, scheduler.calls) << "removal failing at " << step;
    EXPECT_EQ(0, scheduler.Outstanding()) << "removal failing at " << step;
  }
}

// setup as the user runs it, in its own window over its own message loop: the folder typed, the
// install and the finish pressed. What the stand-in scheduler is asked, and what the system's boxes
// say, is recorded with whether the window was still there and the finish's click had returned.
struct WizardRun {
  std::wstring folder;
  HWND window = nullptr;
  bool clickReturned = false;
  bool closePosted = false;
  std::vector<std::wstring> boxes;
  std::vector<bool> boxesOverWindow;
};
WizardRun* g_run = nullptr;

int RecordSystemBox(HWND, const wchar_t* text, const wchar_t*, UINT) {
  g_run->boxes.push_back(text);
  g_run->boxesOverWindow.push_back(::IsWindow(g_run->window) != FALSE);
  return IDOK;
}

// Runs from setup's message loop once its window shows.
void CALLBACK DriveWizard(HWND, UINT, UINT_PTR timer, DWORD) {
  auto* frame = static_cast<CMainFrame*>(KivLib::CResourceManager::m_pMainWnd);
  if (!frame || !frame->GetHWND() || !::IsWindowVisible(frame->GetHWND())) return;
  ::KillTimer(nullptr, timer);
  WizardRun& run = *g_run;
  run.window = frame->GetHWND();
  if (KivLib::CControlUI* path = frame->FindControlFromNameMap(L"FILE_CUSTOM_PATH"))
    path->SetText(run.folder.c_str());
  setuptest::PressButton(*frame, L"BTN_SETUP_ONEKEY");
  setuptest::PressButton(*frame, L"BTN_SETUP_FINAL");
  run.clickReturned = true;
  MSG close;
  run.closePosted = ::PeekMessageW(&close, run.window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) && close.wParam == 8;
  // A finish that did not close fails the test below instead of leaving setup's loop running.
  if (!run.closePosted) ::PostMessageW(run.window, WM_CLOSE, 0, 0);
}

// The wait for the task's program never holds the window: every question about the task comes
// once the finish's click has returned and the window has gone, from setup's start-up, with COM
// still there. A registration that fails is said while the window still shows, and nothing waits.
TEST_F(StartTaskTest, TheWizardIsGoneBeforeTheWaitForTheTaskBegins) {
  const std::string skin = kivtest::ReadBytes(setuptest::BuiltSetupFolder() + L"generated\\setup-skin.zip");
  ASSERT_FALSE(skin.empty());
  const int registration = int(
      std::find_if(kAllCalls.begin(), kAllCalls.end(),
                   [](const std::wstring& call) { return call.rfind(L"RegisterTaskDefinition", 0) == 0; }) -
      kAllCalls.begin());
  std::vector<std::wstring> removed(kRemovalCalls.begin(), kRemovalCalls.end() - 1);
  // Not running at the first question.
  removed.insert(removed.end(), {L"LastRunTime", L"State", L"DeleteTask TASK_RUN_QUILLMERE 0"});
  struct Case {
    const char* what;
    int failAt;
    std::vector<std::wstring> boxes;
    size_t states;
  };
  const Case cases[] = {
      {"a registered task", -1, {}, 2},
      {"a refused registration", registration, {L"启动Dalvenor程序(x86)失败！"}, 0},
  };
  for (const Case& c : cases) {
    kivtest::ScratchFolder scratch;
    WizardRun run;
    run.folder = scratch / L"Program Files\\Q\\";
    std::vector<std::wstring> calls = kAllCalls;
    for (std::wstring& call : calls) {
      if (call.rfind(L"Path ", 0) == 0) call = L"Path \"" + run.folder + L"Quillmere.exe\"";
      if (call.rfind(L"WorkingDirectory ", 0) == 0) call = L"WorkingDirectory " + run.folder;
    }
    if (c.failAt < 0) calls = Joined(calls, removed);
    const std::string archive = setuptest::ZipBytes(
        scratch.Path(),
        {{"setup.ini", "[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\n"}, {"Quillmere.exe", "program"}});
    ASSERT_FALSE(archive.empty());
    Seams().modulePath = scratch / L"Setup.exe";
    ASSERT_TRUE(kivtest::WriteBytes(Seams().modulePath, setuptest::Packed(archive)));
    Seams().digest = setuptest::Sha256(archive);
    Seams().skin = skin;
    Seams().elevation = kRunsElevated;
    // The shortcut goes on a desktop of the test's own.
    Seams().desktopSet = true;
    Seams().desktop = scratch / L"Desktop";
    ASSERT_TRUE(::CreateDirectoryW(Seams().desktop.c_str(), nullptr));
    seams_.Install();
    setuptest::SavedValue runValue(setuptest::kRunKey, L"Quillmere");

    FakeScheduler scheduler;
    scheduler.failAt = c.failAt;
    scheduler.readyStates = 1;
    g_run = &run;
    struct Asked {
      bool windowThere, clickReturned, fileFree;
    };
    std::vector<Asked> asked;
    scheduler.onState = [&] {
      // Whether the user could move setup's file away meanwhile.
      const CScopedFile file = {::CreateFileW(Seams().modulePath.c_str(), DELETE, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr)};
      asked.push_back(
          {::IsWindow(run.window) != FALSE, run.clickReturned, file.handle != INVALID_HANDLE_VALUE});
    };

    KivLib::CKivWnd* mainWindow = KivLib::CResourceManager::m_pMainWnd;
    const KivLib::CKivString resourcePath = KivLib::CResourceManager::GetApplicationResourcePath();
    const KivLib::SYSTEMMESSAGEBOXFUNC previousBox = KivLib::SetSystemMessageBox(RecordSystemBox);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, DriveWizard);
    {
      kivtest::ExpectMessageBoxes boxes;
      EXPECT_EQ(0, RunSetup(KivLib::CResourceManager::m_hInstance)) << c.what;
      EXPECT_EQ(std::vector<std::wstring>{}, setuptest::Messages(boxes)) << c.what;
    }
    ::KillTimer(nullptr, timer);
    KivLib::SetSystemMessageBox(previousBox);
    // setup's process ends with its frame; here the frame goes before its skin and its file.
    if (KivLib::CResourceManager::m_pMainWnd != mainWindow) delete KivLib::CResourceManager::m_pMainWnd;
    KivLib::CResourceManager::m_pMainWnd = mainWindow;
    KivLib::CResourceManager::SetApplicationResourcePath(resourcePath);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, setuptest::kUninstallKey);
    g_run = nullptr;

    EXPECT_EQ("program", kivtest::ReadBytes(run.folder + L"Quillmere.exe")) << c.what;
    EXPECT_TRUE(run.clickReturned) << c.what;
    EXPECT_TRUE(run.closePosted) << c.what;
    EXPECT_FALSE(::IsWindow(run.window)) << c.what;
    EXPECT_EQ(calls, scheduler.calls) << c.what;
    EXPECT_EQ(0, scheduler.Outstanding()) << c.what;
    EXPECT_EQ(c.states, asked.size()) << c.what;
    for (const Asked& when : asked) {
      EXPECT_FALSE(when.windowThere) << c.what << ": asked about the task with the window still there";
      EXPECT_TRUE(when.clickReturned) << c.what << ": asked about the task inside the finish's click";
      EXPECT_TRUE(when.fileFree) << c.what << ": setup's file still held while it waits";
    }
    EXPECT_EQ(c.boxes, run.boxes) << c.what;
    EXPECT_EQ(std::vector<bool>(c.boxes.size(), true), run.boxesOverWindow) << c.what;
  }
}

}  // namespace
