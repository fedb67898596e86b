// The wizard window's creation, its routing of the buttons' notifications, and setup's start-up.
#include "setup/MainFrame.h"

#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/edit/FileUI.h"
#include "kivlib/start/KivLibStart.h"

using KivLib::CControlUI;
using KivLib::CKivString;
using KivLib::CResourceManager;

const wchar_t kSetupMessageCaption[] = L"安装程序";
const wchar_t kSetupMessageTitle[] = L"提示";

namespace {

constexpr UINT kPreClick = 101;
constexpr UINT kClick = 102;
// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU.
constexpr DWORD kFrameStyle = 0x86880000;
// Centred both ways in the work area of the nearest monitor.
constexpr DWORD kCentred = 0x20002;

template <typename T>
T* FindNamed(KivLib::CKivWnd* window, const wchar_t* name, const wchar_t* interfaceName) {
  CControlUI* control = window->FindControlFromNameMap(name);
  return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

}  // namespace

CMainFrame::CMainFrame()
    : KivLib::CKivWnd(nullptr),
      m_hOwnFile(INVALID_HANDLE_VALUE),
      m_bOwnFileTried(false),
      m_payloadCheck(kPayloadNotRefused),
      m_pPayload(nullptr),
      m_nPayloadSize(0),
      m_pPayloadZip(nullptr),
      m_pProgressText(nullptr),
      m_pProgress(nullptr),
      m_pTabPanel(nullptr),
      m_pPathControl(nullptr),
      m_bInstalled(false),
      m_bStartTaskRegistered(false),
      m_bGatePassed(false) {}

CMainFrame::~CMainFrame() {
  ClosePayloadArchive();
  delete[] m_pPayload;
  ReleaseOwnFile();
}

const wchar_t* CMainFrame::GetWindowClass() const { return L"VEROZO_SETUP_WND"; }

HWND CMainFrame::CreateWizardWindow() {
  return Create(nullptr, L"Setup", kFrameStyle, 0, 0, 0, 1024, 738, nullptr);
}

void CMainFrame::AddArgument(const wchar_t* text) {
  wchar_t* copy = nullptr;
  SetTextBuffer(&copy, text);
  m_aArguments.Add(copy);
}

int CMainFrame::ShowMessage(const wchar_t* text, UINT type) {
  return MessageBoxUI(kSetupMessageCaption, kSetupMessageTitle, text, type, this);
}

LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  AttachClientUI(L"setup.kiv");
  GetPaintManager()->AddNotifier(this);
  SetWindowAlign(kCentred);
  m_pProgress = FindNamed<KivLib::CProgressUI>(this, L"CTRL_PROGRESS", L"Progress");
  if (m_pProgress) m_pProgress->SetCurValue(0);
  m_pProgressText = FindNamed<KivLib::CTextUI>(this, L"TXT_PROGRESS", L"Text");
  if (m_pProgressText) m_pProgressText->SetText(static_cast<const wchar_t*>(nullptr));
  m_pTabPanel = FindNamed<KivLib::CTabPanelUI>(this, L"TABPANEL_SETUP", L"TabPanel");
  ShowWindow(true, true, true);
  bool openToUsers = false;
  const CKivString folder = GetDefaultInstallFolder(&m_installHold, &openToUsers);
  if (openToUsers) m_strProposedFolder = folder;
  // The folder picker starts where the proposed folder is.
  m_pPathControl = FindNamed<KivLib::CFileUI>(this, L"FILE_CUSTOM_PATH", L"File");
  if (m_pPathControl) {
    m_pPathControl->SetText(folder);
    m_pPathControl->SetDialogInitPath(folder);
  }
  // The base's own layout attach and error box must not follow.
  handled = TRUE;
  return 0;
}

LRESULT CMainFrame::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  ::PostQuitMessage(0);
  // The paint manager and the previous window procedure see WM_DESTROY too.
  return CKivWnd::OnDestroy(message, wParam, lParam, handled);
}

bool CMainFrame::HandleNotify(KivLib::tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  if (!sender) return false;
  const bool installButton = sender->IsName(L"BTN_SETUP_ONEKEY") || sender->IsName(L"BTN_SETUP_CUSTOM");
  if (notify.code == kClick) {
    if (sender->IsName(L"closewindow")) {
      Close(kSetupCloseCode);
      return true;
    }
    if (sender->IsName(L"BTN_SETUP_FINAL")) {
      FinishInstall();
      return true;
    }
    if (installButton) {
      // The verdict belongs to one press: a click without its own passed pre-click installs nothing.
      const bool passed = m_bGatePassed;
      m_bGatePassed = false;
      if (passed) RunInstall();
      return true;
    }
  } else if (notify.code == kPreClick && installButton) {
    m_bGatePassed = CheckInstallGate();
    return true;
  }
  return false;
}

int RunSetup(HINSTANCE instance) {
  // Before anything could load a DLL by its name: setup runs elevated from a folder the user
  // writes to, and none may come from there.
  KivLib::SecureDllSearch();
  const HRESULT com = ::CoInitialize(nullptr);
  KivLib::StartKivLib();
  CResourceManager::m_hInstance = instance;
  // The library finds AlphaBlend only in a loaded msimg32 and never loads it itself.
  KivLib::LoadSystemLibrary(L"msimg32.dll");
  CResourceManager::SetApplicationResourcePath(CResourceManager::GetInstancePath() + L"setup");
  // The frame lives until the process ends; it is never deleted.
  CMainFrame* frame = new CMainFrame;
  CResourceManager::m_pMainWnd = frame;
  // Before the user can be asked anything: from here on setup's file stays the one it started as.
  frame->HoldOwnFile();
  const void* skin = nullptr;
  DWORD skinSize = 0;
  if (!CMainFrame::SetupSeams().findSkin(instance, skin, skinSize)) {
    if (SUCCEEDED(com)) ::CoUninitialize();
    return 0;
  }
  frame->SetResourceZip(const_cast<void*>(skin), skinSize);
  // Without a window no WM_QUIT would ever come, so the loop is not entered.
  if (frame->CreateWizardWindow()) {
    HICON big = ::LoadIconW(instance, MAKEINTRESOURCEW(kBigIconResourceId));
    HICON small = ::LoadIconW(instance, MAKEINTRESOURCEW(kSmallIconResourceId));
    frame->SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    frame->SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    int count = 0;
    if (wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      for (int i = 0; i < count; ++i) frame->AddArgument(arguments[i]);
      ::LocalFree(arguments);
    }
    KivLib::CKivWnd::MessageLoop();
    frame->ReleaseOwnFile();
    // The user sees nothing of this wait: the window has gone. COM is still initialised on this
    // thread, which the Task Scheduler's objects belong to.
    if (frame->IsStartTaskRegistered()) RemoveStartTaskOnceRun();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}
