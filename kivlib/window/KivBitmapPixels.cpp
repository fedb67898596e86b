// Pixel operations of the bitmap (fills, grey, blur, alpha fix-ups, masks, single pixels) and its
// processor feature words, read through the pixel engine's probe. The SSE and MMX state chooses the
// arithmetic of the results only; the loops are plain code, so the same results come out on
// processors without those instructions.
#include <climits>
#include <cstring>

#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivBitmapRows.h"
#include "pixel/core/BitmapEffects.h"
#include "pixel/core/PixelStartup.h"

namespace KivLib {

int CKivBitmap::m_nMMX = -1;
int CKivBitmap::m_nSSE = -1;

namespace {

using BitmapRows::Channel;
using BitmapRows::ForEachRow;

inline DWORD Grey(DWORD pixel, bool fast) {
  const DWORD sum = Channel(pixel, 0) + Channel(pixel, 8) + Channel(pixel, 16);
  const DWORD v = fast ? sum * 85 >> 8 : sum / 3;
  return (pixel & 0xFF000000u) | v << 16 | v << 8 | v;
}

}  // namespace

// ---- processor probe ----

void CKivBitmap::GetCpuFeatures(const tagCPUIDREGS& regs, DWORD features[2]) {
  struct Bit {
    int word;
    int bit;
    bool extended;
    bool ecx;
    int from;
  };
  static const Bit kBits[] = {
      {0, 0, false, false, 23}, {0, 1, false, false, 25}, {0, 2, false, false, 26}, {0, 3, false, true, 0},
      {0, 4, false, true, 9},   {0, 5, false, true, 19},  {0, 6, false, true, 20},  {0, 7, false, true, 25},
      {0, 8, false, true, 28},  {1, 0, true, false, 22},  {1, 1, true, false, 31},  {1, 2, true, false, 30},
      {1, 3, true, true, 6},    {1, 4, true, true, 11},
  };
  features[0] = features[1] = 0;
  const bool basic = regs.max_leaf >= 1;
  const bool extended = regs.max_extended_leaf >= 0x80000001u;
  for (const Bit& b : kBits) {
    if (b.extended ? !extended : !basic) continue;
    const uint32_t reg = b.extended ? (b.ecx ? regs.extended1_ecx : regs.extended1_edx)
                                    : (b.ecx ? regs.leaf1_ecx : regs.leaf1_edx);
    if (reg >> b.from & 1) features[b.word] |= DWORD(1) << b.bit;
  }
}

void CKivBitmap::ProbeCpuFeatures(DWORD features[2]) {
  tagCPUIDREGS regs;
  ReadCpuidRegs(&regs);
  GetCpuFeatures(regs, features);
}

int CKivBitmap::ProbeCpuFeature(DWORD bit) {
  DWORD features[2];
  ProbeCpuFeatures(features);
  return (features[0] & bit) ? 1 : 0;
}

int CKivBitmap::IsSupportMMX() { return m_nMMX = ProbeCpuFeature(CPUFEATURE_MMX); }

int CKivBitmap::IsSupportSSE() { return m_nSSE = ProbeCpuFeature(CPUFEATURE_SSE); }

// ---- clearing and filling ----

bool CKivBitmap::ClipToImage(int& x, int& y, int& cx, int& cy) const {
  if (!HasPixels()) return false;
  int64_t left = x, top = y, right = int64_t(x) + cx, bottom = int64_t(y) + cy;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > m_pXBitmap->width) right = m_pXBitmap->width;
  if (bottom > m_pXBitmap->height) bottom = m_pXBitmap->height;
  if (left >= right || top >= bottom) return false;
  x = int(left);
  y = int(top);
  cx = int(right - left);
  cy = int(bottom - top);
  return true;
}

bool CKivBitmap::ClearBitmap() {
  if (!HasPixels()) return false;
  memset(m_pXBitmap->pixels, 0, size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height) * 4);
  return true;
}

