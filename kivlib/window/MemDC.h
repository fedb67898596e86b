// The drawing surface of the library: a GDI memory DC with a 32-bit top-down DIB section (a
// CKivBitmap) selected into it, so that GDI output and direct pixel access share one memory.
// Creation and the msimg32 blends live in MemDC.cpp, fills, filters and HSL in MemDCPixels.cpp,
// blits and gradients in MemDCBlits.cpp, lines, borders and shapes in MemDCShapes.cpp, text in
// MemDCText.cpp.
#pragma once

#include "kivlib/core/KivFont.h"
#include "kivlib/core/KivGeometry.h"
#include "kivlib/window/KivBitmap.h"
#include "pixel/core/BitmapGdi.h"

namespace KivLib {

// The COLORREF of an ARGB word: red and blue change places, alpha is dropped.
inline COLORREF ArgbToColorRef(DWORD argb) { return RGB(BYTE(argb >> 16), BYTE(argb >> 8), BYTE(argb)); }

class CMemDC {
 public:
  CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;
  ~CMemDC();

  // ---- creation: each form first releases the current DC and bitmap ----
  HDC Create();
  HDC Create(HDC dc);
  HDC Create(HDC dc, UINT cx, UINT cy);
  HDC Create(UINT cx, UINT cy);
  HDC Create(CKivBitmap* bitmap, HDC dc);
  bool ResizeBitmap(UINT cx, UINT cy);
  void ReleaseMemDC();

  // ---- accessors ----
  HBITMAP GetHBITMAP() const;
  XBITMAP* GetXBITMAP() const;
  BYTE* GetBits() const;
  SIZE GetSize() const;
  RECT GetRect() const;
  UINT GetWidth() const { return m_nWidth; }
  UINT GetHeight() const { return m_nHeight; }
  HDC GetHDC() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  CKivBitmap* GetBitmap() const { return m_pBitmap; }

  bool ClearBitmap();
  bool ClearBitmap(const RECT& rect);
  bool ClearBitmap(int x, int y, int cx, int cy);

  // ---- blends through msimg32's AlphaBlend: per-pixel alpha plus a constant alpha; 0 when the
  // function cannot be found ----
  int AlphaBlend(HDC dest, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, BYTE alpha);
  int AlphaBlend(int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, BYTE alpha);
  static int AlphaBlend(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                        BYTE alpha);

  // msimg32's GradientFill (2 vertical, else horizontal), or without it 2^k solid bands chosen
  // by steps.
  static void FillGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, int type, int steps);

  // ---- whole-surface and rectangle operations; false without a bitmap ----
  bool FlushBitmap(DWORD value);
  bool FillColor(DWORD color, bool blend);
  // The part of rect inside clip; false when nothing is left.
  bool FillColor(const RECT& rect, const RECT& clip, DWORD color, bool blend);
  bool FillColor(int x, int y, int cx, int cy, const RECT& clip, DWORD color, bool blend);
  bool FillPixelColor(const RECT& rect, DWORD color, bool blend);
  bool FillPixelColor(int x, int y, int cx, int cy, DWORD color, bool blend);
  bool GrayBitmap();
  bool GrayBitmap(const RECT& rect);
  bool GrayBitmap(int x, int y, int cx, int cy);
  bool Blur();
  bool Blur(UINT rx, UINT ry);
  bool Blur(UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry);
  bool RoundBitmap(UINT radius, bool leftTop, bool rightTop, bool leftBottom, bool rightBottom);
  bool DoPixelAnd(DWORD mask);
  bool DoPixelOr(DWORD mask);
  bool OpenPixelAlpha();
  bool OpenPixelAlpha(DWORD key, DWORD replacement, BYTE alpha);
  bool OpenPixelAlpha(const RECT& rect, DWORD key, DWORD replacement, BYTE alpha);
  bool OpenPixelGrayAlpha();
  bool OpenPixelGrayAlpha(DWORD key, DWORD replacement);
  bool OpenPixelGrayAlpha(const RECT& rect, DWORD key, DWORD replacement);
  bool ReplacePixelColor(DWORD from, DWORD to, BYTE alpha);
  // Blue, green and red of each pixel become their average; a byte length that is not a positive
  // multiple of 4 changes nothing.
  static void DoPiexlGray(void* pixels, int length);
  // 0 outside the surface; nothing is written outside it.
  DWORD GetPixelColor(POINT& point) const;
  bool SetPixelColor(POINT& point, DWORD& color);
  bool SetPixelColor(int x, int y, DWORD& color);

