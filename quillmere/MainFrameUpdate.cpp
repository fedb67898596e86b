// The main frame's update check, the update dialog's download buttons and the about box. Both
// dialogs live on the stack for their modal loop, and every reply document is freed before the
// function that uses it returns. The service is asked on a thread of its own, the name lookup for
// the client id included: a silent check hands its replies back in a posted message and leaves
// the window's thread free meanwhile; the menus' check and the about box wait for their reply no
// longer than the exchange itself may take.
#include <cjson/cJSON.h>

#include "kivlib/basic/MessageDialog.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/KivDialog.h"
#include "quillmere/JsonClient.h"
#include "quillmere/MainFrame.h"
#include "quillmere/UpdateCheck.h"

using KivLib::CControlUI;
using KivLib::CKivString;
using KivLib::CKivWnd;

namespace {

constexpr int kUpdateConnectTimeout = 3;
// The connect time-out and three seconds for the reply.
constexpr long kUpdateExchangeSeconds = kUpdateConnectTimeout + 3;
constexpr UINT kPromptBox = 2;
constexpr UINT kAutoCloseSeconds = 6;
constexpr int kDownloadButtons = 4;
constexpr LPARAM kMenuCopy = 1001;

const wchar_t kBoxTitle[] = L"Dalvenor";
const wchar_t kUnreachable[] = L"无法连接更新服务器!";
const wchar_t kUpToDate[] = L"未发现新版本!";
const wchar_t kBoxSubtitle[] = L"检查新版本";

// Frees a reply document on every way out of the function that fetched it.
class CJsonHolder {
 public:
  explicit CJsonHolder(cJSON* document) : m_pDocument(document) {}
  ~CJsonHolder() { cJSON_Delete(m_pDocument); }
  CJsonHolder(const CJsonHolder&) = delete;
  CJsonHolder& operator=(const CJsonHolder&) = delete;
  cJSON* Get() const { return m_pDocument; }

 private:
  cJSON* m_pDocument;
};

// A top-level member's text; present tells whether the member is there at all, since a missing
// member and an empty one mean different things to the buttons.
CKivString MemberText(cJSON* reply, const wchar_t* name, bool* present = nullptr) {
  const cJSON* item = FindJsonItem(reply, name, true);
  if (present) *present = item != nullptr;
  return GetJsonText(item);
}

CKivString NumberedName(const wchar_t* format, int n) {
  CKivString name;
  name.SmallFormat(format, n);
  return name;
}

// The kind of url<n>: its url<n>_type member, "1" when there is none.
CKivString LinkKind(cJSON* reply, int n) {
  bool present = false;
  CKivString kind = MemberText(reply, NumberedName(L"url%d_type", n), &present);
  return present ? kind : CKivString(L"1");
}

// A download link as a button carries it: the kind as user value, the link as user data and
// tooltip.
void SetButtonLink(CControlUI* button, const wchar_t* kind, const wchar_t* link) {
  button->SetAttribute(L"uservalue", kind);
  button->SetAttribute(L"userdata", link);
  button->SetAttribute(L"tooltiptext", link);
}

bool IsNewerReply(cJSON* reply) {
  bool present = false;
  CKivString latest = MemberText(reply, L"ver", &present);
  if (!present) latest = kBuildVersion;
  return IsNewerVersion(latest, kBuildVersion);
}

// Which replies a fetch asks the service for.
enum UpdateFetchKind {
  FETCH_UPDATE,                 // this program's
  FETCH_COMPANION,              // the companion product's
  FETCH_UPDATE_THEN_COMPANION,  // this program's, and the companion's when there is an update
};

// One fetch of the service's replies on a thread of its own, shared by that thread and the
// window's thread; the last of them to let go frees it with the replies nobody took.
struct tagUPDATEFETCH {
  LONG nHolders;
  HANDLE hDone;  // set once the replies are in
  HWND hNotify;  // when set, told with message uNotify and the fetch, which it then holds
  UINT uNotify;
  UpdateFetchKind kind;
  CKivString strBase;  // the service's address, read on the window's thread
  cJSON* pReply;
  cJSON* pCompanion;
};

tagUPDATEFETCH* NewUpdateFetch(UpdateFetchKind kind, HWND notify, UINT message) {
  return new tagUPDATEFETCH{1,       ::CreateEventW(nullptr, TRUE, FALSE, nullptr),
                            notify,  message,
                            kind,    GetUpdateServiceBase(),
                            nullptr, nullptr};
}

void ReleaseUpdateFetch(tagUPDATEFETCH* fetch) {
  if (!fetch || ::InterlockedDecrement(&fetch->nHolders) != 0) return;
  cJSON_Delete(fetch->pReply);
  cJSON_Delete(fetch->pCompanion);
  if (fetch->hDone) ::CloseHandle(fetch->hDone);
  delete fetch;
}

DWORD WINAPI RunUpdateFetch(void* context) {
  tagUPDATEFETCH* fetch = static_cast<tagUPDATEFETCH*>(context);
  const CKivString uid = MakeClientUid(GetLocalIPv4());
  if (fetch->kind != FETCH_COMPANION) {
    fetch->pReply = FetchJson(MakeUpdateUrl(fetch->strBase, kUpdateApp, kBuildVersion, uid),
                              kUpdateConnectTimeout, kUpdateExchangeSeconds);
  }
  if (fetch->kind == FETCH_COMPANION ||
      (fetch->kind == FETCH_UPDATE_THEN_COMPANION && fetch->pReply && IsNewerReply(fetch->pReply))) {
    fetch->pCompanion = FetchJson(MakeUpdateUrl(fetch->strBase, kCompanionApp, kCompanionVersion, uid),
                                  kUpdateConnectTimeout, kUpdateExchangeSeconds);
  }
  if (fetch->hDone) ::SetEvent(fetch->hDone);
  if (fetch->hNotify) {
    // A window gone meanwhile is not told; the fetch is then let go here.
    ::InterlockedIncrement(&fetch->nHolders);
    if (!::PostMessageW(fetch->hNotify, fetch->uNotify, 0, reinterpret_cast<LPARAM>(fetch)))
      ReleaseUpdateFetch(fetch);
  }
  ReleaseUpdateFetch(fetch);
  return 0;
}

// Starts the fetch's thread, which takes a hold of its own; false when it cannot start.
bool StartUpdateFetch(tagUPDATEFETCH* fetch) {
  ::InterlockedIncrement(&fetch->nHolders);
  const HANDLE thread = ::CreateThread(nullptr, 0, RunUpdateFetch, fetch, 0, nullptr);
  if (!thread) {
    ReleaseUpdateFetch(fetch);
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

// Waits for the fetch at most as long as the exchange may take, answering the messages other
// threads send this one meanwhile, as a fetch on this thread would; true when it finished.
bool WaitForUpdateFetch(tagUPDATEFETCH* fetch) {
  if (!fetch->hDone) return false;
  const DWORD start = ::GetTickCount();
  const DWORD limit = static_cast<DWORD>(kUpdateExchangeSeconds) * 1000;
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= limit) return ::WaitForSingleObject(fetch->hDone, 0) == WAIT_OBJECT_0;
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &fetch->hDone, FALSE, limit - spent, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke == WAIT_FAILED) return false;
  }
}

