// The calendar program's main frame: an invisible tool window that owns the control server, the
// settings and, later, the calendar window, the tray icon and the companion checks. Other
// threads reach it only through posted messages and timers; everything here runs on the main
// thread.
#pragma once

#include "quillmere/HttpHostWnd.h"
#include "quillmere/Settings.h"

namespace KivLib {
class CMenuWndUI;
class CControlUI;
}  // namespace KivLib
class CDesktopCalendar;
struct cJSON;

// Messages of the frame, posted or sent by the program's own windows and threads.
enum MainFrameMessage : UINT {
  WM_TRAYNOTIFY = WM_USER + 1,
  WM_QUITREQUEST = WM_USER + 101,
  WM_SECONDSTART = WM_USER + 102,
  WM_CHANGEDISPLAYMODE = WM_USER + 111,
  WM_TOGGLEAERO = WM_USER + 112,
  WM_CALENDARMENUCOMMAND = WM_USER + 113,
  WM_CALENDARMENUINIT = WM_USER + 114,
  WM_CALENDARCLOSE = WM_USER + 120,
  // A pool thread cannot start a timer of this window; it posts this with the timer id.
  WM_STARTFRAMETIMER = WM_APP + 0x52,
};

enum MainFrameTimer : UINT_PTR {
  TIMER_EXIT = 103,
  TIMER_STOPCOMPANION = 105,
  TIMER_CHECKCOMPANION = 110,
};

constexpr UINT UINOTIFY_MENUCOMMAND = 502;
constexpr UINT UINOTIFY_MENUITEMINIT = 504;
constexpr UINT UINOTIFY_CALENDARFORWARD = 2051;

extern const wchar_t kMainFrameProperty[];
extern const wchar_t kSingleInstanceSemaphore[];

class CMainFrame : public CHttpHostWnd {
 public:
  CMainFrame();

  bool HandleNotify(KivLib::tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  void Close(UINT code = KivLib::UICLOSE_SELF) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  bool OnCommand(tagHTTPREQUEST* request) override;
  bool OnQuery(tagHTTPREQUEST* request, char* reply, int room) override;

  virtual bool OnInitialize();
  virtual bool OnTimer(UINT_PTR id);
  virtual void OnQuitRequest();

  bool LoadSettings();
  bool SaveSettings();
  bool ChangeDisplayMode(int mode, bool aero);
  bool CheckCompanion();
  bool AddTrayIcon();
  bool OnMenuCommand(UINT id);
  LRESULT OnMenuItemInit(KivLib::CControlUI* item);
  void OnCalendarClose();
  // Creates the frame's window as the program does: hidden, at 0,0, 1024 x 738.
  HWND CreateFrameWindow();

  // The update check, its dialog's download buttons and the about box (MainFrameUpdate.cpp).
  // A silent check shows nothing unless there is a newer version.
  virtual void CheckUpdate(bool silent, KivLib::CKivWnd* owner);
  virtual void ShowAboutDialog();
  void FillDownloadButtons(KivLib::CKivWnd* dialog, cJSON* reply);
  void SetupClockDownload(KivLib::CKivWnd* dialog);
  // Bound to the download buttons' event lists: their menu's COPY and OPEN.
  bool OnDownloadButton(void* notify);

  unsigned short m_wTrayPort;
  bool m_bTrayIconShown;
  NOTIFYICONDATAW m_nid;
  KivLib::CMenuWndUI* m_pTrayMenu;
  tagPROGRAMSETTINGS m_settings;
  CDesktopCalendar* m_pCalendar;

 private:
  bool OnSystemCommand(tagHTTPREQUEST* request);
  void StartFrameTimer(UINT_PTR id);
  int CurrentDisplayMode() const;
};
