// How a panel paints: its own background, then its layout children, its float children and its
// bars, each clipped to the panel; the back-status background; and the partial repaint of one
// child's area, bottom-up through the ancestors and then what lies above it.
#include <initializer_list>

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "pixel/core/RoundCorners.h"

namespace KivLib {

namespace {

CControlUI* ChildAt(const CKivPtrArray& list, int index) {
  return static_cast<CControlUI*>(list.GetAt(index));
}

// Rectangles that only share an edge do not meet, and out is then set to empty.
bool Meets(const RECT& a, const RECT& b, RECT& out) { return ::IntersectRect(&out, &a, &b) != 0; }

// Moves rc into the caller's painting coordinates: with origin x 100, a left edge of 120 becomes
// 20. A null origin leaves it as it is.
RECT Translated(RECT rc, const POINT* origin) {
  if (origin) ::OffsetRect(&rc, -origin->x, -origin->y);
  return rc;
}

// Paints the visible children of list that meet test, each with paint, stopping before stop (the
// whole list when stop is null); the child at lastIndex waits for the end so that it lies on top.
template <class DC>
void PaintInOrder(const CKivPtrArray& list, DC dc, const RECT& test, const RECT& paint, bool flag,
                  const POINT* origin, int lastIndex, CControlUI* stop, int first = 0) {
  CControlUI* last = nullptr;
  for (int i = first; i < list.GetSize(); ++i) {
    CControlUI* child = ChildAt(list, i);
    if (child == stop) break;
    RECT meet;
    if (!child->IsVisible() || !Meets(child->GetRect(origin), test, meet)) continue;
    // The child is held back only if the loop reaches it, so it must lie at or after first and
    // before stop, be visible and meet test. A negative lastIndex matches no child.
    if (i == lastIndex) {
      last = child;
      continue;
    }
    child->Paint(dc, paint, flag, origin);
  }
  if (last) last->Paint(dc, paint, flag, origin);
}

// Paints the visible children of list from first on that meet rect, each with the intersection.
void PaintEachMeeting(const CKivPtrArray& list, CMemDC* dc, const RECT& rect, int first, CControlUI* stop) {
  for (int i = first; i < list.GetSize(); ++i) {
    CControlUI* child = ChildAt(list, i);
    if (child == stop) break;
    RECT meet;
    if (child->IsVisible() && Meets(child->GetRect(), rect, meet)) child->Paint(dc, meet, true, nullptr);
  }
}

}  // namespace

// ---- full paint ----

void CPanelUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return;
  // A panel with its own surface is composed there and then copied to dc. That path passes true to
  // the parts it paints, so flag has no effect on it.
  if (m_pLocalPaintDC) {
    DoLocalPaint(dc, paintRect, origin);
    return;
  }
  RECT clip;
  if (!Meets(paintRect, GetRect(origin), clip)) return;
  {
    // The block ends the life of region before the bars are painted; each bar gets its own overlap
    // with paintRect instead.
    CRenderClip region;
    CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
    CControlUI::DoPaint(dc, clip, flag, origin);
    DoLayoutControlPaint(dc, clip, flag, origin);
    DoFloatControlPaint(dc, clip, flag, origin);
  }
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    RECT meet;
    if (bar && bar->IsScrollBarShow() && Meets(bar->GetRect(origin), paintRect, meet))
      bar->Paint(dc, meet, flag, origin);
  }
}

// This variant sets no clip region and does not look at the local surface. The parts are limited
// only by the rectangle handed to them, and a shown bar gets the whole paintRect without an
// overlap test.
void CPanelUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return;
  RECT clip;
  if (!Meets(paintRect, GetRect(origin), clip)) return;
  CControlUI::DoPaint(dc, clip, flag, origin);
  DoLayoutControlPaint(dc, clip, flag, origin);
  DoFloatControlPaint(dc, clip, flag, origin);
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar && bar->IsScrollBarShow()) bar->Paint(dc, paintRect, flag, origin);
}

void CPanelUI::DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  RECT paint;
  // Layout children are confined to the client rectangle, which is narrower than the clip the
  // panel's own background was painted with when margins or bars take room.
  if (!dc || m_items.GetSize() == 0 || !Meets(rect, GetClientRect(origin), paint)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), paint, region, RGN_AND);
  PaintInOrder(m_items, dc, paint, paint, flag, origin, m_nLastPaintIndex, nullptr);
}

