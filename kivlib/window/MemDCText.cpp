// The memory DC's text. GDI writes alpha 0, so text for a premultiplied surface is drawn white on
// black into a temporary surface, whose blue byte then serves as coverage: each pixel is coloured
// by it and the result is alpha-blended onto the surface. One GDI pass thus serves any colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kivlib/core/KivGeometry.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Text in the given colours on an opaque background, on a temporary surface whose state no one
// reads afterwards.
void PrepareOpaqueText(HDC dc, COLORREF text, COLORREF background) {
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, background);
  ::SetTextColor(dc, text);
}

// Coverage (the blue byte of white-on-black text) into the colour premultiplied by it, for the
// columns [from, to).
void ColourByCoverage(XBITMAP* record, int from, int to, DWORD color) {
  ::GdiFlush();
  const DWORD r = color >> 16 & 0xFF, g = color >> 8 & 0xFF, b = color & 0xFF;
  for (int y = 0; y < record->height; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(record->rows[y]);
    for (int x = from; x < to; ++x) {
      if (row[x] == 0) continue;
      const DWORD a = row[x] & 0xFF;
      row[x] = a << 24 | (r * a >> 8) << 16 | (g * a >> 8) << 8 | (b * a >> 8);
    }
  }
}

// The selection background written by GDI (alpha 0) becomes the full ARGB value; any other ink
// gets the given alpha.
void MarkSelection(XBITMAP* record, int from, int to, DWORD selBack, DWORD inkAlpha) {
  ::GdiFlush();
  const DWORD written = selBack & 0x00FFFFFFu;
  for (int y = 0; y < record->height; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(record->rows[y]);
    for (int x = from; x < to; ++x) {
      if (row[x] == written) {
        row[x] = selBack;
      } else if (row[x] != 0) {
        row[x] = (row[x] & 0x00FFFFFFu) | inkAlpha << 24;
      }
    }
  }
}

// DrawTextExW may write into its text with DT_MODIFYSTRING; the callers' texts are read-only.
int DrawTextExReadOnly(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format,
                       DRAWTEXTPARAMS* params) {
  return ::DrawTextExW(dc, const_cast<wchar_t*>(text), length, rect, format & ~UINT(DT_MODIFYSTRING), params);
}

}  // namespace

// ---- passes into a temporary surface ----

bool CMemDC::DrawAlphaText(const wchar_t* text, int length, DWORD color, CKivFont* font, UINT format) {
  if (!text || !font) return false;
  {
    CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
    PrepareOpaqueText(m_hDC, kWhite, 0);
    RECT area = GetRect();
    ::DrawTextW(m_hDC, text, length, &area, format | DT_NOPREFIX);
  }
  if (XBITMAP* record = PixelRecord()) ColourByCoverage(record, 0, record->width, color);
  return true;
}

bool CMemDC::DrawAlphaSelText(const wchar_t* text, int length, DWORD color, DWORD selColor, DWORD selBack,
                              int startX, int endX, CKivFont* font, UINT format) {
  if (!text || !font) return false;
  {
    CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
    RECT area = GetRect();
    const RECT columns = {startX, 0, endX, LONG(m_nHeight)};
    {
      CRenderClip outside;
      CRenderClip::GenerateClip(m_hDC, columns, outside, RGN_XOR);
      PrepareOpaqueText(m_hDC, kWhite, 0);
      ::DrawTextW(m_hDC, text, length, &area, format | DT_NOPREFIX);
    }
    CRenderClip inside;
    CRenderClip::GenerateClip(m_hDC, columns, inside, RGN_AND);
    PrepareOpaqueText(m_hDC, kWhite, ArgbToColorRef(selBack));
    ::DrawTextW(m_hDC, text, length, &area, format | DT_NOPREFIX);
  }
  XBITMAP* record = PixelRecord();
  if (!record) return false;
  // The pixel passes stay on the surface whatever span scrolled edit boxes pass, and take the
  // span in either order, as the clip region does.
  const int width = record->width;
  const int start = std::clamp(std::min(startX, endX), 0, width);
  const int end = std::clamp(std::max(startX, endX), 0, width);
  if (start != 0) ColourByCoverage(record, 0, start, color);
  if (end < width) ColourByCoverage(record, end, width, color);
  MarkSelection(record, start, end, selBack, selColor & 0xFF);
  return true;
}

