// The start of the installed program on Vista and later. setup runs elevated, and a program it
// started itself would inherit that; a task with a registration trigger is started by the Task
// Scheduler at once, as the interactive user with standard rights.
#include "setup/MainFrame.h"
#include "setup/TaskScheduler.h"

namespace {

const wchar_t kTaskName[] = L"TASK_RUN_QUILLMERE";
const wchar_t kAuthor[] = L"RunAsStdUser";
const wchar_t kPrincipalId[] = L"RunAsStdUser_Principal";
const wchar_t kTriggerId[] = L"RunAsStdUser_Trigger";
const wchar_t kNoDelay[] = L"PT0S";

// An interface obtained here, released on every way out.
template <typename T>
class CHeldInterface {
 public:
  CHeldInterface() : m_pointer(nullptr) {}
  ~CHeldInterface() {
    if (m_pointer) m_pointer->Release();
  }
  CHeldInterface(const CHeldInterface&) = delete;
  CHeldInterface& operator=(const CHeldInterface&) = delete;
  T** Out() { return &m_pointer; }
  void** OutVoid() { return reinterpret_cast<void**>(&m_pointer); }
  T* operator->() const { return m_pointer; }
  T* Get() const { return m_pointer; }

 private:
  T* m_pointer;
};

class CHeldString {
 public:
  explicit CHeldString(const wchar_t* text) : m_text(::SysAllocString(text)) {}
  ~CHeldString() { ::SysFreeString(m_text); }
  CHeldString(const CHeldString&) = delete;
  CHeldString& operator=(const CHeldString&) = delete;
  operator BSTR() const { return m_text; }

 private:
  BSTR m_text;
};

class CHeldVariant {
 public:
  CHeldVariant() { ::VariantInit(&m_value); }
  explicit CHeldVariant(const wchar_t* text) {
    ::VariantInit(&m_value);
    m_value.vt = VT_BSTR;
    m_value.bstrVal = ::SysAllocString(text);
  }
  ~CHeldVariant() { ::VariantClear(&m_value); }
  CHeldVariant(const CHeldVariant&) = delete;
  CHeldVariant& operator=(const CHeldVariant&) = delete;
  const VARIANT& Get() const { return m_value; }

 private:
  VARIANT m_value;
};

// How long setup waits for the Task Scheduler to start the program, and how often it asks.
constexpr DWORD kRunWaitMs = 30000;
constexpr DWORD kRunPollMs = 100;

// Whether the task's program started: the task runs, or has a last run. False when the Task
// Scheduler cannot say, or when it has not started it within the wait.
bool HasRun(IRegisteredTask* task) {
  const tagSETUPSEAMS& seams = CMainFrame::SetupSeams();
  const DWORD start = seams.tickCount();
  for (;;) {
    TASK_STATE state = TASK_STATE_UNKNOWN;
    if (FAILED(task->get_State(&state))) return false;
    if (state == TASK_STATE_RUNNING) return true;
    DATE last = 0;
    if (FAILED(task->get_LastRunTime(&last))) return false;
    if (last > 0) return true;
    if (seams.tickCount() - start >= kRunWaitMs) return false;
    seams.pause(kRunPollMs);
  }
}

// The Task Scheduler of the local computer, as the current user, and its root folder, where the
// task lives.
bool OpenRootFolder(CHeldInterface<ITaskService>& service, CHeldInterface<ITaskFolder>& folder) {
  if (FAILED(CMainFrame::SetupSeams().createTaskService(service.OutVoid())) || !service.Get()) return false;
  const CHeldVariant none;
  if (FAILED(service->Connect(none.Get(), none.Get(), none.Get(), none.Get()))) return false;
  const CHeldString root(L"\\");
  return SUCCEEDED(service->GetFolder(root, folder.Out()));
}

}  // namespace

