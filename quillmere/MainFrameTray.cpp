// The frame's tray icon and the menu command router that the tray menu and the calendar
// window's menus share.
#include <stddef.h>
#include <wchar.h>

#include <algorithm>

#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/collection/MenuItemUI.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/MainFrame.h"
#include "quillmere/MainFrameSeams.h"

namespace {

// The shell reads the record up to guidItem (its V3 form); the size differs with the pointer
// size, so it is measured, never written down.
constexpr DWORD kTrayRecordBytes = NOTIFYICONDATAW_V3_SIZE;
#ifdef _WIN64
static_assert(NOTIFYICONDATAW_V3_SIZE == 968, "the V3 tray record of 64-bit Windows");
#else
static_assert(NOTIFYICONDATAW_V3_SIZE == 952, "the V3 tray record of 32-bit Windows");
#endif

constexpr UINT kTrayIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
constexpr DWORD kTrayInfoFlags = 0x11;
const wchar_t kTrayTip[] = L"Dalvenor";
const wchar_t kTrayMenuFile[] = L"menu_tray.kiv";
const wchar_t kTrayMenuName[] = L"tray_menu";

bool IsCalendarMenuId(UINT id) { return id >= IDM_CALENDAR_FIRST && id <= IDM_CALENDAR_LAST; }

}  // namespace

