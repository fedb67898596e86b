// Finding controls in a panel's subtree: by name and ID, by a search procedure, by a point, and
// the selectable and hot list items among its layout children.
#include <cwchar>
#include <initializer_list>

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

namespace KivLib {

namespace {

// Searches run down the control tree from a panel, each child carrying on in its own subtree until
// one of them answers. Name and ID lookups share FindByKey, which tests the panel before its
// children. The procedure and point searches share FirstHit for the order among siblings; where
// they ask the shown scroll bars, they do so before the children. In those two the UIFIND flags go
// down with the call and decide who may answer and whether a panel comes before or after its
// children. The list item scans stay on one level and return an index, or -1 for no match.
bool IsShown(const CScrollBarUI* bar) { return bar && bar->IsScrollBarShow(); }

// Control type 0 is a plain control, 1 a panel.
bool IsPlain(const CControlUI* control) { return control->IsType(BYTE(0)); }

// Asks the children in search order and returns the first hit: top first is the float children
// from last to first, then the layout children from last to first; otherwise the lists in order.
template <typename AskLayout, typename AskFloat>
CControlUI* FirstHit(const CPanelUI& panel, bool topFirst, AskLayout askLayout, AskFloat askFloat) {
  // Both counts are read once before the loops, so whatever the two callbacks run must not add or
  // remove children of this panel.
  const int layout = panel.GetLayoutItemCount();
  const int floats = panel.GetFloatControlCount();
  if (topFirst) {
    for (int i = floats - 1; i >= 0; --i)
      if (CControlUI* hit = askFloat(panel.GetControlAt(i, true))) return hit;
    for (int i = layout - 1; i >= 0; --i)
      if (CControlUI* hit = askLayout(panel.GetControlAt(i, false))) return hit;
    return nullptr;
  }
  for (int i = 0; i < layout; ++i)
    if (CControlUI* hit = askLayout(panel.GetControlAt(i, false))) return hit;
  for (int i = 0; i < floats; ++i)
    if (CControlUI* hit = askFloat(panel.GetControlAt(i, true))) return hit;
  return nullptr;
}

}  // namespace

// ---- by name and ID ----

CControlUI* CPanelUI::GetControlByName(const wchar_t* name, UINT flags) {
  if (IsBufferEmpty(name)) return nullptr;
  if (name[0] == L'@') {
    const wchar_t* start = name + 1;
    while (*start == L':') ++start;
    const wchar_t* colon = ::wcschr(start, L':');
    // For "@:tab:ok" the skipped colons leave start at "tab:ok", and the cut at the next colon
    // makes "tab" the name that is looked up.
    const CKivString child(start, colon ? int(colon - start) : -1);
    // A name such as "@" or "@::" leaves nothing to look for and gives null instead of a search
    // for an empty name.
    return child.IsEmpty() ? nullptr : GetControlByName(child.GetData(), flags);
  }
  return FindByKey(name, flags, &CControlUI::IsName, &CControlUI::GetControlByName);
}

CControlUI* CPanelUI::GetControlByID(const wchar_t* id, UINT flags) {
  if (IsBufferEmpty(id)) return nullptr;
  return FindByKey(id, flags, &CControlUI::IsID, &CControlUI::GetControlByID);
}

// The two member pointers let names and IDs share one walk. The panel itself wins over its
// descendants, and each child then searches its own subtree before the next one is asked.
CControlUI* CPanelUI::FindByKey(const wchar_t* key, UINT flags,
                                bool (CControlUI::*matches)(const wchar_t*) const,
                                CControlUI* (CControlUI::*search)(const wchar_t*, UINT)) {
  if ((this->*matches)(key)) return this;
  CControlUI* found = nullptr;
  ForEachChild([&](CControlUI* child) {
    // The walk goes on after a hit, so this test keeps a later child from overwriting the first
    // match.
    if (found) return;
    // The plain-target flag reaches one level only.
    if (flags == UIFIND_PLAIN_TARGET && IsPlain(child))
      found = (child->*matches)(key) ? child : nullptr;
    else
      found = (child->*search)(key, 0);
  });
  return found;
}

// ---- by a search procedure ----

CControlUI* CPanelUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible(true)) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  const bool hitTest = (flags & UIFIND_HITTEST) != 0;
  const bool meFirst = (flags & UIFIND_ME_FIRST) != 0;
  // The pointer may be read only under the hit-test flag; without it, data belongs to the search
  // procedure and can be something else.
  const POINT* point = static_cast<const POINT*>(data);
  if (hitTest) {
    if (!::PtInRect(&m_rcItem, *point)) return nullptr;
    // Under a hit test a me-first panel settles the answer here and its children are not asked,
    // unless the no-hit flag rules out a panel of type 1.
    if (meFirst && (!(flags & UIFIND_PANEL_NOHIT) || !IsType(BYTE(1))))
      return CControlUI::FindControl(proc, data, flags);
    // With child mouse input off, a hit test sees only the shown bars and then the panel.
    if (!m_bChildMouse) {
      for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
        if (IsShown(bar))
          if (CControlUI* hit = bar->FindControl(proc, data, flags)) return hit;
      return CControlUI::FindControl(proc, data, flags);
    }
  }
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (IsShown(bar))
      if (CControlUI* hit = bar->FindControl(proc, data, flags)) return hit;
  if (meFirst)
    if (CControlUI* hit = CControlUI::FindControl(proc, data, flags)) return hit;
  const RECT client = GetClientRect();
  // A point over the margins or bars still has every child asked until one reports a hit, but that
  // hit is dropped and the search moves on.
  const bool outside = hitTest && !::PtInRect(&client, *point);
  auto ask = [&](CControlUI* child) -> CControlUI* {
    const UINT childFlags =
        flags | ((flags & UIFIND_PLAIN_TARGET) && IsPlain(child) ? UINT(UIFIND_ME_FIRST) : 0u);
    CControlUI* hit = child->FindControl(proc, data, childFlags);
    return outside ? nullptr : hit;
  };
  if (CControlUI* hit = FirstHit(*this, (flags & UIFIND_TOP_FIRST) != 0, ask, ask)) return hit;
  // A me-first panel was already asked before its children; asking again would run the procedure
  // twice on it.
  return meFirst ? nullptr : CControlUI::FindControl(proc, data, flags);
}

