// The paint sequence of a control and its rendering into a bitmap. The painters of background,
// images, border and status fill the virtual steps; the base draws nothing yet.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// The paint sequence, the same for a memory DC and a plain HDC.
template <class DC>
void PaintSequence(CControlUI& control, DC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  control.DoAllUpdateMethod();
  RECT rc = paintRect;
  DC target = control.DoPrePaint(dc, paintRect, rc);
  control.DoPaint(target, rc, flag, origin);
  control.DoPaintBorder(target, rc, flag, origin);
  control.DoFinalPaint(dc, target, rc);
}

// The control's rectangle in the DC's coordinates, clipped to the paint rectangle.
bool PaintArea(const RECT& item, const RECT& paintRect, const POINT* origin, RECT& area) {
  RECT rc = item;
  if (origin) ::OffsetRect(&rc, -origin->x, -origin->y);
  return ::IntersectRect(&area, &rc, &paintRect) != 0;
}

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

void CControlUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (PaintArea(m_rcItem, paintRect, origin, m_rcPaint)) PaintLayers(*this, dc, GetRect(origin), flag);
}

void CControlUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (PaintArea(m_rcItem, paintRect, origin, m_rcPaint)) PaintLayers(*this, dc, GetRect(origin), flag);
}

CMemDC* CControlUI::DoPrePaint(CMemDC* dc, const RECT&, RECT&) { return dc; }
HDC CControlUI::DoPrePaint(HDC dc, const RECT&, RECT&) { return dc; }
void CControlUI::DoPaintBorder(CMemDC*, const RECT&, bool, const POINT*) {}
void CControlUI::DoPaintBorder(HDC, const RECT&, bool, const POINT*) {}
void CControlUI::DoFinalPaint(CMemDC*, CMemDC*, const RECT&) {}
void CControlUI::DoFinalPaint(HDC, HDC, const RECT&) {}
void CControlUI::DoPostPaint(CMemDC*, const RECT&, bool, const POINT*) {}
void CControlUI::DoPostPaint(HDC, const RECT&, bool, const POINT*) {}
void CControlUI::PaintBkColor(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintBkColor(HDC, const RECT&, bool) {}
void CControlUI::PaintBkImage(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintBkImage(HDC, const RECT&, bool) {}
void CControlUI::PaintStatus(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintStatus(HDC, const RECT&, bool) {}
void CControlUI::PaintText(CMemDC*, const RECT&, bool) {}
void CControlUI::PaintText(HDC, const RECT&, bool) {}

bool CControlUI::GetUpdatePaintRect(RECT& rect, CControlUI*) {
  RECT clipped;
  if (!::IntersectRect(&clipped, &rect, &m_rcItem)) return false;
  rect = clipped;
  return m_pParent ? m_pParent->GetUpdatePaintRect(rect, nullptr) : true;
}

bool CControlUI::UpdatePaintRect(CMemDC*, const RECT&, CControlUI*, CPanelUI*) { return false; }

bool CControlUI::DoUpdatePostPaint(CMemDC*, const RECT&, CControlUI*, CPanelUI*) { return false; }

bool CControlUI::GetControlBitmap(CMemDC* dc, bool flag) {
  if (!dc || GetWidth() == 0 || GetHeight() == 0) return false;
  dc->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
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
  if (!memory.Create(UINT(GetWidth()), UINT(GetHeight())) || !GetControlBitmap(&memory, flag)) return false;
  if (!bitmap->GetBits() &&
      !bitmap->CreateMemBitmap(memory.GetHDC(), UINT(GetWidth()), UINT(GetHeight()), true, 255))
    return false;
  // A bitmap of another size would take more or fewer bytes than the copy writes.
  if (bitmap->GetWidth() != GetWidth() || bitmap->GetHeight() != GetHeight()) return false;
  ::memcpy(bitmap->GetBits(), memory.GetBits(), size_t(GetWidth()) * size_t(GetHeight()) * 4);
  return true;
}

}  // namespace KivLib
