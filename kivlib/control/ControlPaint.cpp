// The paint sequence of a control: background colour and image, border by state, image
// references, the partial repaint of one control in place, and rendering a control into a bitmap.
#include <cstring>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

// The paint surfaces hold premultiplied pixels: a colour that replaces them must be premultiplied
// too, or a translucent colour would show brighter than itself.
DWORD PremultipliedColor(DWORD color) {
  const DWORD alpha = color >> 24;
  // An opaque colour is already its own premultiplied form.
  if (alpha == 255) return color;
  DWORD out = alpha << 24;
  // Adding 127 before the division rounds to the nearest value. For 0x80FF0000 alpha is 128, red
  // becomes (255 * 128 + 127) / 255 = 128, and the result is 0x80800000.
  for (int shift = 0; shift < 24; shift += 8) out |= (((color >> shift) & 0xFF) * alpha + 127) / 255 << shift;
  return out;
}

// The paint sequence, the same for a memory DC and a plain HDC.
template <class DC>
void PaintSequence(CControlUI& control, DC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  // Queued updates run first, so that what they change is in place before the layers are painted.
  control.DoAllUpdateMethod();
  RECT rc = paintRect;
  // DoPrePaint may answer with another DC and change rc. The layers and the border then go to that
  // DC, and DoFinalPaint gets both, so that an override can bring the result back to the first.
  DC target = control.DoPrePaint(dc, paintRect, rc);
  control.DoPaint(target, rc, flag, origin);
  control.DoPaintBorder(target, rc, flag, origin);
  control.DoFinalPaint(dc, target, rc);
}

// The control's rectangle in the DC's coordinates, clipped to the paint rectangle.
bool PaintArea(const RECT& item, const RECT& paintRect, const POINT* origin, RECT& area) {
  // With origin (100, 50) an item at {100, 50, 180, 70} becomes {0, 0, 80, 20}: origin is the
  // point that lands on the DC's (0, 0). A null origin keeps the item's own coordinates.
  RECT rc = item;
  if (origin) ::OffsetRect(&rc, -origin->x, -origin->y);
  return ::IntersectRect(&area, &rc, &paintRect) != 0;
}

// The order is back to front, since a later layer may cover an earlier one.
template <class DC>
void PaintLayers(CControlUI& control, DC dc, const RECT& rc, bool flag) {
  control.PaintBkColor(dc, rc, flag);
  control.PaintBkImage(dc, rc, flag);
  control.PaintStatus(dc, rc, flag);
  control.PaintText(dc, rc, flag);
}

}  // namespace

void CControlUI::Paint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  PaintSequence(*this, dc, paintRect, flag, origin);
}

void CControlUI::Paint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  PaintSequence(*this, dc, paintRect, flag, origin);
}

// PaintArea leaves the visible part in m_rcPaint, which the background methods read as their clip,
// so they depend on this call coming first. They are still given the control's whole rectangle: a
// partial repaint must cut a gradient or an image, not squeeze it into the smaller area.
void CControlUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (PaintArea(m_rcItem, paintRect, origin, m_rcPaint)) PaintLayers(*this, dc, GetRect(origin), flag);
}

void CControlUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (PaintArea(m_rcItem, paintRect, origin, m_rcPaint)) PaintLayers(*this, dc, GetRect(origin), flag);
}

namespace {

// Margins wider than the rectangle turn it inside out, which IntersectRect then reports as empty.
RECT Inset(const RECT& rc, const RECT& margin) {
  return {rc.left + margin.left, rc.top + margin.top, rc.right - margin.right, rc.bottom - margin.bottom};
}

bool AnySide(const RECT& size) { return size.left || size.top || size.right || size.bottom; }

// The halves of a three-colour gradient: type 2 cuts at the vertical middle, any other type at the
// horizontal one.
void SplitHalves(const RECT& area, int type, RECT& first, RECT& second) {
  // The halves share the cut, so there is neither a gap nor an overlap: a width from 0 to 101 is
  // cut at 50, giving 0 to 50 and 50 to 101.
  first = second = area;
  if (type == 2)
    first.bottom = second.top = (area.top + area.bottom) / 2;
  else
    first.right = second.left = (area.left + area.right) / 2;
}

}  // namespace

