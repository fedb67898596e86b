// The page container's animated change: arming at the request, starting at the next paint with
// the pages painted into a cache, one frame per timer tick with a paint between ticks, and the
// finish that reports the change.
#include "kivlib/collection/TabBaseUI.h"

#include "kivlib/window/MemDC.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/RenderClip.h"
#include "pixel/core/TransformGdi.h"

namespace KivLib {

// ---- arming ----

bool CTabBaseUI::DoAniTabItem() {
  if (m_byAniType == UITABANI_SLIDE) return DoAniSlideShowTabItem();
  if (m_byAniType == UITABANI_ROTATION) return DoAniRotationHideTabItem();
  return false;
}

bool CTabBaseUI::DoAniSlideShowTabItem() {
  m_byAniPhase = UITABANIPHASE_SHOW;
  m_bAnimating = true;
  m_bAniStarted = false;
  return true;
}

// Turns the old page away. m_nCurSel and m_nPendingSel stay as they are until
// DoFinalRotationAnimate swaps them between the halves.
bool CTabBaseUI::DoAniRotationHideTabItem() {
  m_byAniPhase = UITABANIPHASE_HIDE;
  m_bAnimating = true;
  m_bAniStarted = false;
  return true;
}

// Arms the second half once m_nCurSel names the new page. The page is shown and laid out here
// because the next DoPaint runs StartAnimate again, which paints it into the cache.
bool CTabBaseUI::DoAniRotationShowTabItem() {
  m_byAniPhase = UITABANIPHASE_SHOW;
  m_bAnimating = true;
  m_bAniStarted = false;
  ShowPage(PageAt(m_nCurSel));
  UpdateControlPos(false);
  return true;
}

// ---- running ----

void CTabBaseUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!m_bAnimating) {
    CPanelUI::DoPaint(dc, paintRect, flag, origin);
    return;
  }
  if (!m_bAniStarted) StartAnimate();
  if (m_bFramePending) DoAniPaint(dc, paintRect, true, origin);
}

bool CTabBaseUI::StartAnimate() {
  DoPrepareAniPaint();
  // The period is the whole time split over the steps: a time of 300 with 10 steps gives 30. The
  // cache is prepared first, so that no tick meets an unprepared one.
  if (m_pManager) m_pManager->SetTimer(this, UITIMERID_TABANIMATION, m_uAniTime / StepCount());
  m_bAniStarted = true;
  m_uAniCurStep = 0;
  m_bFramePending = true;
  return true;
}

// Advances only after the last frame was painted, so slow painting stretches the animation instead
// of dropping frames. With 4 steps, frames 0 to 3 are drawn and the fourth tick finishes.
bool CTabBaseUI::OnAniPaintTimer() {
  if (!m_bAniStarted || m_bFramePending) return false;
  ++m_uAniCurStep;
  if (m_uAniCurStep < StepCount()) {
    m_bFramePending = true;
    Invalidate();
    return true;
  }
  if (m_pManager) m_pManager->KillTimer(this, UITIMERID_TABANIMATION, true);
  m_uAniCurStep = 0;
  if (!m_bAniCached) ReleaseCache();
  // Cleared before DoFinalAnimate, because the end of a hide half arms the show half by setting
  // m_bAnimating again; clearing afterwards would lose that second half.
  m_bAniStarted = m_bAnimating = false;
  DoFinalAnimate();
  Invalidate();
  return true;
}

// ---- preparing ----

bool CTabBaseUI::DoPrepareAniPaint() {
  if (m_byAniType == UITABANI_SLIDE) return DoPrepareSlideAniPaint();
  if (m_byAniType == UITABANI_ROTATION) return DoPrepareRotationAniPaint();
  return false;
}

void CTabBaseUI::ReleaseCache() {
  delete m_pAniCache;
  m_pAniCache = nullptr;
}

bool CTabBaseUI::PrepareCache(UINT cx, UINT cy) {
  // A cache kept from an animation at another size would show a cut or blank image.
  if (m_pAniCache && (m_pAniCache->GetWidth() != cx || m_pAniCache->GetHeight() != cy)) ReleaseCache();
  if (!m_pAniCache) {
    m_pAniCache = new CMemDC;
    m_pAniCache->Create(m_pManager ? m_pManager->GetPaintDC() : nullptr, cx, cy);
  }
  // A kept cache still holds the pages of the last animation, so it is cleared even when its size
  // fits.
  return m_pAniCache->ClearBitmap();
}

void CTabBaseUI::PaintPageInto(const RECT& dest, POINT origin) {
  DoLayoutControlPaint(m_pAniCache, dest, true, &origin);
  DoFloatControlPaint(m_pAniCache, dest, true, &origin);
}

bool CTabBaseUI::DoPrepareSlideAniPaint() {
  const RECT own = GetRect();
  const int w = own.right - own.left;
  const int h = own.bottom - own.top;
  PrepareCache(UINT(2 * w), UINT(h));
  // Decided before the indices move. Going forward the old page takes the left half of the
  // double-width strip and the new one the right; going backward they trade places.
  const bool forward = m_nCurSel <= m_nPendingSel;
  const RECT left = {0, 0, w, h};
  const RECT right = {w, 0, 2 * w, h};
  const POINT atLeft = {own.left, own.top};
  // The origin is the control coordinate that falls on cache x 0. With own.left 100 and w 300 it
  // is -200, so the page's left edge lands at 300, the start of the right half.
  const POINT atRight = {own.left - w, own.top};
  PaintPageInto(forward ? left : right, forward ? atLeft : atRight);
  // The old page is hidden once painted, or it would be painted into the new page's half as well.
  if (CControlUI* old = PageAt(m_nCurSel)) old->SetVisible(false);
  m_nPrevSel = m_nCurSel;
  m_nCurSel = m_nPendingSel;
  m_nPendingSel = -1;
  ShowPage(PageAt(m_nCurSel));
  UpdateControlPos(false);
  PaintPageInto(forward ? right : left, forward ? atRight : atLeft);
  return true;
}