void CPanelUI::DoLayoutControlPaint(HDC dc, const RECT& rect, bool flag, const POINT* origin) {
  RECT paint;
  if (!dc || m_items.GetSize() == 0 || !Meets(rect, GetClientRect(origin), paint)) return;
  // The client rectangle only decides whether anything is painted here; the children receive rect
  // itself, not the overlap.
  PaintInOrder(m_items, dc, rect, rect, flag, origin, m_nLastPaintIndex, nullptr);
}

void CPanelUI::DoFloatControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  if (!dc || m_aFloatItems.GetSize() == 0) return;
  // GetFloatClientRect takes no origin, so its result is shifted by hand to be comparable with
  // child->GetRect(origin).
  const RECT area = Translated(GetFloatClientRect(), origin);
  RECT paint;
  if (Meets(rect, area, paint)) {
    CRenderClip region;
    CRenderClip::GenerateClip(dc->GetHDC(), paint, region, RGN_AND);
    for (int i = 0; i < m_aFloatItems.GetSize(); ++i) {
      CControlUI* child = ChildAt(m_aFloatItems, i);
      RECT meet;
      // Unlike the layout children, which all get the same rectangle, each float child gets only
      // its own overlap.
      if (child->IsVisible() && Meets(child->GetRect(origin), paint, meet))
        child->Paint(dc, meet, flag, origin);
    }
    return;
  }
  // A float margin can leave no room while children still stick out over it.
  for (int i = 0; i < m_aFloatItems.GetSize(); ++i) {
    CControlUI* child = ChildAt(m_aFloatItems, i);
    RECT meet, inside;
    if (child->IsVisible() && Meets(child->GetRect(origin), rect, meet) &&
        Meets(child->GetRect(origin), area, inside))
      child->Paint(dc, inside, flag, origin);
  }
}

// The float client rectangle is not consulted here; a float child is painted whenever it meets
// rect.
void CPanelUI::DoFloatControlPaint(HDC dc, const RECT& rect, bool flag, const POINT* origin) {
  if (!dc || m_aFloatItems.GetSize() == 0) return;
  for (int i = 0; i < m_aFloatItems.GetSize(); ++i) {
    CControlUI* child = ChildAt(m_aFloatItems, i);
    RECT meet;
    if (child->IsVisible() && Meets(child->GetRect(origin), rect, meet)) child->Paint(dc, rect, flag, origin);
  }
}

// ---- local paint ----

void CPanelUI::EnableLocalPaint(bool enable, HDC dc) {
  if (!enable) {
    delete m_pLocalPaintDC;
    m_pLocalPaintDC = nullptr;
    return;
  }
  // Enabling twice keeps the existing surface, so a different dc passed the second time has no
  // effect.
  if (m_pLocalPaintDC) return;
  m_pLocalPaintDC = new CMemDC;
  // The caller's dc comes first and the manager's paint DC is the fallback. With neither, Create
  // is not called, and DoLocalPaint returns early as long as the memory DC has no handle.
  if (!dc && m_pManager) dc = m_pManager->GetPaintDC();
  if (dc) m_pLocalPaintDC->Create(dc);
  // A panel already laid out would otherwise have no surface until its next layout.
  if (GetWidth() > 0 && GetHeight() > 0) m_pLocalPaintDC->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
}