bool CKivBitmap::ClearBitmap(const RECT& rect) {
  return ClearBitmap(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool CKivBitmap::ClearBitmap(int x, int y, int cx, int cy) {
  if (cx < 0 || cy < 0 || !ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [](DWORD* p, int n) { memset(p, 0, size_t(n) * 4); });
  return true;
}

bool CKivBitmap::FillColor(int x, int y, int cx, int cy, DWORD color, bool blend) {
  if (!HasPixels() || x < 0 || y < 0 || x >= m_pXBitmap->width || y >= m_pXBitmap->height) return false;
  if (!ClipToImage(x, y, cx, cy)) return false;
  const int a = int(color >> 24);
  if (blend && a == 0) return true;
  if (!blend || a == 255) {
    ForEachRow(m_pXBitmap, x, y, cx, cy, [color](DWORD* p, int n) {
      for (int i = 0; i < n; ++i) p[i] = color;
    });
    return true;
  }
  const bool shifted = m_nMMX == 1;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [color, a, shifted](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      const DWORD d = p[i];
      DWORD out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int dc = Channel(d, shift);
        const int cc = Channel(color, shift);
        // The four-at-once form divides by 256 with a shift instead of by 255.
        const int v = shifted ? dc + ((cc - dc) * a >> 8) : dc - a * (dc - cc) / 255;
        out |= DWORD(v) << shift;
      }
      const int da = Channel(d, 24);
      const int va = da == 255 ? 255 : shifted ? da + ((a - da) * a >> 8) : da + a * (a - da) / 255;
      p[i] = out | DWORD(va) << 24;
    }
  });
  return true;
}

bool CKivBitmap::FillColor(DWORD color, bool blend) {
  if (!HasPixels()) return false;
  if (blend) return FillColor(0, 0, m_pXBitmap->width, m_pXBitmap->height, color, true);
  const size_t count = size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height);
  if (color == 0 || color == 0xFFFFFFFF) {
    memset(m_pXBitmap->pixels, int(color & 0xFF), count * 4);
  } else {
    DWORD* p = reinterpret_cast<DWORD*>(m_pXBitmap->pixels);
    for (size_t i = 0; i < count; ++i) p[i] = color;
  }
  return true;
}

// ---- grey, blur, masks ----

bool CKivBitmap::GrayBitmap(int x, int y, int cx, int cy) {
  if (!ClipToImage(x, y, cx, cy)) return false;
  const bool fast = m_nSSE == 1;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [fast](DWORD* p, int n) {
    // Groups of four pixels take the quick arithmetic, the columns left over the exact one.
    const int grouped = fast ? n / 4 * 4 : 0;
    for (int i = 0; i < n; ++i) p[i] = Grey(p[i], i < grouped);
  });
  return true;
}

bool CKivBitmap::GrayBitmap() {
  if (!HasPixels()) return false;
  const size_t count = size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height);
  const size_t grouped = m_nSSE != 0 ? count / 4 * 4 : 0;
  DWORD* p = reinterpret_cast<DWORD*>(m_pXBitmap->pixels);
  for (size_t i = 0; i < count; ++i) p[i] = Grey(p[i], i < grouped);
  return true;
}

bool CKivBitmap::Blur() { return Blur(5, 5); }

bool CKivBitmap::Blur(UINT rx, UINT ry) { return Blur(0, 0, 0, 0, rx, ry); }

bool CKivBitmap::Blur(UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry) {
  if (!HasPixels()) return false;
  const UINT width = UINT(m_pXBitmap->width);
  const UINT height = UINT(m_pXBitmap->height);
  if (x > width || y > height) return false;
  if (cx == 0 || cx > width - x) cx = width - x;
  if (cy == 0 || cy > height - y) cy = height - y;
  return Blur(m_pXBitmap->pixels, width * 4, x, y, cx, cy, rx, ry);
}

