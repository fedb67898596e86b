// setup's one window: a three-page wizard (choose, progress, finish) whose skin comes from setup's
// own resources. Every install step runs inside a click notification of this window, on its
// thread, and reports through the progress controls below.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/KivWnd.h"
#include "setup/HeldFolders.h"
#include "setup/MadeFolders.h"

class CIniFile;
class CRegKey;

namespace KivLib {
class CFileUI;
class CProgressUI;
class CTabPanelUI;
class CTextUI;
}  // namespace KivLib

// The skin archive among setup's resources, and the two window icons.
constexpr WORD kSkinResourceId = 136;
constexpr WORD kSmallIconResourceId = 131;
constexpr WORD kBigIconResourceId = 132;

// The installed program, in the install folder.
constexpr wchar_t kProgramName[] = L"Quillmere.exe";

// A path in quotes. A path under Program Files holds spaces: unquoted, a command line made of it
// could start C:\Program.exe. Quillmere writes its Run value in the same form.
inline KivLib::CKivString Quoted(const KivLib::CKivString& path) {
  return KivLib::CKivString(L'"') + path + L"\"";
}

// The code a close button hands to Close, as the finish step does too.
constexpr UINT kSetupCloseCode = 8;

// Caption, title and types of every message setup shows.
extern const wchar_t kSetupMessageCaption[];
extern const wchar_t kSetupMessageTitle[];
constexpr UINT kSetupMessageError = 1;
constexpr UINT kSetupMessagePrompt = 2;
// A question with OK and cancel buttons; OK answers IDOK.
constexpr UINT kSetupMessageQuestion = 4;

// setup's elevation as its own token tells it. A system before Vista has no such question and
// runs every program as the user who started it, so setup there runs as the user too.
enum SetupElevation { kNoElevationOnSystem, kRunsUnelevated, kRunsElevated };

// What setup reaches outside itself, so that tests can put stand-ins there; a null member keeps
// the real call.
struct tagSETUPSEAMS {
  // setup's own full path: where the payload is appended and the fallback archive is looked for.
  KivLib::CKivString (*modulePath)();
  // The bytes of the skin archive among the instance's resources; false when there are none.
  bool (*findSkin)(HINSTANCE instance, const void*& data, DWORD& size);
  // The native name (NtCreateFile's form) of the file Windows mapped as setup's image: the file
  // setup started from, wherever it is now; empty when it cannot be had.
  KivLib::CKivString (*imageFileName)();
  // The buffer for the appended archive, released with delete[]; null when there is no memory.
  BYTE* (*allocatePayload)(size_t size);
  // Whether Windows says it is Vista or later. The answer is the user's to change (a compatibility
  // layer for setup's path makes it say XP), so setup decides nothing by it.
  bool (*isVistaOrLater)();
  // What setup's own token says of its elevation.
  SetupElevation (*elevation)();
  // The current user's local application data folder, which the per-user settings folder lies
  // in; empty when the shell gives none.
  KivLib::CKivString (*localAppDataFolder)();
  // Opens or creates the current user's Run key in key; the registry status.
  long (*openRunKey)(CRegKey& key, const wchar_t* path);
  // The same for the uninstall entry's key.
  long (*openUninstallKey)(CRegKey& key, const wchar_t* path);
  // The current user's desktop folder, empty when the shell gives none.
  KivLib::CKivString (*desktopFolder)();
  // CoCreateInstance of the Task Scheduler's ITaskService, handed out in *service.
  HRESULT (*createTaskService)(void** service);
  // ShellExecuteExW, for the direct start of the installed program.
  BOOL (*shellExecute)(SHELLEXECUTEINFOW* start);
  // The current user's profile folder as the machine's profile list gives it
  // (GetUserProfileDirectoryW); empty when there is none.
  KivLib::CKivString (*profileFolder)();
  // The payload's SHA-256, as the packer wrote it into setup's mapped image; false for a setup
  // that was never packed.
  bool (*packedDigest)(BYTE* digest);
  // GetTickCount and Sleep, for the wait until the start task ran.
  DWORD (*tickCount)();
  void (*pause)(DWORD milliseconds);
};

// The base already routes WM_CREATE and WM_DESTROY to the two handlers below, so the frame keeps
// its message routing.
class CMainFrame : public KivLib::CKivWnd {
 public:
  CMainFrame();
  ~CMainFrame() override;

