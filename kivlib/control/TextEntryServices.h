// What the self-drawn text controls (the text box and the text editor) share: the numbers of their
// context-menu commands, the measuring seam and the reader of text-file bytes.
#pragma once

#include <cstddef>

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

namespace KivLib {

class CKivFont;

enum UITEXTBOX_MENU : UINT {
  UITEXTBOX_MENU_SELECTALL = 901,
  UITEXTBOX_MENU_CUT = 902,
  UITEXTBOX_MENU_COPY = 903,
  UITEXTBOX_MENU_PASTE = 904,
};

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
