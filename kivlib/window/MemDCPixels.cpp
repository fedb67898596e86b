// The memory DC's fills and filters (delegated to its bitmap), single pixels, solid colour
// rectangles for any DC, HSL on the 0-240 scale and the small static helpers.
#include <cmath>

#include "kivlib/window/MemDC.h"

namespace KivLib {

// Both flags start at -1 and are overwritten with the probe's answer by IsSupportMMX and
// IsSupportSSE.
int CMemDC::m_nMMX = -1;
int CMemDC::m_nSSE = -1;

// ---- whole-surface and rectangle operations ----

bool CMemDC::FlushBitmap(DWORD value) { return m_pBitmap && m_pBitmap->FillColor(value, false); }

bool CMemDC::FillColor(DWORD color, bool blend) {
  return m_pBitmap && m_pBitmap->FillColor(0, 0, int(m_nWidth), int(m_nHeight), color, blend);
}

bool CMemDC::FillColor(const RECT& rect, const RECT& clip, DWORD color, bool blend) {
  RECT area;
  // Only the part shared by rect and clip reaches the bitmap; an empty intersection returns false
  // and changes nothing.
  if (!m_pBitmap || !::IntersectRect(&area, &rect, &clip)) return false;
  return m_pBitmap->FillColor(area.left, area.top, area.right - area.left, area.bottom - area.top, color,
                              blend);
}

bool CMemDC::FillColor(int x, int y, int cx, int cy, const RECT& clip, DWORD color, bool blend) {
  return FillColor(MakeRect(x, y, cx, cy), clip, color, blend);
}

bool CMemDC::FillPixelColor(const RECT& rect, DWORD color, bool blend) {
  return FillPixelColor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, color, blend);
}

bool CMemDC::FillPixelColor(int x, int y, int cx, int cy, DWORD color, bool blend) {
  // No clip is applied on this route; the rectangle goes to the bitmap as given.
  return m_pBitmap && m_pBitmap->FillColor(x, y, cx, cy, color, blend);
}

bool CMemDC::GrayBitmap() {
  if (!m_pBitmap) return false;
  // A bitmap without pixels counts as success here, so a caller that needs a really grey result
  // must test GetBits first, as MakeGreyCopy does.
  return !m_pBitmap->GetBits() || m_pBitmap->GrayBitmap();
}

