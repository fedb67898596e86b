/*
 * Keeps a zoom percentage for its children and lets the mouse pan the content or change the zoom.
 * The panel's own percentage is combined with the zoom from above, which is either asked of the
 * parent or handed in with the rectangle, and LayOutAt stores the result before the base class
 * places the children. Setters and zoom steps change only the stored settings and then trigger a
 * new layout, so the zoom takes effect through that one path.
 */
#include "kivlib/control/ZoomPanelUI.h"

#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// The zoom style bits the panel hands its children: sizes (1), 4 and margins (8).
constexpr UINT kPanelZoomStyle = 13;

// Each part is replaced separately: 150 by 0 becomes 150 by 100.
SIZE HundredForZero(SIZE size) { return {size.cx != 0 ? size.cx : 100, size.cy != 0 ? size.cy : 100}; }

}  // namespace

// Both limits start at 100, like the zoom itself, so neither zoom step changes anything until a
// limit or the zoom is set.
CZoomPanelUI::CZoomPanelUI()
    : m_szPanelZoom{100, 100},
      m_uPanelZoomStyle(kPanelZoomStyle),
      m_uZoomStep(25),
      m_szMaxZoom{100, 100},
      m_szMinZoom{100, 100},
      m_uBaseRate(100),
      m_uZoomWidth(0),
      m_uZoomHeight(0),
      m_szGivenZoom(),
      m_uGivenZoomStyle(0) {
  SetType(BYTE(2));
}

UINT CZoomPanelUI::GetClassID() const { return UICLASSID_ZOOMPANEL; }

bool CZoomPanelUI::IsClassID(UINT id) const { return id == UICLASSID_ZOOMPANEL; }

const wchar_t* CZoomPanelUI::GetClass(int level) const {
  return level == 0 ? L"ZoomPanel" : CPanelUI::GetClass(level - 1);
}

