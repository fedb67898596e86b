/*
 * Starts the window in normal display and mouse modes; both menu hooks answer false unless a
 * derived class overrides them.
 */
#include "quillmere/DesktopWindow.h"

CDesktopWindow::CDesktopWindow(CMainFrame* frame)
    : KivLib::CKivWnd(nullptr),
      m_nDisplayMode(DISPLAYMODE_NORMAL),
      m_nMouseMode(MOUSEMODE_NORMAL),
      m_rcSavedCaption(),
      m_strSkinName(),
      m_pMainFrame(frame) {}

bool CDesktopWindow::MenuCommand(unsigned) { return false; }

bool CDesktopWindow::MenuItemInit(KivLib::CMenuItemUI*) { return false; }