bool CMemDC::DrawAlphaAllSelText(const wchar_t* text, int length, DWORD color, CKivFont* font, UINT format,
                                 DWORD selBack) {
  if (!text || !font) return false;
  {
    CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
    PrepareOpaqueText(m_hDC, ArgbToColorRef(color), ArgbToColorRef(selBack));
    RECT area = GetRect();
    ::DrawTextW(m_hDC, text, length, &area, format | DT_NOPREFIX);
  }
  if (XBITMAP* record = PixelRecord()) MarkSelection(record, 0, record->width, selBack, 0xFF);
  return true;
}

bool CMemDC::DrawAlphaLineText(const wchar_t* text, int length, UINT top, DWORD color, CKivFont* font,
                               UINT format, DRAWTEXTPARAMS* params) {
  if (!text || !font) return false;
  {
    CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
    PrepareOpaqueText(m_hDC, kWhite, 0);
    RECT area = {0, LONG(std::min<UINT>(top, INT32_MAX)), LONG(m_nWidth), LONG(m_nHeight)};
    DrawTextExReadOnly(m_hDC, text, length, &area, format | DT_NOPREFIX, params);
  }
  if (XBITMAP* record = PixelRecord()) ColourByCoverage(record, 0, record->width, color);
  return true;
}

bool CMemDC::DrawAlphaLineAllSelText(const wchar_t* text, int length, UINT top, DWORD color, CKivFont* font,
                                     UINT format, DWORD selBack, DRAWTEXTPARAMS* params) {
  if (!text || !font) return false;
  {
    CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
    PrepareOpaqueText(m_hDC, ArgbToColorRef(color), ArgbToColorRef(selBack));
    RECT area = {0, LONG(std::min<UINT>(top, INT32_MAX)), LONG(m_nWidth), LONG(m_nHeight)};
    DrawTextExReadOnly(m_hDC, text, length, &area, format | DT_NOPREFIX, params);
  }
  if (XBITMAP* record = PixelRecord()) MarkSelection(record, 0, record->width, selBack, 0xFF);
  return true;
}

// ---- text onto this surface ----

namespace {

// The common frame of the text operations that render into a surface of rect's size: the checks,
// the temporary surface, the pass, and the blend of the visible part. The temporary surface is
// read at the visible area's place in rect, moved by the offsets and kept inside the surface.
template <typename Pass>
bool DrawThroughRectSurface(CMemDC& target, const RECT& rect, const RECT& clip, const wchar_t* text,
                            int length, CKivFont* font, UINT offsetX, UINT offsetY, BYTE alpha, Pass pass) {
  CKivRect visible;
  if (!text || !font || length == 0 || !::IntersectRect(&visible, &clip, &rect)) return false;
  const CKivRect box(rect);
  CMemDC surface;
  if (!surface.Create(target, UINT(box.Width()), UINT(box.Height())) || !surface.GetBits()) return false;
  surface.ClearBitmap();
  pass(surface);
  const int64_t sx = int64_t(visible.left) - rect.left + offsetX;
  const int64_t sy = int64_t(visible.top) - rect.top + offsetY;
  const int64_t cx = std::min<int64_t>(visible.Width(), box.Width() - sx);
  const int64_t cy = std::min<int64_t>(visible.Height(), box.Height() - sy);
  if (cx > 0 && cy > 0) {
    CMemDC::AlphaBlend(target, visible.left, visible.top, int(cx), int(cy), surface, int(sx), int(sy),
                       int(cx), int(cy), alpha);
  }
  return true;
}

}  // namespace

namespace {

// A window repaints the same texts again and again (a month grid's days, a clock's labels, a
// menu's rows), and each costs a GDI measure, a DIB section and a GDI draw. So the coloured text
// of the latest texts is kept, as pixels, under everything it depends on: the text, the font's
// description (not its handle, which a new font may reuse), the colour, the format and the size of
// the layout rectangle. The text box's place in that rectangle does not depend on where the
// rectangle lies.
struct tagTEXTRUN {
  RECT box;  // the text box, relative to the layout rectangle's top-left corner
  std::vector<DWORD> pixels;
  uint64_t lastUse;
};

constexpr size_t kTextRunLimit = 512;
constexpr size_t kTextRunPixelLimit = 1u << 19;  // 2 MB of pixels

class CTextRunCache {
 public:
  static CTextRunCache& Instance() {
    static CTextRunCache cache;
    return cache;
  }
  std::mutex lock;