bool CKivBitmap::Blur(void* bits, UINT pitch, UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry) {
  if (!bits || cx == 0 || cy == 0 || cx > INT_MAX || cy > INT_MAX) return false;
  // Rows start on whole pixels: a pitch that is no multiple of 4 is taken down to one.
  const size_t rowBytes = size_t(pitch / 4) * 4;
  BYTE* origin = static_cast<BYTE*>(bits) + size_t(y) * rowBytes + size_t(x) * 4;
  const UINT most = UINT(IPIX_STACKBLUR_MAX_RADIUS);
  StackBlur(origin, ptrdiff_t(rowBytes), int(cx), int(cy), int(rx > most ? most : rx),
            int(ry > most ? most : ry));
  return true;
}

bool CKivBitmap::DoColorAnd(DWORD mask) {
  if (!HasPixels()) return false;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [mask](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) p[i] &= mask;
  });
  return true;
}

bool CKivBitmap::DoColorOr(DWORD bits) {
  if (!HasPixels()) return false;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [bits](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) p[i] |= bits;
  });
  return true;
}

bool CKivBitmap::ReplacePixelColor(DWORD key, DWORD replacement, BYTE alpha) {
  if (!HasPixels()) return false;
  const DWORD keep = DWORD(alpha) << 24;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0) {
        p[i] = key == replacement && alpha == 0 ? replacement : p[i] & keep;
      }
    }
  });
  return true;
}

bool CKivBitmap::OpenColorAlpha() { return OpenColorAlpha(0, 0, 255); }

bool CKivBitmap::OpenColorAlpha(DWORD key, DWORD replacement, BYTE alpha) {
  return OpenColorAlpha(RECT{0, 0, GetWidth(), GetHeight()}, key, replacement, alpha);
}

bool CKivBitmap::OpenColorAlpha(const RECT& rect, DWORD key, DWORD replacement, BYTE alpha) {
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (!ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0 && (p[i] >> 24) == 0) {
        p[i] |= DWORD(alpha) << 24;
      }
    }
  });
  return true;
}

bool CKivBitmap::OpenColorGrayAlpha() { return OpenColorGrayAlpha(0, 0); }

bool CKivBitmap::OpenColorGrayAlpha(DWORD key, DWORD replacement) {
  return OpenColorGrayAlpha(RECT{0, 0, GetWidth(), GetHeight()}, key, replacement);
}

bool CKivBitmap::OpenColorGrayAlpha(const RECT& rect, DWORD key, DWORD replacement) {
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (!ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0) {
        BYTE brightest = Channel(p[i], 0);
        if (Channel(p[i], 8) > brightest) brightest = Channel(p[i], 8);
        if (Channel(p[i], 16) > brightest) brightest = Channel(p[i], 16);
        p[i] = (p[i] & 0x00FFFFFFu) | DWORD(brightest) << 24;
      }
    }
  });
  return true;
}

// ---- single pixels ----

DWORD CKivBitmap::GetPixelColor(POINT& point) const {
  if (!HasPixels() || point.x < 0 || point.y < 0 || point.x >= m_pXBitmap->width ||
      point.y >= m_pXBitmap->height) {
    return 0;
  }
  return reinterpret_cast<const DWORD*>(
      m_pXBitmap->pixels)[size_t(point.y) * size_t(m_pXBitmap->width) + point.x];
}

BYTE CKivBitmap::GetPixelAlpha(POINT& point) const { return BYTE(GetPixelColor(point) >> 24); }

bool CKivBitmap::IsPixelTransparent(POINT& point) const { return GetPixelAlpha(point) != 0; }

bool CKivBitmap::SetPixelColor(POINT& point, DWORD& color) { return SetPixelColor(point.x, point.y, color); }

bool CKivBitmap::SetPixelColor(int x, int y, DWORD& color) {
  if (!HasPixels() || x < 0 || y < 0 || x >= m_pXBitmap->width || y >= m_pXBitmap->height) return false;
  reinterpret_cast<DWORD*>(m_pXBitmap->pixels)[size_t(y) * size_t(m_pXBitmap->width) + x] = color;
  return true;
}

void CKivBitmap::MemCopy(void* dst, void* src, int bytes) {
  if (dst && src && bytes > 0) memcpy(dst, src, size_t(bytes));
}

}  // namespace KivLib
