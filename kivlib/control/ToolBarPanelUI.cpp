/*
 * Arranges a panel's children either as a wrapping bar or as a single dock line that magnifies
 * around the mouse. Layout enters at LayoutChildren, where m_bItemDock picks the path. In dock
 * mode a mouse move, seen as the panel's own event or as a notification from a child, first writes
 * new fixed sizes into the children and then asks for a layout that reads them back;
 * UpdateDockLine computes no sizes itself, so that order matters. The array of rates runs parallel
 * to the child list and exists in dock mode alone, so adding and removing children has to touch
 * both.
 */
#include "kivlib/control/ToolBarPanelUI.h"

#include <cmath>
#include <cwchar>

#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// An empty distance or rate reads as the attribute's own default.
float NumberOr(const wchar_t* value, float empty) {
  return CKivBaseClass::IsBufferEmpty(value) ? empty : CKivString::GetFloatValue(value);
}

// Axis 0 runs across (x, width), axis 1 down (y, height).
LONG& Lead(RECT& rc, bool vertical) { return vertical ? rc.top : rc.left; }
LONG& Tail(RECT& rc, bool vertical) { return vertical ? rc.bottom : rc.right; }
LONG Along(const SIZE& size, bool vertical) { return vertical ? size.cy : size.cx; }
int PadsAlong(const CControlUI* child, bool vertical) {
  const RECT p = child->GetPadding();
  return vertical ? p.top + p.bottom : p.left + p.right;
}
int MarginsAlong(const RECT& margin, bool vertical) {
  return vertical ? margin.top + margin.bottom : margin.left + margin.right;
}

}  // namespace

// Starts as a plain horizontal bar. The rate array stays null until EnableItemDock creates it, and
// the child list methods take null to mean that no rates are kept.
CToolBarPanelUI::CToolBarPanelUI()
    : m_bItemDock(false),
      m_bHorzArrange(true),
      m_bResizeDockBar(false),
      m_fMaxRate(2.0f),
      m_fMinRate(1.0f),
      m_fInitRate(1.0f),
      m_fMaxDistance(120.0f),
      m_fMinDistance(40.0f),
      m_bySavedType(1),
      m_szItem(),
      m_szDefaultItem{32, 32},
      m_pRates(nullptr) {
  SetMargin(1, 1, 1, 1);
  SetChildPadding(5);
}

CToolBarPanelUI::~CToolBarPanelUI() { delete m_pRates; }

UINT CToolBarPanelUI::GetClassID() const { return UICLASSID_TOOLBARPANEL; }

bool CToolBarPanelUI::IsClassID(UINT id) const { return id == UICLASSID_TOOLBARPANEL; }

// Each level steps one class towards the base: 0 gives this class's name, 1 gives what CPanelUI
// answers for 0.
const wchar_t* CToolBarPanelUI::GetClass(int level) const {
  return level == 0 ? L"ToolBarPanel" : CPanelUI::GetClass(level - 1);
}

LPVOID CToolBarPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ToolBarPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CToolBarPanelUI::IsType(unsigned char type) {
  SetType(BYTE(IsResizable() ? 2 : 1));
  return GetType() == type;
}

