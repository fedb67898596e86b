// The drawing surface of the library: a GDI memory DC with a 32-bit top-down DIB section (a
// CKivBitmap) selected into it, so that GDI output and direct pixel access share one memory.
#pragma once

#include "kivlib/window/KivBitmap.h"

namespace KivLib {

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

 private:
  friend struct MemDCInspector;

  using AlphaBlendFunc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
  using GradientFillFunc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
  static AlphaBlendFunc LookupAlphaBlend();
  static GradientFillFunc LookupGradientFill();
  // Test seam: true makes both lookups answer null until it is turned off again.
  static bool m_bHideMsimg32;

  bool AttachNewBitmap(UINT cx, UINT cy);

  HDC m_hDC;
  UINT m_nWidth;
  UINT m_nHeight;
  CKivBitmap* m_pBitmap;
};

}  // namespace KivLib
