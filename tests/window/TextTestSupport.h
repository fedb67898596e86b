// Shared by the text tests of the memory DC and the render engine: fonts pinned by face, size and
// quality (never ClearType, whose colour fringes would make blue differ from red and green), and
// small readers of rendered surfaces. Text is checked by invariants, never against stored pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"

namespace kivtest {

// The faces the tests pin, each with the Debian package that brings it to Wine. Wine does not look
// into its own font folder here, so a font file given is added to this process by hand.
struct PinnedFace {
  const wchar_t* face;
  const char* package;
  const wchar_t* file;
  const wchar_t* text;
};

inline const PinnedFace kTahoma = {L"Tahoma", "fonts-wine", L"Z:\\usr\\share\\wine\\fonts\\tahoma.ttf",
                                   L"Kiv Wg 123"};
inline const PinnedFace kMicroHei = {L"WenQuanYi Micro Hei", "fonts-wqy-microhei", nullptr, L"日历"};

inline constexpr unsigned char kNonAntialiased = 3;
inline constexpr unsigned char kAntialiased = 4;

// A font of the face at 15 points (20 pixels, where Tahoma's own table allows grey edges) in the given
// quality, made from a LOGFONTW as the font's own Create does but with the default character set: under the
// Chinese code page the stock font's GB2312 set would make Wine trade Tahoma for a Chinese face.
inline std::unique_ptr<KivLib::CKivFont> MakePinnedFont(const PinnedFace& face, unsigned char quality) {
  if (face.file) ::AddFontResourceExW(face.file, FR_PRIVATE, nullptr);
  LOGFONTW lf = {};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  wcsncpy(lf.lfFaceName, face.face, LF_FACESIZE - 1);
  lf.lfHeight = -20;
  lf.lfWidth = 0;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = quality;
  auto font = std::make_unique<KivLib::CKivFont>();
  font->SetFontQuality(quality);
  font->Create(lf, nullptr);
  return font;
}

// Wine silently substitutes another face for a missing one; the tests would then measure the wrong
// glyphs.
inline testing::AssertionResult HasFace(KivLib::CKivFont& font, const PinnedFace& face) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ previous = ::SelectObject(dc, font.GetHFONT(dc));
  wchar_t actual[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, actual);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  if (std::wstring(actual) == face.face) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "Wine gives " << testing::PrintToString(std::wstring(actual))
                                     << " for " << testing::PrintToString(std::wstring(face.face))
                                     << "; install the Debian package " << face.package;
}

// The size DrawTextW gives the text on a memory DC with the font selected.
inline SIZE MeasureWithGdi(KivLib::CKivFont& font, const wchar_t* text, UINT format) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ previous = ::SelectObject(dc, font.GetHFONT(dc));
  RECT box = {0, 0, 9999, 9999};
  ::DrawTextW(dc, text, -1, &box, format | DT_CALCRECT | DT_NOPREFIX);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  return SIZE{box.right - box.left, box.bottom - box.top};
}

// A surface of the given size filled with one value.
struct TextSurface : KivLib::CMemDC {
  TextSurface(int width, int height, DWORD fill = 0) {
    Create(nullptr, UINT(width), UINT(height));
    GetBitmap()->FillColor(fill, false);
  }
  DWORD At(int x, int y) const { return PixelAt(*this, x, y); }
  int Width() const { return int(GetWidth()); }
  int Height() const { return int(GetHeight()); }
  std::vector<DWORD> Pixels() const {
    const DWORD* p = reinterpret_cast<const DWORD*>(GetBits());
    return std::vector<DWORD>(p, p + size_t(GetWidth()) * GetHeight());
  }
  std::vector<BYTE> Alphas() const {
    std::vector<BYTE> alphas;
    for (DWORD p : Pixels()) alphas.push_back(BYTE(p >> 24));
    return alphas;
  }
  // The bounding box of the pixels that differ from the fill; empty when there are none.
  RECT Ink(DWORD fill = 0) const {
    RECT box = {Width(), Height(), 0, 0};
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        if (At(x, y) == fill) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box.left < box.right ? box : RECT{0, 0, 0, 0};
  }
};

// Text in an opaque colour over nothing: (a, r * a >> 8, g * a >> 8, b * a >> 8) for its own a.
inline bool FollowsColourRule(DWORD pixel, DWORD color) {
  const DWORD a = pixel >> 24;
  const DWORD expected = a << 24 | ((color >> 16 & 0xFF) * a >> 8) << 16 |
                         ((color >> 8 & 0xFF) * a >> 8) << 8 | ((color & 0xFF) * a >> 8);
  return pixel == expected;
}

}  // namespace kivtest