bool CMemDC::GrayBitmap(const RECT& rect) {
  return GrayBitmap(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool CMemDC::GrayBitmap(int x, int y, int cx, int cy) {
  return m_pBitmap && m_pBitmap->GrayBitmap(x, y, cx, cy);
}

bool CMemDC::Blur() { return m_pBitmap && m_pBitmap->Blur(); }

bool CMemDC::Blur(UINT rx, UINT ry) { return m_pBitmap && m_pBitmap->Blur(rx, ry); }

bool CMemDC::Blur(UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry) {
  return m_pBitmap && m_pBitmap->Blur(x, y, cx, cy, rx, ry);
}

bool CMemDC::RoundBitmap(UINT radius, bool leftTop, bool rightTop, bool leftBottom, bool rightBottom) {
  return m_pBitmap && m_pBitmap->RoundBitmap(radius, leftTop, rightTop, leftBottom, rightBottom);
}

bool CMemDC::DoPixelAnd(DWORD mask) { return m_pBitmap && m_pBitmap->DoColorAnd(mask); }

bool CMemDC::DoPixelOr(DWORD mask) { return m_pBitmap && m_pBitmap->DoColorOr(mask); }

bool CMemDC::OpenPixelAlpha() { return m_pBitmap && m_pBitmap->OpenColorAlpha(); }

bool CMemDC::OpenPixelAlpha(DWORD key, DWORD replacement, BYTE alpha) {
  return m_pBitmap && m_pBitmap->OpenColorAlpha(key, replacement, alpha);
}

bool CMemDC::OpenPixelAlpha(const RECT& rect, DWORD key, DWORD replacement, BYTE alpha) {
  return m_pBitmap && m_pBitmap->OpenColorAlpha(rect, key, replacement, alpha);
}

bool CMemDC::OpenPixelGrayAlpha() { return m_pBitmap && m_pBitmap->OpenColorGrayAlpha(); }

bool CMemDC::OpenPixelGrayAlpha(DWORD key, DWORD replacement) {
  return m_pBitmap && m_pBitmap->OpenColorGrayAlpha(key, replacement);
}

bool CMemDC::OpenPixelGrayAlpha(const RECT& rect, DWORD key, DWORD replacement) {
  return m_pBitmap && m_pBitmap->OpenColorGrayAlpha(rect, key, replacement);
}

bool CMemDC::ReplacePixelColor(DWORD from, DWORD to, BYTE alpha) {
  return m_pBitmap && m_pBitmap->ReplacePixelColor(from, to, alpha);
}

void CMemDC::DoPiexlGray(void* pixels, int length) {
  // length counts bytes, not pixels. A length that is not a multiple of four leaves the whole
  // buffer untouched.
  if (!pixels || length <= 0 || length % 4 != 0) return;
  DWORD* p = static_cast<DWORD*>(pixels);
  for (int i = 0; i < length / 4; ++i) {
    // A plain average without weights for the eye: channels 30, 60 and 90 all become 60. The alpha
    // byte is kept.
    const DWORD v = ((p[i] & 0xFF) + (p[i] >> 8 & 0xFF) + (p[i] >> 16 & 0xFF)) / 3;
    p[i] = (p[i] & 0xFF000000u) | v << 16 | v << 8 | v;
  }
}

// ---- single pixels ----

DWORD CMemDC::GetPixelColor(POINT& point) const { return m_pBitmap ? m_pBitmap->GetPixelColor(point) : 0; }

bool CMemDC::SetPixelColor(POINT& point, DWORD& color) { return SetPixelColor(point.x, point.y, color); }

bool CMemDC::SetPixelColor(int x, int y, DWORD& color) {
  return m_pBitmap && m_pBitmap->SetPixelColor(x, y, color);
}

// ---- colour ----

void CMemDC::DrawColor(HDC dc, const RECT& rect, DWORD color) {
  const BYTE alpha = BYTE(color >> 24);
  // The alpha byte picks the route: 0 draws nothing, 255 uses a plain GDI fill, and values between
  // go through the section below.
  if (alpha == 0) return;
  if (alpha == 255) {
    // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour, so
    // no brush has to be made; the DC's old colour is put back afterwards.
    const COLORREF previous = ::SetBkColor(dc, ArgbToColorRef(color));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
    return;
  }
  // A stretched 1 x 1 section carries the ARGB value, alpha included, where GDI would drop it.
  const BITMAPINFO info = CKivBitmap::TopDownDibInfo(1, 1);
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return;
  *static_cast<DWORD*>(bits) = color;
  HDC source = ::CreateCompatibleDC(dc);
  if (source) {
    // The section must be selected out again before it is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC.
    HGDIOBJ previous = ::SelectObject(source, section);
    // COLORONCOLOR stretches by repeating the pixel without mixing. The DC belongs to the caller,
    // so its mode is restored.
    const int mode = ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, 1, 1,
                 SRCCOPY);
    ::SetStretchBltMode(dc, mode);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
  }
  ::DeleteObject(section);
}

DWORD CMemDC::GetSysColor(int index) {
  // The global scope is needed, or the method would call itself. A COLORREF keeps red in the low
  // byte, so 0x00D77800 comes back as 0xFF0078D7.
  const COLORREF color = ::GetSysColor(index);
  return 0xFF000000u | DWORD(GetRValue(color)) << 16 | DWORD(GetGValue(color)) << 8 | GetBValue(color);
}

namespace {

constexpr double kHslScale = 240.0;

// The conversions' rounding: a little more than a half up, then cut to a byte.
int RoundComponent(double value) {
  // 2.46 becomes 3.01 and is cut to 3, while 2.4 becomes 2.95 and is cut to 2.
  const double rounded = std::trunc(value + 0.55);
  return rounded < 0 ? 0 : rounded > 255 ? 255 : int(rounded);
}

double HueToChannel(double p, double q, double t) {
  // Wraps the hue into 0 to 1, so that the callers' shifts by a third may leave the circle: -1/6
  // becomes 5/6. The channel then climbs from p to q, stays at q, falls back and rests at p.
  t -= std::floor(t);
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

DWORD CMemDC::RGBToHSL(DWORD color) {
  int h, s, l;
  return RGBToHSL(color, h, s, l);
}

DWORD CMemDC::RGBToHSL(DWORD color, int& hue, int& saturation, int& luminance) {
  const double r = (color >> 16 & 0xFF) / 255.0;
  const double g = (color >> 8 & 0xFF) / 255.0;
  const double b = (color & 0xFF) / 255.0;
  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  const double l = (max + min) / 2;
  // Opaque red, 0xFFFF0000, has max 1 and min 0, so luminance is 120, saturation 240 and hue 0,
  // packed as 0x0000F078.
  luminance = RoundComponent(l * kHslScale);
  // This branch also keeps the divisions by d below from dividing by zero.
  if (max == min) {
    // Greys have no hue; they report the blue third of the circle, as the system's dialogs do.
    hue = 160;
    saturation = 0;
  } else {
    const double d = max - min;
    const double s = l <= 0.5 ? d / (max + min) : d / (2 - max - min);
    // The hue is counted in sixths of the circle from the strongest channel: red at 0, green at 2,
    // blue at 4. Red 1, green 0, blue 0.5 gives -0.5, which scales to -20 and wraps to 220.
    double h = r == max ? (g - b) / d : g == max ? 2 + (b - r) / d : 4 + (r - g) / d;
    h *= kHslScale / 6;
    if (h < 0) h += kHslScale;
    hue = RoundComponent(h);
    saturation = RoundComponent(s * kHslScale);
  }
  // The packed value has no alpha; its top byte stays zero, which HSLToRGB(DWORD) relies on when
  // it takes the hue as everything above bit 15.
  return DWORD(hue) << 16 | DWORD(saturation) << 8 | DWORD(luminance);
}

DWORD CMemDC::HSLToRGB(DWORD hsl) { return HSLToRGB(int(hsl >> 16), int(hsl >> 8 & 0xFF), int(hsl & 0xFF)); }

DWORD CMemDC::HSLToRGB(int hue, int saturation, int luminance) {
  if (saturation == 0) {
    // Without saturation the hue does not matter. The division cuts, so luminance 120 gives 127.
    const int v = luminance * 255 / 240;
    const DWORD grey = DWORD(v < 0 ? 0 : v > 255 ? 255 : v);
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
  }
  const double h = hue / kHslScale;
  const double s = saturation / kHslScale;
  const double l = luminance / kHslScale;
  // q and p are the channels' highest and lowest levels. For hue 0, saturation 240 and luminance
  // 120 they are 1 and 0, and red samples the plateau while green and blue sample the ends, which
  // gives back pure red.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const DWORD r = DWORD(RoundComponent(HueToChannel(p, q, h + 1.0 / 3) * 255));
  const DWORD g = DWORD(RoundComponent(HueToChannel(p, q, h) * 255));
  const DWORD b = DWORD(RoundComponent(HueToChannel(p, q, h - 1.0 / 3) * 255));
  return 0xFF000000u | r << 16 | g << 8 | b;
}

DWORD CMemDC::UpdateHSLColor(int hue, int saturation, int luminance, DWORD color) {
  int h, s, l;
  RGBToHSL(color, h, s, l);
  // Saturation and luminance are factors in 256ths, so 128 turns 240 into 120 and 256 changes
  // nothing. The hue replaces the old one instead. A negative argument keeps the colour's own
  // component.
  if (saturation >= 0) s = saturation * s >> 8;
  if (luminance >= 0) l = luminance * l >> 8;
  if (hue >= 0) h = hue;
  return HSLToRGB(h, s < 255 ? s : 255, l < 255 ? l : 255) | (color & 0xFF000000u);
}

bool CMemDC::UpdateHSL(int hue, int saturation, int luminance, DWORD key) {
  XBITMAP* record = PixelRecord();
  if (!record) return false;
  // A positive hue is folded into 0 to 360; a negative one stays negative, so that UpdateHSLColor
  // still sees it as leaving the hue alone.
  if (hue > 0) hue %= 361;
  for (int y = 0; y < record->height; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(record->rows[y]);
    for (int x = 0; x < record->width; ++x) {
      // Pixels equal to key are skipped; the comparison covers all 32 bits, alpha included.
      if (row[x] != key) row[x] = UpdateHSLColor(hue, saturation, luminance, row[x]);
    }
  }
  return true;
}

// ---- small helpers ----

int CMemDC::IsSupportSSE() { return m_nSSE = CKivBitmap::ProbeCpuFeature(CPUFEATURE_SSE); }

// The probe runs on each call and refreshes the static flag as well as returning it.
int CMemDC::IsSupportMMX() { return m_nMMX = CKivBitmap::ProbeCpuFeature(CPUFEATURE_MMX); }

namespace {

SIZE ScreenPixelsPerInch() {
  // A null window gives the DC of the whole screen, which has to be released once both resolutions
  // are read.
  HDC screen = ::GetDC(nullptr);
  const SIZE dpi = {::GetDeviceCaps(screen, LOGPIXELSX), ::GetDeviceCaps(screen, LOGPIXELSY)};
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace

void CMemDC::HiMetricToPixel(const SIZE* himetric, SIZE* pixels) {
  if (!himetric || !pixels) return;
  const SIZE dpi = ScreenPixelsPerInch();
  // A HIMETRIC unit is 0.01 mm, so an inch has 2540 of them: 1270 units at 96 dpi are 48 pixels.
  // MulDiv multiplies in 64 bits and rounds to the nearest value.
  pixels->cx = ::MulDiv(himetric->cx, dpi.cx, 2540);
  pixels->cy = ::MulDiv(himetric->cy, dpi.cy, 2540);
}

void CMemDC::PixelToHiMetric(const SIZE* pixels, SIZE* himetric) {
  if (!pixels || !himetric) return;
  const SIZE dpi = ScreenPixelsPerInch();
  // The inverse of HiMetricToPixel: 48 pixels at 96 dpi are 1270 units. Rounding on both ways
  // means that a round trip need not be exact.
  himetric->cx = ::MulDiv(2540, pixels->cx, dpi.cx);
  himetric->cy = ::MulDiv(2540, pixels->cy, dpi.cy);
}

}  // namespace KivLib