// ---- by a point ----

CControlUI* CPanelUI::FindControlFromPoint(const POINT& point) {
  return FindControlFromPoint(point, UIFIND_TOP_FIRST | UIFIND_HITTEST | UIFIND_VISIBLE);
}

CControlUI* CPanelUI::FindControlFromPoint(const POINT& point, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible(true)) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (!::PtInRect(&m_rcItem, point)) return nullptr;
  // A panel of type "panel" is only a container under this flag, never a target of its own.
  const bool neverMe = (flags & UIFIND_PANEL_NOHIT) && IsType(BYTE(1));
  auto shownBarAt = [&]() -> CControlUI* {
    for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
      if (IsShown(bar) && bar->IsPointInControl(point)) return bar;
    return nullptr;
  };
  if (flags & UIFIND_HITTEST) {
    // A mouse-disabled panel lets the point through: it never answers itself and its bars are not
    // tried, but its children may answer.
    if (!IsMouseEnabled()) return m_bChildMouse ? FindSubControlFromPoint(point, flags) : nullptr;
    if ((flags & UIFIND_ME_FIRST) && !neverMe && IsPointInControl(point)) return this;
    if (CControlUI* bar = shownBarAt()) return bar;
    if (!m_bChildMouse) return this;
    if (CControlUI* hit = FindSubControlFromPoint(point, flags)) return hit;
    // Being inside the rectangle is not enough to be the target; IsPointInControl has the last
    // word.
    return neverMe || !IsPointInControl(point) ? nullptr : this;
  }
  // Without the hit-test flag the mouse switches play no part, and the rectangle test above is
  // enough for the panel to answer.
  if (CControlUI* bar = shownBarAt()) return bar;
  CControlUI* hit = FindSubControlFromPoint(point, flags);
  return hit || neverMe ? hit : this;
}