  static std::wstring Key(const wchar_t* text, int length, const LOGFONTW& font, DWORD color, UINT format,
                          int width, int height) {
    const DWORD fields[] = {color & 0x00FFFFFFu, format, DWORD(width), DWORD(height)};
    const size_t head = (sizeof(fields) + sizeof(font)) / sizeof(wchar_t);
    std::wstring key(head, L'\0');
    std::memcpy(&key[0], fields, sizeof(fields));
    std::memcpy(reinterpret_cast<char*>(&key[0]) + sizeof(fields), &font, sizeof(font));
    key.append(text, length < 0 ? wcslen(text) : size_t(length));
    return key;
  }
  tagTEXTRUN* Find(const std::wstring& key) {
    const auto found = m_runs.find(key);
    if (found == m_runs.end()) return nullptr;
    found->second.lastUse = ++m_clock;
    return &found->second;
  }
  tagTEXTRUN* Add(const std::wstring& key, tagTEXTRUN run) {
    while (!m_runs.empty() &&
           (m_runs.size() >= kTextRunLimit || m_pixels + run.pixels.size() > kTextRunPixelLimit))
      DropOldest();
    run.lastUse = ++m_clock;
    m_pixels += run.pixels.size();
    return &(m_runs[key] = std::move(run));
  }
  // A surface to blend a run from, at least of the run's size; one for all runs.
  CMemDC* Scratch(HDC like, int width, int height) {
    if (!m_scratch.GetHDC() && !m_scratch.Create(like)) return nullptr;
    if (width > int(m_scratch.GetWidth()) || height > int(m_scratch.GetHeight()))
      m_scratch.ResizeBitmap(UINT(std::max(width, int(m_scratch.GetWidth()))),
                             UINT(std::max(height, int(m_scratch.GetHeight()))));
    return m_scratch.GetBits() ? &m_scratch : nullptr;
  }

 private:
  void DropOldest() {
    auto oldest = m_runs.begin();
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    m_pixels -= oldest->second.pixels.size();
    m_runs.erase(oldest);
  }
  std::unordered_map<std::wstring, tagTEXTRUN> m_runs;
  size_t m_pixels = 0;
  uint64_t m_clock = 0;
  CMemDC m_scratch;
};

// The box the coloured-text pass fills when it draws into rect: measured, then placed by the
// format's alignment.
CKivRect PlaceTextBox(HDC surface, const RECT& rect, const wchar_t* text, int length, CKivFont* font,
                      UINT format) {
  CKivRect m = rect;
  {
    CGdiSelection selection(surface, font->GetHFONT(surface));
    ::DrawTextW(surface, text, length, &m, (format & ~UINT(DT_BOTTOM)) | DT_NOPREFIX | DT_CALCRECT);
  }
  const int textWidth = m.Width();
  const int textHeight = m.Height();
  // With DT_VCENTER the measured bottom already holds the centring offset, the top does not.
  if (format & DT_VCENTER) {
    if (m.bottom < rect.bottom) m.top += rect.bottom - m.bottom - 1;
  } else if (format & DT_BOTTOM) {
    m.bottom = rect.bottom;
    m.top = rect.bottom - textHeight;
  }
  if (format & DT_CENTER) {
    ::OffsetRect(&m, (CKivRect(rect).Width() - textWidth) / 2, 0);
  } else if (format & DT_RIGHT) {
    m.right = rect.right;
    m.left = rect.right - textWidth;
  }
  return m;
}

}  // namespace

bool CMemDC::DrawAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, DWORD color,
                           CKivFont* font, UINT format) {
  CKivRect visible;
  if (!text || !font || length == 0 || !::IntersectRect(&visible, &clip, &rect)) return false;
  LOGFONTW description = {};
  const HFONT hfont = font->GetHFONT(m_hDC);
  if (!hfont || !::GetObjectW(hfont, sizeof(description), &description)) return false;
  const CKivRect area(rect);
  CTextRunCache& cache = CTextRunCache::Instance();
  std::lock_guard<std::mutex> hold(cache.lock);
  const std::wstring key =
      CTextRunCache::Key(text, length, description, color, format, area.Width(), area.Height());
  tagTEXTRUN* run = cache.Find(key);
  if (!run) {
    CMemDC surface;
    if (!surface.Create(m_hDC)) return false;
    const CKivRect box = PlaceTextBox(surface, rect, text, length, font, format);
    tagTEXTRUN fresh;
    fresh.box = box;
    ::OffsetRect(&fresh.box, -rect.left, -rect.top);
    if (box.Width() > 0 && box.Height() > 0) {
      surface.ResizeBitmap(UINT(box.Width()), UINT(box.Height()));
      if (!surface.GetBits()) return false;
      surface.DrawAlphaText(text, length, color, font, format);
      const DWORD* bits = reinterpret_cast<const DWORD*>(surface.GetBits());
      fresh.pixels.assign(bits, bits + size_t(box.Width()) * size_t(box.Height()));
    }
    run = cache.Add(key, std::move(fresh));
  }
  CKivRect m = run->box;
  ::OffsetRect(&m, rect.left, rect.top);
  if (run->pixels.empty() || !::IntersectRect(&visible, &visible, &m)) return false;
  CMemDC* scratch = cache.Scratch(m_hDC, m.Width(), m.Height());
  if (!scratch) return false;
  // The run's rows go to the scratch surface's top-left corner, whose rows are longer.
  XBITMAP* record = scratch->PixelRecord();
  if (!record) return false;
  for (int y = 0; y < m.Height(); ++y)
    std::memcpy(record->rows[y], &run->pixels[size_t(y) * size_t(m.Width())], size_t(m.Width()) * 4);
  AlphaBlend(m_hDC, visible.left, visible.top, visible.Width(), visible.Height(), *scratch,
             visible.left - m.left, visible.top - m.top, visible.Width(), visible.Height(),
             BYTE(color >> 24));
  return true;
}