bool CreateStartTask(const wchar_t* workingFolder) {
  CHeldInterface<ITaskService> service;
  CHeldInterface<ITaskFolder> folder;
  if (!OpenRootFolder(service, folder)) return false;
  const CHeldString name(kTaskName);
  // No earlier task is the usual case.
  folder->DeleteTask(name, 0);
  CHeldInterface<ITaskDefinition> definition;
  if (FAILED(service->NewTask(0, definition.Out()))) return false;

  CHeldInterface<IRegistrationInfo> info;
  if (FAILED(definition->get_RegistrationInfo(info.Out()))) return false;
  const CHeldString author(kAuthor);
  if (FAILED(info->put_Author(author))) return false;

  CHeldInterface<IPrincipal> principal;
  if (FAILED(definition->get_Principal(principal.Out()))) return false;
  const CHeldString principalId(kPrincipalId);
  if (FAILED(principal->put_Id(principalId))) return false;
  if (FAILED(principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN))) return false;
  if (FAILED(principal->put_RunLevel(TASK_RUNLEVEL_LUA))) return false;

  CHeldInterface<ITaskSettings> settings;
  if (FAILED(definition->get_Settings(settings.Out()))) return false;
  if (FAILED(settings->put_StartWhenAvailable(VARIANT_BOOL(1)))) return false;

  CHeldInterface<ITriggerCollection> triggers;
  if (FAILED(definition->get_Triggers(triggers.Out()))) return false;
  CHeldInterface<ITrigger> trigger;
  if (FAILED(triggers->Create(TASK_TRIGGER_REGISTRATION, trigger.Out()))) return false;
  CHeldInterface<IRegistrationTrigger> registration;
  if (FAILED(trigger->QueryInterface(kRegistrationTriggerId, registration.OutVoid()))) return false;
  const CHeldString triggerId(kTriggerId);
  if (FAILED(registration->put_Id(triggerId))) return false;
  const CHeldString delay(kNoDelay);
  if (FAILED(registration->put_Delay(delay))) return false;

  CHeldInterface<IActionCollection> actions;
  if (FAILED(definition->get_Actions(actions.Out()))) return false;
  CHeldInterface<IAction> action;
  if (FAILED(actions->Create(TASK_ACTION_EXEC, action.Out()))) return false;
  CHeldInterface<IExecAction> exec;
  if (FAILED(action->QueryInterface(__uuidof(IExecAction), exec.OutVoid()))) return false;
  // The installed program by its full path, quoted for the spaces of Program Files: a bare name
  // would start whatever the search finds first.
  KivLib::CKivString program(kProgramName);
  if (workingFolder) program = Quoted(KivLib::CKivString(workingFolder) + kProgramName);
  const CHeldString path(program);
  if (FAILED(exec->put_Path(path))) return false;
  if (workingFolder) {
    const CHeldString folderText(workingFolder);
    if (FAILED(exec->put_WorkingDirectory(folderText))) return false;
  }

  const CHeldVariant none;
  const CHeldVariant emptyDescriptor(L"");
  CHeldInterface<IRegisteredTask> registered;
  return SUCCEEDED(folder->RegisterTaskDefinition(name, definition.Get(), TASK_CREATE_OR_UPDATE, none.Get(),
                                                  none.Get(), TASK_LOGON_INTERACTIVE_TOKEN,
                                                  emptyDescriptor.Get(), registered.Out()));
}

void RemoveStartTaskOnceRun() {
  // The registration's objects went with its step: the task is looked up again by its name.
  CHeldInterface<ITaskService> service;
  CHeldInterface<ITaskFolder> folder;
  if (!OpenRootFolder(service, folder)) return;
  const CHeldString name(kTaskName);
  CHeldInterface<IRegisteredTask> task;
  if (FAILED(folder->GetTask(name, task.Out())) || !task.Get()) return;
  // Nothing of setup's stays in the user's schedule once the program ran. One that has not run
  // yet stays, to start when it can.
  if (HasRun(task.Get())) folder->DeleteTask(name, 0);
}