void CPanelUI::DoLocalPaint(CMemDC* dc, const RECT& rect, const POINT* origin) {
  CMemDC* local = m_pLocalPaintDC;
  const RECT placed = GetRect(origin);
  RECT clip;
  if (!dc || !local || !local->GetHDC() || !Meets(rect, placed, clip)) return;
  // The surface has its origin at the panel's top-left. For a panel placed at (100, 50), a clip
  // starting at (120, 60) starts at (20, 10) on the surface.
  RECT localClip = clip;
  ::OffsetRect(&localClip, -placed.left, -placed.top);
  const int width = clip.right - clip.left;
  const int height = clip.bottom - clip.top;
  // The panel's own top-left maps it onto its surface whatever origin the caller paints with.
  const POINT own = {m_rcItem.left, m_rcItem.top};
  CKivBitmap* surface = local->GetBitmap();
  {
    CRenderClip region;
    CRenderClip::GenerateClip(local->GetHDC(), localClip, region, RGN_AND);
    // The surface outlives a paint, so the last picture would show through wherever nothing opaque
    // is painted now.
    if (surface) local->ClearBitmap(localClip);
    // The blur needs something to work on, so what the target already shows behind the panel is
    // copied in first.
    if (m_bLocalBlur)
      ::BitBlt(local->GetHDC(), localClip.left, localClip.top, width, height, dc->GetHDC(), clip.left,
               clip.top, SRCCOPY);
    // Owner drawing replaces only the panel's own background; children and bars are painted after
    // it in both cases.
    if (m_bLocalOwnerDraw)
      m_localOwnerDrawEvent(local);
    else
      CControlUI::DoPaint(local, localClip, true, &own);
    // Blurring comes after the background and before the children, so the children stay sharp. A
    // size of 0 means up to the panel's edge: with a width of 200 and a blur position of 30, the
    // area runs from 30 to 200.
    if (m_bLocalBlur && surface) {
      const RECT blur = {m_ptLocalBlurPos.x, m_ptLocalBlurPos.y,
                         m_ptLocalBlurPos.x +
                             (m_szLocalBlurSize.cx ? m_szLocalBlurSize.cx : GetWidth() - m_ptLocalBlurPos.x),
                         m_ptLocalBlurPos.y + (m_szLocalBlurSize.cy ? m_szLocalBlurSize.cy
                                                                    : GetHeight() - m_ptLocalBlurPos.y)};
      RECT area;
      if (Meets(blur, localClip, area))
        surface->Blur(UINT(area.left), UINT(area.top), UINT(area.right - area.left),
                      UINT(area.bottom - area.top), UINT(m_szLocalBlurRadius.cx),
                      UINT(m_szLocalBlurRadius.cy));
    }
    // With own as origin, a child 10 to the right of the panel's left edge is painted at x 10 on
    // the surface.
    DoLayoutControlPaint(local, localClip, true, &own);
    DoFloatControlPaint(local, localClip, true, &own);
    for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
      RECT meet;
      if (bar && bar->IsScrollBarShow() && Meets(bar->GetRect(&own), localClip, meet))
        bar->Paint(local, meet, true, &own);
    }
    // The corners are cut last so that the children and bars are cut with them, and before the
    // copy to dc.
    if (m_bLocalRound && m_uLocalRoundRadius && surface)
      RoundBitmapCorners(surface->GetXBITMAP(), m_uLocalRoundRadius, m_bRoundCorner[0], m_bRoundCorner[1],
                         m_bRoundCorner[2], m_bRoundCorner[3]);
  }
  // Without AlphaBlend in the process the blend is skipped, as the memory DC's own blends do.
  if (m_bLocalAlphaBlend)
    local->AlphaBlend(dc->GetHDC(), clip.left, clip.top, width, height, localClip.left, localClip.top, width,
                      height, m_byLocalBlendAlpha);
  else
    ::BitBlt(dc->GetHDC(), clip.left, clip.top, width, height, local->GetHDC(), localClip.left, localClip.top,
             SRCCOPY);
}

// ---- back status ----

bool CPanelUI::PaintStatusPart(CMemDC* dc, const RECT& rect, wchar_t** image, DWORD color) {
  // An image takes precedence over the color, and the result tells whether anything was painted.
  // If drawing the image fails, the color is not tried in this call; the buffer is released
  // through the pointer, which is why callers pass the member's address.
  if (!IsBufferEmpty(*image)) {
    if (DrawImage(dc->GetHDC(), *image, rect, m_rcPaint, 255)) return true;
    ReleaseBuffer(image);
    return false;
  }
  RECT fill;
  // Color 0 means that no color is set.
  if (!color || !Meets(rect, m_rcPaint, fill)) return false;
  dc->FillPixelColor(fill, color, IsAlphaBlendBackColor());
  return true;
}

void CPanelUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || !m_bBackStatus) return;
  // The focus and disabled bits are derived anew at each paint, so whatever m_uStatus held for
  // them before does not count. The pushed and hot bits are taken as they are.
  m_uStatus = IsFocused() ? (m_uStatus | UISTATE_FOCUSED) : (m_uStatus & ~UINT(UISTATE_FOCUSED));
  m_uStatus = IsEnabled() ? (m_uStatus & ~UINT(UISTATE_DISABLED)) : (m_uStatus | UISTATE_DISABLED);
  struct State {
    UINT bit;
    wchar_t** image;
    DWORD color;
  };
  // The order of the table is the priority: disabled, pushed, hot, focused.
  const State states[] = {
      {UISTATE_DISABLED, &m_pstrBackDisabledImage, GetDisabledBkColor()},
      {UISTATE_PUSHED, &m_pstrBackPushedImage, m_dwBackPushedColor},
      {UISTATE_HOT, &m_pstrBackHotImage, m_dwBackHotColor},
      {UISTATE_FOCUSED, &m_pstrBackFocusedImage, m_dwBackFocusedColor},
  };
  for (const State& state : states) {
    if (!(m_uStatus & state.bit)) continue;
    if (PaintStatusPart(dc, rect, state.image, state.color)) return;
    // Only the first set state gets a try. If it has neither image nor color, the normal
    // background follows, not the next state: a panel both pushed and hot without a pushed look is
    // painted plain, not hot.
    break;
  }
  PaintStatusPart(dc, rect, &m_pstrBackImage, GetBkColor());
}

