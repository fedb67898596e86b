// The main frame's update check, the update dialog's download buttons and the about box. Both
// dialogs live on the stack for their modal loop, and every reply document is freed before the
// function that shows it returns. The service is asked on a thread of its own, the name lookup for
// the client id included, which hands the replies back in a posted message: the window's thread
// stays free meanwhile, and what the replies say shows when they have come.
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

}  // namespace

// Which replies a fetch asks the service for.
enum UpdateFetchKind {
  FETCH_COMPANION,              // the companion product's
  FETCH_UPDATE_THEN_COMPANION,  // this program's, and the companion's when there is an update
};

// One fetch of the service's replies on a thread of its own, shared by that thread and the
// window's thread; the last of them to let go frees it with the replies nobody took.
struct tagUPDATEFETCH {
  LONG nHolders;
  HWND hNotify;  // told with WM_UPDATEREPLY, the purpose and the fetch, which it then holds
  UpdateFetchPurpose purpose;
  UpdateFetchKind kind;
  CKivString strBase;  // the service's address, read on the window's thread
  cJSON* pReply;
  cJSON* pCompanion;
  // Set by the window's thread at exit: the exchange running ends, and none starts after it.
  volatile LONG lCancel;
};

namespace {

LONG g_lLiveFetches = 0;

UpdateFetchKind KindOfPurpose(UpdateFetchPurpose purpose) {
  return purpose == FETCHFOR_ABOUT ? FETCH_COMPANION : FETCH_UPDATE_THEN_COMPANION;
}

tagUPDATEFETCH* NewUpdateFetch(UpdateFetchPurpose purpose, HWND notify) {
  ::InterlockedIncrement(&g_lLiveFetches);
  return new tagUPDATEFETCH{1,       notify,  purpose, KindOfPurpose(purpose), GetUpdateServiceBase(),
                            nullptr, nullptr, 0};
}

void ReleaseUpdateFetch(tagUPDATEFETCH* fetch) {
  if (!fetch || ::InterlockedDecrement(&fetch->nHolders) != 0) return;
  cJSON_Delete(fetch->pReply);
  cJSON_Delete(fetch->pCompanion);
  delete fetch;
  ::InterlockedDecrement(&g_lLiveFetches);
}

DWORD WINAPI RunUpdateFetch(void* context) {
  tagUPDATEFETCH* fetch = static_cast<tagUPDATEFETCH*>(context);
  const CKivString uid = MakeClientUid(GetLocalIPv4());
  if (fetch->kind != FETCH_COMPANION) {
    fetch->pReply = FetchJson(MakeUpdateUrl(fetch->strBase, kUpdateApp, kBuildVersion, uid),
                              kUpdateConnectTimeout, kUpdateExchangeSeconds, &fetch->lCancel);
  }
  if (fetch->kind == FETCH_COMPANION ||
      (fetch->kind == FETCH_UPDATE_THEN_COMPANION && fetch->pReply && IsNewerReply(fetch->pReply))) {
    fetch->pCompanion = FetchJson(MakeUpdateUrl(fetch->strBase, kCompanionApp, kCompanionVersion, uid),
                                  kUpdateConnectTimeout, kUpdateExchangeSeconds, &fetch->lCancel);
  }
  // A window gone meanwhile is not told; the fetch is then let go here.
  ::InterlockedIncrement(&fetch->nHolders);
  if (!::PostMessageW(fetch->hNotify, WM_UPDATEREPLY, fetch->purpose, reinterpret_cast<LPARAM>(fetch)))
    ReleaseUpdateFetch(fetch);
  ReleaseUpdateFetch(fetch);
  return 0;
}

// Starts the fetch's thread, which takes a hold of its own; the thread's handle, or null when it
// cannot start.
HANDLE StartFetchThread(tagUPDATEFETCH* fetch) {
  ::InterlockedIncrement(&fetch->nHolders);
  const HANDLE thread = ::CreateThread(nullptr, 0, RunUpdateFetch, fetch, 0, nullptr);
  if (!thread) ReleaseUpdateFetch(fetch);
  return thread;
}

// At exit the fetches are cancelled, which ends an exchange at libcurl's next progress call (about a
// second at the slowest); the name lookup for the client id cannot be cancelled. The wait is
// bounded all the same, by the time both exchanges and the lookup would take uncancelled.
constexpr DWORD kFetchExitWaitMs = (2 * kUpdateExchangeSeconds + 1) * 1000;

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

void CMainFrame::CheckUpdate(bool silent, CKivWnd*) {
  StartUpdateFetch(silent ? FETCHFOR_SILENT_CHECK : FETCHFOR_CHECK);
}

void CMainFrame::ShowAboutDialog() { StartUpdateFetch(FETCHFOR_ABOUT); }

long CMainFrame::GetLiveUpdateFetches() { return ::InterlockedCompareExchange(&g_lLiveFetches, 0, 0); }

void CMainFrame::StartUpdateFetch(UpdateFetchPurpose purpose) {
  // One at a time: a fetch asked for while one runs would only ask the service the same again.
  if (m_abFetching[purpose] || !IsWindow()) return;
  // An exit has begun: nothing more is asked.
  if (m_bFetchesCancelled) return;
  // Threads that have ended are forgotten, so the list holds at most one a purpose.
  for (size_t i = m_fetchThreads.size(); i-- > 0;) {
    if (::WaitForSingleObject(m_fetchThreads[i].hThread, 0) != WAIT_OBJECT_0) continue;
    ::CloseHandle(m_fetchThreads[i].hThread);
    ReleaseUpdateFetch(m_fetchThreads[i].pFetch);
    m_fetchThreads.erase(m_fetchThreads.begin() + static_cast<std::ptrdiff_t>(i));
  }
  tagUPDATEFETCH* fetch = NewUpdateFetch(purpose, m_hWnd);
  if (const HANDLE thread = StartFetchThread(fetch)) {
    // The frame keeps its hold until the thread has ended, so that it can cancel the fetch.
    m_fetchThreads.push_back({thread, fetch});
    m_abFetching[purpose] = true;
  } else {
    ReleaseUpdateFetch(fetch);
  }
}

void CMainFrame::CancelUpdateFetches() {
  m_bFetchesCancelled = true;
  for (const tagRUNNINGFETCH& running : m_fetchThreads) ::InterlockedExchange(&running.pFetch->lCancel, 1);
}

void CMainFrame::EndUpdateFetches() {
  CancelUpdateFetches();
  std::vector<HANDLE> threads;
  for (const tagRUNNINGFETCH& running : m_fetchThreads) threads.push_back(running.hThread);
  if (!threads.empty())
    ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, kFetchExitWaitMs);
  for (const tagRUNNINGFETCH& running : m_fetchThreads) {
    ::CloseHandle(running.hThread);
    ReleaseUpdateFetch(running.pFetch);
  }
  m_fetchThreads.clear();
}