  // ---- blits ----
  BOOL BitBlt(HDC dest, int x, int y, DWORD rop);
  BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy, DWORD rop);
  BOOL BitBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
  // Grey copies: of this surface to a DC or into another surface (greying only the area written
  // there), or of a DC's area into this surface.
  BOOL GrayBlt(HDC dest, int x, int y);
  BOOL GrayBlt(CMemDC* dest, int x, int y);
  BOOL GrayBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy);
  BOOL GrayBlt(CMemDC* dest, int x, int y, int cx, int cy, int sx, int sy);
  BOOL GrayBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy);
  BOOL GrayBlt(int x, int y, int cx, int cy, CMemDC* src, int sx, int sy);
  // msimg32's TransparentBlt; 0 when it cannot be found.
  int TransBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, UINT transparent);
  int TransBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, UINT transparent);
  static int TransBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                      UINT transparent);
  // Software blend of premultiplied pixels with a constant alpha, both rectangles cut to their
  // surfaces; 0 without both surfaces, else 1.
  int AlphaBitBlt(CMemDC* dest, int x, int y, int cx, int cy, int sx, int sy, BYTE alpha);
  int AlphaBitBlt(int x, int y, int cx, int cy, CMemDC* src, int sx, int sy, BYTE alpha);
  static int AlphaBitBlt(CMemDC* dest, int x, int y, int cx, int cy, CMemDC* src, int sx, int sy, BYTE alpha);

  // ---- gradients and colour ----
  // Nothing when the two alphas add up to less than 2 or rect and clip do not meet.
  bool GradientFill(const RECT& rect, const RECT& clip, DWORD from, DWORD to, int type, int steps, bool blend,
                    BYTE alpha);
  static void DrawGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, int type, int steps, bool blend);
  static void DrawColor(HDC dc, const RECT& rect, DWORD color);
  static DWORD GetSysColor(int index);
  // Hue, saturation and luminance on a 0-240 scale, packed as h << 16 | s << 8 | l.
  static DWORD RGBToHSL(DWORD color);
  static DWORD RGBToHSL(DWORD color, int& hue, int& saturation, int& luminance);
  static DWORD HSLToRGB(DWORD hsl);
  static DWORD HSLToRGB(int hue, int saturation, int luminance);
  // A negative value keeps that component; saturation and luminance are scaled by value / 256,
  // a hue of 0 or more replaces the hue. The results are opaque.
  static DWORD UpdateHSLColor(int hue, int saturation, int luminance, DWORD color);
  bool UpdateHSL(int hue, int saturation, int luminance, DWORD key);

  // ---- small helpers ----
  static int IsSupportSSE();
  static int IsSupportMMX();
  static void HiMetricToPixel(const SIZE* himetric, SIZE* pixels);
  static void PixelToHiMetric(const SIZE* pixels, SIZE* himetric);
  static int m_nMMX;
  static int m_nSSE;

  // ---- lines written straight into the pixels, cut to clip and to the surface ----
  bool DrawHorizLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color);
  bool DrawVertiLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color);
  // Checkerboard forms: the first row of the rectangle starts on its left edge, the next one pixel
  // later.
  bool DrawHorizTraceLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color);
  bool DrawVertiTraceLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color);

  // ---- shapes ----
  void DrawLine(int x1, int y1, int x2, int y2, int width, DWORD color, const RECT* clip);
  void DrawLine(POINT* points, int count, int width, const POINT& offset, DWORD color, const RECT* clip);
  // Line width 0 fills the shape anti-aliased; otherwise GDI draws the ring, supersampled by
  // scale when it is not 0.
  void DrawCircle(int cx, int cy, int radius, DWORD color, const RECT* clip, int lineWidth, int scale);
  void DrawEllipse(int cx, int cy, int rx, int ry, DWORD color, const RECT* clip, int lineWidth, int scale);
  // Line width 0 fills (type 2 and 4 choose finer quality), otherwise the closed outline.
  void DrawPolygon(POINT* points, int count, DWORD color, const RECT* clip, int lineWidth, int type);

  // ---- arrows: size and notch in pixels, angle in radians ----
  static RECT GetLineArrowRect(const POINT& start, const POINT& end, UINT size, UINT notch, double angle,
                               POINT* head, UINT unused);
  static POINT GetLineArrowRect(const POINT& start, const POINT& end, int lineWidth, UINT size, UINT notch,
                                double angle, RECT& box);
  void DrawArrowLine(const POINT& from, const POINT& to, int width, POINT* head, int headCount, int type,
                     DWORD lineColor, DWORD headColor, const RECT* clip);
  void DrawArrowLine(POINT* points, int count, int width, POINT* head, int headCount, int type,
                     DWORD lineColor, DWORD headColor, const RECT* clip);
  POINT DrawArrowLine(const POINT& from, const POINT& to, int width, UINT size, UINT notch, double angle,
                      int type, DWORD lineColor, DWORD headColor, const RECT* clip);
  void DrawArrow(POINT* points, int count, DWORD color, bool filled, const RECT* clip);
  void DrawArrow(POINT& from, POINT& to, UINT size, UINT notch, double angle, DWORD color, bool filled,
                 const RECT* clip);

  // ---- rectangle borders ----
  // Type 1 dashed, 2-5 trace styles 1, 2, 3 and 0, else solid; colour 0 draws nothing.
  void DrawRect(const RECT& rect, const RECT& clip, int width, DWORD color, BYTE type);
  // Type 1 dashed, 2-5 the trace style of that number, else solid sides; colour 0 is drawn.
  void DrawRect(const RECT& rect, const RECT& clip, const RECT& widths, DWORD color, BYTE type);
  void DrawDashedRect(const RECT& rect, const RECT& clip, const UINT& width, DWORD color);
  void DrawDashedRect(const RECT& rect, const RECT& clip, const RECT& widths, DWORD color);
  // A one-pixel frame (style 1 on the edge, 2 and 3 inset) and eight size x size handles.
  void DrawTraceRect(const RECT& rect, const RECT& clip, const int& size, const DWORD& color, BYTE style);
  void DrawRoundRect(const RECT& rect, int penWidth, int ellipseWidth, int ellipseHeight, DWORD color);

  // ---- text: a length of -1 reads to the terminating zero ----
  // Coverage-based text in any colour and alpha, placed in rect by the format and cut to clip.
  bool DrawAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, DWORD color,
                     CKivFont* font, UINT format);
  // The columns [startX, endX) of rect show the selection.
  bool DrawAlphaSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, DWORD color,
                        DWORD selColor, DWORD selBack, int startX, int endX, CKivFont* font, UINT format);
  bool DrawAlphaAllSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, DWORD color,
                           CKivFont* font, UINT format, DWORD selBack);
  bool DrawAlphaLineText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, UINT top,
                         DWORD color, CKivFont* font, UINT format, UINT offsetX, UINT offsetY,
                         DRAWTEXTPARAMS* params);
  bool DrawAlphaLineAllSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, UINT top,
                               DWORD color, CKivFont* font, UINT format, DWORD selBack, UINT offsetX,
                               UINT offsetY, DRAWTEXTPARAMS* params);
  // The glossy text control's effect values in its order; they reach the engine's glossy effect as
  // corner radius (glossyRadius), rim width (glossyBorder), style (glossyLight), offset (the glossy
  // point), blur (the shadow offsets), grey flag (shadowType), shadow colour and colour mode.
  bool DrawGlossyAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, DWORD color,
                           CKivFont* font, UINT format, int glossyBorder, int glossyLight, int glossyRadius,
                           int glossyX, int glossyY, int shadowX, int shadowY, int shadowType,
                           DWORD shadowAdjustColor, int shadowAdjustType);
  bool DrawRotationAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                             POINT& origin, float degrees, DWORD color, CKivFont* font, UINT format);
  // Plain GDI text; the pixels it writes keep alpha 0.
  void DrawNormalText(RECT& rect, const wchar_t* text, DWORD color, CKivFont* font, UINT format);
  SIZE MeasureText(const wchar_t* text, int length, HFONT font, UINT format);
  SIZE MeasureText(const wchar_t* text, int length, RECT& rect, HFONT font, UINT format);
  SIZE MeasureText(const wchar_t* text, int length, RECT& rect, HFONT font, UINT format, float degrees,
                   RECT* rotated);
  // Degrees turn counter-clockwise on the screen.
  static POINT RotationPoint(POINT& centre, POINT& point, float degrees);
  static RECT RotationRect(RECT& rect, POINT& centre, float degrees);
  // Lays a zero-terminated text out line by line in an area of the given height; answers the
  // height used.
  static int DrawTextExW(HDC dc, const wchar_t* text, int length, CKivRect rect, int lineSpacing,
                         bool measureOnly, bool paged, int areaHeight, int pageToDraw, int* pages);

 protected:
  // The passes that render text into this (temporary) surface.
  bool DrawAlphaText(const wchar_t* text, int length, DWORD color, CKivFont* font, UINT format);
  bool DrawAlphaSelText(const wchar_t* text, int length, DWORD color, DWORD selColor, DWORD selBack,
                        int startX, int endX, CKivFont* font, UINT format);
  bool DrawAlphaAllSelText(const wchar_t* text, int length, DWORD color, CKivFont* font, UINT format,
                           DWORD selBack);
  bool DrawAlphaLineText(const wchar_t* text, int length, UINT top, DWORD color, CKivFont* font, UINT format,
                         DRAWTEXTPARAMS* params);
  bool DrawAlphaLineAllSelText(const wchar_t* text, int length, UINT top, DWORD color, CKivFont* font,
                               UINT format, DWORD selBack, DRAWTEXTPARAMS* params);
  // Box-filters a supersampled surface down by factor into the target; strides in pixels.
  static void AntiAliasBits(DWORD* target, int targetStride, int x, int y, int width, int height,
                            const DWORD* source, int sourceStride, int factor);

 private:
  friend struct MemDCInspector;
  friend class CRenderEngine;

  using AlphaBlendFunc = IPIX_ALPHABLEND;
  using GradientFillFunc = IPIX_GRADIENTFILL;
  using TransparentBltFunc = IPIX_TRANSPARENTBLT;
  static AlphaBlendFunc LookupAlphaBlend();
  static GradientFillFunc LookupGradientFill();
  static TransparentBltFunc LookupTransparentBlt();
  // Test seam: true makes the lookups answer null until it is turned off again.
  static bool m_bHideMsimg32;

  bool AttachNewBitmap(UINT cx, UINT cy);
  // The surface's pixel record when it has pixels and a row table, else null.
  XBITMAP* PixelRecord() const;
  // (x, y, x + cx, y + cy), held to the range of a LONG.
  static RECT MakeRect(int x, int y, int cx, int cy);
  // Toward zero, held to the range of a LONG (NaN counts as below it).
  static LONG TruncateToLong(float value);
  // The rectangle cut to clip and to the surface; false when nothing is left.
  bool ClipToSurface(RECT& rect, const RECT& clip) const;
  // Shared by the four direct line forms: checker is false for solid lines.
  bool FillLineRect(const RECT& rect, const RECT& clip, DWORD color, bool checker);
  // The GDI ring of DrawCircle and DrawEllipse, with the alpha repair of its bounding box.
  void DrawGdiEllipse(int cx, int cy, int rx, int ry, DWORD color, int lineWidth);
  void DrawEllipseShape(int cx, int cy, int rx, int ry, DWORD color, const RECT* clip, int lineWidth,
                        int scale, bool circle);

  HDC m_hDC;
  UINT m_nWidth;
  UINT m_nHeight;
  CKivBitmap* m_pBitmap;
};

}  // namespace KivLib
