// The paint manager's painting passes: the full paint that composes the cached back layer, the
// fore layer of the control tree and the caret into the alpha DC; the control, animation and caret
// updates that repaint only what changed; the paint hooks; and the layout run before painting.
#include <algorithm>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "pixel/core/Blit.h"
#include "pixel/core/RoundCorners.h"

namespace KivLib {

namespace {

const UINT kUpdateSearchFlags = UIFIND_ME_FIRST | UIFIND_VISIBLE;

// Margins count inwards on all four sides: 0,0,200,100 with margins 10,20,10,20 gives
// 10,20,190,80.
RECT Inset(const RECT& rc, const RECT& margin) {
  return {rc.left + margin.left, rc.top + margin.top, rc.right - margin.right, rc.bottom - margin.bottom};
}

// The corners pointer must lead to four flags, handed on in index order. A surface without a
// bitmap is left as it is.
void RoundSurface(CMemDC* dc, UINT radius, const bool* corners) {
  if (dc->GetXBITMAP())
    RoundBitmapCorners(dc->GetXBITMAP(), radius, corners[0], corners[1], corners[2], corners[3]);
}

// The layers are our own 32-bit premultiplied sections, so the engine blends their bits directly
// with GDI's arithmetic instead of a trip through msimg32 over the whole window. As GDI does, a
// rectangle that leaves the source is refused whole.
void BlendRect(CMemDC* target, CMemDC* source, const RECT& rc, BYTE alpha) {
  const int cx = rc.right - rc.left;
  const int cy = rc.bottom - rc.top;
  XBITMAP* to = target->GetXBITMAP();
  const XBITMAP* from = source->GetXBITMAP();
  // Without reachable rows on both sides the direct blend can't run, so GDI does the same blend at
  // the same coordinates.
  if (!to || !from || !to->rows || !from->rows) {
    CMemDC::AlphaBlend(target->GetHDC(), rc.left, rc.top, cx, cy, source->GetHDC(), rc.left, rc.top, cx, cy,
                       alpha);
    return;
  }
  const RECT whole = source->GetRect();
  RECT inside;
  // With a source 200 wide, a rectangle from 150 to 250 intersects to 150 to 200, which differs
  // from the request, so nothing is blended, not even the part that fits.
  if (cx <= 0 || cy <= 0 || !::IntersectRect(&inside, &rc, &whole) || !::EqualRect(&inside, &rc)) return;
  // What GDI drew into either section must be in its bits first.
  ::GdiFlush();
  BlendPremultipliedRect(to, rc.left, rc.top, from, rc.left, rc.top, cx, cy, alpha);
}

// A reference that begins with the at sign names a paint part of the image.
tagBMPPAINT* PaintDataFor(CKivBitmap* image, const wchar_t* reference) {
  return reference[0] == L'@' ? image->GetPaintData(reference) : image->GetPaintData();
}

// The callers tell the two failures apart: Missing counts as success with nothing to draw,
// Unloadable as a failed paint.
enum class ImageFetch { Missing, Unloadable, Ready };

// The image a reference names in the owner's resources, loaded on first use.
ImageFetch FetchImage(CKivWnd* owner, const wchar_t* reference, CKivBitmap*& image) {
  // A null owner or an owner without resources ends up as Missing, the same as an unknown
  // reference.
  CResourceManager* resources = owner ? owner->GetResourceManager() : nullptr;
  image = resources ? resources->GetImage(reference, true) : nullptr;
  if (!image) return ImageFetch::Missing;
  // Bits that are already there skip the load, so repeated paints reuse the loaded image.
  if (!image->GetBits() && !image->LoadBitmapFromResource(resources)) return ImageFetch::Unloadable;
  return ImageFetch::Ready;
}

// A layout asked for while painting comes too late for this frame, so another paint is requested,
// whose pre-paint step can run it. The result is true either way.
bool RepaintWhenLayoutPending(CPaintManager& manager) {
  if (manager.IsNeedUpdatePos()) manager.Invalidate();
  return true;
}

}  // namespace

// ---- layout ----

bool CPaintManager::OnUpdatePos() {
  // Cleared before the layout runs, so that a request raised from inside SetRect stays set for the
  // next check instead of being wiped at the end.
  m_bUpdateNeeded = false;
  CControlUI* root = GetRootControl();
  if (!m_pOwner || !root) return false;
  const RECT client = m_pOwner->GetClientRect();
  if (::IsRectEmpty(&client)) return false;
  // A marked root means the whole tree is laid out from the client rectangle, so the search for
  // single marked controls below is not needed.
  if (root->IsNeedUpdatePos()) {
    ResizePaintDC();
    root->SetRect(client);
    return true;
  }
  // Each marked control is laid out again in the rectangle it already has. The loop restarts the
  // search from the root each time and relies on SetRect clearing the mark; a control that kept it
  // would be found again without end.
  while (CControlUI* marked = root->FindControl(__FindControlFromUpdate, nullptr, kUpdateSearchFlags))
    marked->SetRect(marked->GetRect());
  return true;
}

void CPaintManager::InitLayout() {
  if (m_bUpdateNeeded) OnUpdatePos();
  // Set before the notification, so a paint triggered by a handler finds the layout done and does
  // not announce it a second time.
  m_bLayoutInited = true;
  if (CControlUI* root = GetRootControl()) SendNotify(root, UINOTIFY_LAYOUTINITED, 0, 0);
  // Handlers of the notification may have changed controls and asked for a new layout, which is
  // run here rather than left to the first paint.
  if (m_bUpdateNeeded) OnUpdatePos();
}

// ---- hooks ----

bool CPaintManager::DoPrePaint(CMemDC*, const RECT&, POINT*) {
  // Leaving here keeps m_bLayoutInited unset on a first paint. OnPaint ignores this result and
  // tests that flag instead, so the flag is what stops it from painting controls that have no
  // positions yet.
  if (m_bUpdateNeeded && !OnUpdatePos()) return false;
  if (!m_bLayoutInited) {
    m_bLayoutInited = true;
    if (CControlUI* root = GetRootControl()) SendNotify(root, UINOTIFY_LAYOUTINITED, 0, 0);
  }
  return true;
}

bool CPaintManager::DoPrePaint(HDC, const RECT&, POINT*) {
  // Unlike the memory DC form, this one announces the layout only when a pending layout has just
  // succeeded, and a failed layout does not change the result.
  if (m_bUpdateNeeded && OnUpdatePos() && !m_bLayoutInited) {
    m_bLayoutInited = true;
    if (CControlUI* root = GetRootControl()) SendNotify(root, UINOTIFY_LAYOUTINITED, 0, 0);
  }
  if (m_bFocusNeeded && m_pFocus) {
    if (CPanelUI* panel = m_pFocus->GetTabGroupPanel())
      if (CControlUI* next = panel->GetNextTabControl(m_pFocus, true)) next->SetFocus();
  }
  return true;
}

bool CPaintManager::DoFinalPaint(CMemDC*) { return RepaintWhenLayoutPending(*this); }

bool CPaintManager::DoFinalPaint(HDC) { return RepaintWhenLayoutPending(*this); }

bool CPaintManager::DrawManagerImage(CMemDC* dc, const wchar_t* reference, const RECT& target,
                                     const RECT& clip) {
  CKivBitmap* image = nullptr;
  const ImageFetch fetched = FetchImage(m_pOwner, reference, image);
  if (fetched == ImageFetch::Ready)
    image->DrawBitmap(dc->GetHDC(), target, clip, PaintDataFor(image, reference), 255);
  // A missing image still reports true, so DoPaintBack goes on and counts the layer as painted;
  // only an image that exists but can't be loaded stops it.
  return fetched != ImageFetch::Unloadable;
}

bool CPaintManager::DoPaintBack(CMemDC* dc, const RECT&, bool, POINT*) {
  // The back layer is kept between paints, and a cleared flag means its pixels are still good. The
  // flag is cleared only by a step that paints something, so a back without shadow, image or
  // colour comes through here on each paint.
  if (!m_bNeedPaintBack) return true;
  if (!dc || !dc->GetBitmap()) return false;
  dc->ClearBitmap();
  const RECT client = m_pOwner ? m_pOwner->GetClientRect() : dc->GetRect();
  // The shadow image below fills the whole client area while colour and back image stay inside the
  // margins, which leaves the shadow visible in the band around them.
  const RECT inset = Inset(client, m_rcBackMargin);
  if (!IsBufferEmpty(m_pstrBackShadowImage)) {
    if (!DrawManagerImage(dc, m_pstrBackShadowImage, client, client)) return false;
    m_bNeedPaintBack = false;
  }
  const bool hasImage = !IsBufferEmpty(m_pstrBackImage);
  // m_bFirstPaintBackImage decides the stacking: when set, the image goes down here and the colour
  // is laid over it; otherwise the colour comes first and the image covers it further down.
  if (m_bFirstPaintBackImage && hasImage) {
    if (!DrawManagerImage(dc, m_pstrBackImage, inset, inset)) return false;
    m_bNeedPaintBack = false;
  }
  // A zero colour means no fill at all. A gradient needs both a second colour and a gradient type;
  // if either is zero the fill is flat.
  if (m_dwBackColor) {
    if (m_dwBackColor2 && m_byBackGradientType)
      FillSplitGradient(dc, inset, inset, m_dwBackColor, m_dwBackColor2, m_dwBackColor3, m_byBackGradientType,
                        m_bAlphaBlendBackColor);
    else
      dc->GetBitmap()->FillColor(inset.left, inset.top, inset.right - inset.left, inset.bottom - inset.top,
                                 m_dwBackColor, m_bAlphaBlendBackColor);
    m_bNeedPaintBack = false;
  }
  if (!m_bFirstPaintBackImage && hasImage) {
    DrawManagerImage(dc, m_pstrBackImage, inset, inset);
    m_bNeedPaintBack = false;
  }
  // The colour shift and the blur work on the finished stack of shadow, colour and image. They run
  // only after the bitmap was cleared and repainted, so they don't pile up on cached pixels.
  if (m_bBackHsl) dc->UpdateHSL(m_nBackHue, m_nBackSaturation, m_nBackLuminance, m_dwBackHslMask);
  if (m_bBackBlur)
    dc->GetBitmap()->Blur(UINT(m_ptBackBlurPos.x), UINT(m_ptBackBlurPos.y), UINT(m_szBackBlurSize.cx),
                          UINT(m_szBackBlurSize.cy), UINT(m_szBackBlurRadius.cx),
                          UINT(m_szBackBlurRadius.cy));
  return true;
}

bool CPaintManager::DoPaintBack(HDC dc, const RECT&, bool, POINT*) {
  if (!m_bNeedPaintBack) return true;
  // This form draws only colour and image, with the colour always underneath; the shadow, colour
  // shift, blur and stacking flag play no part.
  const RECT inset = Inset(m_pOwner ? m_pOwner->GetClientRect() : RECT(), m_rcBackMargin);
  if (m_dwBackColor) {
    if (m_dwBackColor2 && m_byBackGradientType) {
      if (m_dwBackColor3) {
        // The plain-DC form splits at the vertical middle whatever the type.
        RECT top = inset;
        RECT bottom = inset;
        // Both halves share the middle line, so no gap opens between them: top 10 and bottom 111
        // split at 60, giving heights of 50 and 51. The second colour ends the upper half and
        // starts the lower one.
        top.bottom = bottom.top = (inset.top + inset.bottom) / 2;
        CMemDC::FillGradient(dc, top, m_dwBackColor, m_dwBackColor2, m_byBackGradientType, 8);
        CMemDC::FillGradient(dc, bottom, m_dwBackColor2, m_dwBackColor3, m_byBackGradientType, 8);
      } else {
        CMemDC::FillGradient(dc, inset, m_dwBackColor, m_dwBackColor2, m_byBackGradientType, 16);
      }
    } else {
      CMemDC::DrawColor(dc, inset, m_dwBackColor);
    }
    m_bNeedPaintBack = false;
  }
  if (IsBufferEmpty(m_pstrBackImage)) return true;
  CKivBitmap* image = nullptr;
  const ImageFetch fetched = FetchImage(m_pOwner, m_pstrBackImage, image);
  if (fetched != ImageFetch::Ready) return fetched == ImageFetch::Missing;
  image->DrawBitmap(dc, inset, inset, PaintDataFor(image, m_pstrBackImage), 255);
  m_bNeedPaintBack = false;
  return true;
}

bool CPaintManager::DoPaintFore(CMemDC* dc, const RECT& rect, bool flag, POINT* offset) {
  CControlUI* root = GetRootControl();
  if (!root) return false;
  // The order sets what covers what: the control tree, then the post-paint controls, then the
  // effect image, and the frame image on top of everything.
  root->Paint(dc, rect, flag, offset);
  for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
    static_cast<CControlUI*>(m_aPostPaintControls.GetAt(i))->DoPostPaint(dc, rect, flag, offset);
  DoPaintForeEffect(dc, rect, flag, offset);
  DoPaintForeFrame(dc, rect, flag, offset);
  return true;
}

bool CPaintManager::DoPaintFore(HDC dc, const RECT& rect, bool flag, POINT* offset) {
  CControlUI* root = GetRootControl();
  if (!root) return false;
  // The effect and frame images are left out here because their painters take a memory DC.
  root->Paint(dc, rect, flag, offset);
  for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
    static_cast<CControlUI*>(m_aPostPaintControls.GetAt(i))->DoPostPaint(dc, rect, flag, offset);
  return true;
}

bool CPaintManager::PaintForeImage(CMemDC* dc, const wchar_t* reference, const RECT& target,
                                   const RECT& rect) {
  if (IsBufferEmpty(reference) || !dc) return false;
  CKivBitmap* image = nullptr;
  const ImageFetch fetched = FetchImage(m_pOwner, reference, image);
  // As in the back layer, a missing image is no error, while one that can't be loaded is.
  if (fetched != ImageFetch::Ready) return fetched == ImageFetch::Missing;
  RECT visible;
  // False here means the image lies wholly outside the rectangle being painted, so nothing was
  // drawn.
  if (!::IntersectRect(&visible, &target, &rect)) return false;
  CRenderClip clip;
  CRenderClip::GenerateClip(dc->GetHDC(), rect, clip, RGN_AND);
  image->DrawBitmap(dc->GetHDC(), target, rect, reference, 255);
  return true;
}

bool CPaintManager::DoPaintForeFrame(CMemDC* dc, const RECT& rect, bool, POINT*) {
  // The frame spans the whole client area, including the margin band that the effect image stays
  // out of.
  return PaintForeImage(dc, m_pstrForeFrameImage, m_pOwner ? m_pOwner->GetClientRect() : RECT(), rect);
}

bool CPaintManager::DoPaintForeEffect(CMemDC* dc, const RECT& rect, bool, POINT*) {
  const RECT client = m_pOwner ? m_pOwner->GetClientRect() : RECT();
  return PaintForeImage(dc, m_pstrForeEffectImage, Inset(client, m_rcBackMargin), rect);
}

// ---- passes ----

void CPaintManager::PaintVisibleCaret(CMemDC* dc, const RECT& rect) {
  // The caret goes straight onto the target and not into the fore layer, so a blink can be redrawn
  // from the kept layers without painting the control tree again.
  if (m_pCaret && m_pCaret->IsCaretVisible()) m_pCaret->PaintCaret(dc, &rect);
}

// Every caller has just cleared the rectangle, so the back layer is blended onto nothing: with the
// engine's blend that costs about as little as copying a kept blended copy, and needs no fourth
// window-sized surface.
void CPaintManager::LayBackLayer(CMemDC* dc, const RECT& rect) {
  BlendRect(dc, m_pBackDC, rect, m_byBackAlpha);
}

void CPaintManager::ComposeLayers(CMemDC* dc, const RECT& rect) {
  // The back layer is optional but the fore layer is not: callers must have checked m_pForeDC
  // before coming here. The back must go first, since the fore is blended over it.
  if (m_bHasBack && m_pBackDC) LayBackLayer(dc, rect);
  BlendRect(dc, m_pForeDC, rect, m_byForeAlpha);
}

bool CPaintManager::OnPaint(CMemDC* dc, const RECT& rect, bool flag) {
  if (!dc) return false;
  // Layout has to come first, because the controls are painted at the positions it gives them.
  DoPrePaint(dc, rect, nullptr);
  dc->ClearBitmap(rect);
  // The target is already cleared at this point, so a false result leaves the rectangle blank.
  if (!m_bLayoutInited || rect.right == rect.left || rect.bottom == rect.top) return false;
  if (m_bHasBack) {
    CheckBackMemDC(dc->GetHDC());
    DoPaintBack(m_pBackDC, rect, flag, nullptr);
    // The back's own rounding takes precedence, and the window's rounding is used on this layer
    // only when the back has none. The fore layer further down follows the window's rounding
    // alone.
    if (m_bBackRound)
      RoundSurface(m_pBackDC, m_uBackRoundRadius, m_bBackRoundCorners);
    else if (m_bWindowRound)
      RoundSurface(m_pBackDC, m_uWindowRoundRadius, m_bWindowRoundCorners);
    LayBackLayer(dc, rect);
  }
  CControlUI* root = GetRootControl();
  if (root && root->IsVisible(true)) {
    // The layer is used right after this without a null test, so this call has to leave one in
    // place.
    CheckForeMemDC(dc->GetHDC());
    const RECT whole = m_pForeDC->GetRect();
    // For a partial paint only the given rectangle is wiped. The rest of the fore layer must
    // survive, since the update and caret passes compose from it later without repainting the
    // controls.
    if (::EqualRect(&rect, &whole))
      m_pForeDC->ClearBitmap();
    else
      m_pForeDC->ClearBitmap(rect);
    DoPaintFore(m_pForeDC, rect, flag, nullptr);
    if (m_bWindowRound) RoundSurface(m_pForeDC, m_uWindowRoundRadius, m_bWindowRoundCorners);
    BlendRect(dc, m_pForeDC, rect, m_byForeAlpha);
  }
  if (root) PaintVisibleCaret(dc, rect);
  DoFinalPaint(dc);
  // Called last, so the callback gets the DC with layers and caret already on it.
  if (m_OnAfterPaint) m_OnAfterPaint(dc);
  return true;
}

bool CPaintManager::OnPaint(HDC, const RECT&, bool) { return true; }

bool CPaintManager::OnAniUpdatePaint(CMemDC* dc, RECT& out, bool) {
  // This pass patches the fore layer left by a full paint, so without one there is nothing to
  // update.
  if (!dc || !m_pForeDC) return false;
  RECT all = {0, 0, 0, 0};
  CPanelUI* updateRoot = nullptr;
  for (int i = 0; i < m_aAniControls.GetSize(); ++i) {
    CControlUI* control = static_cast<CControlUI*>(m_aAniControls.GetAt(i));
    if (!control->IsVisible(true)) continue;
    const wchar_t* rootName = control->GetUpdatePaintRootParentName();
    // The root is looked up again only when a control names a different one, ignoring case;
    // neighbours in the list that share a root reuse the pointer.
    if (!IsBufferEmpty(rootName) && (!updateRoot || IsBufferEmpty(updateRoot->GetName()) ||
                                     ::_wcsicmp(updateRoot->GetName(), rootName) != 0))
      updateRoot = control->GetUpdatePaintRootParent();
    // Must run before UpdatePaintRect, so that what the frame step changes is painted in this same
    // pass.
    if (IAniFrameUI* box = InterfaceOf<IAniFrameUI>(control, L"IAniFrame")) box->OnAniPaintFrame();
    RECT rc = control->GetRect();
    if (!control->UpdatePaintRect(m_pForeDC, rc, nullptr, updateRoot)) continue;
    // Grows the union of the updated rectangles. The equality tests let the first one replace the
    // zero start, which would otherwise pin left and top to 0. For example 50,20,90,40 followed by
    // 10,30,60,80 gives 10,20,90,80.
    if (all.left == all.right || rc.left < all.left) all.left = rc.left;
    if (all.top == all.bottom || rc.top < all.top) all.top = rc.top;
    all.right = std::max(all.right, rc.right);
    all.bottom = std::max(all.bottom, rc.bottom);
  }
  // No visible control was updated; the target and the caller's rectangle are left untouched.
  if (IsEmptyPaintRect(all)) return false;
  dc->ClearBitmap(all);
  out = all;
  // The whole union is recomposed, including areas between the controls, because all of it was
  // just cleared.
  ComposeLayers(dc, all);
  PaintVisibleCaret(dc, out);
  return true;
}

bool CPaintManager::OnControlUpdatePaint(CMemDC* dc, RECT& out, CControlUI* control, bool flag) {
  if (!dc || !m_pForeDC || !control) return false;
  RECT rc = m_rcInvalidate;
  // The control repaints itself into the fore layer first; the target is then rebuilt from the
  // layers, so the layer stays current for later passes.
  if (!control->UpdatePaintRect(m_pForeDC, rc, nullptr, control->GetUpdatePaintRootParent())) return false;
  dc->ClearBitmap(rc);
  out = rc;
  ComposeLayers(dc, rc);
  // The control's fresh pixels in the fore layer lie over what the post-paint controls, effect and
  // frame had drawn there. They are drawn again in the order DoPaintFore uses, this time directly
  // on the target.
  for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
    static_cast<CControlUI*>(m_aPostPaintControls.GetAt(i))->DoPostPaint(dc, rc, flag, nullptr);
  DoPaintForeEffect(dc, out, flag, nullptr);
  DoPaintForeFrame(dc, out, flag, nullptr);
  PaintVisibleCaret(dc, out);
  if (m_OnAfterPaint) m_OnAfterPaint(dc);
  return true;
}

bool CPaintManager::OnCaretPaint(CMemDC* dc, const RECT& rect, CControlUI* control, bool flag) {
  if (!dc || !m_pCaret || !control || control != m_pCaret->GetOwner() || !m_bLayoutInited) return false;
  const bool visible = m_pCaret->IsCaretVisible();
  // Skips the paint when the caret already shows the wanted state and its blink time has not run
  // out: with a blink time of 500 and a last paint 200 ago it returns, while a changed state goes
  // through at once.
  if (m_pCaret->GetPaintedState() == visible &&
      CCaretUI::Now() - m_pCaret->GetLastPaintTime() < m_pCaret->GetBlinkTime())
    return false;
  RECT rc = rect;
  if (!control->GetUpdatePaintRect(rc, nullptr)) return false;
  // The whole surface is cleared, not just the caret's rectangle, so the layers are composed over
  // the full DC rectangle too.
  dc->ClearBitmap();
  if (m_pForeDC) ComposeLayers(dc, dc->GetRect());
  if (visible) m_pCaret->PaintCaret(dc, &rc);
  DoPaintForeEffect(dc, rect, flag, nullptr);
  DoPaintForeFrame(dc, rect, flag, nullptr);
  return true;
}

}  // namespace KivLib
