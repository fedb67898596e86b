/*
 * Draws a rectangle, circle, ellipse, polygon or line in a floating control and lets the user move
 * it or drag its handles. The first three shapes are defined by m_rcItem, while the other two are
 * defined by m_aPoints, relative to the control's corner, and CalPointRect derives the box from
 * them. DoEvent records the grabbed handle on button down, routes each move to the matching drag
 * method and has the parent lay out again on button up. Painting clips against m_rcPaint, which
 * DoPaint and DoPaintBorder must set first.
 */
#include "kivlib/basic/PixelBoxUI.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "kivlib/control/PanelUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr int kDefaultBorderSize = 5;
constexpr int kDefaultArrowAngle = 60;
constexpr BYTE kDefaultArrowLength = 15;
constexpr BYTE kDefaultArrowIndent = 5;
constexpr BYTE kFilledArrowHead = 2;
constexpr BYTE kTraceFrameBorder = 2;
// Level 2 is passed on to the shape drawing calls, while level 4 selects the coverage tint in
// PaintPixelBox.
constexpr BYTE kAntiAliasSupersample = 2;
constexpr BYTE kAntiAliasTint = 4;
constexpr double kPi = 3.14159265358979323846;

// An all-zero rectangle is taken as a control that has not been laid out yet: CalPointRect then
// leaves its position alone.
bool IsZeroRect(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }

// Byte values above 255 are held at 255.
BYTE ClampedByte(const wchar_t* value) {
  const unsigned int number = CKivString::GetUintValue(value, 0, 10);
  return number > 255 ? 255 : BYTE(number);
}

RECT Square(const POINT& centre, int half) {
  // Centre (20, 30) with half 3 gives 17, 27, 23, 33. PtInRect leaves out the right and bottom
  // edges, so the square takes 6 by 6 pixels.
  return RECT{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

}  // namespace

CPixelBoxUI::CPixelBoxUI()
    : m_byBoxType(UIPIXELBOX_RECTANGLE),
      m_dwLineColor(kBlack),
      m_byLineWidth(1),
      m_bAlphaLine(false),
      m_byAntiAlias(0),
      m_bDragPoint(false),
      m_bThumbPaint(true),
      m_dwThumbColor(kBlack),
      m_pstrThumbImage(nullptr),
      m_byArrowLineType(UIARROWLINE_NONE),
      m_nArrowAngle(kDefaultArrowAngle),
      m_byArrowLength(kDefaultArrowLength),
      m_byArrowIndent(kDefaultArrowIndent),
      m_byArrowType(kFilledArrowHead),
      m_byThumbHalf(0),
      m_byGrabbed(UIHANDLE_NONE),
      m_bySavedFloatMove(UIFLOATMOVE_NONE),
      m_bySavedHitMask(0),
      m_pAlphaDC(nullptr),
      m_pWorkDC(nullptr) {
  // These members belong to the base class and so cannot be set in the initialiser list.
  m_bFloat = true;
  m_bHasBorder = true;
  // No border while idle but a black one with the focus, so the frame shows up when the box is
  // selected.
  m_dwBorderColor = 0;
  m_dwFocusBorderColor = kBlack;
  m_byBorderType = 0;
  m_rcBorderSize = RECT{kDefaultBorderSize, kDefaultBorderSize, kDefaultBorderSize, kDefaultBorderSize};
  // Must come after the line width and the border size are set, since the handle size is derived
  // from both.
  UpdateThumbHalfSize();
}

CPixelBoxUI::~CPixelBoxUI() {
  DeleteWorkDC();
  DeleteAlphaDC();
  ReleaseBuffer(&m_pstrThumbImage);
}

bool CPixelBoxUI::IsClassID(UINT id) const { return id == UICLASSID_PIXELBOX; }
UINT CPixelBoxUI::GetClassID() const { return UICLASSID_PIXELBOX; }

const wchar_t* CPixelBoxUI::GetClass(int level) const {
  // Levels above 0 are the base class's own levels shifted by one, so its answer for level 0
  // appears here at level 1.
  return level == 0 ? L"PixelBox" : level > 0 ? CControlUI::GetClass(level - 1) : nullptr;
}

LPVOID CPixelBoxUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"PixelBox") == 0 || ::wcscmp(name, L"Control") == 0)) return this;
  return nullptr;
}

UINT CPixelBoxUI::GetFlags() const {
  const bool editable = m_bDragPoint || m_byFloatMoveType != UIFLOATMOVE_NONE;
  // Cursor handling is requested only while the box is enabled, focused and can be edited, so an
  // unselected box does not ask for the resize cursors.
  return IsEnabled() && IsFocused() && editable ? UINT(UIFLAG_SETCURSOR) : 0u;
}

// Answers true even while m_bHasBorder is false. For polygons and lines DoPaintBorder paints the
// point handles and not a border.
bool CPixelBoxUI::IsHasBordor() const { return true; }

// The argument is ignored on purpose of the geometry here: positions are kept in m_rcFloat, so the
// box stays floating.
void CPixelBoxUI::EnableFloat(bool) { m_bFloat = true; }

// The pointer is taken by reference and cleared, because the paint methods use null as the sign to
// create the surface again.
void CPixelBoxUI::DeleteSurface(CMemDC*& surface) {
  delete surface;
  surface = nullptr;
}

void CPixelBoxUI::DeleteWorkDC() { DeleteSurface(m_pWorkDC); }
void CPixelBoxUI::DeleteAlphaDC() { DeleteSurface(m_pAlphaDC); }

// ---- settings ----

void CPixelBoxUI::UpdateThumbHalfSize() {
  // A handle is as thick as the line or the border, whichever is larger, made even so that it
  // halves exactly: width 1 and border 5 give 5, then 6, then a half size of 3. If both are 0, the
  // half size is 0 and there are no handles to hit.
  BYTE m = std::max<BYTE>(m_byLineWidth, BYTE(std::min<LONG>(std::max<LONG>(m_rcBorderSize.left, 0), 255)));
  if (m & 1) ++m;
  m_byThumbHalf = BYTE(m / 2);
}