bool CToolBarPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CToolBarPanelUI> kRows[] = {
      {L"itemsize", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetItemSize(CKivString::GetSizeValue(v)); }},
      {L"arrange",
       [](CToolBarPanelUI& p, const wchar_t* v) {
         // Only the exact lower-case word makes a row; another value, null included, makes a
         // column.
         p.EnableHorzArrange(v != nullptr && ::wcscmp(v, L"horizontal") == 0);
       }},
      {L"itemdock",
       [](CToolBarPanelUI& p, const wchar_t* v) { p.EnableItemDock(CKivString::GetBoolValue(v)); }},
      {L"resizedockbar",
       [](CToolBarPanelUI& p, const wchar_t* v) { p.EnableResizeDockBar(CKivString::GetBoolValue(v)); }},
      {L"maxdistance", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetMaxDistance(NumberOr(v, 120.0f)); }},
      {L"mindistance", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetMinDistance(NumberOr(v, 40.0f)); }},
      {L"maxrate", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetMaxRate(NumberOr(v, 2.0f)); }},
      {L"minrate", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetMinRate(NumberOr(v, 1.0f)); }},
      {L"initrate", [](CToolBarPanelUI& p, const wchar_t* v) { p.SetInitRate(NumberOr(v, 1.0f)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

void CToolBarPanelUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdatePos();
}

void CToolBarPanelUI::EnableHorzArrange(bool enable) {
  m_bHorzArrange = enable;
  NeedUpdatePos();
}

void CToolBarPanelUI::EnableItemDock(bool enable) {
  // The type is put back only when the dock was really on; otherwise m_bySavedType holds no type
  // taken from this control.
  if (!enable) {
    if (m_bItemDock) SetType(m_bySavedType);
    m_bItemDock = false;
    delete m_pRates;
    m_pRates = nullptr;
    return;
  }
  // Saved only on the change from off to on. A second enable would otherwise save the dock's own
  // type 2 and lose the original.
  if (!m_bItemDock) m_bySavedType = GetType();
  m_bItemDock = true;
  SetType(BYTE(2));
  // Rebuilt with one entry for each child already in the list, since children added before dock
  // mode left no rate behind.
  delete m_pRates;
  m_pRates = new CKivValArray(sizeof(float));
  for (int i = 0; i < m_items.GetSize(); ++i) m_pRates->Add(&m_fInitRate);
  // Before initialisation the sizing is left to Init, which makes the same call.
  if (m_bInited) InitDockItemSize();
}

// Null without dock mode, so callers test the pointer before they read or write through it.
float* CToolBarPanelUI::RateAt(int index) const {
  return m_pRates ? static_cast<float*>(m_pRates->GetAt(index)) : nullptr;
}

float CToolBarPanelUI::GetItemRate(int index) const {
  const float* rate = RateAt(index);
  return rate ? *rate : 0.0f;
}

// ---- the child list ----

bool CToolBarPanelUI::Add(CControlUI* control) { return AddAt(control, -1); }

// The panel's Add and RemoveAt come through AddAt and Remove, so the list is kept in step here.
bool CToolBarPanelUI::AddAt(CControlUI* control, int index) {
  // The base goes first, so a refused child leaves no stray rate.
  if (!CPanelUI::AddAt(control, index)) return false;
  if (!m_pRates) return true;
  // A negative index, as Add passes, or one at or past the end appends. With 3 rates, -1 and 3
  // both append, while 1 goes in at position 1.
  if (index < 0 || index >= m_pRates->GetSize())
    m_pRates->Add(&m_fInitRate);
  else
    m_pRates->AddAt(index, &m_fInitRate);
  return true;
}

bool CToolBarPanelUI::Remove(CControlUI* control, bool destroy) {
  int index = m_aFloatItems.Find(control);
  if (index < 0) index = m_items.Find(control);
  // The position had to be looked up before this call: afterwards the control is out of the list
  // and, with destroy set, may no longer exist.
  if (!CPanelUI::Remove(control, destroy)) return false;
  if (m_pRates && index >= 0 && index < m_pRates->GetSize()) m_pRates->Remove(index);
  return true;
}

void CToolBarPanelUI::RemoveAll(bool destroy) {
  CPanelUI::RemoveAll(destroy);
  // Emptied but not deleted, because dock mode stays on and later additions still need the array.
  if (m_pRates) m_pRates->Empty();
}

void CToolBarPanelUI::Init() {
  CPanelUI::Init();
  // Children that arrived before initialisation get their resting size here.
  if (m_bItemDock) InitDockItemSize();
}

// ---- layout ----

void CToolBarPanelUI::LayoutChildren() {
  if (m_items.GetSize() == 0) return;
  if (m_bItemDock)
    UpdateDockBarRect();
  else
    UpdateToolBarRect();
}

void CToolBarPanelUI::UpdateDockBarRect() {
  if (m_bHorzArrange)
    UpdateHorzLayoutRect();
  else
    UpdateVertLayoutRect();
}

// Flows the visible children and wraps at the far edge. For a row with an area from 1 to 99, items
// of 32, a gap of 5 and no padding, the items start at 1 and 38; the third would end at 75 + 32 =
// 107, so it moves to x = 1, one line height plus the gap further down.
void CToolBarPanelUI::UpdateToolBarRect() {
  const bool vertical = !m_bHorzArrange;
  const RECT margin = GetMargin();
  const RECT area = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                     m_rcItem.bottom - margin.bottom};
  const SIZE available = {area.right - area.left, area.bottom - area.top};
  const int gap = GetChildPadding();
  // One thickness serves every line, so the lines are evenly spaced whatever the children's own
  // sizes across are.
  int line = vertical ? m_szItem.cx : m_szItem.cy;
  if (line < 1) line = vertical ? m_szDefaultItem.cx : m_szDefaultItem.cy;
  const int wanted = vertical ? m_szItem.cy : m_szItem.cx;
  const LONG lineStart = vertical ? area.top : area.left;
  const LONG lineLimit = vertical ? area.bottom : area.right;
  POINT cursor = {area.left, area.top};
  // These two are references into cursor, so moving along or across also moves the point that the
  // next cell is built from.
  LONG& along = vertical ? cursor.y : cursor.x;
  LONG& across = vertical ? cursor.x : cursor.y;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    const RECT p = child->GetPadding();
    // The length is the first positive one of the child's fixed length, the bar's item size and
    // the child's own estimate, with 32 as the last resort.
    int length = vertical ? child->GetFixedHeight() : child->GetFixedWidth();
    if (length <= 0) length = wanted;
    if (length < 1) length = int(Along(child->EstimateSize(available), vertical));
    if (length < 1) length = 32;
    RECT cell = {cursor.x + p.left, cursor.y + p.top, 0, 0};
    // The second test keeps an item that is longer than a whole line at the start of the line it
    // is on; wrapping it would only leave an empty line and gain no room.
    if (Lead(cell, vertical) + length > lineLimit && along != lineStart) {
      across += line + gap;
      along = lineStart;
      cell = {cursor.x + p.left, cursor.y + p.top, 0, 0};
    }
    Tail(cell, vertical) = Lead(cell, vertical) + length;
    Tail(cell, !vertical) = Lead(cell, !vertical) + line;
    PlaceChild(child, cell);
    along = Tail(cell, vertical) + (vertical ? p.bottom : p.right) + gap;
  }
}

