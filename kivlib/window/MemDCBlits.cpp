// The memory DC's blits (plain, grey, transparent and the software alpha blit) and its gradients
// through a clip or with a blend.
#include <algorithm>
#include <cstdint>

#include "kivlib/window/MemDC.h"

namespace KivLib {

// ---- plain blits ----

BOOL CMemDC::BitBlt(HDC dest, int x, int y, DWORD rop) {
  return ::BitBlt(dest, x, y, int(m_nWidth), int(m_nHeight), m_hDC, 0, 0, rop);
}

BOOL CMemDC::BitBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy, DWORD rop) {
  return ::BitBlt(dest, x, y, cx, cy, m_hDC, sx, sy, rop);
}

BOOL CMemDC::BitBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, cx, cy, src, sx, sy, rop);
}

// ---- grey blits ----

namespace {

// A grey copy of the whole surface; false, with nothing made, when the surface has no pixels.
bool MakeGreyCopy(CMemDC& surface, CMemDC& copy) {
  // GetBits is tested here because GrayBitmap() also reports success for a bitmap without pixels,
  // so its result alone would not prove that the copy is grey.
  if (!surface.GetBitmap() || !copy.Create(surface.GetBitmap(), surface.GetHDC()) || !copy.GetBits())
    return false;
  return copy.GrayBitmap();
}

}  // namespace

BOOL CMemDC::GrayBlt(HDC dest, int x, int y) {
  CMemDC grey;
  // The greying works on a temporary copy, so this surface keeps its colours.
  if (!MakeGreyCopy(*this, grey)) return FALSE;
  return ::BitBlt(dest, x, y, int(m_nWidth), int(m_nHeight), grey, 0, 0, SRCCOPY);
}

BOOL CMemDC::GrayBlt(CMemDC* dest, int x, int y) {
  return GrayBlt(dest, x, y, int(m_nWidth), int(m_nHeight), 0, 0);
}

BOOL CMemDC::GrayBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy) {
  CMemDC grey;
  // The whole surface is greyed even for a small rectangle, so sx and sy address the copy just as
  // they address this surface.
  if (!MakeGreyCopy(*this, grey)) return FALSE;
  return ::BitBlt(dest, x, y, cx, cy, grey, sx, sy, SRCCOPY);
}

BOOL CMemDC::GrayBlt(CMemDC* dest, int x, int y, int cx, int cy, int sx, int sy) {
  // No temporary surface is needed here: the pixels go over in colour and are then greyed inside
  // dest.
  if (!dest) return FALSE;
  ::BitBlt(dest->m_hDC, x, y, cx, cy, m_hDC, sx, sy, SRCCOPY);
  return dest->GrayBitmap(x, y, cx, cy);
}

BOOL CMemDC::GrayBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy) {
  // Zero and negative sizes stop here, before the casts to UINT could turn a negative one into a
  // huge size.
  if (cx <= 0 || cy <= 0) return FALSE;
  CMemDC grey;
  // The source is only an HDC, so its rectangle is first copied to the corner of a temporary
  // surface whose pixels can be greyed; the last blit therefore reads from 0, 0.
  if (!grey.Create(src, UINT(cx), UINT(cy)) || !grey.GetBits()) return FALSE;
  ::BitBlt(grey, 0, 0, cx, cy, src, sx, sy, SRCCOPY);
  grey.GrayBitmap();
  return ::BitBlt(m_hDC, x, y, cx, cy, grey, 0, 0, SRCCOPY);
}

BOOL CMemDC::GrayBlt(int x, int y, int cx, int cy, CMemDC* src, int sx, int sy) {
  return src ? GrayBlt(x, y, cx, cy, src->m_hDC, sx, sy) : FALSE;
}

// ---- transparent blits ----

int CMemDC::TransBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                     UINT transparent) {
  const TransparentBltFunc blit = LookupTransparentBlt();
  // Without the looked-up function nothing is drawn and the result is 0; there is no fallback.
  return blit ? blit(dest, x, y, cx, cy, src, sx, sy, scx, scy, transparent) : 0;
}

int CMemDC::TransBlt(int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                     UINT transparent) {
  return TransBlt(m_hDC, x, y, cx, cy, src, sx, sy, scx, scy, transparent);
}

int CMemDC::TransBlt(HDC dest, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy,
                     UINT transparent) {
  return TransBlt(dest, x, y, cx, cy, m_hDC, sx, sy, scx, scy, transparent);
}

// ---- software alpha blit ----

int CMemDC::AlphaBitBlt(CMemDC* dest, int x, int y, int cx, int cy, int sx, int sy, BYTE alpha) {
  return AlphaBitBlt(dest, x, y, cx, cy, this, sx, sy, alpha);
}

