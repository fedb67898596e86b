// Narrows a DC's clip region for the length of a paint and puts the former clip back when it goes
// out of scope. What comes back is the former clip box, not the exact former region: a DC that had
// no clip region ends up clipped to its former clip box, and nested XOR or rounded clips lose
// their shape.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CRenderClip {
 public:
  CRenderClip();
  ~CRenderClip();
  CRenderClip(const CRenderClip&) = delete;
  CRenderClip& operator=(const CRenderClip&) = delete;

  // rc combined into the DC's clip by mode (an RGN_ code).
  static void GenerateClip(HDC dc, RECT rc, CRenderClip& clip, int mode);
  // rc combined with the polygon by mode (RGN_OR: the rectangle together with the polygon), then
  // intersected with the DC's clip.
  static void GenerateClip(HDC dc, RECT rc, POINT* points, UINT count, CRenderClip& clip, int mode);
  // rc intersected with the rounded rectangle round (ellipse width x height), whose right and
  // bottom edges stay inside.
  static void GenerateRoundClip(HDC dc, RECT rc, RECT round, int width, int height, CRenderClip& clip);
  // Paint outside the narrowed clip for a while (a border, say), then narrow it again.
  static void UseOldClipBegin(HDC dc, CRenderClip& clip);
  static void UseOldClipEnd(HDC dc, CRenderClip& clip);

 private:
  // Saves the DC's clip box and makes the rectangle region of rc; former regions are dropped.
  void Begin(HDC dc, const RECT& rc);

  RECT m_rcItem;
  HDC m_hDC;
  HRGN m_hRgn;
  HRGN m_hOldRgn;
};

}  // namespace KivLib