// The reply of the kind (FETCH_UPDATE or FETCH_COMPANION), or null when there is none in time.
cJSON* FetchUpdateReply(UpdateFetchKind kind) {
  tagUPDATEFETCH* fetch = NewUpdateFetch(kind, nullptr, 0);
  cJSON* reply = nullptr;
  if (StartUpdateFetch(fetch) && WaitForUpdateFetch(fetch)) {
    cJSON*& taken = kind == FETCH_COMPANION ? fetch->pCompanion : fetch->pReply;
    reply = taken;
    taken = nullptr;
  }
  ReleaseUpdateFetch(fetch);
  return reply;
}

// The program waits in a dialog's modal loop; a loop that ended on WM_QUIT leaves the window
// alive, and it must not outlive the object on the stack.
void DestroyLeftWindow(CKivWnd& dialog) {
  if (dialog.IsWindow()) ::DestroyWindow(dialog.GetHWND());
}

}  // namespace

const wchar_t* const* CMainFrame::GetUpdateMessages(int& count) {
  static const wchar_t* const messages[] = {kUnreachable, kUpToDate};
  count = int(sizeof(messages) / sizeof(messages[0]));
  return messages;
}

void CMainFrame::CheckUpdate(bool silent, CKivWnd* owner) {
  if (silent) {
    StartSilentUpdateCheck();
    return;
  }
  CDialogScope dialogs(this);
  CJsonHolder reply(FetchUpdateReply(FETCH_UPDATE));
  ShowUpdateReply(false, owner, reply.Get(), nullptr);
}

void CMainFrame::StartSilentUpdateCheck() {
  // One at a time: a check asked for while one runs would only ask the service the same again.
  if (m_bSilentCheckRunning || !IsWindow()) return;
  tagUPDATEFETCH* fetch = NewUpdateFetch(FETCH_UPDATE_THEN_COMPANION, m_hWnd, WM_SILENTUPDATEREPLY);
  m_bSilentCheckRunning = StartUpdateFetch(fetch);
  ReleaseUpdateFetch(fetch);
}

void CMainFrame::OnSilentUpdateReply(LPARAM fetchParam) {
  tagUPDATEFETCH* fetch = reinterpret_cast<tagUPDATEFETCH*>(fetchParam);
  if (!fetch) return;
  CDialogScope dialogs(this);
  ShowUpdateReply(true, this, fetch->pReply, &fetch->pCompanion);
  ReleaseUpdateFetch(fetch);
}

void CMainFrame::FreeSilentUpdateReply(LPARAM fetch) {
  ReleaseUpdateFetch(reinterpret_cast<tagUPDATEFETCH*>(fetch));
}