CControlUI* CPanelUI::FindSubControlFromPoint(const POINT& point) {
  return FindSubControlFromPoint(point, UIFIND_TOP_FIRST | UIFIND_HITTEST | UIFIND_VISIBLE);
}

CControlUI* CPanelUI::FindSubControlFromPoint(const POINT& point, UINT flags) {
  if ((flags & UIFIND_HITTEST) && !m_bChildMouse) return nullptr;
  const RECT client = GetClientRect();
  // In this branch the float children are asked from last to first whatever the top-first flag
  // says.
  if (!::PtInRect(&client, point)) {
    // Float children may stand outside the client area, over the margins or the bars.
    for (int i = m_aFloatItems.GetSize() - 1; i >= 0; --i)
      if (CControlUI* hit = GetControlAt(i, true)->FindControlFromPoint(point, flags)) return hit;
    return nullptr;
  }
  auto askLayout = [&](CControlUI* child) {
    const UINT childFlags =
        flags | ((flags & UIFIND_PLAIN_TARGET) && IsPlain(child) ? UINT(UIFIND_ME_FIRST) : 0u);
    return child->FindControlFromPoint(point, childFlags);
  };
  // Float children get the flags unchanged; only plain layout children are raised to me-first.
  auto askFloat = [&](CControlUI* child) { return child->FindControlFromPoint(point, flags); };
  return FirstHit(*this, (flags & UIFIND_TOP_FIRST) != 0, askLayout, askFloat);
}

// ---- list items ----

namespace {

// Scans indexes from..to (inclusive, either direction) for a layout child that passes the test.
template <typename Test>
int ScanItems(const CPanelUI& panel, int from, int to, Test test) {
  // The direction comes from the bounds alone, and equal bounds test that single index.
  const int step = from <= to ? 1 : -1;
  for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
    CControlUI* child = panel.GetControlAt(i, false);
    if (child && child->GetInterface(L"IListItem") && child->IsVisible(true) && child->IsEnabled() &&
        test(child))
      return i;
  }
  return -1;
}

}  // namespace

// When nothing is found from start in the asked direction, the other indexes are tried: without
// wrap the match nearest to start wins, with wrap the one at the far end. With 8 children and
// items at 2 and 6, forward from 7 gives 6 without wrap and 2 with it; backward from 1 gives 2
// without wrap and 6 with it.
int CPanelUI::FindSelectable(int start, bool forward, bool wrap) {
  const int count = GetControlCount();
  if (count == 0) return -1;
  auto any = [](CControlUI*) { return true; };
  const int last = count - 1;
  if (forward) {
    const int found = ScanItems(*this, start < 0 ? 0 : start, last, any);
    if (found >= 0) return found;
    // Each continuation scans once, so a panel without items cannot loop.
    if (!wrap || start < 1) return ScanItems(*this, last, 0, any);
    return ScanItems(*this, 0, last, any);
  }
  int from = start > last ? last : start;
  if (from < 0 && wrap) from = last;
  if (from >= 0) {
    const int found = ScanItems(*this, from, 0, any);
    if (found >= 0) return found;
  }
  if (wrap && start >= 0 && start < last) return ScanItems(*this, last, 0, any);
  return ScanItems(*this, 0, last, any);
}

// A start outside the list is clamped to its nearest end. A backward search that fails scans the
// whole list from the front, while a forward one just returns -1.
int CPanelUI::FindHotControl(int start, bool forward) {
  const int count = GetControlCount();
  if (count == 0) return -1;
  auto hot = [](CControlUI* child) { return child->IsStatus(UISTATE_HOT); };
  const int from = start < 0 ? 0 : start > count - 1 ? count - 1 : start;
  if (forward) return ScanItems(*this, from, count - 1, hot);
  const int found = ScanItems(*this, from, 0, hot);
  return found >= 0 ? found : ScanItems(*this, 0, count - 1, hot);
}

}  // namespace KivLib
