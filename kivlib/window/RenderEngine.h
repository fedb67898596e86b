// GDI drawing on plain DCs for the painting paths that do not go through a memory DC: lines,
// rectangle outlines, rounded rectangles, text, and text whose alpha survives on 32-bit targets.
// Colours are ARGB words; GDI gets their COLORREF.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CRenderEngine {
 public:
  // From (points.left, points.top) to (points.right, points.bottom).
  static void DrawLine(HDC dc, const RECT& points, int width, DWORD color);
  static void DrawRect(HDC dc, const RECT& rect, int width, DWORD color);
  // Each side with a positive width as one line, left, bottom, right, top, sharing a pen while the
  // width stays the same.
  static void DrawRect(HDC dc, const RECT& rc, const RECT& widths, DWORD color);
  static void DrawRoundRect(HDC dc, const RECT& rect, int width, int ellipseWidth, int ellipseHeight,
                            DWORD color);
  // A background of 0x01000000 or less draws transparently; any other fills the text cells.
  static void DrawNormalText(HDC dc, RECT& rc, const wchar_t* text, DWORD color, HFONT font, UINT format,
                             DWORD background);
  // The text drawn on a side picture and blended onto dc: text pixels opaque, the rest the
  // background word or, for 0x01000000 and less, transparent.
  static void DrawAlphaText(HDC dc, RECT& rc, const wchar_t* text, DWORD color, HFONT font, UINT format,
                            DWORD background);
  // A new top-down 32-bit section holding the rectangle rc of the bitmap; the caller owns it.
  static HBITMAP GenerateBitmap(HDC dc, HBITMAP bitmap, RECT rc);

 private:
  // The blend used when msimg32's AlphaBlend cannot be found, with the same arguments; only the
  // per-pixel source alpha is applied.
  static void BlendWithoutMsimg32(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx,
                                  int scy);
};

}  // namespace KivLib
