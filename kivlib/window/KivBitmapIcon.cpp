// The bitmap as an icon: a colour icon over the bitmap with an all-opaque mask.
#include "kivlib/window/KivBitmap.h"

namespace KivLib {

HICON CKivBitmap::GetHICON() const { return GetHICON(GetHBITMAP()); }

HICON CKivBitmap::GetHICON(HBITMAP bitmap) {
  BITMAP object = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(object), &object)) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP mask = ::CreateCompatibleBitmap(screen, object.bmWidth, object.bmHeight);
  ::ReleaseDC(nullptr, screen);
  ICONINFO info = {TRUE, 0, 0, mask, bitmap};
  HICON icon = ::CreateIconIndirect(&info);
  if (mask) ::DeleteObject(mask);
  return icon;
}

}  // namespace KivLib
