// What the self-drawn text controls (the text box and the text editor) share: their context-menu
// commands, the caret, the measuring seam and the reader of text-file bytes.
#pragma once

#include <cstddef>

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

class CCaretUI;
class CControlUI;
class CKivFont;

enum UITEXTBOX_MENU : UINT {
  UITEXTBOX_MENU_SELECTALL = 901,
  UITEXTBOX_MENU_CUT = 902,
  UITEXTBOX_MENU_COPY = 903,
  UITEXTBOX_MENU_PASTE = 904,
};

// Carries out a command 901 to 904 of the context menu that control itself showed: the owner may
// take it over by answering the notification of the same number; a copy leaves nothing to repaint.
// False when the notification is no such command, so the caller passes it on.
template <typename TextControl>
bool RunTextMenuCommand(TextControl& control, const tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_MENUCOMMAND || !control.IsMenuShown() || notify.sender != &control) return false;
  const UINT id = static_cast<UINT>(notify.lParam);
  if (id < UITEXTBOX_MENU_SELECTALL || id > UITEXTBOX_MENU_PASTE) return false;
  if (control.Notify(id, 0, 0)) return true;
  switch (id) {
    case UITEXTBOX_MENU_SELECTALL:
      control.OnSelectAll();
      break;
    case UITEXTBOX_MENU_CUT:
      control.OnCut();
      break;
    case UITEXTBOX_MENU_COPY:
      control.OnCopy();
      break;
    default:
      control.OnPaste();
      break;
  }
  if (id != UITEXTBOX_MENU_COPY) control.Invalidate();
  return true;
}

// The caret of a text control: the window's drawn caret object on a layered window (no system
// caret can show there), the system caret otherwise. The control keeps these numbers.
struct tagTEXTCARET {
  int nWidth;
  // The caret rectangle's height when shown; for the system caret the height it was made with,
  // 0 while it is hidden.
  int nHeight;
  bool bSystem;  // a system caret is made
  bool bPhase;   // the drawn caret's blink phase
};

// Shows owner's caret at the caret's width and height. Layered: the window's drawn caret, made
// when missing, coloured, owned by owner and in its visible phase, is placed by place(owner) and
// then shown, which starts its blink timer. Otherwise the system caret is made and shown.
void ShowTextCaret(CControlUI* owner, tagTEXTCARET& caret, bool layered, DWORD color,
                   void (*place)(CControlUI* owner));
// Hides the drawn caret whichever control holds it (layered), or the system caret.
void HideTextCaret(CControlUI* owner, tagTEXTCARET& caret, bool layered);
// Whether owner holds the window's drawn caret.
bool HoldsDrawnCaret(CControlUI* owner);
// Moves the drawn caret to at (window-client), height high, shown only within clip.
void PlaceDrawnCaret(CControlUI* owner, POINT at, int height, const RECT& clip);
// Puts the system caret over box (window-client) clipped to paint, hiding it when nothing is left.
// It is made again when none is made or its height differs from the clipped one, and with
// remakeAtBoxHeight also when that differs from the box's own height.
void PlaceSystemCaret(HWND window, tagTEXTCARET& caret, const RECT& box, const RECT& paint,
                      bool remakeAtBoxHeight);
// Keeps the IME composition window at the drawn caret while owner holds it.
void FollowCaretWithIme(CControlUI* owner);
// Turns the drawn caret's blink phase over; false when the window has no caret object.
bool BlinkDrawnCaret(CControlUI* owner, tagTEXTCARET& caret);

// The scroll ranges of a text area with both bars, from what its content overhangs each way
// (negative where it falls short): each bar's thickness takes room from the other direction.
// The ranges come back at 0 or more.
void BalanceScrollRanges(int& horizontal, int& vertical, int verticalBarWidth, int horizontalBarHeight);

// Widths and font metrics, so that tests can lay text out with a fixed-width stand-in.
class ITextBoxMeasurer {
 public:
  // Width and height of count characters measured with DrawTextEx and the given flags.
  virtual SIZE MeasureText(HDC dc, HFONT font, const wchar_t* text, int count, UINT format,
                           DRAWTEXTPARAMS* params) = 0;
  virtual bool GetFontMetrics(HDC dc, CKivFont* font, TEXTMETRICW& metrics) = 0;

 protected:
  ~ITextBoxMeasurer() {}
};

// The system's DrawTextEx on the measuring DC.
ITextBoxMeasurer* GetSystemTextBoxMeasurer();

// Turns the bytes of a text file into text: a byte-order mark decides, else the encoding (0 UTF-8,
// 1 UTF-16 little-endian, 2 and 3 ANSI). UTF-16 big-endian text is swapped in place. Reads only
// the size bytes given. False for an unknown encoding without a mark.
bool DecodeTextFileBytes(BYTE* bytes, size_t size, int encoding, CKivString& text);

}  // namespace KivLib