LPVOID CZoomPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ZoomPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CZoomPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Every row asks for an update, but Applied ignores that until the panel is initialised, so
  // attributes set earlier cause no layout.
  static const tagATTRIBUTEROW<CZoomPanelUI> kRows[] = {
      {L"zoom", [](CZoomPanelUI& p, const wchar_t* v) { p.SetPanelZoom(CKivString::GetSizeValue(v), true); }},
      {L"zoomstep",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetZoomStep(CKivString::GetUintValue(v), true); }},
      {L"maxzoom",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetMaxZoom(CKivString::GetSizeValue(v), true); }},
      {L"minzoom",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetMinZoom(CKivString::GetSizeValue(v), true); }},
      {L"baserate",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetBaseRate(CKivString::GetUintValue(v, 0, 10), true); }},
      {L"zoomwidth",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetZoomWidth(CKivString::GetUintValue(v, 0, 10), true); }},
      {L"zoomheight",
       [](CZoomPanelUI& p, const wchar_t* v) { p.SetZoomHeight(CKivString::GetUintValue(v, 0, 10), true); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

// ---- settings ----

void CZoomPanelUI::Applied(bool update) {
  if (update && IsInited()) UpdateZoomPos();
}

void CZoomPanelUI::SetPanelZoom(SIZE zoom, bool update) {
  // The limits are not applied here; ZoomIn and ZoomOut are what hold the zoom to them.
  m_szPanelZoom = HundredForZero(zoom);
  Applied(update);
}

void CZoomPanelUI::SetMaxZoom(SIZE zoom, bool update) {
  m_szMaxZoom = HundredForZero(zoom);
  Applied(update);
}

void CZoomPanelUI::SetMinZoom(SIZE zoom, bool update) {
  m_szMinZoom = HundredForZero(zoom);
  Applied(update);
}

void CZoomPanelUI::SetZoomStep(UINT step, bool update) {
  // A step of 0 would leave the zoom where it is, so it becomes 1.
  m_uZoomStep = step != 0 ? step : 1;
  Applied(update);
}

void CZoomPanelUI::SetBaseRate(UINT rate, bool update) {
  // OwnPercent divides by this rate, so it must never be 0.
  m_uBaseRate = rate != 0 ? rate : 100;
  Applied(update);
}

void CZoomPanelUI::SetZoomWidth(UINT width, bool update) {
  m_uZoomWidth = width;
  Applied(update);
}

void CZoomPanelUI::SetZoomHeight(UINT height, bool update) {
  m_uZoomHeight = height;
  Applied(update);
}

// ---- zoom handed down ----

SIZE CZoomPanelUI::OwnPercent() const {
  // The base rate is the zoom value that counts as 100 percent: a zoom of 150 at a base rate of
  // 200 gives 75. Fractions are dropped.
  return {LONG(UINT(m_szPanelZoom.cx) * 100u / m_uBaseRate),
          LONG(UINT(m_szPanelZoom.cy) * 100u / m_uBaseRate)};
}

// A zoom from above is a percentage as well, so 200 above 150 gives 300.
SIZE CZoomPanelUI::CombinedZoom(SIZE above) const {
  SIZE zoom = OwnPercent();
  // A part of 0 from above means that no zoom was given and leaves the panel's own percentage. The
  // product is formed in 64 bits because it can outgrow a LONG before the division.
  if (above.cx != 0) zoom.cx = LONG(static_cast<long long>(zoom.cx) * above.cx / 100);
  if (above.cy != 0) zoom.cy = LONG(static_cast<long long>(zoom.cy) * above.cy / 100);
  return zoom;
}

// A style bit counts when either the panel or the zoom handed to it sets it.
UINT CZoomPanelUI::GetControlZoomStyle() const { return m_uPanelZoomStyle | m_uGivenZoomStyle; }

SIZE CZoomPanelUI::GetControlZoom() const {
  // Asks up the chain of parents, so nested zooms multiply; without a parent the zeros stand for
  // no zoom from above.
  return CombinedZoom(m_pParent ? m_pParent->GetControlZoom() : SIZE{0, 0});
}

void CZoomPanelUI::SetRect(const RECT& rect) { LayOutAt(rect, GetControlZoom()); }

// The caller supplies the zoom from above here, so the parent is not asked. The style is kept
// because GetControlZoomStyle also answers with it after this call.
void CZoomPanelUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  m_szGivenZoom = zoom;
  m_uGivenZoomStyle = zoomStyle;
  LayOutAt(rect, CombinedZoom(zoom));
}

// The children measure themselves by this panel's answers, so one pass places them at a new zoom;
// the stored copy is what the panel hands them as it places them.
void CZoomPanelUI::LayOutAt(const RECT& rect, SIZE zoom) {
  m_szZoom = zoom;
  m_uZoomStyle = GetControlZoomStyle();
  CPanelUI::SetRect(rect);
}

// The panel keeps its rectangle: only what it hands its children changes. Scaling the rectangle
// by the panel's own zoom as well would zoom the children twice.
void CZoomPanelUI::UpdateZoomPos() { UpdateControlPos(true); }

// Lowers the percentage by one step, each axis stopping at its own minimum. From 110 with a step
// of 25 and a minimum of 100, the result is 100 and not 85.
void CZoomPanelUI::ZoomIn() {
  const LONG step = LONG(m_uZoomStep);
  m_szPanelZoom.cx = m_szPanelZoom.cx - step < m_szMinZoom.cx ? m_szMinZoom.cx : m_szPanelZoom.cx - step;
  m_szPanelZoom.cy = m_szPanelZoom.cy - step < m_szMinZoom.cy ? m_szMinZoom.cy : m_szPanelZoom.cy - step;
  UpdateControlPos(true);
}

// Raises the percentage by one step, with the maximum as the stop for each axis.
void CZoomPanelUI::ZoomOut() {
  const LONG step = LONG(m_uZoomStep);
  m_szPanelZoom.cx = m_szPanelZoom.cx + step > m_szMaxZoom.cx ? m_szMaxZoom.cx : m_szPanelZoom.cx + step;
  m_szPanelZoom.cy = m_szPanelZoom.cy + step > m_szMaxZoom.cy ? m_szMaxZoom.cy : m_szPanelZoom.cy + step;
  UpdateControlPos(true);
}

// ---- input ----

void CZoomPanelUI::DoInit() {
  CPanelUI::DoInit();
  EnableHorzScrollBar(true);
  EnableVertScrollBar(true);
  // The bars are fetched only after they have been enabled, and each pointer is still tested
  // before use.
  if (CScrollBarUI* bar = GetHorzScrollBar()) bar->SetScrollBarShowType(BYTE(0));
  if (CScrollBarUI* bar = GetVertScrollBar()) bar->SetScrollBarShowType(BYTE(0));
}

void CZoomPanelUI::DoEvent(tagUIEVENT& event) {
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  // The captured status doubles as the panning flag: button down sets it and button up clears it.
  // Moves and releases without it go on to the base class.
  const bool panning = IsStatus(UISTATE_CAPTURED);
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) break;
      SetStatus(UISTATE_CAPTURED, 0);
      m_ptDrag = event.point;
      return;
    case UIEVENT_BUTTONUP:
      if (!panning) break;
      SetStatus(0, UISTATE_CAPTURED);
      return;
    case UIEVENT_MOUSEMOVE: {
      if (!panning) break;
      const LONG dx = event.point.x - m_ptDrag.x, dy = event.point.y - m_ptDrag.y;
      if (dx == 0 && dy == 0) return;
      // The start point moves along with the mouse, so each event scrolls by the distance since
      // the last one and not since the press.
      m_ptDrag = event.point;
      const SIZE pos = GetScrollPos();
      // The content follows the mouse, so dragging right or down lowers the scroll position. From
      // 30, a drag of 40 stops at 0; only this lower end is limited here.
      SetScrollPos(pos.cx - dx < 0 ? 0 : pos.cx - dx, pos.cy - dy < 0 ? 0 : pos.cy - dy);
      Invalidate();
      // The receiver gets the address of the event's own point and must copy it if it needs the
      // point after the call.
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0);
      return;
    }
    case UIEVENT_SCROLLWHEEL: {
      const bool zoomKey = (event.keyState & UIKEY_CONTROL) != 0;
      CScrollBarUI* vert = GetVertScrollBar();
      CScrollBarUI* horz = GetHorzScrollBar();
      // The vertical bar has first claim on the wheel; the horizontal one gets it only when the
      // vertical has no range. A wParam of 0 steps up or left and 1 steps down or right, while
      // larger values are left to the base class.
      if (vert && vert->GetScrollRange() != 0) {
        if (event.wParam > 1) break;
        if (event.wParam == 0)
          zoomKey ? ZoomIn() : LineScrollUp();
        else
          zoomKey ? ZoomOut() : LineScrollDown();
      } else if (horz && horz->GetScrollRange() != 0) {
        if (event.wParam > 1) break;
        if (event.wParam == 0)
          LineScrollLeft();
        else
          LineScrollRight();
      }
      Invalidate();
      return;
    }
    default:
      break;
  }
  CPanelUI::DoEvent(event);
}

}  // namespace KivLib