// The middle colour ends the first half and starts the second, so the two meet without a step.
// Both halves get the same clip and keep their full geometry, whatever part is being repainted.
void FillSplitGradient(CMemDC* dc, const RECT& area, const RECT& clip, DWORD from, DWORD middle, DWORD to,
                       int type, bool blend) {
  // A zero third colour means a plain gradient of two colours over the whole area.
  if (!to) {
    dc->GradientFill(area, clip, from, middle, type, 16, blend, 255);
    return;
  }
  RECT first, second;
  SplitHalves(area, type, first, second);
  dc->GradientFill(first, clip, from, middle, type, 8, blend, 255);
  dc->GradientFill(second, clip, middle, to, type, 8, blend, 255);
}

// By default the paint goes straight to the caller's DC with the rectangle unchanged, so the
// matching DoFinalPaint has nothing to bring back. An override that returns a DC of its own needs
// a DoFinalPaint to go with it.
CMemDC* CControlUI::DoPrePaint(CMemDC* dc, const RECT&, RECT&) { return dc; }
HDC CControlUI::DoPrePaint(HDC dc, const RECT&, RECT&) { return dc; }
void CControlUI::DoFinalPaint(CMemDC*, CMemDC*, const RECT&) {}
void CControlUI::DoFinalPaint(HDC, HDC, const RECT&) {}
// DoPostPaint is not one of the steps of PaintSequence.
void CControlUI::DoPostPaint(CMemDC*, const RECT&, bool, const POINT*) {}
void CControlUI::DoPostPaint(HDC, const RECT&, bool, const POINT*) {}
void CControlUI::PaintStatus(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintStatus(HDC, const RECT&, bool) {}
void CControlUI::PaintText(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintText(HDC, const RECT&, bool) {}

// Zero stands for an unset colour: a disabled control without a disabled colour keeps its normal
// one, and when that is zero too the callers fill nothing.
DWORD CControlUI::PaintedBkColor() const {
  return !IsEnabled() && m_dwDisabledBackColor ? m_dwDisabledBackColor : m_dwBackColor;
}

void CControlUI::PaintBkColor(CMemDC* dc, const RECT& rect, bool) {
  const DWORD color = PaintedBkColor();
  if (!color || !dc || !dc->GetBitmap()) return;
  const RECT area = Inset(rect, m_rcBackMargin);
  RECT clip;
  if (!::IntersectRect(&clip, &area, &m_rcPaint)) return;
  // A gradient needs both a type and a second colour; with one of them missing the fill is solid.
  if (m_byBackGradientType && m_dwBackColor2) {
    FillSplitGradient(dc, area, clip, color, m_dwBackColor2, m_dwBackColor3, m_byBackGradientType, false);
    return;
  }
  // Without blending the fill replaces the pixels and so needs the premultiplied form; with
  // blending the colour is handed over as it is.
  dc->GetBitmap()->FillColor(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                             m_bAlphaBlendBackColor ? color : PremultipliedColor(color),
                             m_bAlphaBlendBackColor);
}

void CControlUI::PaintBkColor(HDC dc, const RECT& rect, bool) {
  const DWORD color = PaintedBkColor();
  if (!color) return;
  if (m_byBackGradientType && m_dwBackColor2) {
    if (!m_dwBackColor3) {
      CMemDC::FillGradient(dc, rect, color, m_dwBackColor2, m_byBackGradientType, 16);
      return;
    }
    RECT first, second;
    SplitHalves(m_rcPaint, m_byBackGradientType, first, second);
    CMemDC::FillGradient(dc, first, color, m_dwBackColor2, m_byBackGradientType, 8);
    CMemDC::FillGradient(dc, second, m_dwBackColor2, m_dwBackColor3, m_byBackGradientType, 8);
    return;
  }
  RECT clip;
  if (::IntersectRect(&clip, &rect, &m_rcPaint)) CMemDC::DrawColor(dc, clip, color);
}

void CControlUI::PaintBkImage(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  const RECT dest = Inset(rect, m_rcBackMargin);
  // Once the memory image is switched on, the named image is not drawn, even while no memory image
  // is set.
  if (m_bMemBackImage) {
    if (m_pMemBackImage)
      m_pMemBackImage->DrawBitmap(dc->GetHDC(), dest, m_rcPaint, m_pMemBackImage->GetPaintData(0), 255);
    return;
  }
  // The uninset rectangle is passed on because the HDC overload takes off the back margin itself;
  // passing dest would take it off twice.
  PaintBkImage(dc->GetHDC(), rect, false);
}

void CControlUI::PaintBkImage(HDC dc, const RECT& rect, bool) {
  if (IsBufferEmpty(m_pstrBackImage)) return;
  // An image that cannot be drawn is not tried again at every paint.
  if (!DrawImage(dc, m_pstrBackImage, Inset(rect, m_rcBackMargin), m_rcPaint, 255))
    ReleaseBuffer(&m_pstrBackImage);
}

// Returns false when there is no image to draw or the drawing fails, and PaintBkImage drops the
// image name on that answer.
bool CControlUI::DrawImage(HDC dc, const wchar_t* image, const RECT& dest, const RECT& paintRect,
                           BYTE alpha) {
  if (!m_pResourceManager || IsBufferEmpty(image)) return false;
  CKivBitmap* bitmap = m_pResourceManager->GetImage(image, true);
  if (!bitmap) bitmap = m_pResourceManager->AddImage(image);
  if (!bitmap) return false;
  // A bitmap can be registered before its pixels are loaded; they are loaded at the first draw.
  if (!bitmap->GetBits() && !bitmap->LoadBitmapFromResource(m_pResourceManager)) return false;
  // A name that starts with @ selects its own paint data within the bitmap, other names the
  // default data.
  tagBMPPAINT* paint = image[0] == L'@' ? bitmap->GetPaintData(image) : bitmap->GetPaintData();
  return bitmap->DrawBitmap(dc, dest, paintRect, paint, alpha);
}

void CControlUI::DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc || !IsHasBordor()) return;
  RECT rc = GetRect(origin);
  // m_rcPaint is worked out again here, because DoUpdatePostPaint calls this method without a
  // DoPaint before it.
  if (!::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  const RECT normal = GetBorderSize();
  RECT size = normal;
  DWORD color = 0;
  BYTE type = m_byBorderType;
  // A state's own size when it has one, else the normal size.
  auto stateSize = [&](const RECT& own) {
    // With a normal size of 1 on every side, an own size of {0, 0, 0, 2} draws just a bottom line
    // of 2, while an own size of all zeros falls back to the normal 1.
    size = AnySide(own) ? own : normal;
    return AnySide(size);
  };
  // The first state that is active and has a colour wins, so pushed goes before hot and hot before
  // focus. A state without a colour is passed over. A winning state that ends up without a size
  // draws nothing; the later states are not tried.
  if ((m_uStatus & UISTATE_PUSHED) && m_dwPushedBorderColor) {
    if (!stateSize(m_rcPushedBorderSize)) return;
    color = m_dwPushedBorderColor;
  } else if ((m_uStatus & UISTATE_HOT) && m_dwHotBorderColor) {
    if (!stateSize(m_rcHotBorderSize)) return;
    color = m_dwHotBorderColor;
  } else if (m_bFocused && m_dwFocusBorderColor) {
    if (!stateSize(m_rcFocusBorderSize)) return;
    color = m_dwFocusBorderColor;
    rc = Inset(rc, m_rcFocusBorderMargin);
    if (m_bDashedFocusBorder) {
      dc->DrawDashedRect(rc, m_rcPaint, size, color);
      return;
    }
    // The solid focus border is drawn with type 0, whatever m_byBorderType says.
    type = 0;
  } else if (m_bHasBorder) {
    color = m_dwBorderColor;
  } else {
    return;
  }
  dc->DrawRect(rc, m_rcPaint, size, color, type);
}

// On a plain HDC the pushed and hot states play no part: the focus colour replaces the normal one
// and the size stays the normal one.
void CControlUI::DoPaintBorder(HDC dc, const RECT& paintRect, bool, const POINT* origin) {
  const RECT size = GetBorderSize();
  if (size.left < 1 && size.top < 1 && size.right < 1 && size.bottom < 1) return;
  const DWORD color = m_bFocused && m_dwFocusBorderColor ? m_dwFocusBorderColor : m_dwBorderColor;
  if (!color) return;
  const RECT rc = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  if (size.left == size.top && size.top == size.right && size.right == size.bottom)
    CRenderEngine::DrawRect(dc, rc, size.left, color);
  else
    CRenderEngine::DrawRect(dc, rc, size, color);
}

// Narrows rect in place, first to this control and then to each ancestor in turn: {0, 0, 200, 40}
// in an item at {10, 10, 110, 60} becomes {10, 10, 110, 40}. On false nothing is visible and rect
// may already be narrowed.
bool CControlUI::GetUpdatePaintRect(RECT& rect, CControlUI*) {
  RECT clipped;
  if (!::IntersectRect(&clipped, &rect, &m_rcItem)) return false;
  rect = clipped;
  return m_pParent ? m_pParent->GetUpdatePaintRect(rect, nullptr) : true;
}

// Works from the top down: the parent's call comes first, so the background that shows through a
// translucent control is fresh before the control is painted over it. The caller's rect is
// narrowed on the way.
bool CControlUI::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI*, CPanelUI* rootPanel) {
  if (!dc) return false;
  RECT clipped;
  if (!::IntersectRect(&clipped, &rect, &m_rcItem)) return false;
  rect = clipped;
  if (m_pParent) {
    if (!m_pParent->UpdatePaintRect(dc, rect, this, rootPanel)) return false;
  } else {
    // Just the topmost control clears the surface; a clear further down would wipe out what the
    // ancestors have painted.
    dc->ClearBitmap(rect);
  }
  Paint(dc, rect, true, nullptr);
  // The control may have painted over its ancestors' borders, so these are drawn again on top.
  if (m_pParent) m_pParent->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

// Goes from the inner parent to the outer one, so the outer border ends on top.
bool CControlUI::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  DoPaintBorder(dc, rect, true, nullptr);
  if (m_pParent) m_pParent->DoUpdatePostPaint(dc, rect, child, rootPanel);
  return true;
}

