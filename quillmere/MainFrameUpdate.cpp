// The main frame's update check, the update dialog's download buttons and the about box. Both
// dialogs live on the stack for their modal loop, and every reply document is freed before the
// function that fetched it returns.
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
  CDialogScope dialogs(this);
  CJsonHolder reply(FetchJson(MakeUpdateUrl(kUpdateApp, kBuildVersion), kUpdateConnectTimeout));
  if (!reply.Get()) {
    if (!silent) MessageBoxUI(kBoxTitle, kBoxSubtitle, kUnreachable, kPromptBox, owner);
    return;
  }
  bool present = false;
  CKivString latest = MemberText(reply.Get(), L"ver", &present);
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
  FillDownloadButtons(&dialog, reply.Get());
  SetupClockDownload(&dialog);
  const CKivString readme = MemberText(reply.Get(), L"readme", &present);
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
  CControlUI* button = dialog ? dialog->GetControlByName(L"BTN_DOWNLOAD_CLOCK") : nullptr;
  if (!button) return;
  button->OnUINotify += KivLib::CDelegate<CMainFrame, CMainFrame>(this, &CMainFrame::OnDownloadButton);
  CJsonHolder reply(FetchJson(MakeUpdateUrl(kCompanionApp, kCompanionVersion), kUpdateConnectTimeout));
  if (!reply.Get()) return;
  // The button keeps its own text; the last link the service names wins.
  for (int n = 1; n <= kDownloadButtons; ++n) {
    const CKivString value = MemberText(reply.Get(), NumberedName(L"url%d", n));
    if (value.IsEmpty()) continue;
    SetButtonLink(button, LinkKind(reply.Get(), n), SplitDownloadLink(value).strLink);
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