int CMemDC::AlphaBitBlt(int x, int y, int cx, int cy, CMemDC* src, int sx, int sy, BYTE alpha) {
  return AlphaBitBlt(this, x, y, cx, cy, src, sx, sy, alpha);
}

int CMemDC::AlphaBitBlt(CMemDC* dest, int x, int y, int cx, int cy, CMemDC* src, int sx, int sy, BYTE alpha) {
  XBITMAP* to = dest ? dest->PixelRecord() : nullptr;
  XBITMAP* from = src ? src->PixelRecord() : nullptr;
  // 0 means that one side has no pixels. A rectangle that is cut away completely below still
  // returns 1.
  if (!to || !from) return 0;
  // Both rectangles are cut to their surfaces together, so that they stay the same size.
  int64_t dx = x, dy = y, fx = sx, fy = sy, w = cx, h = cy;
  auto cutStart = [](int64_t& a, int64_t& b, int64_t& extent) {
    // The larger overhang of the two starts moves both. With dx = -5, fx = 2 and w = 20 the shift
    // is 5, giving dx = 0, fx = 7 and w = 15. The 64-bit type keeps the negation from overflowing.
    const int64_t shift = std::max<int64_t>({0, -a, -b});
    a += shift;
    b += shift;
    extent -= shift;
  };
  cutStart(dx, fx, w);
  cutStart(dy, fy, h);
  w = std::min({w, int64_t(to->width) - dx, int64_t(from->width) - fx});
  h = std::min({h, int64_t(to->height) - dy, int64_t(from->height) - fy});
  if (w <= 0 || h <= 0) return 1;
  const DWORD k = alpha;
  for (int64_t row = 0; row < h; ++row) {
    DWORD* d = reinterpret_cast<DWORD*>(to->rows[dy + row]) + dx;
    const DWORD* s = reinterpret_cast<const DWORD*>(from->rows[fy + row]) + fx;
    for (int64_t i = 0; i < w; ++i) {
      // The source's colour is scaled by k alone, not by its own alpha, so it has to be
      // premultiplied. For k = 255 and an opaque source pixel t is 256 - 254 = 2; a channel of 200
      // over 100 then gives (200 + 51000) >> 8 = 200.
      const DWORD t = 256 - ((k * (s[i] >> 24)) >> 8);
      DWORD out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const DWORD v = ((d[i] >> shift & 0xFF) * t + k * (s[i] >> shift & 0xFF)) >> 8;
        // A source colour larger than its alpha can push the sum past 255, and without the cap it
        // would spill into the next channel.
        out |= std::min<DWORD>(v, 255) << shift;
      }
      d[i] = out;
    }
  }
  return 1;
}

// ---- gradients ----

bool CMemDC::GradientFill(const RECT& rect, const RECT& clip, DWORD from, DWORD to, int type, int steps,
                          bool blend, BYTE alpha) {
  // The two alphas must add up to at least 2, so a gradient from alpha 0 to alpha 1 is refused as
  // invisible.
  if ((from >> 24) + (to >> 24) < 2 || !m_hDC) return false;
  RECT visible;
  if (!::IntersectRect(&visible, &clip, &rect)) return false;
  // Only an unclipped, unblended gradient can go straight to the DC, because FillGradient is given
  // no clip.
  if (!blend && ::EqualRect(&visible, &rect)) {
    FillGradient(m_hDC, rect, from, to, type, steps);
    return true;
  }
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  CMemDC gradient;
  // The gradient is built for the whole of rect, not just its visible part, so that clipping does
  // not shift or squeeze the colours. With rect.left = 10 and visible.left = 30 the blend reads
  // from column 20.
  if (!gradient.Create(m_hDC, UINT(width), UINT(height)) || !gradient.GetBits()) return false;
  FillGradient(gradient, RECT{0, 0, width, height}, from, to, type, steps);
  const int cx = visible.right - visible.left;
  const int cy = visible.bottom - visible.top;
  AlphaBlend(m_hDC, visible.left, visible.top, cx, cy, gradient, visible.left - rect.left,
             visible.top - rect.top, cx, cy, blend ? alpha : 255);
  return true;
}

void CMemDC::DrawGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, int type, int steps, bool blend) {
  if (!blend) {
    FillGradient(dc, rect, from, to, type, steps);
    return;
  }
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Only the blended path needs this test, since it casts the sizes to UINT for the temporary
  // surface.
  if (width <= 0 || height <= 0) return;
  CMemDC gradient;
  if (!gradient.Create(dc, UINT(width), UINT(height)) || !gradient.GetBits()) return;
  FillGradient(gradient, RECT{0, 0, width, height}, from, to, type, steps);
  AlphaBlend(dc, rect.left, rect.top, width, height, gradient, 0, 0, width, height, 255);
}

}  // namespace KivLib
