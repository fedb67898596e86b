/*
 * Draws lines, outlines and text onto a DC, making the pens it needs for the single call.
 * DrawNormalText writes to the DC itself, while DrawAlphaText draws on a 32-bit side picture,
 * repairs its alpha bytes and blends it, through AlphaBlend where that is found and
 * BlendWithoutMsimg32 otherwise. Where pixels are read directly, GdiFlush comes first, because GDI
 * may still hold batched drawing.
 */
#include "kivlib/window/RenderEngine.h"

#include <algorithm>

#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Marks the pixels GDI did not touch on the side picture of DrawAlphaText.
constexpr DWORD kUntouched = 0x01000000u;

// A pen of the given style for one draw, then restored and deleted; the hollow brush, when asked
// for, stays selected.
template <typename Draw>
void WithPen(HDC dc, int style, int width, DWORD color, bool hollow, Draw draw) {
  HPEN pen = ::CreatePen(style, width, ArgbToColorRef(color));
  if (!pen) return;
  {
    // The inner block ends the selection before DeleteObject, since GDI does not delete a pen that
    // is still selected in a DC.
    CGdiSelection selection(dc, pen);
    if (hollow) ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    draw();
  }
  ::DeleteObject(pen);
}

}  // namespace

void CRenderEngine::DrawLine(HDC dc, const RECT& points, int width, DWORD color) {
  WithPen(dc, PS_SOLID, width, color, false, [&] {
    ::MoveToEx(dc, points.left, points.top, nullptr);
    ::LineTo(dc, points.right, points.bottom);
  });
}

void CRenderEngine::DrawRect(HDC dc, const RECT& rect, int width, DWORD color) {
  WithPen(dc, PS_INSIDEFRAME, width, color, true,
          [&] { ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom); });
}

void CRenderEngine::DrawRect(HDC dc, const RECT& rc, const RECT& widths, DWORD color) {
  struct Side {
    LONG width;
    POINT from;
    POINT to;
  };
  // The bottom and right lines move inwards by their width: for rc {0, 0, 100, 50} and widths of 1
  // they run at y 49 and x 99, the last row and column inside rc.
  const Side sides[4] = {
      {widths.left, {rc.left, rc.top}, {rc.left, rc.bottom}},
      {widths.bottom, {rc.left, rc.bottom - widths.bottom}, {rc.right, rc.bottom - widths.bottom}},
      {widths.right, {rc.right - widths.right, rc.bottom}, {rc.right - widths.right, rc.top}},
      {widths.top, {rc.right, rc.top}, {rc.left, rc.top}},
  };
  ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  HPEN pen = nullptr;
  LONG penWidth = 0;
  HGDIOBJ previous = nullptr;
  for (const Side& side : sides) {
    if (side.width <= 0) continue;
    if (!pen || side.width != penWidth) {
      HPEN next = ::CreatePen(PS_SOLID, side.width, ArgbToColorRef(color));
      if (!next) continue;
      HGDIOBJ replaced = ::SelectObject(dc, next);
      // The old pen can be deleted because next has just taken its place in the DC. The first time
      // there is none, and the DC's own pen is kept for the end. Widths 1, 1, 2, 2 in drawing
      // order need two pens.
      if (pen) {
        ::DeleteObject(pen);
      } else {
        previous = replaced;
      }
      pen = next;
      penWidth = side.width;
    }
    ::MoveToEx(dc, side.from.x, side.from.y, nullptr);
    ::LineTo(dc, side.to.x, side.to.y);
  }
  if (pen) {
    ::SelectObject(dc, previous);
    ::DeleteObject(pen);
  }
}

void CRenderEngine::DrawRoundRect(HDC dc, const RECT& rect, int width, int ellipseWidth, int ellipseHeight,
                                  DWORD color) {
  WithPen(dc, PS_INSIDEFRAME, width, color, true, [&] {
    ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight);
  });
}

void CRenderEngine::DrawNormalText(HDC dc, RECT& rc, const wchar_t* text, DWORD color, HFONT font,
                                   UINT format, DWORD background) {
  if (!text) return;
  CGdiSelection selection(dc, font);
  if (format & DT_CALCRECT) {
    ::DrawTextW(dc, text, -1, &rc, format | DT_NOPREFIX);
    return;
  }
  // A word with a zero alpha byte, such as 0x00FFFFFF, counts as transparent too; 0xFF000000 fills
  // in black.
  const bool transparent = background <= kUntouched;
  int previousMode = 0;
  COLORREF previousBackground = CLR_INVALID;
  if (transparent) {
    previousMode = ::SetBkMode(dc, TRANSPARENT);
  } else {
    previousBackground = ::SetBkColor(dc, ArgbToColorRef(background));
  }
  ::SetTextColor(dc, ArgbToColorRef(color));
  ::DrawTextW(dc, text, -1, &rc, format | DT_NOPREFIX);
  if (transparent) {
    ::SetBkMode(dc, previousMode);
  } else {
    ::SetBkColor(dc, previousBackground);
  }
}