// Finds the nearest ancestor with the stored name, ignoring case; null when no name is set or none
// matches.
CPanelUI* CControlUI::GetUpdatePaintRootParent() const {
  if (IsBufferEmpty(m_pstrUpdateRootParentName)) return nullptr;
  for (CPanelUI* parent = m_pParent; parent; parent = parent->GetParent())
    if (parent->GetName() && ::_wcsicmp(parent->GetName(), m_pstrUpdateRootParentName) == 0) return parent;
  return nullptr;
}

// Calls DoPaint alone, so DoPaintBorder and the pre and final steps of Paint are not run. The
// origin moves the control's top left corner to (0, 0) of the surface.
bool CControlUI::GetControlBitmap(CMemDC* dc, bool flag) {
  if (!dc || GetWidth() == 0 || GetHeight() == 0) return false;
  dc->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
  // The test for pixels is what tells whether the resize has left a usable surface.
  if (!dc->GetBits()) return false;
  const RECT all = {0, 0, GetWidth(), GetHeight()};
  const POINT origin = {m_rcItem.left, m_rcItem.top};
  DoPaint(dc, all, flag, &origin);
  return true;
}

bool CControlUI::GetControlBitmap(HDC dc, bool flag) {
  if (!dc || GetWidth() == 0 || GetHeight() == 0) return false;
  CMemDC memory;
  if (!memory.Create(UINT(GetWidth()), UINT(GetHeight()))) return false;
  memory.FlushBitmap(0xFFFFFFFF);
  const RECT all = {0, 0, GetWidth(), GetHeight()};
  const POINT origin = {m_rcItem.left, m_rcItem.top};
  DoPaint(&memory, all, flag, &origin);
  ::BitBlt(dc, 0, 0, GetWidth(), GetHeight(), memory.GetHDC(), 0, 0, SRCCOPY);
  return true;
}