void CMainFrame::OnUpdateReply(UpdateFetchPurpose purpose, LPARAM fetchParam) {
  tagUPDATEFETCH* fetch = reinterpret_cast<tagUPDATEFETCH*>(fetchParam);
  if (!fetch) return;
  // Once the exit has begun nothing new shows: a reply that comes meanwhile (the fetch it
  // cancelled, or one that ended just before) is dropped.
  if (!m_bClosedByProgram) {
    CDialogScope dialogs(this);
    if (purpose == FETCHFOR_ABOUT)
      ShowAboutBox(fetch->pCompanion);
    else
      ShowUpdateReply(purpose == FETCHFOR_SILENT_CHECK, fetch->pReply, fetch->pCompanion);
  }
  ReleaseUpdateFetch(fetch);
}

void CMainFrame::FreeUpdateReply(LPARAM fetch) {
  ReleaseUpdateFetch(reinterpret_cast<tagUPDATEFETCH*>(fetch));
}

void CMainFrame::ShowUpdateReply(bool silent, cJSON* reply, cJSON* companion) {
  if (!reply) {
    if (!silent) MessageBoxUI(kBoxTitle, kBoxSubtitle, kUnreachable, kPromptBox, this);
    return;
  }
  bool present = false;
  CKivString latest = MemberText(reply, L"ver", &present);
  if (!present) latest = kBuildVersion;
  if (!IsNewerVersion(latest, kBuildVersion)) {
    if (!silent) MessageBoxUI(kBoxTitle, kBoxSubtitle, kUpToDate, kPromptBox, this);
    return;
  }

  KivLib::CMessageDialog dialog(L"dialog_update.kiv", nullptr, this);
  // Without its layout the dialog would fall back to an empty system box.
  if (!dialog.CreateKivDialog()) return;
  dialog.SetControlAttribute(L"TXT_VERSION_APP", L"text", GetVersionText());
  dialog.SetControlAttribute(L"TXT_VERSION_LAST", L"text", latest);
  FillDownloadButtons(&dialog, reply);
  SetupClockDownload(&dialog, companion);
  const CKivString readme = MemberText(reply, L"readme", &present);
  if (present) dialog.SetControlAttribute(L"TXT_UPDATE_README", L"text", readme);
  if (silent) {
    dialog.EnableAutoTimeClose(kAutoCloseSeconds);
    dialog.SetElapseTimeBindControlName(L"dlgok");
  }
  dialog.ShowModalDialog();
  DestroyLeftWindow(dialog);
}

void CMainFrame::ShowAboutBox(cJSON* companion) {
  KivLib::CKivDialog dialog(L"dialog_about.kiv", nullptr, static_cast<CKivWnd*>(this));
  if (!dialog.IsWindow()) dialog.Create(dialog.GetParentWnd(), nullptr, WS_POPUP, 0);
  ::SetWindowPos(dialog.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  dialog.SetControlAttribute(L"TXT_VERSION_APP", L"text", GetVersionText());
  SetupClockDownload(&dialog, companion);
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
