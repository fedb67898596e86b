// The records and interfaces that carry input and notifications between the paint manager, the
// controls and the windows, with the codes they use.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CControlUI;

// Input event kinds.
enum UIEVENT_TYPE : int {
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT_MOUSEMOVE = 10,
  UIEVENT_MOUSELEAVE = 11,
  UIEVENT_MOUSEENTER = 12,
  UIEVENT_MOUSEHOVER = 13,
  UIEVENT_BUTTONDOWN = 14,
  UIEVENT_BUTTONUP = 15,
  UIEVENT_RBUTTONDOWN = 16,
  // Sent by nothing in the library itself; a list item takes it as it takes a button release.
  UIEVENT_ITEMSELECT = 17,
  UIEVENT_DBLCLICK = 18,
  UIEVENT_CONTEXTMENU = 19,
  UIEVENT_SCROLLWHEEL = 20,
  UIEVENT_KILLFOCUS = 22,
  UIEVENT_SETFOCUS = 23,
  UIEVENT_SETCURSOR = 25,
  UIEVENT_TIMER = 26,
};

// Key-state bits of an input event.
enum UIKEYSTATE : unsigned short {
  UIKEY_LBUTTON = 1,
  UIKEY_RBUTTON = 2,
  UIKEY_SHIFT = 4,
  UIKEY_CONTROL = 8,
  UIKEY_ALT = 32,
};

// Notification codes that the window, paint manager and control base raise themselves.
enum UINOTIFY_CODE : unsigned int {
  UINOTIFY_LAYOUTINITED = 1,
  UINOTIFY_WINDOWSIZE = 2,
  UINOTIFY_WINDOWSHOW = 3,
  UINOTIFY_WINDOWCLOSED = 7,
  UINOTIFY_TOOLTIPSHOWING = 20,
  UINOTIFY_TOOLTIPPLACED = 21,
  UINOTIFY_TIMER = 30,
  UINOTIFY_KILLFOCUS = 31,
  UINOTIFY_SETFOCUS = 32,
  UINOTIFY_SIZECHANGED = 33,
  // Mouse status, raised only with "mousestatusnotify" on.
  UINOTIFY_MOUSEDOWN = 40,
  UINOTIFY_MOUSEUP = 41,
  UINOTIFY_MOUSEDBLCLICK = 42,
  UINOTIFY_MOUSEENTER = 43,
  UINOTIFY_MOUSELEAVE = 44,
  UINOTIFY_MOUSEMOVE = 45,
  // Dragging a movable float control.
  UINOTIFY_FLOATDRAGBEGIN = 51,
  UINOTIFY_FLOATDRAGMOVING = 52,
  UINOTIFY_FLOATDRAGMOVED = 53,
  UINOTIFY_FLOATDRAGEND = 54,
  // A panel's back status is about to change: bits to set, bits to clear. True vetoes it.
  UINOTIFY_BACKSTATUS = 55,
  // Dragging a panel's resize handle: grabbed, one step applied (dx, dy), released.
  UINOTIFY_RESIZEBEGIN = 56,
  UINOTIFY_RESIZED = 57,
  UINOTIFY_RESIZEEND = 58,
  // A click of a button, also of those in dialogs and popups.
  UINOTIFY_CLICK = 102,
  UINOTIFY_CONTEXTMENU = 500,
  // What a popup menu tells its owner.
  UINOTIFY_MENULOADING = 501,
  UINOTIFY_MENUCOMMAND = 502,
  UINOTIFY_MENUADDITEM = 503,
  UINOTIFY_MENUSHOWITEM = 504,
  UINOTIFY_MENUSUBITEMHOVER = 505,
  UINOTIFY_MENUCLOSED = 507,
  // A value the user changed: a slider (the new value), a calendar (0), a colour picker.
  UINOTIFY_VALUECHANGED = 612,
  // The text of a text box, an edit box or a select label changed.
  UINOTIFY_TEXTCHANGED = 614,
};

// Close codes: the wParam of the posted WM_CLOSE and the result of modal loops.
enum UICLOSE_CODE : unsigned int {
  UICLOSE_OK = 1,
  UICLOSE_CANCEL = 2,
  UICLOSE_WITHPARENT = 3,
  UICLOSE_SELF = 8,
};

// wParam and lParam are pointer-sized: several kinds carry a control, a window or a point.
struct tagUIEVENT {
  int type;
  CControlUI* sender;
  DWORD time;
  POINT point;
  wchar_t key;
  unsigned short keyState;
  bool handled;
  WPARAM wParam;
  LPARAM lParam;
};

struct tagUINOTIFY {
  unsigned int code;
  CControlUI* sender;
  DWORD time;
  POINT point;
  WPARAM wParam;
  LPARAM lParam;
  void* handler;
};

static_assert(sizeof(tagUIEVENT::wParam) == sizeof(void*) && sizeof(tagUIEVENT::lParam) == sizeof(void*),
              "event values carry pointers");
static_assert(sizeof(tagUINOTIFY::wParam) == sizeof(void*) && sizeof(tagUINOTIFY::lParam) == sizeof(void*),
              "notification values carry pointers");

class IUINOTIFY {
 public:
  virtual bool HandleNotify(tagUINOTIFY& notify) = 0;

 protected:
  ~IUINOTIFY() {}
};

class IUIMessageFilter {
 public:
  virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

 protected:
  ~IUIMessageFilter() {}
};

}  // namespace KivLib