  bool HandleNotify(KivLib::tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  // Creates the native window as setup does: at 0,0, 1024 x 738, until the layout sets its size.
  HWND CreateWizardWindow();
  void AddArgument(const wchar_t* text);
  int GetArgumentCount() const { return m_aArguments.GetSize(); }

  // The install gate, the install and the finish step behind the wizard's buttons; virtual so that
  // the routing can be watched on its own.
  virtual bool CheckInstallGate();
  virtual bool RunInstall();
  virtual bool FinishInstall();
  // The folder setup proposes. A folder named by the Run value is walked from its drive's root and
  // held in held (a local holder when there is none) from the check on; the program file is
  // looked at through that hold. openToUsers tells whether such a folder is one users without
  // elevation could change.
  static KivLib::CKivString GetDefaultInstallFolder(CHeldFolders* held = nullptr,
                                                    bool* openToUsers = nullptr);
  bool CheckCalendarNotRunning();

  // The payload's setup.ini, carried out from the payload in memory into the install folder and
  // the settings folder. Each section returns false when one of its entries failed or was refused,
  // and the first failure's text, which names the step and the entry, is kept for the message.
  bool RunSetupIni();
  bool RunCopyFileSection(const CIniFile& ini);
  bool RunUnzipFileSection(const CIniFile& ini);
  bool RunDeleteFileSection(const CIniFile& ini);
  bool RunConfigFileSection(const CIniFile& ini);
  // The settings folder, held in folder: the per-user folder, walked part by part from the user's
  // profile folder (the machine's profile list names it; the shell folders are the user's to
  // move), with its missing parts made, or the held install folder. False where nothing may be
  // written: a part of the per-user folder is a link, or the local application data folder lies
  // outside the user's profile folder.
  bool GetConfigRoot(CHeldFolders& folder);
  // Walks and holds the install folder from its drive's root, with create making what is
  // missing; kept when it is held already. False, with nothing made, when a part is a link or
  // cannot be made.
  bool HoldInstallFolder(bool create);

  // The finish step's parts. Each failure is shown by its caller; false then.
  bool RegisterUninstall();
  bool WriteRunValue(bool autorun);
  bool CreateDesktopShortcut();
  void StartInstalledProgram();
  // Whether the finish step registered the start task. Its removal waits for the Task Scheduler
  // to start the program, so setup's start-up does it once the window has gone.
  bool IsStartTaskRegistered() const { return m_bStartTaskRegistered; }

  // The payload: the archive appended to setup, or the ZIP beside it, used only when its bytes
  // match the digest setup was packed with. Each open reads its source once, whole, and returns a
  // handle over the matching bytes in memory; later opens reuse those bytes. The extraction keeps
  // its handle until the install ends: every item installed comes from it. Nothing is unpacked
  // anywhere else first.
  void* OpenAppendedPayload(size_t& length);
  void* OpenFallbackPayload();
  bool ExtractPayload();
  // Opens the file Windows mapped as setup's image, found through the mapping and not by setup's
  // name, to read, and holds it sharing neither write nor delete, so that nobody renames it away
  // or rewrites it while setup runs; setup's start-up calls it. Later calls keep what the first one
  // got.
  bool HoldOwnFile();
  // Lets go of setup's own file once the window has gone and nothing more is read from it, so the
  // user can move or delete it while setup still waits for the program it started. Nothing holds
  // it again.
  void ReleaseOwnFile();
  static KivLib::CKivString GetFallbackPayloadPath(const wchar_t* modulePath);

  const KivLib::CKivString& GetInstallFolder() const { return m_strInstallFolder; }
  const KivLib::CKivString& GetFailure() const { return m_strFailure; }

  // An install that stopped after the progress page showed: both pages say so, the finish page
  // offers nothing that needs an installed program, and the text, when there is one, is shown in
  // a message box.
  void StopInstall(const wchar_t* text);

  // Splits a folder of the user's shell folders into the user's profile folder and the part below
  // it; false when it does not lie inside the profile folder, where the user could have pointed it
  // anywhere.
  static bool SplitAtProfile(const KivLib::CKivString& folder, KivLib::CKivString& profile,
                             KivLib::CKivString& below);

  static void SetSetupSeams(const tagSETUPSEAMS* seams);
  static const tagSETUPSEAMS& SetupSeams();

 protected:
  // Shows one of setup's messages over this window; the box's answer.
  int ShowMessage(const wchar_t* text, UINT type = kSetupMessagePrompt);
  // An install into the proposed folder, when users could change it, goes on only once the user
  // confirmed it; true for any other folder.
  bool ConfirmProposedFolder();
  // Sets the progress text and repaints it.
  void SetProgressText(const wchar_t* text);
  // Sets the bar and the text, then repaints the window.
  void ShowProgressStep(int value, const wchar_t* text);
  // A refusal after the install folder may have been made: what this install made goes again
  // before the message shows.
  void RefuseInstall(const wchar_t* text, UINT type);
  // Whether the layout's check box of that name is ticked; found says whether there is one.
  bool IsBoxTicked(const wchar_t* name, bool& found);
  // Keeps the first failure of a setup.ini run.
  void NoteFailure(const wchar_t* text);
  // A section's end: its first failure, when there is one, is noted and shown; false then.
  bool EndSection(const KivLib::CKivString& failure);
  // Whether bytes are the payload setup was packed with; notes why not.
  bool MatchesPackedDigest(const BYTE* data, DWORD size);
  // Takes the matching bytes over and returns a handle over them, null when they are no archive.
  void* KeepPayload(BYTE* data, DWORD size);
  void ClosePayloadArchive();

  KivLib::CKivString m_strInstallFolder;
  // Held from the proposal's check, or from the install's start, to the end of the install: every
  // item of the install folder is reached through it.
  CHeldFolders m_installHold;
  // The folder proposed when the window opened, when it came from the Run value and users could
  // change it; empty otherwise.
  KivLib::CKivString m_strProposedFolder;
  // setup's own file, held from start-up; INVALID_HANDLE_VALUE when it could not be opened.
  HANDLE m_hOwnFile;
  bool m_bOwnFileTried;
  // What the payload's sources showed so far: nothing wrong, no digest to check against, or bytes
  // that differ from what setup was packed with.
  enum PayloadCheck { kPayloadNotRefused, kPayloadUnchecked, kPayloadAltered };
  PayloadCheck m_payloadCheck;
  // The payload's bytes once they matched, kept until the frame goes, and the extraction's
  // handle over them, open until the install ends.
  BYTE* m_pPayload;
  DWORD m_nPayloadSize;
  void* m_pPayloadZip;
  KivLib::CKivString m_strFailure;
  KivLib::CTextUI* m_pProgressText;
  KivLib::CProgressUI* m_pProgress;
  KivLib::CTabPanelUI* m_pTabPanel;
  // The layout's "FILE_CUSTOM_PATH": its text is the install folder when the install starts.
  KivLib::CFileUI* m_pPathControl;
  KivLib::CKivPtrArray m_aArguments;
  // Set only when an install went through: the finish page can also be reached through the
  // progress page's cancel button, and then nothing may be registered or started.
  bool m_bInstalled;
  // The folders this install made: a stopped install removes those it left empty.
  CMadeFolders m_madeFolders;
  bool m_bStartTaskRegistered;

 private:
  // The install gate's verdict on the pre-click, for the click of the same press.
  bool m_bGatePassed;
};

// True when Windows says it is Vista or later, through the seam. Nothing in setup asks it.
bool IsVistaOrLater();
// setup's elevation, through the seam: what may start the installed program and where the settings
// go are decided by it, never by the version Windows answers.
SetupElevation GetSetupElevation();
// Registers the task that starts Quillmere.exe as the interactive user without elevation: the one
// in workingFolder, by its full path, and there, when one is given. True when the definition was
// registered.
bool CreateStartTask(const wchar_t* workingFolder);
// Deletes that task once the Task Scheduler has started its program, asking every 100 ms for at
// most 30 s; one that has not started by then stays, to start when it can. Waits on the calling
// thread, whose COM must be initialised.
void RemoveStartTaskOnceRun();

// Reads the payload's digest from the block the packer patched in setup's image.
bool ReadPackedDigest(BYTE* digest);

// setup's start-up after the entry point: the skin, the window, the message loop. Returns the
// process's exit code, always 0.
int RunSetup(HINSTANCE instance);