void CToolBarPanelUI::UpdateHorzLayoutRect() { UpdateDockLine(false); }

void CToolBarPanelUI::UpdateVertLayoutRect() { UpdateDockLine(true); }

// Works in two passes: the first adds up the line's length, the second places the children from
// the aligned start. Two items of 32 with a gap of 5 and no padding make 69; centred in a length
// of 169 they start 50 in.
void CToolBarPanelUI::UpdateDockLine(bool vertical) {
  const RECT area = GetClientRect();
  const int length = vertical ? area.bottom - area.top : area.right - area.left;
  const int thickness = vertical ? area.right - area.left : area.bottom - area.top;
  const int gap = GetChildPadding();
  int total = 0, visible = 0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    total += PadsAlong(child, vertical) + int(Along(child->GetFixedSize(), vertical));
    ++visible;
  }
  // Gaps lie between visible children only, so a single child adds none.
  if (visible > 0) total += gap * (visible - 1);

  // The align word's low part runs across, its high part down.
  const DWORD lineAlign = vertical ? m_dwFixedItemAlign >> 16 : m_dwFixedItemAlign & 0xFFFF;
  // In a row the low part moves the whole line and the high part moves each item within the
  // thickness; in a column they change places. A part of 0 keeps the leading edge.
  const DWORD itemAlign = vertical ? m_dwFixedItemAlign & 0xFFFF : m_dwFixedItemAlign >> 16;
  LONG cursor = vertical ? area.top : area.left;
  // A line that is too long stays at the leading edge, since the shift would otherwise be negative
  // and push its start out of the area.
  if (lineAlign != 0 && total < length) {
    if (lineAlign & UIFIXEDALIGN_CENTER)
      cursor += (length - total) / 2;
    else if (lineAlign & UIFIXEDALIGN_RIGHT)
      cursor += length - total;
  }
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    const RECT p = child->GetPadding();
    const SIZE size = child->GetFixedSize();
    RECT cell = {};
    Lead(cell, vertical) = cursor + (vertical ? p.top : p.left);
    Lead(cell, !vertical) = (vertical ? area.left + p.left : area.top + p.top);
    Tail(cell, vertical) = Lead(cell, vertical) + Along(size, vertical);
    const int across = int(Along(size, !vertical));
    Tail(cell, !vertical) = Lead(cell, !vertical) + across;
    // With a thickness of 60, an item of 32 and no padding, centring shifts by 14 and far
    // alignment by 28.
    if (itemAlign != 0 && across < thickness) {
      int shift = 0;
      if (itemAlign & UIFIXEDALIGN_CENTER)
        shift = (thickness - across) / 2;
      else if (itemAlign & UIFIXEDALIGN_RIGHT)
        shift = (vertical ? area.right - p.right : area.bottom - p.bottom) - Tail(cell, !vertical);
      Lead(cell, !vertical) += shift;
      Tail(cell, !vertical) += shift;
    }
    PlaceChild(child, cell);
    // The next position follows the rectangle the child reports after placing, not the cell it was
    // given, so a child that settles at another size moves its successors too.
    RECT placed = child->GetRect();
    cursor = Tail(placed, vertical) + (vertical ? p.bottom : p.right) + gap;
  }
}