void CPanelUI::PaintStatus(HDC, const RECT&, bool) {}

// ---- partial repaint ----

RECT CPanelUI::UpdateBounds(CControlUI* child) {
  // A null child, or the panel itself, stands for the whole panel; a real child may only repaint
  // inside the area its kind is confined to.
  if (!child || child == this) return m_rcItem;
  return child->IsFloat() ? GetFloatClientRect() : GetClientRect();
}

bool CPanelUI::GetUpdatePaintRect(RECT& rect, CControlUI* child) {
  RECT clipped;
  // Each level narrows rect in place. The ancestors are called with a null child and so clip to
  // their whole rectangle. When an ancestor returns false, rect keeps the narrowing done below it.
  if (!Meets(rect, UpdateBounds(child), clipped)) return false;
  rect = clipped;
  return m_pParent ? m_pParent->GetUpdatePaintRect(rect, nullptr) : true;
}

bool CPanelUI::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  RECT clipped;
  if (!Meets(rect, UpdateBounds(child), clipped)) return false;
  rect = clipped;
  // The climb ends at rootPanel or at a panel without a parent. Painting starts there and comes
  // back down, so each panel paints over what its parent has just painted.
  const bool top = !m_pParent || this == rootPanel;
  if (!top) {
    if (!m_pParent->UpdatePaintRect(dc, rect, this, rootPanel)) return false;
    // The parent's own surface was repainted whole, this panel with it.
    if (m_pParent->GetLocalPaintDC()) return true;
  } else {
    // Only the topmost panel clears; a clear further down would wipe out what its ancestors have
    // painted beneath.
    dc->ClearBitmap(rect);
  }
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), rect, region, RGN_AND);
  // With a surface of its own the panel cannot paint just the part below child, so it is painted
  // whole, children included.
  if (!child || child == this || m_pLocalPaintDC) {
    Paint(dc, rect, true, nullptr);
    if (child && child != this) return true;
    // When the panel itself is the target, its ancestors still have to repaint whatever lies over
    // it.
    if (m_pParent) m_pParent->DoUpdatePostPaint(dc, rect, this, rootPanel);
    return true;
  }
  // Only what lies under the child is painted here; what lies above it follows the child.
  CControlUI::DoPaint(dc, rect, true, nullptr);
  // Float children lie above all layout children, so the whole layout goes first, then the floats
  // that come before child in the list.
  if (child->IsFloat()) {
    DoLayoutControlPaint(dc, rect, true, nullptr);
    PaintEachMeeting(m_aFloatItems, dc, rect, 0, child);
    return true;
  }
  RECT paint;
  if (!Meets(rect, GetClientRect(), paint)) return true;
  // With a child held back for the end, list order is not stacking order, so there is no stop and
  // all layout children meeting the area are painted, child included.
  PaintInOrder(m_items, dc, paint, paint, true, nullptr, m_nLastPaintIndex,
               m_nLastPaintIndex >= 0 ? nullptr : child);
  return true;
}

bool CPanelUI::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  // Later entries in the float list cover earlier ones, so painting resumes right after child. A
  // child that is not in the list gives -1 and nothing is repainted.
  if (child && child->IsFloat()) {
    const int index = m_aFloatItems.Find(child);
    if (index >= 0) PaintEachMeeting(m_aFloatItems, dc, rect, index + 1, nullptr);
  } else if (child) {
    RECT paint;
    const int index = m_items.Find(child);
    // Only the children of a plain panel overlap, so only there do later siblings cover the child.
    if (IsClassID(UICLASSID_PANEL) && index >= 0 && Meets(rect, GetClientRect(), paint))
      PaintInOrder(m_items, dc, paint, paint, true, nullptr, m_nLastPaintIndex, nullptr, index + 1);
    // Floats cover any layout child, whatever the panel's class.
    DoFloatControlPaint(dc, rect, true, nullptr);
  }
  // Bars and then the border lie over the content, so they are painted again after it, even when
  // child is null.
  for (CScrollBarUI* bar : {m_pHorizontalScrollBar, m_pVerticalScrollBar})
    if (bar && bar->IsScrollBarShow()) bar->Paint(dc, rect, true, nullptr);
  DoPaintBorder(dc, rect, true, nullptr);
  // Going up with this panel as the child repaints what covers it at each level; rootPanel is the
  // last one to do so.
  if (m_pParent && this != rootPanel) m_pParent->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

}  // namespace KivLib
