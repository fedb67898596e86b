/*
 * Clips a DC to a rectangle, polygon or rounded shape and undoes it on destruction. Each Generate
 * call first runs Begin, which records the DC and makes two owned regions, the saved clip box and
 * the new shape; the UseOldClip pair then switches the DC between them. The DC must outlive the
 * object, since the destructor selects into it.
 */
#include "kivlib/window/RenderClip.h"

#include <climits>

namespace KivLib {

CRenderClip::CRenderClip() : m_rcItem{0, 0, 0, 0}, m_hDC(nullptr), m_hRgn(nullptr), m_hOldRgn(nullptr) {}

CRenderClip::~CRenderClip() {
  // SelectClipRgn copies the region, so both handles can be deleted straight after.
  if (m_hDC) ::SelectClipRgn(m_hDC, m_hOldRgn);
  if (m_hOldRgn) ::DeleteObject(m_hOldRgn);
  if (m_hRgn) ::DeleteObject(m_hRgn);
}

void CRenderClip::Begin(HDC dc, const RECT& rc) {
  if (m_hOldRgn) ::DeleteObject(m_hOldRgn);
  if (m_hRgn) ::DeleteObject(m_hRgn);
  RECT box = {0, 0, 0, 0};
  ::GetClipBox(dc, &box);
  m_hOldRgn = ::CreateRectRgnIndirect(&box);
  m_hRgn = ::CreateRectRgnIndirect(&rc);
  m_rcItem = rc;
  m_hDC = dc;
}

void CRenderClip::GenerateClip(HDC dc, RECT rc, CRenderClip& clip, int mode) {
  clip.Begin(dc, rc);
  ::ExtSelectClipRgn(dc, clip.m_hRgn, mode);
}

void CRenderClip::GenerateClip(HDC dc, RECT rc, POINT* points, UINT count, CRenderClip& clip, int mode) {
  clip.Begin(dc, rc);
  HRGN polygon = points && count > 0
                     ? ::CreatePolygonRgn(points, int(count > INT_MAX ? INT_MAX : count), ALTERNATE)
                     : nullptr;
  // The polygon is the first operand, so RGN_DIFF keeps the polygon without the rectangle. With no
  // polygon, the plain rectangle is used.
  if (polygon) {
    ::CombineRgn(clip.m_hRgn, polygon, clip.m_hRgn, mode);
    ::DeleteObject(polygon);
  }
  ::ExtSelectClipRgn(dc, clip.m_hRgn, RGN_AND);
}

void CRenderClip::GenerateRoundClip(HDC dc, RECT rc, RECT round, int width, int height, CRenderClip& clip) {
  clip.Begin(dc, rc);
  HRGN rounded =
      ::CreateRoundRectRgn(round.left, round.top, round.right + 1, round.bottom + 1, width, height);
  if (rounded) {
    ::CombineRgn(clip.m_hRgn, clip.m_hRgn, rounded, RGN_AND);
    ::DeleteObject(rounded);
  }
  ::ExtSelectClipRgn(dc, clip.m_hRgn, RGN_AND);
}

void CRenderClip::UseOldClipBegin(HDC dc, CRenderClip& clip) { ::SelectClipRgn(dc, clip.m_hOldRgn); }

void CRenderClip::UseOldClipEnd(HDC dc, CRenderClip& clip) { ::SelectClipRgn(dc, clip.m_hRgn); }

}  // namespace KivLib