// ---- magnifying ----

SIZE CToolBarPanelUI::RestingItemSize() const {
  // Width and height fall back separately: with the 32 by 32 default, an item size of 48 by 0
  // rests at 48 by 32.
  return {m_szItem.cx != 0 ? m_szItem.cx : m_szDefaultItem.cx,
          m_szItem.cy != 0 ? m_szItem.cy : m_szDefaultItem.cy};
}

// Hidden children are reset as well, so they have the right size when shown, but only visible ones
// count towards the bar's length. Three visible items of 32 with a gap of 5, margins of 1 and no
// padding give 96 + 10 + 2 = 108.
void CToolBarPanelUI::InitDockItemSize() {
  const bool vertical = !m_bHorzArrange;
  const SIZE item = RestingItemSize();
  int sum = 0, visible = 0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    child->SetFixedWidth(item.cx);
    child->SetFixedHeight(item.cy);
    if (float* rate = RateAt(i)) *rate = m_fInitRate;
    if (!child->IsVisible(true)) continue;
    sum += PadsAlong(child, vertical) + int(Along(item, vertical));
    ++visible;
  }
  if (!m_bResizeDockBar) return;
  if (visible > 0) sum += GetChildPadding() * (visible - 1);
  sum += MarginsAlong(GetMargin(), vertical);
  if (vertical)
    SetFixedHeight(sum);
  else
    SetFixedWidth(sum);
}