void CPixelBoxUI::SetPixelLineWidth(BYTE width) {
  m_byLineWidth = width;
  // The handles grow with the line, so the width must not be written without this call.
  UpdateThumbHalfSize();
}

void CPixelBoxUI::SetBorderSize(int size) {
  m_rcBorderSize = RECT{size, size, size, size};
  // A border counts as present only with both a colour and a size, and the colour is read at this
  // moment.
  m_bHasBorder = m_dwBorderColor != 0 && size != 0;
  UpdateThumbHalfSize();
}

// The box has one thickness for all sides: every overload ends in the one-value form, and only the
// left value is used.
void CPixelBoxUI::SetBorderSize(int left, int, int, int) { SetBorderSize(left); }
void CPixelBoxUI::SetBorderSize(RECT size) { SetBorderSize(int(size.left)); }
void CPixelBoxUI::SetBorderSize(const wchar_t* text) {
  SetBorderSize(int(CKivString::GetRectValue(text).left));
}

void CPixelBoxUI::SetBorderType(BYTE type) {
  // Only type 2 is kept; any other value becomes 0.
  m_byBorderType = type == kTraceFrameBorder ? kTraceFrameBorder : 0;
}

void CPixelBoxUI::SetAntiAliasLevel(BYTE level) {
  // Only levels 2 and 4 are accepted; a level of 3, for example, turns anti-aliasing off.
  m_byAntiAlias = level == kAntiAliasSupersample || level == kAntiAliasTint ? level : 0;
}

void CPixelBoxUI::SetPixelBoxType(BYTE type) {
  // Points belong to one shape, so a new type discards them: the type has to be set before the
  // points are added. Setting the same type again keeps them.
  if (type != m_byBoxType) ClearPixelPointData();
  m_byBoxType = type;
  // Only PaintLine uses the alpha surface, so other shapes need not hold on to it.
  if (type != UIPIXELBOX_LINE) DeleteAlphaDC();
  // A mask made from the box's own pixels no longer fits once the shape changes.
  if (m_byHitMaskType == UIHITMASK_OWNBITS) ReleaseHitMaskData();
}

void CPixelBoxUI::EnableBoxPointDragable(bool enable) {
  m_bDragPoint = enable;
  if (enable) {
    // A mask would keep the points' handles outside the shape from being hit.
    m_bySavedHitMask = m_byHitMaskType;
    m_byHitMaskType = UIHITMASK_RECT;
    ReleaseHitMaskData();
  } else if (m_byHitMaskType == UIHITMASK_RECT && m_bySavedHitMask != 0) {
    // Undoes the switch made when dragging was enabled, and only if the rectangle mask is still in
    // force, so a mask chosen by other means is not overwritten.
    m_byHitMaskType = m_bySavedHitMask;
    ReleaseHitMaskData();
    m_bySavedHitMask = 0;
  }
}

void CPixelBoxUI::SetHitMask(BYTE type) {
  if (m_bDragPoint) {
    // While points can be dragged the rectangle mask must stay in force, so a new type is only
    // remembered; a nonzero one takes effect when dragging is disabled.
    m_bySavedHitMask = type;
  } else {
    m_byHitMaskType = type;
    m_bySavedHitMask = 0;
  }
  ReleaseHitMaskData();
}

