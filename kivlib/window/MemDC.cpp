/*
 * Keeps a GDI memory DC and the bitmap selected into it together, and creates, resizes and
 * releases the pair. The Create forms start from a fresh DC, while ResizeBitmap keeps an existing
 * one and swaps the bitmap; both get their pixels through AttachNewBitmap. The size is stored
 * apart from the bitmap, so width and height can be set while GetBits answers null. Without its
 * msimg32 function AlphaBlend answers 0, whereas FillGradient draws solid bands instead.
 */
#include "kivlib/window/MemDC.h"

#include <cstdint>
#include <cstring>

namespace KivLib {

bool CMemDC::m_bHideMsimg32 = false;

CMemDC::CMemDC() : m_hDC(nullptr), m_nWidth(0), m_nHeight(0), m_pBitmap(nullptr) {}

CMemDC::~CMemDC() { ReleaseMemDC(); }

// The DC goes first: GDI does not delete a bitmap that is still selected into a DC.
void CMemDC::ReleaseMemDC() {
  if (m_hDC) ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  delete m_pBitmap;
  m_pBitmap = nullptr;
  m_nWidth = m_nHeight = 0;
}

HDC CMemDC::Create() { return Create(static_cast<HDC>(nullptr)); }

HDC CMemDC::Create(HDC dc) {
  ReleaseMemDC();
  m_hDC = ::CreateCompatibleDC(dc);
  return m_hDC;
}

// The new bitmap is selected before the old one is deleted, which takes the old one out of the DC
// in time. On failure the current bitmap stays as it was.
bool CMemDC::AttachNewBitmap(UINT cx, UINT cy) {
  CKivBitmap* bitmap = new CKivBitmap;
  if (!bitmap->CreateMemBitmap(m_hDC, cx, cy, true, 255)) {
    delete bitmap;
    return false;
  }
  ::SelectObject(m_hDC, bitmap->GetHBITMAP());
  delete m_pBitmap;
  m_pBitmap = bitmap;
  return true;
}

// The DC is returned even when no bitmap could be made or a side is 0, so callers that need pixels
// must check GetBits.
HDC CMemDC::Create(HDC dc, UINT cx, UINT cy) {
  Create(dc);
  m_nWidth = cx;
  m_nHeight = cy;
  if (m_hDC && cx != 0 && cy != 0) AttachNewBitmap(cx, cy);
  return m_hDC;
}

HDC CMemDC::Create(UINT cx, UINT cy) { return Create(static_cast<HDC>(nullptr), cx, cy); }

// Copies the pixels into a bitmap of its own, so the source stays with its owner. The source must
// not be this surface's own bitmap, which Create deletes before the copy. A null source returns
// before the current surface is released.
HDC CMemDC::Create(CKivBitmap* bitmap, HDC dc) {
  if (!bitmap || !bitmap->GetHBITMAP()) return nullptr;
  const UINT width = UINT(bitmap->GetWidth());
  const UINT height = UINT(bitmap->GetHeight());
  Create(dc, width, height);
  if (m_pBitmap && m_pBitmap->GetBits() && bitmap->GetBits()) {
    memcpy(m_pBitmap->GetBits(), bitmap->GetBits(), size_t(width) * height * 4);
  }
  return m_hDC;
}

// True means the size changed, not that pixels exist; GetWindowBitmap therefore checks GetBits
// afterwards. An unchanged size returns false and leaves the pixels alone. Since the DC survives,
// its clip region is reset, or a region set for the old size would still cut drawing on the new
// one.
bool CMemDC::ResizeBitmap(UINT cx, UINT cy) {
  if (cx == m_nWidth && cy == m_nHeight) return false;
  m_nWidth = cx;
  m_nHeight = cy;
  if (!m_hDC) m_hDC = ::CreateCompatibleDC(nullptr);
  // The new surface starts transparent; the old pixels are not carried over.
  if (cx == 0 || cy == 0 || !AttachNewBitmap(cx, cy)) {
    delete m_pBitmap;
    m_pBitmap = nullptr;
  }
  ::SelectClipRgn(m_hDC, nullptr);
  return true;
}

XBITMAP* CMemDC::PixelRecord() const {
  XBITMAP* record = GetXBITMAP();
  return record && record->pixels && record->rows && record->width > 0 && record->height > 0 ? record
                                                                                             : nullptr;
}

// The sum is taken in 64 bits because origin plus extent can overflow an int: 2147483000 + 1000
// ends at 2147483647 instead of wrapping to a negative edge.
RECT CMemDC::MakeRect(int x, int y, int cx, int cy) {
  auto end = [](int origin, int extent) {
    const int64_t sum = int64_t(origin) + extent;
    return LONG(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
  };
  return RECT{x, y, end(x, cx), end(y, cy)};
}

// The comparisons are negated so that NaN, which fails every comparison, leaves at the first test
// and never reaches the cast. -3.7 becomes -3.
LONG CMemDC::TruncateToLong(float value) {
  if (!(value > -2147483648.0f)) return INT32_MIN;
  if (!(value < 2147483648.0f)) return INT32_MAX;
  return LONG(value);
}

bool CMemDC::ClipToSurface(RECT& rect, const RECT& clip) const {
  const RECT surface = GetRect();
  return ::IntersectRect(&rect, &rect, &clip) && ::IntersectRect(&rect, &rect, &surface);
}

HBITMAP CMemDC::GetHBITMAP() const { return m_pBitmap ? m_pBitmap->GetHBITMAP() : nullptr; }

XBITMAP* CMemDC::GetXBITMAP() const { return m_pBitmap ? m_pBitmap->GetXBITMAP() : nullptr; }

BYTE* CMemDC::GetBits() const { return m_pBitmap ? m_pBitmap->GetBits() : nullptr; }

SIZE CMemDC::GetSize() const { return SIZE{LONG(m_nWidth), LONG(m_nHeight)}; }

RECT CMemDC::GetRect() const { return RECT{0, 0, LONG(m_nWidth), LONG(m_nHeight)}; }

bool CMemDC::ClearBitmap() { return m_pBitmap && m_pBitmap->ClearBitmap(); }

bool CMemDC::ClearBitmap(const RECT& rect) { return m_pBitmap && m_pBitmap->ClearBitmap(rect); }

bool CMemDC::ClearBitmap(int x, int y, int cx, int cy) {
  return m_pBitmap && m_pBitmap->ClearBitmap(x, y, cx, cy);
}

// The one process-wide lookup of the pixel engine's GDI bridge; the test seam hides its answers.
CMemDC::AlphaBlendFunc CMemDC::LookupAlphaBlend() { return m_bHideMsimg32 ? nullptr : BindAlphaBlend(); }

CMemDC::GradientFillFunc CMemDC::LookupGradientFill() {
  return m_bHideMsimg32 ? nullptr : BindGradientFill();
}

CMemDC::TransparentBltFunc CMemDC::LookupTransparentBlt() {
  return m_bHideMsimg32 ? nullptr : BindTransparentBlt();
}

// AC_SRC_ALPHA expects premultiplied source pixels. The constant alpha scales them further: 255
// leaves per-pixel alpha alone, as OnPaint uses it.
int CMemDC::AlphaBlend(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                       BYTE alpha) {
  const AlphaBlendFunc blend = LookupAlphaBlend();
  if (!blend) return 0;
  const BLENDFUNCTION function = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  return blend(dest, x, y, cx, cy, src, sx, sy, scx, scy, function);
}

int CMemDC::AlphaBlend(HDC dest, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, BYTE alpha) {
  return AlphaBlend(dest, x, y, cx, cy, m_hDC, sx, sy, scx, scy, alpha);
}

int CMemDC::AlphaBlend(int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, BYTE alpha) {
  return AlphaBlend(m_hDC, x, y, cx, cy, src, sx, sy, scx, scy, alpha);
}

void CMemDC::FillGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, int type, int steps) {
  if (const GradientFillFunc fill = LookupGradientFill()) {
    // TRIVERTEX channels are 16 bits wide, so each byte moves to the high half: 0x80 becomes
    // 0x8000.
    auto channel = [](DWORD color, int shift) { return COLOR16(((color >> shift) & 0xFF) << 8); };
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, channel(from, 16), channel(from, 8), channel(from, 0), channel(from, 24)},
        {rect.right, rect.bottom, channel(to, 16), channel(to, 8), channel(to, 0), channel(to, 24)}};
    GRADIENT_RECT mesh = {0, 1};
    fill(dc, vertices, 2, &mesh, 1, type == 2 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    return;
  }
  // Rounds steps down to a power of two between 2 and 64, so 20 steps give k = 4 and 16 bands.
  const int k = steps < 4 ? 1 : steps < 8 ? 2 : steps < 16 ? 3 : steps < 32 ? 4 : steps < 64 ? 5 : 6;
  const int bands = 1 << k;
  const int height = rect.bottom - rect.top;
  const int width = rect.right - rect.left;
  // Band 0 has exactly the end colour and later bands move toward the start colour without quite
  // reaching it: from 200 to 0 in 4 bands gives 0, 50, 100, 150.
  auto mix = [bands](DWORD from, DWORD to, int shift, int i) {
    const int f = int((from >> shift) & 0xFF);
    const int t = int((to >> shift) & 0xFF);
    return BYTE(t + (f - t) * i / bands);
  };
  // Bands are laid from the bottom or right edge backwards. Multiplying before the shift makes
  // neighbours share an edge and the last band end on the far side: height 10 in 4 bands has edges
  // at 0, 2, 5, 7 and 10 from the bottom.
  for (int i = 0; i < bands; ++i) {
    RECT band = rect;
    if (type == 2) {
      band.top = rect.bottom - ((i + 1) * height >> k);
      band.bottom = rect.bottom - (i * height >> k);
    } else {
      band.left = rect.right - ((i + 1) * width >> k);
      band.right = rect.right - (i * width >> k);
    }
    HBRUSH brush = ::CreateSolidBrush(RGB(mix(from, to, 16, i), mix(from, to, 8, i), mix(from, to, 0, i)));
    ::FillRect(dc, &band, brush);
    ::DeleteObject(brush);
  }
}

}  // namespace KivLib