bool CControlUI::GetControlBitmap(CKivBitmap* bitmap, bool flag) {
  if (!bitmap || GetWidth() == 0 || GetHeight() == 0) return false;
  CMemDC memory;
  const HDC like = m_pManager ? m_pManager->GetPaintDC() : nullptr;
  if (!memory.Create(like, UINT(GetWidth()), UINT(GetHeight())) || !GetControlBitmap(&memory, flag))
    return false;
  // A bitmap of another size is made again at the control's size, so the copy cannot overrun it.
  if (bitmap->GetWidth() != GetWidth() || bitmap->GetHeight() != GetHeight()) bitmap->InitBitmap();
  if (!bitmap->GetBits() &&
      !bitmap->CreateMemBitmap(memory.GetHDC(), UINT(GetWidth()), UINT(GetHeight()), true, 255))
    return false;
  // The size is checked once more after a possible creation, because the copy below relies on
  // equal dimensions.
  if (!bitmap->GetBits() || bitmap->GetWidth() != GetWidth() || bitmap->GetHeight() != GetHeight())
    return false;
  // Copies four bytes for each pixel without row padding: 80 by 20 pixels make 6400 bytes.
  std::memcpy(bitmap->GetBits(), memory.GetBits(), size_t(GetWidth()) * size_t(GetHeight()) * 4);
  return true;
}

}  // namespace KivLib