bool CMainFrame::AddTrayIcon() {
  AssertMainThread("AddTrayIcon");
  m_nid = NOTIFYICONDATAW();
  m_nid.cbSize = kTrayRecordBytes;
  m_nid.hWnd = m_hWnd;
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = kTrayIconFlags;
  m_nid.uCallbackMessage = WM_TRAYNOTIFY;
  // A private copy at the small-icon size, which the shell copies in turn; shared icons from
  // LoadIconW must not be destroyed.
  m_nid.hIcon = static_cast<HICON>(
      ::LoadImageW(KivLib::CResourceManager::m_hInstance, MAKEINTRESOURCEW(kTrayIconResource), IMAGE_ICON,
                   ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  // XP's msvcrt has none of the bounded _s copies; lstrcpyn truncates and terminates the same way.
  ::lstrcpynW(m_nid.szTip, kTrayTip, _countof(m_nid.szTip));
  m_nid.dwInfoFlags = kTrayInfoFlags;
  bool shown = FrameSeams().notifyIcon(NIM_ADD, &m_nid) != FALSE;
  // A shell that still shows the icon refuses to add it again: its "TaskbarCreated" may come without
  // a restart, and an earlier one may have been answered already. The icon is there, and a modify
  // brings the shell's record of it up to date.
  if (!shown) shown = FrameSeams().notifyIcon(NIM_MODIFY, &m_nid) != FALSE;
  if (m_nid.hIcon) ::DestroyIcon(m_nid.hIcon);
  m_nid.hIcon = nullptr;
  // An icon the shell knows nothing of and refused (no taskbar yet at log-on) stays unshown, so the
  // next check adds it.
  m_bTrayIconShown = shown;
  return true;
}

void CMainFrame::OnShellRestarted() {
  AssertMainThread("OnShellRestarted");
  // A new shell knows nothing of the icons the old one showed: the frame's comes back as it was.
  if (m_bTrayIconShown) AddTrayIcon();
  EmbedCalendarAgain();
}

bool CMainFrame::RemoveTrayIcon() {
  AssertMainThread("RemoveTrayIcon");
  FrameSeams().notifyIcon(NIM_DELETE, &m_nid);
  m_bTrayIconShown = false;
  return true;
}

void CMainFrame::OnTrayNotify(UINT iconId, UINT mouseMessage) {
  // The icon the exit removed may still have a click on its way: it opens and makes nothing.
  if (iconId != kTrayIconId || IsEnding()) return;
  AssertMainThread("OnTrayNotify");
  if (mouseMessage == WM_LBUTTONDOWN) {
    // The click means what the user saw: a calendar shown is hidden, one hidden or away (which comes
    // back in its mode, outside a desktop that is not there yet) is shown. Held under a dialog it
    // keeps that meaning, whatever shows at its turn.
    tagCALENDARREQUEST request;
    if (m_pCalendar)
      request.kind = m_pCalendar->IsVisible() ? CALREQ_HIDE : CALREQ_SHOW;
    else if (!IsCalendarAway())
      return;
    SubmitRequest(request);
    return;
  }
  if (mouseMessage != WM_RBUTTONDOWN) return;
  KivLib::CMenuWndUI* menu = new KivLib::CMenuWndUI(this, kTrayMenuFile);
  // A menu that could not load never gets a window, so it cannot delete itself.
  if (!menu->LoadMenuFromResource(kTrayMenuName)) {
    delete menu;
    return;
  }
  // Kept as the last tray menu opened; the menu deletes itself when it closes, so the pointer
  // is never followed.
  m_pTrayMenu = menu;
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  // The frame shows nowhere: what the tray menu opens centres on the monitor of the tray.
  SetOpenedFrom(RECT{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1});
  menu->ShowMenu(cursor);
}

bool CMainFrame::OnMenuCommand(UINT id) {
  switch (id) {
    case IDM_EXIT:
      ::PostMessageW(m_hWnd, WM_QUITREQUEST, 0, 0);
      return true;
    case IDM_UPDATE:
      CheckUpdate(false, this);
      return true;
    case IDM_ABOUT:
      ShowAboutDialog();
      return true;
  }
  if (!IsCalendarMenuId(id)) return true;
  // The tray menu opens while a dialog is open too; what it chooses waits for it, and for the turn
  // of what else waits. The calendar's own skin items come here too: the skin deletes the frame
  // managers, so it is applied in a turn of its own, never below a manager's call.
  tagCALENDARREQUEST request;
  if (MenuRequest(id, request) && (request.kind == CALREQ_MODE || !m_pCalendar || MustWait())) {
    SubmitRequest(request);
    return true;
  }
  if (HoldForItsTurn(WM_CALENDARMENUCOMMAND, id, 0)) return true;
  if (!m_pCalendar) return false;
  // With nothing waiting, the window's own items are its own, and give its answer.
  if (const wchar_t* skin = CDesktopCalendar::SkinOfMenuCommand(id)) return m_pCalendar->ApplySkin(skin);
  return m_pCalendar->MenuCommand(id);
}

bool CMainFrame::MenuRequest(UINT id, tagCALENDARREQUEST& request) const {
  // The calendar that the shell took away takes what the tray menu chooses for its return.
  if (!m_pCalendar && !IsCalendarAway()) return false;
  // What the menu showed: the window's marks, or the away calendar's as the tray menu marks them.
  const int mode = std::max(CurrentDisplayMode(), 0);
  const int mouse = m_pCalendar ? m_pCalendar->m_nMouseMode : m_calendarChoices.nMouseMode;
  if (id >= IDM_MODE_NORMAL && id <= IDM_MODE_DESKTOP) {
    request.kind = CALREQ_MODE;
    request.nValue = ResolveDisplayMode(mode, static_cast<int>(id - IDM_MODE_NORMAL));
    return true;
  }
  if (id == IDM_MOUSE_CLICKTHROUGH || id == IDM_MOUSE_FIXED) {
    request.kind = CALREQ_MOUSE;
    request.nValue = NextMouseMode(mouse, id == IDM_MOUSE_FIXED ? MOUSEMODE_FIXED : MOUSEMODE_CLICKTHROUGH);
    return true;
  }
  if (id == IDM_WIN10_AERO) {
    request.kind = CALREQ_AERO;
    request.nValue = !m_settings.bAero;
    return true;
  }
  const wchar_t* skin = CDesktopCalendar::SkinOfMenuCommand(id);
  if (!skin) return false;
  // A window shows a skin it cannot find as it does; the calendar that is away comes back only with
  // one it can.
  if (!m_pCalendar && !CDesktopCalendar::SkinExists(CalendarResourcePath(), skin)) return false;
  request.kind = CALREQ_SKIN;
  request.strText = skin;
  return true;
}

LRESULT CMainFrame::OnMenuItemInit(KivLib::CControlUI* item) {
  const wchar_t* idText = item ? item->GetID() : nullptr;
  if (!idText || !idText[0]) return FALSE;
  const UINT id = static_cast<UINT>(wcstoul(idText, nullptr, 0));
  if (!IsCalendarMenuId(id)) return FALSE;
  auto* menuItem = static_cast<KivLib::CMenuItemUI*>(item->GetInterface(L"MenuItem"));
  if (m_pCalendar) return m_pCalendar->MenuItemInit(menuItem);
  if (!menuItem || !IsCalendarAway()) return FALSE;
  // The calendar the shell took away comes back embedded, with what the user chose meanwhile:
  // the menu shows that, so that an entry chosen again switches off what it switched on.
  CDesktopCalendar::MarkMenuItem(menuItem, id, DISPLAYMODE_EMBEDDED, m_calendarChoices, m_settings.bAero);
  return TRUE;
}