void CMainFrame::ShowUpdateReply(bool silent, CKivWnd* owner, cJSON* reply, cJSON** companion) {
  if (!reply) {
    if (!silent) MessageBoxUI(kBoxTitle, kBoxSubtitle, kUnreachable, kPromptBox, owner);
    return;
  }
  bool present = false;
  CKivString latest = MemberText(reply, L"ver", &present);
  if (!present) latest = kBuildVersion;
  if (!IsNewerVersion(latest, kBuildVersion)) {
    if (!silent) MessageBoxUI(kBoxTitle, kBoxSubtitle, kUpToDate, kPromptBox, owner);
    return;
  }

  KivLib::CMessageDialog dialog(L"dialog_update.kiv", nullptr, owner);
  // Without its layout the dialog would fall back to an empty system box.
  if (!dialog.CreateKivDialog()) return;
  dialog.SetControlAttribute(L"TXT_VERSION_APP", L"text", GetVersionText());
  dialog.SetControlAttribute(L"TXT_VERSION_LAST", L"text", latest);
  FillDownloadButtons(&dialog, reply);
  if (companion)
    SetupClockDownload(&dialog, *companion);
  else
    SetupClockDownload(&dialog);
  const CKivString readme = MemberText(reply, L"readme", &present);
  if (present) dialog.SetControlAttribute(L"TXT_UPDATE_README", L"text", readme);
  if (silent) {
    dialog.EnableAutoTimeClose(kAutoCloseSeconds);
    dialog.SetElapseTimeBindControlName(L"dlgok");
  }
  dialog.ShowModalDialog();
  DestroyLeftWindow(dialog);
}

void CMainFrame::FillDownloadButtons(CKivWnd* dialog, cJSON* reply) {
  if (!dialog || !dialog->GetClientUI()) return;
  for (int n = 1; n <= kDownloadButtons; ++n) {
    CControlUI* button = dialog->FindControlFromNameMap(NumberedName(L"BTN_DOWNLOAD_URL%d", n));
    if (!button) continue;
    bool present = false;
    const CKivString value = MemberText(reply, NumberedName(L"url%d", n), &present);
    if (!present) button->SetAttribute(L"text", L"");
    if (value.IsEmpty()) {
      button->SetAttribute(L"visible", L"false");
      continue;
    }
    const CKivString kind = LinkKind(reply, n);
    button->OnUINotify += KivLib::CDelegate<CMainFrame, CMainFrame>(this, &CMainFrame::OnDownloadButton);
    const tagDOWNLOADLINK link = SplitDownloadLink(value);
    button->SetAttribute(L"text",
                         link.strLabel.IsEmpty() ? GetDownloadKindText(kind) : link.strLabel.GetData());
    SetButtonLink(button, kind, link.strLink);
  }
  dialog->GetClientUI()->UpdateControlPos(false);
}

void CMainFrame::SetupClockDownload(CKivWnd* dialog) {
  if (!dialog || !dialog->GetControlByName(L"BTN_DOWNLOAD_CLOCK")) return;
  cJSON* reply = FetchUpdateReply(FETCH_COMPANION);
  SetupClockDownload(dialog, reply);
  cJSON_Delete(reply);
}

void CMainFrame::SetupClockDownload(CKivWnd* dialog, cJSON* reply) {
  CControlUI* button = dialog ? dialog->GetControlByName(L"BTN_DOWNLOAD_CLOCK") : nullptr;
  if (!button) return;
  button->OnUINotify += KivLib::CDelegate<CMainFrame, CMainFrame>(this, &CMainFrame::OnDownloadButton);
  if (!reply) return;
  // The button keeps its own text; the last link the service names wins.
  for (int n = 1; n <= kDownloadButtons; ++n) {
    const CKivString value = MemberText(reply, NumberedName(L"url%d", n));
    if (value.IsEmpty()) continue;
    SetButtonLink(button, LinkKind(reply, n), SplitDownloadLink(value).strLink);
  }
}

bool CMainFrame::OnDownloadButton(void* param) {
  auto* notify = static_cast<KivLib::tagUINOTIFY*>(param);
  if (!notify || notify->code != KivLib::UINOTIFY_MENUCOMMAND || !notify->sender) return false;
  const wchar_t* link = notify->sender->GetUserData();
  if (notify->lParam == kMenuCopy)
    CopyTextToClipboard(m_hWnd, link);
  else
    OpenDownloadLink(link);
  return true;
}

void CMainFrame::ShowAboutDialog() {
  CDialogScope about(this);
  KivLib::CKivDialog dialog(L"dialog_about.kiv", nullptr, static_cast<CKivWnd*>(this));
  if (!dialog.IsWindow()) dialog.Create(dialog.GetParentWnd(), nullptr, WS_POPUP, 0);
  ::SetWindowPos(dialog.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  dialog.SetControlAttribute(L"TXT_VERSION_APP", L"text", GetVersionText());
  SetupClockDownload(&dialog);
  dialog.ShowModalDialog();
  DestroyLeftWindow(dialog);
}