void CRenderEngine::DrawAlphaText(HDC dc, RECT& rc, const wchar_t* text, DWORD color, HFONT font, UINT format,
                                  DWORD background) {
  if (!text) return;
  if (format & DT_CALCRECT) {
    DrawNormalText(dc, rc, text, color, font, format, background);
    return;
  }
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return;
  CMemDC side;
  if (!side.Create(dc, UINT(width), UINT(height)) || !side.GetBits()) return;
  side.FlushBitmap(background <= kUntouched ? kUntouched : background);
  {
    CGdiSelection selection(side, font);
    ::SetBkMode(side, TRANSPARENT);
    ::SetTextColor(side, ArgbToColorRef(color));
    RECT area = {0, 0, width, height};
    ::DrawTextW(side, text, -1, &area, format | DT_NOPREFIX);
  }
  ::GdiFlush();
  // GDI cleared the alpha byte of every pixel it wrote: those are the text.
  DWORD* pixels = reinterpret_cast<DWORD*>(side.GetBits());
  const size_t count = size_t(width) * size_t(height);
  for (size_t i = 0; i < count; ++i) {
    // Black text is written as 0x00000000 and becomes 0xFF000000; the marker has alpha 1, so it is
    // not mistaken for text and becomes 0. Pixels of any other background keep their word.
    if ((pixels[i] >> 24) == 0) {
      pixels[i] |= 0xFF000000u;
    } else if (pixels[i] == kUntouched) {
      pixels[i] = 0;
    }
  }
  if (CMemDC::LookupAlphaBlend()) {
    CMemDC::AlphaBlend(dc, rc.left, rc.top, width, height, side, 0, 0, width, height, 255);
  } else {
    BlendWithoutMsimg32(dc, rc.left, rc.top, width, height, side, 0, 0, width, height);
  }
}

// Works on two cx by cy copies, the source already stretched to that size, and writes the blended
// target back in one BitBlt. The stretch uses COLORONCOLOR, which drops pixels rather than merging
// them, so each pixel's alpha stays with its own colour.
void CRenderEngine::BlendWithoutMsimg32(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy,
                                        int scx, int scy) {
  if (cx <= 0 || cy <= 0) return;
  CMemDC source;
  CMemDC target;
  if (!source.Create(dest, UINT(cx), UINT(cy)) || !source.GetBits() ||
      !target.Create(dest, UINT(cx), UINT(cy)) || !target.GetBits()) {
    return;
  }
  ::SetStretchBltMode(source, COLORONCOLOR);
  ::StretchBlt(source, 0, 0, cx, cy, src, sx, sy, scx, scy, SRCCOPY);
  ::BitBlt(target, 0, 0, cx, cy, dest, x, y, SRCCOPY);
  ::GdiFlush();
  const DWORD* s = reinterpret_cast<const DWORD*>(source.GetBits());
  DWORD* d = reinterpret_cast<DWORD*>(target.GetBits());
  const size_t count = size_t(cx) * size_t(cy);
  for (size_t i = 0; i < count; ++i) {
    const DWORD a = s[i] >> 24;
    if (a == 0) continue;
    // Nothing is mixed when the source is opaque or the target's alpha byte is 0: the source word
    // is taken whole, alpha included.
    if (a == 255 || (d[i] >> 24) == 0) {
      d[i] = s[i];
      continue;
    }
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const DWORD dv = d[i] >> shift & 0xFF;
      const DWORD sv = s[i] >> shift & 0xFF;
      // Straight alpha on each of the four bytes: dv 200, sv 100 and a 128 give (51200 - 25600 +
      // 12800) / 256 = 150. As a is at most 254 here, the unsigned subtraction cannot wrap.
      out |= std::min<DWORD>((dv * 256 - dv * a + sv * a) / 256, 255) << shift;
    }
    d[i] = out;
  }
  ::BitBlt(dest, x, y, cx, cy, target, 0, 0, SRCCOPY);
}

// The bitmap must not be selected into another DC, as GDI allows one at a time. An empty rc gives
// null; if a memory DC cannot be made, the section comes back without the copy.
HBITMAP CRenderEngine::GenerateBitmap(HDC dc, HBITMAP bitmap, RECT rc) {
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return nullptr;
  const BITMAPINFO info = CKivBitmap::TopDownDibInfo(width, height);
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return nullptr;
  HDC from = ::CreateCompatibleDC(dc);
  HDC to = ::CreateCompatibleDC(dc);
  if (from && to) {
    CGdiSelection source(from, bitmap);
    CGdiSelection target(to, section);
    ::BitBlt(to, 0, 0, width, height, from, rc.left, rc.top, SRCCOPY);
  }
  if (from) ::DeleteDC(from);
  if (to) ::DeleteDC(to);
  return section;
}

}  // namespace KivLib