bool CPixelBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Settings with dependent state go through their setters, such as the line width, which also
  // decides the handle size. Plain colours and flags are written directly. Names without a row go
  // on to CControlUI.
  static const tagATTRIBUTEROW<CPixelBoxUI> kRows[] = {
      {L"boxtype", [](CPixelBoxUI& c, const wchar_t* v) { c.SetPixelBoxType(ClampedByte(v)); }},
      {L"linecolor",
       [](CPixelBoxUI& c, const wchar_t* v) { c.m_dwLineColor = CKivString::GetColorValue(v); }},
      {L"linewidth", [](CPixelBoxUI& c, const wchar_t* v) { c.SetPixelLineWidth(ClampedByte(v)); }},
      {L"linealpha", [](CPixelBoxUI& c, const wchar_t* v) { c.m_bAlphaLine = CKivString::GetBoolValue(v); }},
      {L"antialias", [](CPixelBoxUI& c, const wchar_t* v) { c.SetAntiAliasLevel(ClampedByte(v)); }},
      {L"dragpoint",
       [](CPixelBoxUI& c, const wchar_t* v) { c.EnableBoxPointDragable(CKivString::GetBoolValue(v)); }},
      {L"thumbpaint",
       [](CPixelBoxUI& c, const wchar_t* v) { c.m_bThumbPaint = CKivString::GetBoolValue(v); }},
      {L"thumbcolor",
       [](CPixelBoxUI& c, const wchar_t* v) { c.m_dwThumbColor = CKivString::GetColorValue(v); }},
      {L"thumbimage", [](CPixelBoxUI& c, const wchar_t* v) { c.SetThumbImage(v); }},
      {L"linetype", [](CPixelBoxUI& c, const wchar_t* v) { c.m_byArrowLineType = ClampedByte(v); }},
      {L"arrowangle", [](CPixelBoxUI& c, const wchar_t* v) { c.m_nArrowAngle = CKivString::GetIntValue(v); }},
      {L"arrowlenght",
       [](CPixelBoxUI& c, const wchar_t* v) { c.m_byArrowLength = BYTE(CKivString::GetUintValue(v)); }},
      {L"arrowindent",
       [](CPixelBoxUI& c, const wchar_t* v) { c.m_byArrowIndent = BYTE(CKivString::GetUintValue(v)); }},
      {L"arrowtype", [](CPixelBoxUI& c, const wchar_t* v) { c.m_byArrowType = ClampedByte(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

// ---- points ----

void CPixelBoxUI::ClearPixelPointData() {
  // The handles are built from the points, so both lists are emptied together.
  m_aPoints.clear();
  m_aThumbs.clear();
}

void CPixelBoxUI::AddPixelPoint(POINT& point, POINT* origin) {
  // Points are stored relative to the control's corner. With an origin of (100, 50) a point at
  // (120, 80) is kept as (20, 30); without an origin it must be relative already. The box is not
  // recomputed here, so the caller follows up with UpdatePixelBoxRect.
  m_aPoints.push_back(origin ? POINT{point.x - origin->x, point.y - origin->y} : point);
}

bool CPixelBoxUI::UpdatePixelPoint(int index, const POINT& point) {
  // An index out of range changes nothing and returns false. As with adding a point, the box keeps
  // its old size until it is recomputed.
  if (index < 0 || index >= GetPixelPointCount()) return false;
  m_aPoints[size_t(index)] = point;
  return true;
}

bool CPixelBoxUI::GetPixelPoint(int index, POINT& point) const {
  if (index < 0 || index >= GetPixelPointCount()) return false;
  point = m_aPoints[size_t(index)];
  return true;
}

bool CPixelBoxUI::IsPointShape() const {
  return m_byBoxType == UIPIXELBOX_POLYGON || m_byBoxType == UIPIXELBOX_LINE;
}

bool CPixelBoxUI::HasEnoughPoints() const {
  // A polygon needs three points and a line two. The other shapes always answer false, because
  // they have no points.
  const size_t needed = m_byBoxType == UIPIXELBOX_POLYGON ? 3 : 2;
  return IsPointShape() && m_aPoints.size() >= needed;
}

// ---- geometry ----

void CPixelBoxUI::UpdateFloatRectFromBox() {
  const RECT area = m_pParent ? m_pParent->GetFloatClientRect() : RECT{0, 0, 0, 0};
  // The float rectangle holds only the offset from the parent's float area, with right and bottom
  // left at zero; the size is in m_nFixedWidth and m_nFixedHeight. A box at (130, 90) in an area
  // starting at (100, 50) gives (30, 40).
  m_rcFloat = RECT{m_rcItem.left - area.left, m_rcItem.top - area.top, 0, 0};
}

// The zoom arguments are not used; both forms end in the same placement.
void CPixelBoxUI::SetRect(const RECT& rect, SIZE&, UINT&) { SetRect(rect); }

void CPixelBoxUI::SetRect(const RECT& rect) {
  CControlUI::SetRect(rect);
  if (m_byBoxType == UIPIXELBOX_CIRCLE) {
    // A circle takes the longer side for both axes, so a layout of 80 by 50 becomes 80 by 80 with
    // the top-left corner kept. The fixed size and the float rectangle follow, so that the next
    // layout agrees.
    const int side = std::max(GetWidth(), GetHeight());
    m_nFixedWidth = m_nFixedHeight = side;
    m_rcItem.right = m_rcItem.left + side;
    m_rcItem.bottom = m_rcItem.top + side;
    UpdateFloatRectFromBox();
  }
  // The mask was made for the previous size and has to be built again.
  if (m_byHitMaskType == UIHITMASK_OWNBITS) ReleaseHitMaskData();
  if (m_pWorkDC) m_pWorkDC->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
}

// Applies the stored fixed size to the box. UpdatePixelBoxSize goes the other way, from box to
// fixed size, and UpdatePixelBoxRect updates size and position together.
void CPixelBoxUI::UpdatePixelBoxPos() {
  switch (m_byBoxType) {
    case UIPIXELBOX_CIRCLE:
      m_rcItem.right = m_rcItem.left + m_nFixedWidth;
      m_rcItem.bottom = m_rcItem.top + m_nFixedHeight;
      break;
    case UIPIXELBOX_RECTANGLE:
    case UIPIXELBOX_ELLIPSE:
      if (GetWidth() != m_nFixedWidth) m_rcItem.right = m_rcItem.left + m_nFixedWidth;
      if (GetHeight() != m_nFixedHeight) m_rcItem.bottom = m_rcItem.top + m_nFixedHeight;
      break;
    case UIPIXELBOX_POLYGON:
    case UIPIXELBOX_LINE:
      // Returns directly, because CalPointRect updates the float rectangle itself when it moves
      // the box.
      CalPointRect(true, false);
      return;
    default:
      return;
  }
  UpdateFloatRectFromBox();
}

void CPixelBoxUI::UpdatePixelBoxSize() {
  switch (m_byBoxType) {
    case UIPIXELBOX_CIRCLE:
      m_nFixedWidth = m_nFixedHeight = std::max(GetWidth(), GetHeight());
      break;
    case UIPIXELBOX_RECTANGLE:
    case UIPIXELBOX_ELLIPSE:
      m_nFixedWidth = GetWidth();
      m_nFixedHeight = GetHeight();
      break;
    case UIPIXELBOX_POLYGON:
    case UIPIXELBOX_LINE:
      // Only the fixed size is derived from the points; the box and the points stay where they
      // are.
      CalPointRect(false, true);
      break;
    default:
      break;
  }
}

void CPixelBoxUI::UpdatePixelBoxRect() {
  switch (m_byBoxType) {
    // Here the box is the source: its longer side sets the fixed size, and the box is then made
    // square to match.
    case UIPIXELBOX_CIRCLE: {
      const int side = std::max(GetWidth(), GetHeight());
      m_nFixedWidth = m_nFixedHeight = side;
      m_rcItem.right = m_rcItem.left + side;
      m_rcItem.bottom = m_rcItem.top + side;
      UpdateFloatRectFromBox();
      break;
    }
    case UIPIXELBOX_RECTANGLE:
    case UIPIXELBOX_ELLIPSE:
      m_nFixedWidth = GetWidth();
      m_nFixedHeight = GetHeight();
      UpdateFloatRectFromBox();
      break;
    case UIPIXELBOX_POLYGON:
    case UIPIXELBOX_LINE:
      CalPointRect(true, true);
      break;
    default:
      break;
  }
}

RECT CPixelBoxUI::ArrowHead(const POINT& from, const POINT& to, POINT head[4]) const {
  // The angle is kept in degrees and converted here: 60 becomes about 1.047 radians. head receives
  // the four points that DrawArrowLine needs, and the returned rectangle encloses them.
  return CMemDC::GetLineArrowRect(from, to, m_byArrowLength, m_byArrowIndent, m_nArrowAngle * kPi / 180.0,
                                  head, 0);
}

// Fits the box around the points plus the handles' half size. resize stores the size, and move
// also shifts the box and re-bases the points. With points (10, 10) and (50, 30), half size 3 and
// the box at (100, 100), the new box is (107, 107) to (153, 133) and the points become (3, 3) and
// (43, 23), still at the same place in the window.
void CPixelBoxUI::CalPointRect(bool move, bool resize) {
  if (!HasEnoughPoints()) return;
  const int m = m_byThumbHalf;
  LONG minX = m_aPoints[0].x, minY = m_aPoints[0].y, maxX = minX, maxY = minY;
  for (const POINT& point : m_aPoints) {
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
  }
  // The points are control-relative, so the box starts at the smallest of them whether or not it
  // moves; the control's own window position would only fit a box at the window's origin.
  minX -= m;
  minY -= m;
  maxX += m;
  maxY += m;
  if (m_byBoxType == UIPIXELBOX_LINE && m_byArrowLineType != UIARROWLINE_NONE) {
    const size_t n = m_aPoints.size();
    auto widen = [&](const POINT& from, const POINT& to) {
      POINT head[4];
      const RECT box = ArrowHead(from, to, head);
      maxX = std::max(maxX, box.right);
      maxY = std::max(maxY, box.bottom);
      if (move) {
        minX = std::min(minX, box.left);
        minY = std::min(minY, box.top);
      }
    };
    // The head at the end lies on the last segment; with both heads, the one at the start is found
    // by running the first segment backwards.
    widen(m_aPoints[n - 2], m_aPoints[n - 1]);
    if (m_byArrowLineType == UIARROWLINE_BOTH) widen(m_aPoints[1], m_aPoints[0]);
  }
  if (resize) {
    m_nFixedWidth = maxX - minX;
    m_nFixedHeight = maxY - minY;
  }
  // A box that has not been laid out has no corner to move from, so only its size is stored.
  if (!move || IsZeroRect(m_rcItem)) return;
  const RECT box = {minX + m_rcItem.left, minY + m_rcItem.top, maxX + m_rcItem.left, maxY + m_rcItem.top};
  const int dx = box.left - m_rcItem.left;
  const int dy = box.top - m_rcItem.top;
  if (dx != 0 || dy != 0) {
    // The points follow the box's corner so that they keep their place in the window.
    for (POINT& point : m_aPoints) {
      point.x -= dx;
      point.y -= dy;
    }
  }
  m_rcItem = box;
  UpdateFloatRectFromBox();
}

// ---- handles ----

bool CPixelBoxUI::FillThumbRectArray() {
  const int m = m_byThumbHalf;
  if (m == 0) return false;
  // Entry 0 is not a handle. It records the corner and the half size the list was built for, which
  // IsPointInThumbRect compares, and it makes the handle numbers start at 1 so that 0 can mean
  // none.
  m_aThumbs.assign(1, RECT{m_rcItem.left, m_rcItem.top, m, 0});
  if (IsPointShape()) {
    if (!HasEnoughPoints()) return false;
    // Handle i + 1 belongs to point i, which OnPolygonLinePointMoving relies on.
    for (const POINT& point : m_aPoints) m_aThumbs.push_back(Square(point, m));
    return true;
  }
  const int w = GetWidth();
  const int h = GetHeight();
  // Clockwise from the top left; the order must match the UIHANDLE constants, because the index
  // found is used as one. With width 100, height 60 and half size 3, the top handle starts at (47,
  // 0) and the right one at (94, 27).
  const POINT corners[] = {{0, 0},
                           {w / 2 - m, 0},
                           {w - 2 * m, 0},
                           {w - 2 * m, h / 2 - m},
                           {w - 2 * m, h - 2 * m},
                           {w / 2 - m, h - 2 * m},
                           {0, h - 2 * m},
                           {0, h / 2 - m}};
  for (const POINT& corner : corners)
    m_aThumbs.push_back(RECT{corner.x, corner.y, corner.x + 2 * m, corner.y + 2 * m});
  return true;
}

int CPixelBoxUI::IsPointInThumbRect(POINT point) {
  const int m = m_byThumbHalf;
  if (m == 0) return 0;
  // The list is rebuilt only when the corner or the half size differs from entry 0. Neither the
  // box's size nor the points are compared, so code that changes them during a drag must refresh
  // the list.
  const bool current = !m_aThumbs.empty() && m_aThumbs[0].left == m_rcItem.left &&
                       m_aThumbs[0].top == m_rcItem.top && m_aThumbs[0].right == m;
  if (!current && !FillThumbRectArray()) return 0;
  // Where handles overlap, the one with the lowest number wins.
  for (size_t i = 1; i < m_aThumbs.size(); ++i)
    if (::PtInRect(&m_aThumbs[i], point)) return int(i);
  return 0;
}

const wchar_t* CPixelBoxUI::GetBoxCursor(POINT point) {
  // The handles are relative to the control, so the window position is converted first.
  if (!IsZeroRect(m_rcItem)) {
    point.x -= m_rcItem.left;
    point.y -= m_rcItem.top;
  }
  const int thumb = IsPointInThumbRect(point);
  // Off the handles the cursor tells whether the box itself can be moved.
  if (thumb == 0) return m_byFloatMoveType == UIFLOATMOVE_NONE ? IDC_ARROW : IDC_SIZEALL;
  if (IsPointShape()) return IDC_HAND;
  switch (thumb) {
    case UIHANDLE_TOPLEFT:
    case UIHANDLE_BOTTOMRIGHT:
      return IDC_SIZENWSE;
    case UIHANDLE_TOP:
    case UIHANDLE_BOTTOM:
      return IDC_SIZENS;
    case UIHANDLE_TOPRIGHT:
    case UIHANDLE_BOTTOMLEFT:
      return IDC_SIZENESW;
    // What remains are the left and right handles.
    default:
      return IDC_SIZEWE;
  }
}

// System cursors loaded with a null instance are shared, so there is nothing to destroy.
void CPixelBoxUI::UpdateBoxCursor(POINT point) { ::SetCursor(::LoadCursorW(nullptr, GetBoxCursor(point))); }

// ---- input ----

void CPixelBoxUI::DoEvent(tagUIEVENT& event) {
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  // A box that takes no mouse input hands the event to its parent, so that it does not swallow
  // clicks.
  if (mouseKind && (!IsMouseEnabled() || !IsEnabled())) {
    DoParentEvent(event);
    return;
  }
  const bool editable = m_bDragPoint || m_byFloatMoveType != UIFLOATMOVE_NONE;
  const bool pressed = IsStatus(UISTATE_CAPTURED);
  // Handlers receive the address of the event's own point and not a copy, so it must not be kept
  // after the notification.
  const WPARAM point = reinterpret_cast<WPARAM>(&event.point);
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
      if (!editable) break;
      m_ptDrag = event.point;
      if (m_bDragPoint) {
        // With no handle under the mouse this yields 0, and the press drags the whole box instead.
        const POINT local = {event.point.x - m_rcItem.left, event.point.y - m_rcItem.top};
        m_byGrabbed = BYTE(IsPointInThumbRect(local));
      }
      if (m_byGrabbed != UIHANDLE_NONE) {
        // The box must not move while one of its points or handles is dragged.
        m_bySavedFloatMove = m_byFloatMoveType;
        m_byFloatMoveType = UIFLOATMOVE_NONE;
      }
      // The captured state is what marks a drag: moves and the release are acted on only while it
      // is set.
      SetStatus(UISTATE_CAPTURED, 0);
      if (m_bMouseStatusNotify && IsEnabled()) Notify(UINOTIFY_MOUSEDOWN, point, 0);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      // A nonzero answer from the handler ends the move here, before any dragging.
      if (m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEMOVE, point, 0)) return;
      if (!pressed || !editable) break;
      if (m_byGrabbed != UIHANDLE_NONE)
        OnThumbBoxPointMoving(event.point);
      else
        OnFloatControlMoving(event.point);
      // The parent is repainted and not just the box, because the place the box has left must be
      // redrawn too.
      InvalidateParent();
      return;
    case UIEVENT_BUTTONUP: {
      if (m_bMouseStatusNotify && IsEnabled()) Notify(UINOTIFY_MOUSEUP, point, 0);
      if (!pressed || !editable) break;
      SetStatus(0, UISTATE_CAPTURED);
      // The movement type was switched off for the handle drag, so it has to be put back, or the
      // box could no longer be moved.
      if (m_byGrabbed != UIHANDLE_NONE) {
        m_byGrabbed = UIHANDLE_NONE;
        m_byFloatMoveType = m_bySavedFloatMove;
      }
      // The panel named for updates is preferred, with the direct parent as the fallback; it lays
      // out its controls once the drag has ended.
      CPanelUI* panel = GetParent(m_pstrFloatMoveUpdateParent);
      if (!panel) panel = m_pParent;
      if (panel) panel->UpdateControlPos(true);
      return;
    }
    case UIEVENT_SETCURSOR:
      UpdateBoxCursor(event.point);
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

bool CPixelBoxUI::OnThumbBoxPointMoving(POINT point) {
  const int dx = point.x - m_ptDrag.x;
  const int dy = point.y - m_ptDrag.y;
  // The drag point advances with each call, so dx and dy are the step since the last move and not
  // the distance from the press.
  m_ptDrag = point;
  return IsPointShape() ? OnPolygonLinePointMoving(dx, dy) : OnRectanglePointMoving(dx, dy);
}

// False means that the movement has no limit. A limit is returned in the same coordinates as
// m_rcItem, so the custom rectangle, stored relative to the parent, is shifted by the parent's
// corner.
bool CPixelBoxUI::GetMoveLimit(RECT& limit) const {
  if (!m_pParent) return false;
  if (m_byFloatRectType == UIFLOATRECT_VISIBLE) {
    limit = m_pParent->GetFloatClientRect();
    return true;
  }
  if (m_byFloatRectType != UIFLOATRECT_CUSTOM) return false;
  limit = m_rcFloatCustomMove;
  const RECT parent = m_pParent->GetRect();
  ::OffsetRect(&limit, parent.left, parent.top);
  return true;
}

bool CPixelBoxUI::OnRectanglePointMoving(int dx, int dy) {
  const bool circle = m_byBoxType == UIPIXELBOX_CIRCLE;
  switch (m_byGrabbed) {
    case UIHANDLE_TOP:
    case UIHANDLE_BOTTOM:
      if (dy == 0) return false;
      // An edge handle moves one axis, but a circle must grow on both. Pulling the top up by 5
      // gives dy -5 and dx 5: the top rises by 5 and the right edge moves out by 5.
      dx = !circle ? 0 : m_byGrabbed == UIHANDLE_TOP ? -dy : dy;
      break;
    case UIHANDLE_RIGHT:
    case UIHANDLE_LEFT:
      if (dx == 0) return false;
      dy = !circle ? 0 : m_byGrabbed == UIHANDLE_RIGHT ? dx : -dx;
      break;
    default:
      if (circle) dx = dy = std::max(dx, dy);
      break;
  }
  // A handle may shrink the box only down to its handles' room.
  const int m = m_byThumbHalf;
  // Two handles of twice the half size must still fit side by side. With width 20 and half size 3
  // the box can lose 8 and stops at 12; a box already smaller than that has no room and can only
  // grow.
  const int roomX = std::max(0, GetWidth() - 4 * m);
  const int roomY = std::max(0, GetHeight() - 4 * m);
  RECT box = m_rcItem;
  // The side opposite the handle stays fixed, so these flags decide which edges take the step; all
  // others move the right and the bottom.
  const bool movesLeft =
      m_byGrabbed == UIHANDLE_TOPLEFT || m_byGrabbed == UIHANDLE_BOTTOMLEFT || m_byGrabbed == UIHANDLE_LEFT;
  const bool movesTop =
      m_byGrabbed == UIHANDLE_TOPLEFT || m_byGrabbed == UIHANDLE_TOP || m_byGrabbed == UIHANDLE_TOPRIGHT;
  if (movesLeft)
    box.left += std::min(dx, roomX);
  else
    box.right += std::max(dx, -roomX);
  if (movesTop)
    box.top += std::min(dy, roomY);
  else
    box.bottom += std::max(dy, -roomY);
  RECT limit;
  if (GetMoveLimit(limit)) {
    if (::IsRectEmpty(&limit)) return false;
    RECT clipped;
    // No overlap with the limit means the step would put the box wholly outside, so it is refused.
    if (!::IntersectRect(&clipped, &box, &limit)) return false;
    if (circle && !::EqualRect(&clipped, &box)) {
      // A clipped circle keeps its square, anchored at the corner the handle does not move.
      const int side = std::min(clipped.right - clipped.left, clipped.bottom - clipped.top);
      if (movesLeft)
        clipped.left = clipped.right - side;
      else
        clipped.right = clipped.left + side;
      if (movesTop)
        clipped.top = clipped.bottom - side;
      else
        clipped.bottom = clipped.top + side;
    }
    box = clipped;
  }
  if (::EqualRect(&box, &m_rcItem)) return false;
  m_rcItem = box;
  // The float rectangle follows too, or the next layout would put the box back where it was.
  UpdatePixelBoxRect();
  // Pulling the right or bottom side leaves the corner and half size in entry 0 valid, so the hit
  // test would not notice the change by itself.
  FillThumbRectArray();
  return true;
}

bool CPixelBoxUI::OnPolygonLinePointMoving(int dx, int dy) {
  if (dx == 0 && dy == 0) return false;
  // Handle numbers start at 1. Without a handle the subtraction wraps to a huge value, which the
  // range test below rejects.
  const size_t index = size_t(m_byGrabbed) - 1;
  if (index >= m_aPoints.size()) return false;
  const int m = m_byThumbHalf;
  // The moved point in window coordinates, like m_rcItem, so that it can be compared with the box
  // and the limit.
  POINT p = {m_aPoints[index].x + m_rcItem.left + dx, m_aPoints[index].y + m_rcItem.top + dy};
  RECT box = m_rcItem;
  // The box grows wherever the point comes closer to an edge than the handle's half size, so that
  // the whole handle stays inside.
  if (p.x < box.left + m) box.left = p.x - m;
  if (p.x > box.right - m) box.right = p.x + m;
  if (p.y < box.top + m) box.top = p.y - m;
  if (p.y > box.bottom - m) box.bottom = p.y + m;
  RECT limit;
  if (GetMoveLimit(limit)) {
    RECT clipped;
    if (!::IntersectRect(&clipped, &box, &limit)) return false;
    // Where the limit cut the box, the point is pulled back by the half size from the cut edge.
    if (clipped.right != box.right)
      p.x = clipped.right - m;
    else if (clipped.left != box.left)
      p.x = clipped.left + m;
    if (clipped.bottom != box.bottom)
      p.y = clipped.bottom - m;
    else if (clipped.top != box.top)
      p.y = clipped.top + m;
    box = clipped;
  }
  const int shiftX = box.left - m_rcItem.left;
  const int shiftY = box.top - m_rcItem.top;
  // Relative to the grown box. If the box starts at 100, the half size is 3 and the point is
  // dragged to 98, the left edge becomes 95 and the point 3; another point at 20 becomes 25 and
  // stays at 120 in the window.
  const POINT local = {p.x - box.left, p.y - box.top};
  if (shiftX == 0 && shiftY == 0) {
    if (local.x == m_aPoints[index].x && local.y == m_aPoints[index].y) return true;
    m_aPoints[index] = local;
    m_rcItem = box;
    // The box was only grown so far; this shrinks it again when the point has moved inward.
    CalPointRect(true, true);
    // If the corner stayed, the other points did too and one square is enough. If CalPointRect
    // moved the corner, entry 0 no longer matches and the next hit test rebuilds the whole list.
    if (index + 1 < m_aThumbs.size()) m_aThumbs[index + 1] = Square(m_aPoints[index], m);
    return true;
  }
  // The box's corner moved: every point is moved back by as much to keep its place on screen.
  for (POINT& point : m_aPoints) {
    point.x -= shiftX;
    point.y -= shiftY;
  }
  // Written after the loop, because local already counts from the new corner and must not be
  // shifted again.
  m_aPoints[index] = local;
  m_rcItem = box;
  CalPointRect(true, true);
  FillThumbRectArray();
  return true;
}

// ---- painting ----

void CPixelBoxUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  // The shape methods clip against this member and do not get the paint rectangle themselves.
  if (!dc || !::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  PaintBkColor(dc, rc, flag);
  PaintBkImage(dc, rc, flag);
  PaintPixelBox(dc, rc, flag);
}

// Chooses between three routes: rectangles and plain lines go straight to the target, other shapes
// do so unless the level is 4, and the rest is tinted. A line takes the tint route at level 2 as
// well. Routes without the work surface release it.
void CPixelBoxUI::PaintPixelBox(CMemDC* dc, const RECT& rect, bool flag) {
  const bool line = m_byBoxType == UIPIXELBOX_LINE;
  if (m_byBoxType == UIPIXELBOX_RECTANGLE) {
    DeleteWorkDC();
    PaintRectangel(dc, rect, flag);
    return;
  }
  if (line && m_byAntiAlias == 0) {
    DeleteWorkDC();
    PaintLine(dc, rect, m_dwLineColor);
    return;
  }
  auto paintShape = [this](CMemDC* target, const RECT& r, DWORD color, BYTE antialias) {
    switch (m_byBoxType) {
      case UIPIXELBOX_CIRCLE:
        PaintCircle(target, r, color, antialias);
        break;
      case UIPIXELBOX_ELLIPSE:
        PaintEllipse(target, r, color, antialias);
        break;
      case UIPIXELBOX_POLYGON:
        PaintPolygon(target, r, color, antialias);
        break;
      case UIPIXELBOX_LINE:
        PaintLine(target, r, color);
        break;
      default:
        break;
    }
  };
  if (m_byAntiAlias != kAntiAliasTint && !line) {
    DeleteWorkDC();
    paintShape(dc, rect, m_dwLineColor, m_byAntiAlias);
    return;
  }
  // Coverage tint: the shape drawn white on a clear surface, its coverage (the alpha) then
  // coloured with the line colour and blended onto the target.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  if (!m_pWorkDC) {
    m_pWorkDC = new (std::nothrow) CMemDC;
    if (!m_pWorkDC) return;
    m_pWorkDC->Create(dc->GetHDC(), UINT(width), UINT(height));
  } else if (int(m_pWorkDC->GetWidth()) != width || int(m_pWorkDC->GetHeight()) != height) {
    m_pWorkDC->ResizeBitmap(UINT(width), UINT(height));
  }
  // Without pixel memory there is nothing to tint, so the shape is skipped.
  if (!m_pWorkDC->GetBits()) return;
  // The work surface starts at zero, so the clip used by the shape methods is moved along for the
  // drawing and put back afterwards.
  const RECT savedClip = m_rcPaint;
  ::OffsetRect(&m_rcPaint, -rect.left, -rect.top);
  m_pWorkDC->ClearBitmap();
  // Opaque white also keeps PaintLine off its own alpha surface, which it uses only for
  // translucent colours.
  paintShape(m_pWorkDC, RECT{0, 0, width, height}, kWhite, 0);
  m_rcPaint = savedClip;
  DWORD* pixels = reinterpret_cast<DWORD*>(m_pWorkDC->GetBits());
  const DWORD color = m_dwLineColor;
  // The pixels are walked as one run of width times height 32-bit values, so the surface must have
  // been brought to the rectangle's size above.
  for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
    const DWORD pixel = pixels[i];
    if (pixel == 0) continue;
    const DWORD alpha = pixel >> 24;
    // The channels are scaled by the coverage, giving premultiplied pixels for the blend: a
    // channel of 255 at coverage 128 becomes 255 * 128 >> 8, which is 127.
    const DWORD red = ((color >> 16 & 0xFF) * alpha) >> 8;
    const DWORD green = ((color >> 8 & 0xFF) * alpha) >> 8;
    const DWORD blue = ((color & 0xFF) * alpha) >> 8;
    pixels[i] = alpha << 24 | red << 16 | green << 8 | blue;
  }
  CMemDC::AlphaBlend(dc->GetHDC(), rect.left, rect.top, width, height, m_pWorkDC->GetHDC(), 0, 0, width,
                     height, 255);
}

void CPixelBoxUI::PaintRectangel(CMemDC* dc, const RECT& rect, bool) {
  const int w = m_byLineWidth;
  if (!dc || w == 0 || m_dwLineColor == 0) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Each strip leaves one corner to the next, so no pixel is painted twice, which would show with
  // a translucent colour. At 100 by 60 and width 5 the top covers 0 to 95, the bottom 5 to 100,
  // the left side 5 to 60 and the right side 0 to 55.
  dc->DrawHorizLine(rect.left, rect.top, width - w, w, m_rcPaint, m_dwLineColor);
  dc->DrawHorizLine(rect.left + w, rect.bottom - w, width - w, w, m_rcPaint, m_dwLineColor);
  dc->DrawVertiLine(rect.left, rect.top + w, height - w, w, m_rcPaint, m_dwLineColor);
  dc->DrawVertiLine(rect.right - w, rect.top, height - w, w, m_rcPaint, m_dwLineColor);
}

void CPixelBoxUI::PaintCircle(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias) {
  // The radius comes from the fixed width and not from rect, so a circle that has not been sized
  // yet is not drawn.
  if (!dc || m_dwLineColor == 0 || m_nFixedWidth == 0) return;
  dc->DrawCircle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, m_nFixedWidth / 2, color,
                 &m_rcPaint, m_byLineWidth, antialias);
}

void CPixelBoxUI::PaintEllipse(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias) {
  if (!dc || color == 0) return;
  dc->DrawEllipse((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, (rect.right - rect.left) / 2,
                  (rect.bottom - rect.top) / 2, color, &m_rcPaint, m_byLineWidth, antialias);
}

void CPixelBoxUI::PaintPolygon(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias) {
  if (!dc || color == 0 || m_aPoints.size() < 3) return;
  // A copy is shifted to the target position; the stored points must stay relative to the control.
  std::vector<POINT> points(m_aPoints);
  for (POINT& point : points) {
    point.x += rect.left;
    point.y += rect.top;
  }
  dc->DrawPolygon(points.data(), int(points.size()), color, &m_rcPaint, m_byLineWidth, antialias);
}

void CPixelBoxUI::PaintLine(CMemDC* dc, const RECT& rect, DWORD color) {
  if (!dc || color == 0 || m_aPoints.size() < 2) return;
  std::vector<POINT> points(m_aPoints);
  for (POINT& point : points) {
    point.x += rect.left;
    point.y += rect.top;
  }
  const int n = int(points.size());
  const int width = m_byLineWidth;
  if (m_byArrowLineType != UIARROWLINE_NONE) {
    POINT head[4];
    // The first segment is drawn backwards to put a head on point 0, then the middle ones, then
    // the last with its own head. With four points the loop draws only the segment from 1 to 2.
    if (m_byArrowLineType == UIARROWLINE_BOTH) {
      ArrowHead(points[1], points[0], head);
      dc->DrawArrowLine(points[1], points[0], width, head, 4, m_byArrowType, color, 0, &m_rcPaint);
      // The segments between the two heads; two points have none.
      for (int i = 1; i + 2 < n; ++i)
        dc->DrawLine(points[size_t(i)].x, points[size_t(i)].y, points[size_t(i) + 1].x,
                     points[size_t(i) + 1].y, width, color, &m_rcPaint);
      ArrowHead(points[size_t(n) - 2], points[size_t(n) - 1], head);
      dc->DrawArrowLine(points[size_t(n) - 2], points[size_t(n) - 1], width, head, 4, m_byArrowType, color, 0,
                        &m_rcPaint);
      return;
    }
    ArrowHead(points[size_t(n) - 2], points[size_t(n) - 1], head);
    dc->DrawArrowLine(points.data(), n, width, head, 4, m_byArrowType, color, 0, &m_rcPaint);
    return;
  }
  const BYTE alpha = BYTE(color >> 24);
  // Arrow lines have returned by now, so the line alpha setting matters only for lines without
  // heads. An opaque colour gains nothing from the extra surface.
  if (!m_bAlphaLine || alpha == 255) {
    dc->DrawLine(points.data(), n, width, POINT{0, 0}, color, &m_rcPaint);
    return;
  }
  // Drawn opaque on a surface of its own and blended once, overlapping segments do not darken.
  const int cx = GetWidth();
  const int cy = GetHeight();
  if (cx <= 0 || cy <= 0) return;
  if (!m_pAlphaDC) {
    m_pAlphaDC = new (std::nothrow) CMemDC;
    if (!m_pAlphaDC) return;
    m_pAlphaDC->Create(dc->GetHDC(), UINT(cx), UINT(cy));
  } else {
    m_pAlphaDC->ResizeBitmap(UINT(cx), UINT(cy));
  }
  if (!m_pAlphaDC->GetBits()) return;
  m_pAlphaDC->ClearBitmap();
  // The surface starts at the control's corner, so the clip is shifted to it and the stored points
  // are used unshifted.
  RECT clip = m_rcPaint;
  ::OffsetRect(&clip, -rect.left, -rect.top);
  m_pAlphaDC->DrawLine(m_aPoints.data(), n, width, POINT{0, 0}, color | 0xFF000000u, &clip);
  CMemDC::AlphaBlend(dc->GetHDC(), rect.left, rect.top, cx, cy, m_pAlphaDC->GetHDC(), 0, 0, cx, cy, alpha);
}

void CPixelBoxUI::DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  if (!dc || !::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  if (!IsPointShape()) {
    // Focus comes before hot and hot before pushed. A state whose colour is zero is passed over,
    // so the next one that applies decides.
    const DWORD color = IsFocused() && m_dwFocusBorderColor                 ? m_dwFocusBorderColor
                        : IsStatus(UISTATE_HOT) && m_dwHotBorderColor       ? m_dwHotBorderColor
                        : IsStatus(UISTATE_PUSHED) && m_dwPushedBorderColor ? m_dwPushedBorderColor
                                                                            : m_dwBorderColor;
    if (color) dc->DrawTraceRect(rc, m_rcPaint, int(m_rcBorderSize.left), color, m_byBorderType);
    return;
  }
  if (!m_bThumbPaint) return;
  const int m = m_byThumbHalf;
  if (!IsBufferEmpty(m_pstrThumbImage)) {
    for (const POINT& point : m_aPoints) {
      const RECT square = Square(POINT{point.x + rc.left, point.y + rc.top}, m);
      if (!DrawImage(dc->GetHDC(), m_pstrThumbImage, square, m_rcPaint, 255)) {
        // An image that cannot be drawn is not tried again.
        ReleaseBuffer(&m_pstrThumbImage);
        break;
      }
    }
    // The text is empty here only if the image has just failed and been released; the coloured
    // squares below then take its place.
    if (!IsBufferEmpty(m_pstrThumbImage)) return;
  }
  // A thumb colour of zero borrows the border colour; if both are zero, no handles are painted.
  const DWORD color = m_dwThumbColor ? m_dwThumbColor : m_dwBorderColor;
  if (!color) return;
  for (const POINT& point : m_aPoints) {
    RECT square = Square(POINT{point.x + rc.left, point.y + rc.top}, m);
    RECT clipped;
    // FillColor takes no clip argument, so the square is cut to the paint area beforehand.
    if (::IntersectRect(&clipped, &square, &m_rcPaint))
      dc->GetBitmap()->FillColor(clipped.left, clipped.top, clipped.right - clipped.left,
                                 clipped.bottom - clipped.top, color, flag);
  }
}

}  // namespace KivLib
