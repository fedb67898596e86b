// Colour conversion of the bitmap: RGB to and from HSL on the 0-240 scale, HLS on 0-255, and the
// hue, saturation and lightness shift of a whole image.
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivBitmapRows.h"

namespace KivLib {

using BitmapRows::Channel;
using BitmapRows::ForEachRow;

// Red is read at shift 0 here, the same order HSLToRGB writes. The result packs hue in degrees
// from bit 16 up, because 360 needs more than a byte, then saturation in bits 8 to 15 and
// lightness in the low byte. Channels 200, 100, 50 give hue 20, saturation 153, lightness 125.
DWORD CKivBitmap::RGBToHSL(DWORD color) {
  const int r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int l = (max + min) >> 1;
  int s = 0;
  int h = 0;
  if (max != min) {
    if (l != 0) s = l <= 128 ? (max - min) * 256 / (max + min) : (max - min) * 256 / (512 - max - min);
    if (r == max) {
      h = 60 * (g - b) / (max - min);
    } else if (g == max) {
      h = 120 + 60 * (b - r) / (max - min);
    } else {
      h = 240 + 60 * (r - g) / (max - min);
    }
    if (h < 0) h += 360;
    if (h > 360) h = 360;
  }
  // A full-range colour such as 255, 0, 0 computes 256, which would spill into the hue bits when
  // packed.
  if (s > 255) s = 255;
  return DWORD(h) << 16 | DWORD(s) << 8 | DWORD(l);
}

DWORD CKivBitmap::HSLToRGB(WORD hue, WORD saturation, WORD lightness) {
  const int L = lightness;
  const int S = saturation;
  auto clamp = [](int v) { return DWORD(v < 0 ? 0 : v > 255 ? 255 : v); };
  if (S == 0) return clamp(L) | clamp(L) << 8 | clamp(L) << 16;
  // k is half the distance between the strongest and weakest channel, so channels run from L - k
  // to L + k. Hue 20, saturation 153, lightness 125 give k = 74 and channels 199, 100, 51.
  const int k = L >= 128 ? S - (S * L >> 8) : S * L >> 8;
  auto channel = [&](int v) {
    if (v < 0) v += 360;
    if (v > 360) v -= 360;
    if (v < 60) return clamp(L - k + k * 2 * v * 6 / 360);
    if (v < 180) return clamp(L + k);
    if (v < 240) return clamp(L - k + k * 2 * (240 - v) * 6 / 360);
    return clamp(L - k);
  };
  return channel(hue + 120) | channel(hue) << 8 | channel(hue - 120) << 16;
}

DWORD CKivBitmap::HSLToRGB(DWORD hsl) {
  return HSLToRGB(WORD(hsl >> 16), WORD((hsl >> 8) & 0xFF), WORD(hsl & 0xFF));
}

// A negative argument leaves its component alone. Hue replaces the pixel's hue, while saturation
// and lightness are factors over 256, so 256 changes nothing and 128 halves. Pixels equal to key
// in all 32 bits are skipped.
bool CKivBitmap::UpdateBitmapHSL(int hue, int saturation, int lightness, DWORD key) {
  if (!HasPixels()) return false;
  if (hue > 360) hue %= 361;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (p[i] == key) continue;
      const DWORD hsl = RGBToHSL(p[i]);
      int h = int(hsl >> 16), s = int((hsl >> 8) & 0xFF), l = int(hsl & 0xFF);
      if (hue >= 0) h = hue;
      if (saturation >= 0) s = saturation * s >> 8 > 255 ? 255 : saturation * s >> 8;
      if (lightness >= 0) l = lightness * l >> 8 > 255 ? 255 : lightness * l >> 8;
      p[i] = (HSLToRGB(WORD(h), WORD(s), WORD(l)) & 0x00FFFFFFu) | (p[i] & 0xFF000000u);
    }
  });
  return true;
}

// All three results use a 0 to 240 scale, and a null pointer skips its result. Red is read at
// shift 16, unlike RGBToHSL. Greys report hue 160.
void CKivBitmap::RGBToHLS(DWORD color, BYTE* hue, BYTE* lightness, BYTE* saturation) {
  const int r = Channel(color, 16), g = Channel(color, 8), b = Channel(color, 0);
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int l = ((max + min) * 16 + 17) / 34;
  int s = 0;
  int h = 160;
  if (max != min) {
    s = l <= 120 ? ((max - min) * 240 + (max + min) / 2) / (max + min)
                 : ((max - min) * 240 + (510 - max - min) / 2) / (510 - max - min);
    auto distance = [max, min](int x) { return ((max - x) * 40 + (max - min) / 2) / (max - min); };
    if (r == max) {
      h = distance(b) - distance(g);
    } else if (g == max) {
      h = 80 + distance(r) - distance(b);
    } else {
      h = 160 + distance(g) - distance(r);
    }
    if (h < 0) h += 240;
    if (h > 240) h -= 240;
  }
  if (hue) *hue = BYTE(h);
  if (lightness) *lightness = BYTE(l);
  if (saturation) *saturation = BYTE(s);
}

WORD CKivBitmap::HueToRGB(WORD lo, WORD hi, WORD hue) {
  // For a hue below 80, HLSToRGB passes hue - 80 wrapped to a large WORD. It is still large after
  // this subtraction and ends at the last return, the same lo that hues from 160 to 240 get.
  if (hue > 240) hue = WORD(hue - 240);
  const int l = lo, h = hi;
  if (hue < 40) return WORD(l + ((h - l) * hue + 20) / 40);
  if (hue < 120) return hi;
  if (hue < 160) return WORD(l + ((h - l) * (160 - hue) + 20) / 40);
  return lo;
}

DWORD CKivBitmap::HLSToRGB(WORD hue, WORD lightness, WORD saturation) {
  const int L = lightness;
  const int S = saturation;
  if (S == 0) {
    const DWORD grey = DWORD((L * 17) >> 4) & 0xFF;
    return grey << 16 | grey << 8 | grey;
  }
  const int hi = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
  const int lo = 2 * L - hi;
  // Multiplying by 17/16 takes the 0 to 240 scale to 0 to 255, and the 8 rounds: 240 becomes 255.
  auto channel = [&](WORD h) { return DWORD((HueToRGB(WORD(lo), WORD(hi), h) * 17 + 8) >> 4) & 0xFF; };
  return channel(WORD(hue + 80)) << 16 | channel(hue) << 8 | channel(WORD(hue - 80));
}

}  // namespace KivLib