void CToolBarPanelUI::UpdateItemRateSize(POINT point) {
  const bool vertical = !m_bHorzArrange;
  // The rate falls in a straight line from the maximum at the minimum distance to the minimum at
  // the maximum distance. With rates 2 and 1 and distances 40 and 120, the slope is -0.0125 and
  // the offset 2.5, so a distance of 80 gives 1.5 and an item of 32 becomes 48. With equal
  // distances no item reaches the sloped case, and the rate jumps from one limit to the other.
  const double slope = (double(m_fMinRate) - m_fMaxRate) / (double(m_fMaxDistance) - m_fMinDistance);
  const double offset = m_fMinRate - m_fMaxDistance * slope;
  // Without an item size the dock magnifies the resting default, not nothing.
  const SIZE item = RestingItemSize();
  int sum = 0, visible = 0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    const RECT rc = child->GetRect();
    // Centres come from the last placement and the current fixed size, so each move measures
    // against the line as it is already magnified.
    const int cx = int(rc.left + child->GetFixedWidth() * 0.5);
    const int cy = int(rc.top + child->GetFixedHeight() * 0.5);
    const float dx = float(cx - point.x), dy = float(cy - point.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    float rate = m_fMinRate;
    if (distance < m_fMaxDistance)
      rate = distance <= m_fMinDistance ? m_fMaxRate : float(slope * distance + offset);
    if (float* stored = RateAt(i)) *stored = rate;
    // Scaled from the resting size and not from the child's present one, or repeated mouse moves
    // would multiply the rates together.
    const SIZE size = {LONG(item.cx * rate), LONG(item.cy * rate)};
    child->SetFixedWidth(size.cx);
    child->SetFixedHeight(size.cy);
    if (!child->IsVisible(true)) continue;
    sum += PadsAlong(child, vertical) + int(Along(size, vertical));
    ++visible;
  }
  const RECT margin = GetMargin();
  if (visible > 0) sum += GetChildPadding() * (visible - 1);
  sum += MarginsAlong(margin, vertical);
  // A bar that may resize grows to fit its items, so they need no shrinking.
  if (m_bResizeDockBar) {
    if (vertical)
      SetFixedHeight(sum);
    else
      SetFixedWidth(sum);
    return;
  }
  const int space = (vertical ? GetHeight() : GetWidth()) - MarginsAlong(margin, vertical);
  if (sum <= 0 || space >= sum) return;
  const float factor = float(space) / float(sum);
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    // The rate and both dimensions take the same factor, so items keep their proportions and
    // GetItemRate reports the reduced rate.
    if (float* stored = RateAt(i)) *stored *= factor;
    child->SetFixedWidth(int(child->GetFixedWidth() * factor));
    child->SetFixedHeight(int(child->GetFixedHeight() * factor));
  }
}

void CToolBarPanelUI::RelayoutDock() {
  // When the bar's own length has changed, its parent must place it again; otherwise laying out
  // the bar itself is enough.
  if (m_bResizeDockBar)
    UpdateParentPos(true);
  else
    UpdateControlPos(true);
}

// ---- input ----

void CToolBarPanelUI::DoEvent(tagUIEVENT& event) {
  // The range test depends on the mouse event codes lying together between these two values.
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  if (m_bItemDock && IsVisible(true)) {
    if (event.type == UIEVENT_MOUSEMOVE) {
      UpdateItemRateSize(event.point);
      RelayoutDock();
      return;
    }
    // A leave that carries a nonzero wParam and a point still inside the bar does not reset the
    // dock: the items stay magnified and the event goes on to the base. With wParam 0 the reset
    // happens wherever the point is.
    if (event.type == UIEVENT_MOUSELEAVE && !(event.wParam != 0 && ::PtInRect(&m_rcItem, event.point))) {
      InitDockItemSize();
      RelayoutDock();
      return;
    }
  }
  CPanelUI::DoEvent(event);
}

bool CToolBarPanelUI::DoNotify(tagUINOTIFY& notify) {
  // Children report the mouse through notifications, which keeps the magnification following it
  // while it is over an item. The panel's own notifications are excluded.
  if (m_bItemDock && notify.sender != this) {
    if (notify.code == UINOTIFY_MOUSEMOVE && notify.wParam != 0) {
      // For this code wParam holds the address of a point, which is why zero is ruled out first.
      const POINT point = *reinterpret_cast<const POINT*>(notify.wParam);
      if (::PtInRect(&m_rcItem, point)) {
        UpdateItemRateSize(point);
        RelayoutDock();
        return true;
      }
    } else if (notify.code == UINOTIFY_MOUSELEAVE &&
               !(notify.wParam != 0 && ::PtInRect(&m_rcItem, notify.point))) {
      InitDockItemSize();
      RelayoutDock();
      return true;
    }
  }
  return CPanelUI::DoNotify(notify);
}

}  // namespace KivLib