bool CMemDC::DrawAlphaSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                              DWORD color, DWORD selColor, DWORD selBack, int startX, int endX,
                              CKivFont* font, UINT format) {
  return DrawThroughRectSurface(
      *this, rect, clip, text, length, font, 0, 0, BYTE(color >> 24), [&](CMemDC& s) {
        s.DrawAlphaSelText(text, length, color, selColor, selBack, startX, endX, font, format);
      });
}

bool CMemDC::DrawAlphaAllSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                                 DWORD color, CKivFont* font, UINT format, DWORD selBack) {
  return DrawThroughRectSurface(
      *this, rect, clip, text, length, font, 0, 0, BYTE(color >> 24),
      [&](CMemDC& s) { s.DrawAlphaAllSelText(text, length, color, font, format, selBack); });
}

bool CMemDC::DrawAlphaLineText(const RECT& rect, const RECT& clip, const wchar_t* text, int length, UINT top,
                               DWORD color, CKivFont* font, UINT format, UINT offsetX, UINT offsetY,
                               DRAWTEXTPARAMS* params) {
  return DrawThroughRectSurface(
      *this, rect, clip, text, length, font, offsetX, offsetY, BYTE(color >> 24),
      [&](CMemDC& s) { s.DrawAlphaLineText(text, length, top, color, font, format, params); });
}

bool CMemDC::DrawAlphaLineAllSelText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                                     UINT top, DWORD color, CKivFont* font, UINT format, DWORD selBack,
                                     UINT offsetX, UINT offsetY, DRAWTEXTPARAMS* params) {
  return DrawThroughRectSurface(*this, rect, clip, text, length, font, offsetX, offsetY, 255, [&](CMemDC& s) {
    s.DrawAlphaLineAllSelText(text, length, top, color, font, format, selBack, params);
  });
}

void CMemDC::DrawNormalText(RECT& rect, const wchar_t* text, DWORD color, CKivFont* font, UINT format) {
  if (!text || !*text || !font || !m_hDC) return;
  CGdiSelection selection(m_hDC, font->GetHFONT(m_hDC));
  if (format & DT_CALCRECT) {
    ::DrawTextW(m_hDC, text, -1, &rect, format | DT_NOPREFIX);
    return;
  }
  const int mode = ::SetBkMode(m_hDC, TRANSPARENT);
  ::SetTextColor(m_hDC, ArgbToColorRef(color));
  ::DrawTextW(m_hDC, text, -1, &rect, format | DT_NOPREFIX);
  ::SetBkMode(m_hDC, mode);
}

// ---- measuring and rotation ----

SIZE CMemDC::MeasureText(const wchar_t* text, int length, HFONT font, UINT format) {
  RECT rect = {0, 0, 9999, 9999};
  return MeasureText(text, length, rect, font, format);
}

SIZE CMemDC::MeasureText(const wchar_t* text, int length, RECT& rect, HFONT font, UINT format) {
  if (!text) return SIZE{0, 0};
  CGdiSelection selection(m_hDC, font);
  ::DrawTextW(m_hDC, text, length, &rect, format | DT_CALCRECT | DT_NOPREFIX);
  return SIZE{rect.right, rect.bottom};
}