bool CTabBaseUI::DoPrepareRotationAniPaint() {
  const RECT own = GetRect();
  const int w = own.right - own.left;
  const int h = own.bottom - own.top;
  PrepareCache(UINT(w), UINT(h));
  PaintPageInto({0, 0, w, h}, {own.left, own.top});
  return true;
}

// ---- frames ----

bool CTabBaseUI::DoAniPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return false;
  const RECT rc = GetRect(origin);
  RECT clip;
  // A paint that misses the control leaves m_bFramePending set, so the timer waits until the frame
  // has really been drawn.
  if (!::IntersectRect(&clip, &rc, &paintRect)) return false;
  {
    CRenderClip region;
    CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
    CControlUI::DoPaint(dc, clip, flag, origin);
    if (m_byAniType == UITABANI_SLIDE) DoSlideAniPaint(dc, rc);
    if (m_byAniType == UITABANI_ROTATION) DoRotationAniPaint(dc, rc);
    DoPaintBorder(dc, rc, flag, origin);
  }
  m_bFramePending = false;
  return true;
}

bool CTabBaseUI::DoAniPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  RECT clip;
  if (!::IntersectRect(&clip, &rc, &paintRect)) return false;
  {
    CRenderClip region;
    CRenderClip::GenerateClip(dc, clip, region, RGN_AND);
    CControlUI::DoPaint(dc, clip, flag, origin);
    if (m_byAniType == UITABANI_SLIDE) DoSlideAniPaint(dc, rc);
    if (m_byAniType == UITABANI_ROTATION) DoRotationAniPaint(dc, rc);
  }
  m_bFramePending = false;
  return true;
}

void CTabBaseUI::DoSlideAniPaint(CMemDC* dc, const RECT& rc) { DoSlideAniPaint(dc ? dc->GetHDC() : nullptr, rc); }

void CTabBaseUI::DoSlideAniPaint(HDC dc, const RECT& rc) {
  if (!dc || !m_pAniCache) return;
  const RECT own = GetRect();
  const unsigned width = unsigned(own.right - own.left);
  const unsigned stepWidth = width / StepCount();
  const bool backward = m_nCurSel < m_nPrevSel;
  // The left edge of the visible window in the strip. With width 300 and 10 steps, frame 3 shows
  // from 90 going forward and from 210 going backward. x stays within 0 to width, so the window
  // never leaves the strip.
  const int x = int(backward ? width - m_uAniCurStep * stepWidth : m_uAniCurStep * stepWidth);
  const int cx = rc.right - rc.left;
  const int cy = rc.bottom - rc.top;
  m_pAniCache->AlphaBlend(dc, rc.left, rc.top, cx, cy, x, 0, cx, cy, 255);
}

void CTabBaseUI::DoRotationAniPaint(CMemDC* dc, const RECT& rc) {
  DoRotationAniPaint(dc ? dc->GetHDC() : nullptr, rc);
}

void CTabBaseUI::DoRotationAniPaint(HDC dc, const RECT& rc) {
  if (!dc || !m_pAniCache) return;
  const unsigned steps = StepCount();
  double angle;
  // With 4 steps the hide half draws 0, 22.5, 45 and 67.5 degrees and the show half -67.5, -45,
  // -22.5 and 0. The added 1 lets the show half end flat, matching the normal paint that follows.
  if (m_byAniPhase == UITABANIPHASE_SHOW)
    angle = (1.0 - double(float(m_uAniCurStep + 1) / float(steps))) * -90.0;
  else
    angle = double(float(m_uAniCurStep) / float(steps)) * 90.0;
  Rotate3DBitmapToDC(dc, rc, m_pAniCache->GetXBITMAP(), m_pAniCache->GetWidth() * 0.5,
                     m_pAniCache->GetHeight() * 0.5, 0.0, angle, 0.0);
}

// ---- finishing ----

bool CTabBaseUI::DoFinalAnimate() {
  if (m_byAniType == UITABANI_ROTATION) return DoFinalRotationAnimate();
  if (m_byAniType == UITABANI_SLIDE) return DoFinalSlideAnimate();
  m_byAniPhase = UITABANIPHASE_IDLE;
  NotifySelectChanged();
  return true;
}

bool CTabBaseUI::DoFinalSlideAnimate() {
  m_byAniPhase = UITABANIPHASE_IDLE;
  NotifySelectChanged();
  if (CControlUI* page = PageAt(m_nCurSel)) page->SetFocus();
  return true;
}

bool CTabBaseUI::DoFinalRotationAnimate() {
  // Reached once for each half. After the hide half the selection moves and the show half is armed
  // without a report; only the end of the show half notifies and sets the focus.
  if (m_byAniPhase == UITABANIPHASE_HIDE) {
    if (CControlUI* old = PageAt(m_nCurSel)) old->SetVisible(false);
    m_nPrevSel = m_nCurSel;
    m_nCurSel = m_nPendingSel;
    m_nPendingSel = -1;
    DoAniRotationShowTabItem();
    return true;
  }
  m_byAniPhase = UITABANIPHASE_IDLE;
  NotifySelectChanged();
  if (CControlUI* page = PageAt(m_nCurSel)) page->SetFocus();
  return true;
}

}  // namespace KivLib