SIZE CMemDC::MeasureText(const wchar_t* text, int length, RECT& rect, HFONT font, UINT format, float degrees,
                         RECT* rotated) {
  SIZE size = MeasureText(text, length, rect, font, format);
  if (degrees == 0) return size;
  RECT box = {rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
  POINT origin = {0, 0};
  const RECT turned = RotationRect(box, origin, degrees);
  size = {turned.right - turned.left, turned.bottom - turned.top};
  if (rotated) *rotated = turned;
  return size;
}

POINT CMemDC::RotationPoint(POINT& centre, POINT& point, float degrees) {
  // Float throughout; the stores round away the x87 unit's extra precision, without which a
  // quarter turn of (10, 0) would land on (0, -9).
  volatile float angle = -degrees * 3.14159265358979f / 180.0f;
  volatile float c = std::cos(float(angle));
  volatile float s = std::sin(float(angle));
  const float dx = float(int64_t(point.x) - centre.x);
  const float dy = float(int64_t(point.y) - centre.y);
  volatile float x = float(centre.x) + c * dx - s * dy;
  volatile float y = float(centre.y) + c * dy + s * dx;
  return POINT{TruncateToLong(x), TruncateToLong(y)};
}

RECT CMemDC::RotationRect(RECT& rect, POINT& centre, float degrees) {
  POINT corners[4] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
  RECT box = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const POINT p = RotationPoint(centre, corners[i], degrees);
    if (i == 0) {
      box = {p.x, p.y, p.x, p.y};
      continue;
    }
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

// ---- paged layout ----

namespace {

// A line's characters without the newline that ended it.
int DrawnCount(const wchar_t* line, int count) {
  if (count > 0 && line[count - 1] == L'\n') --count;
  if (count > 0 && line[count - 1] == L'\r') --count;
  return count;
}

}  // namespace

int CMemDC::DrawTextExW(HDC dc, const wchar_t* text, int length, CKivRect rect, int lineSpacing,
                        bool measureOnly, bool paged, int areaHeight, int pageToDraw, int* pages) {
  if (!text || length <= 0) return 0;
  if (pages) *pages = 1;
  const int areaWidth = rect.right - rect.left;
  const int areaBottom = rect.top + areaHeight;
  const UINT measure = measureOnly ? DT_CALCRECT : 0;
  const UINT lineFormat = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | measure;
  int used = 0;
  int y = rect.top;
  int page = 1;
  int previousFit = 0;
  const wchar_t* rest = text;
  int remaining = length;
  while (remaining > 0) {
    int fit = 0;
    SIZE extent = {0, 0};
    ::GetTextExtentExPointW(dc, rest, remaining, areaWidth, &fit, nullptr, &extent);
    // Every line takes at least one character, so that an area too narrow for any still ends.
    fit = std::clamp(fit, 1, remaining);
    for (int i = 0; i + 1 < fit; ++i) {
      if (rest[i] == L'\n') {
        fit = i + 1;
        break;
      }
    }
    const int cy = extent.cy;
    RECT line = {rect.left, y, rect.right, y + cy + lineSpacing};
    const bool more = remaining > fit;
    const bool lastThatFits = y + cy > areaBottom || (more && y + 2 * cy + lineSpacing > areaBottom);
    // The last line shows an ellipsis; on a line as long as the one before it, the ellipsis may
    // take one more character's place.
    const bool longer = fit >= previousFit;
    const int ellipsisCount = longer ? std::min(fit + 1, remaining) : fit;
    const UINT ellipsisFormat =
        (longer ? DT_NOPREFIX : 0) | DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | measure;
    if (!lastThatFits) {
      const UINT centred = rest == text && !more ? DT_CENTER : 0;
      if (!paged || measureOnly || page == pageToDraw) {
        ::DrawTextW(dc, rest, DrawnCount(rest, fit), &line, lineFormat | centred);
      }
      y += cy + lineSpacing;
    } else if (!paged || (measureOnly && !pages)) {
      ::DrawTextW(dc, rest, ellipsisCount, &line, ellipsisFormat);
      return used;
    } else if (measureOnly) {
      ::DrawTextW(dc, rest, ellipsisCount, &line, ellipsisFormat);
      ++*pages;
      y = rect.top;
    } else {
      if (page == pageToDraw) ::DrawTextW(dc, rest, DrawnCount(rest, fit), &line, lineFormat);
      ++page;
      y = rect.top;
    }
    used += cy + lineSpacing;
    previousFit = fit;
    rest += fit;
    remaining -= fit;
  }
  return used;
}

}  // namespace KivLib
