// The list: its header and body, rows in and out, selection and the hot row, keys and the wheel,
// scrolling, columns and paging.
#include "kivlib/collection/ListUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/collection/ListItemUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

namespace {

// Builds a list from two child panels, a header and a body; the rows live in the body, and a row
// index is a position there. Controls handed in are sorted by the interface they answer to, so
// headers, header items and rows share the same entry points. Insert, move and remove renumber the
// rows and carry the current selection index along. Selection runs from SelectItem through
// SetSelItem to the row's own Select, with notifications on the way. Scrolling sends one position
// to the bars, the header and the body, and layout measures the header first because the body gets
// what is left.
IListItemUI* AsListItem(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface(L"IListItem")) : nullptr;
}

// Matches by substring, so a class whose name merely contains ListHeaderItem counts as well. A
// null control or a null class name gives false.
bool IsHeaderItemClass(CControlUI* control) {
  const wchar_t* name = control ? control->GetClass(0) : nullptr;
  return name && ::wcsstr(name, L"ListHeaderItem");
}

// Parsing is decimal and stops at the first character that is no digit: "12px" gives 12, "abc"
// gives 0. A minus sign wraps, so "-1" becomes the largest unsigned value and turns into -1 again
// where a caller casts to int.
unsigned int UnsignedOrZero(const wchar_t* value) {
  return CKivBaseClass::IsBufferEmpty(value) ? 0u : unsigned(::wcstoul(value, nullptr, 10));
}

}  // namespace

// m_pHeader is set before Add, so the branch that replaces a header sees the same pointer and
// removes nothing. The body goes in through CPanelUI::AddAt because the list's own AddAt would try
// to put it into the body as a row.
CListUI::CListUI()
    : m_nColumns(0), m_bMultiSelect(false), m_pCallback(nullptr), m_pBody(nullptr), m_pHeader(nullptr) {
  m_pBody = new CListBodyUI(this);
  m_pHeader = new CListHeaderUI;
  Add(m_pHeader);
  CPanelUI::AddAt(m_pBody, -1);
}

const wchar_t* CListUI::GetClass(int level) const {
  return level == 0 ? L"List" : CListBaseUI::GetClass(level - 1);
}

// The result is a void pointer, so the cast to the interface has to happen here: a base may sit at
// another address than the object itself. Names not matched here go on to the base class.
LPVOID CListUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"List") == 0) return this;
  if (::wcscmp(name, L"IList") == 0 || ::wcscmp(name, L"IListOwner") == 0) return static_cast<IListUI*>(this);
  if (::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  return CListBaseUI::GetInterface(name);
}

bool CListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The rows are tried before the base class, so a name listed here hides a base attribute of the
  // same name. The lambdas capture nothing and get the list as an argument, which lets one static
  // table serve all lists.
  static const tagATTRIBUTEROW<CListUI> kRows[] = {
      {L"header",
       [](CListUI& l, const wchar_t* v) {
         // An empty value hides the header.
         l.SetListHeaderVisible(!IsBufferEmpty(v) && CKivString::GetBoolValue(v));
       }},
      {L"headercols", [](CListUI& l, const wchar_t* v) { l.SetListColumns(int(UnsignedOrZero(v))); }},
      {L"headercolswidth", [](CListUI& l, const wchar_t* v) { l.SetListColWidth(v); }},
      {L"scrollhotitem",
       [](CListUI& l, const wchar_t* v) { l.EnableScrollHotItem(CKivString::GetBoolValue(v)); }},
      {L"scrollselect",
       [](CListUI& l, const wchar_t* v) { l.EnableScrollSelect(CKivString::GetBoolValue(v)); }},
      {L"pagemodal", [](CListUI& l, const wchar_t* v) { l.EnablePageModal(CKivString::GetBoolValue(v)); }},
      {L"pagemaxrow", [](CListUI& l, const wchar_t* v) { l.SetPageMaxLines(UnsignedOrZero(v)); }},
      {L"pageselected", [](CListUI& l, const wchar_t* v) { l.SelectPage(int(UnsignedOrZero(v))); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CListBaseUI::SetAttribute(name, value);
}

bool CListUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  // A null value pointer gives false here and does not fall through to the base class.
  if (name && ::wcscmp(name, L"header") == 0) return value && GetXValue(value, IsListHeaderVisible());
  return CListBaseUI::GetAttributeValue(name, value);
}

// ---- header, body and rows ----

bool CListUI::Add(CControlUI* control) {
  if (!control) return false;
  if (CListHeaderUI* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
    // A different header that is still a child is removed and destroyed first, so the list keeps
    // one header. Adding the current header again skips this.
    if (m_pHeader && m_pHeader != header && GetControlIndex(m_pHeader) >= 0)
      CPanelUI::Remove(m_pHeader, true);
    m_pHeader = header;
    header->SetOwner(this);
    // The header takes child position 0, in front of the body.
    if (!CPanelUI::AddAt(header, 0)) return false;
    header->UpdateColumnInfoFromHeader();
    return true;
  }
  if (control->GetInterface(L"ListHeaderItem")) return m_pHeader && m_pHeader->Add(control);
  if (IListItemUI* item = AsListItem(control)) {
    item->SetOwner(this);
    // The index is set before the control joins the body, while the count still equals the
    // position it will get at the end: with three rows present the new one gets 3.
    item->SetIndex(GetItemCount());
  }
  // Controls without the item interface are accepted too, which is why code that walks the rows
  // has to test what AsListItem returns.
  return m_pBody->Add(control);
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (control->GetInterface(L"ListHeader")) return Add(control);
  if (control->GetInterface(L"ListHeaderItem")) return m_pHeader && m_pHeader->AddAt(control, index);
  if (!m_pBody->AddAt(control, index)) return false;
  // The position is read back from the body instead of being taken from the argument, and the
  // numbering and the selection below rest on it.
  const int at = m_pBody->GetControlIndex(control);
  if (IListItemUI* item = AsListItem(control)) item->SetOwner(this);
  RenumberFrom(at);
  // A row inserted at or before the selected one pushes it down: with selection 4, an insert at 2
  // or at 4 makes it 5. With no selection, -1 stays below any position and is left alone.
  if (m_nCurSel >= at) ++m_nCurSel;
  return true;
}

// Each entry stores its own index and uses it when it reports a click, so the rows behind a change
// must be renumbered before the next input arrives.
void CListUI::RenumberFrom(int index) {
  for (int i = std::max(index, 0); i < GetItemCount(); ++i)
    if (IListItemUI* item = AsListItem(GetItemAt(i))) item->SetIndex(i);
}

CControlUI* CListUI::AddItem(const wchar_t* element) { return AddItemAt(element, -1); }

CControlUI* CListUI::AddItemAt(const wchar_t* element, int index) {
  // A negative index means append and goes through Add; other values go through AddAt, which
  // renumbers the rows behind.
  return CreateAndAdd(m_pResourceManager, element,
                      [&](CControlUI* control) { return index < 0 ? Add(control) : AddAt(control, index); });
}

int CListUI::GetItemCount() const { return m_pBody->GetLayoutItemCount(); }

// Out-of-range indexes give null, so callers can pass m_nHotItem or m_nCurSel while they are -1
// and only test the result.
CControlUI* CListUI::GetItemAt(int index) const {
  return index >= 0 && index < GetItemCount() ? m_pBody->GetControlAt(index, false) : nullptr;
}

// The meaning of the result depends on the control: a header gives its place among the list's own
// children, a header item its column, anything else its row.
int CListUI::GetItemIndex(CControlUI* control) const {
  if (!control) return -1;
  if (control->GetInterface(L"ListHeader")) return CPanelUI::GetControlIndex(control);
  if (IsHeaderItemClass(control)) return m_pHeader ? m_pHeader->GetColumnIndex(control) : -1;
  return m_pBody->GetControlIndex(control);
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  if (!control) return false;
  if (control->GetInterface(L"ListHeader")) return CPanelUI::SetControlIndex(control, index);
  if (IsHeaderItemClass(control)) return m_pHeader && m_pHeader->SetControlIndex(control, index);
  const int old = m_pBody->GetControlIndex(control);
  if (old < 0) return false;
  if (old == index) return true;
  if (!m_pBody->SetControlIndex(control, index)) return false;
  // The old values are copied because the loop changes the members while it still compares. Moving
  // row 1 to 3 with selection 2 first sets m_nCurSel to 1; the moved row, still carrying index 1,
  // would then match that new value and take the selection.
  const int oldSel = m_nCurSel, oldHot = m_nHotItem;
  // Only rows between the two positions shift. Until SetIndex runs, each one still carries its
  // former index, which tells whether it was the selected or the hot row.
  for (int i = std::min(old, index); i <= std::max(old, index) && i < GetItemCount(); ++i) {
    IListItemUI* item = AsListItem(GetItemAt(i));
    if (!item) continue;
    if (item->GetIndex() == oldSel) m_nCurSel = i;
    if (item->GetIndex() == oldHot) m_nHotItem = i;
    item->SetIndex(i);
  }
  return true;
}

bool CListUI::RemoveItem(CControlUI* control, bool destroy, bool update) {
  if (!control) return false;
  if (control->GetInterface(L"ListHeader")) {
    if (!CPanelUI::Remove(control, destroy)) return false;
    // Cleared before the replacement is added, since Add looks at m_pHeader to decide whether an
    // old header has to go. The new empty header keeps the list from being without one.
    if (control == m_pHeader) m_pHeader = nullptr;
    AddAt(new CListHeaderUI, 0);
  } else if (IsHeaderItemClass(control)) {
    // Returns at once, so the update flag has no effect for header items.
    return m_pHeader && m_pHeader->Remove(control, destroy);
  } else {
    const int index = m_pBody->GetControlIndex(control);
    if (index < 0 || !m_pBody->RemoveAt(index, destroy)) return false;
    RenumberFrom(index);
    if (index == m_nCurSel) {
      // The removed row's index now belongs to the row that followed it. Without this reset
      // SetSelItem could take that row for the current selection and return early, leaving it
      // unselected.
      m_nCurSel = -1;
      SelectItem(FindSelectable(index, false, false), false, UILISTSELECT_REPLACE);
    } else if (index < m_nCurSel) {
      // The selected row itself stays the same and only its number drops: selection 5 becomes 4
      // when row 2 goes.
      --m_nCurSel;
    }
  }
  if (update) UpdateControlPos(false);
  return true;
}

bool CListUI::RemoveItemAt(int index, bool destroy, bool update) {
  CControlUI* row = GetItemAt(index);
  return row && RemoveItem(row, destroy, update);
}

// The selection is dropped without an unselect notification from this method. The third parameter
// is not used.
void CListUI::RemoveItemAll(bool destroy, bool) {
  m_nCurSel = -1;
  m_pBody->RemoveAll(destroy);
  SetScrollPos(0, 0);
  SetScrollRange(0, 0);
}

int CListUI::FindSelectable(int start, bool forward, bool wrap) {
  return m_pBody->FindSelectable(start, forward, wrap);
}

// ---- selection ----

bool CListUI::IsRowSelected(int index) const {
  IListItemUI* item = AsListItem(GetItemAt(index));
  return item && item->IsSelected();
}

// Changes the selection and returns true when SelectItem should announce it. Toggle and range
// count only in a list with multiple selection; a single-selection list treats every modifier as
// replace.
bool CListUI::SetSelItem(int index, bool takeFocus, unsigned int modifier) {
  if (m_bMultiSelect && modifier != UILISTSELECT_REPLACE) {
    // Only replace accepts -1, where it means clear the selection.
    if (index < 0) return false;
    if (modifier == UILISTSELECT_TOGGLE) {
      CControlUI* row = GetItemAt(index);
      IListItemUI* item = AsListItem(row);
      if (!item) return false;
      if (item->IsSelected()) {
        item->Select(false);
        Notify(UINOTIFY_ITEMUNSELECT, WPARAM(row), 0);
        // The current row falls back to the last one still selected: with rows 1 and 4 selected,
        // toggling 4 off leaves 1 current, and toggling 1 off after that gives -1.
        m_nCurSel = GetLastSelItemIndex();
      } else {
        item->Select(true);
        m_nCurSel = index;
      }
      Invalidate();
      return true;
    }
    const int last = GetItemCount() - 1;
    // The range runs between the current row and the clicked one in either direction and adds to
    // what is already selected. With no current row it starts at 0, so index 3 selects rows 0 to
    // 3.
    const int from = std::max(0, std::min(index, m_nCurSel));
    const int to = std::min(std::max(index, m_nCurSel), last);
    for (int i = from; i <= to; ++i)
      if (IListItemUI* item = AsListItem(GetItemAt(i))) item->Select(true);
    // The clicked row becomes the anchor of the next range. An index past the end is cut back: 9
    // in a list of six rows gives 5.
    m_nCurSel = index > last ? to : index;
    Invalidate();
    return true;
  }
  // Nothing changes, so false keeps SelectItem from sending a notification.
  if (index == m_nCurSel) return false;
  // A row that cannot take the selection leaves the old one in place; clearing it first would
  // leave the list without a selection while the application still holds the old row.
  CControlUI* target = index >= 0 ? GetItemAt(index) : nullptr;
  if (index >= 0 && (!target || !target->IsVisible() || !target->IsEnabled() || !AsListItem(target)))
    return false;
  if (m_bMultiSelect) {
    for (int i = 0; i < GetItemCount(); ++i) {
      CControlUI* row = GetItemAt(i);
      if (IListItemUI* item = AsListItem(row)) item->Select(false);
      Notify(UINOTIFY_ITEMUNSELECT, WPARAM(row), 0);
      row->Invalidate();
    }
    m_nCurSel = -1;
  } else if (m_nCurSel >= 0) {
    if (CControlUI* row = GetItemAt(m_nCurSel)) {
      // Sent while the row is still marked as selected, unlike the multiple-selection branch
      // above, which clears the mark first.
      Notify(UINOTIFY_ITEMUNSELECT, WPARAM(row), 0);
      if (IListItemUI* item = AsListItem(row)) item->Select(false);
      row->Invalidate();
    }
    m_nCurSel = -1;
  }
  // The old selection is gone by now, but false keeps SelectItem quiet: a cleared list reports
  // unselected rows and no newly selected one.
  if (index < 0) return false;
  if (!AsListItem(target)->Select(true)) return false;
  // Set only once the row has accepted the selection, and before EnsureVisible, which does nothing
  // while m_nCurSel is negative.
  m_nCurSel = index;
  if (takeFocus) target->SetFocus();
  if (IsEnsureFocusVisible()) EnsureVisible(index);
  return true;
}

// Sends the new current index and the previous one. The new index is read from m_nCurSel, not from
// the argument, because a toggle can leave another row current, or -1.
bool CListUI::SelectItem(int index, bool takeFocus, unsigned int modifier) {
  const int old = m_nCurSel;
  if (!SetSelItem(index, takeFocus, modifier)) return false;
  Notify(UINOTIFY_ITEMSELECT, WPARAM(m_nCurSel), LPARAM(old));
  return true;
}

bool CListUI::SetHotItem(int index) {
  // Counts as success without a notification, so repeated calls for the same row cost nothing.
  if (index == m_nHotItem) return true;
  const int old = m_nHotItem;
  if (CControlUI* row = GetItemAt(old)) {
    row->SetStatus(0, UISTATE_HOT);
    row->Invalidate();
  }
  m_nHotItem = -1;
  if (index < 0) {
    Notify(UINOTIFY_ITEMHOT, WPARAM(-1), LPARAM(old));
    // False here means that no row is hot now, not that the call failed: the old row has been
    // reset and the change announced.
    return false;
  }
  m_nHotItem = index;
  if (CControlUI* row = GetItemAt(index)) {
    row->SetStatus(UISTATE_HOT, 0);
    row->Invalidate();
  }
  Notify(UINOTIFY_ITEMHOT, WPARAM(index), LPARAM(old));
  return true;
}

int CListUI::GetSelItemCount() const {
  int count = 0;
  // Adds each test as 0 or 1. No running count is kept, so every call walks all rows.
  for (int i = 0; i < GetItemCount(); ++i) count += IsRowSelected(i);
  return count;
}

int CListUI::GetFirstSelItemIndex() const { return GetNextSelItemIndex(-1); }

int CListUI::GetLastSelItemIndex() const {
  for (int i = GetItemCount() - 1; i >= 0; --i)
    if (IsRowSelected(i)) return i;
  return -1;
}

int CListUI::GetNextSelItemIndex(int index) const {
  // From -1 the walk starts at row 0, not 1, so the first row is never skipped.
  for (int i = std::max(index + 1, 0); i < GetItemCount(); ++i)
    if (IsRowSelected(i)) return i;
  return -1;
}

// ---- input ----

void CListUI::DoEvent(tagUIEVENT& event) {
  // The test relies on the mouse event types being numbered without gaps from UIEVENT_MOUSEMOVE to
  // UIEVENT_SCROLLWHEEL. With the mouse disabled they go to the parent, while key and focus events
  // are still handled here.
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  // In a single-selection list the focus follows the hot row after a key. With multiple selection
  // the focus stays where it is.
  auto focusHot = [this]() {
    if (!m_bMultiSelect && m_nHotItem >= 0)
      if (CControlUI* row = GetItemAt(m_nHotItem)) row->SetFocus();
  };
  switch (event.type) {
    case UIEVENT_KILLFOCUS:
    case UIEVENT_SETFOCUS:
      m_bFocused = event.type == UIEVENT_SETFOCUS;
      return;
    case UIEVENT_KEYDOWN:
      switch (event.key) {
        case VK_RETURN:
          // Return activates the hot row, not the selected one; without a hot row GetItemAt gives
          // null and only the key is consumed.
          if (CControlUI* row = GetItemAt(m_nHotItem)) row->Activate();
          break;
        case VK_PRIOR:
          // Paging moves the view and leaves the hot row alone, so it returns before focusHot.
          PageUp();
          event.handled = true;
          return;
        case VK_NEXT:
          PageDown();
          event.handled = true;
          return;
        case VK_END:
          SetHotItem(FindSelectable(GetItemCount() - 1, true, false));
          break;
        case VK_HOME:
          SetHotItem(FindSelectable(0, false, false));
          break;
        case VK_UP:
          SetHotItem(FindSelectable(m_nHotItem - 1, false, false));
          break;
        case VK_DOWN:
          SetHotItem(FindSelectable(m_nHotItem + 1, true, false));
          break;
        default:
          // Other keys return here, so they are not marked as handled by the list and do not move
          // the focus.
          CListBaseUI::DoEvent(event);
          return;
      }
      focusHot();
      event.handled = true;
      return;
    case UIEVENT_SCROLLWHEEL: {
      const bool down = LOWORD(event.wParam) != 0;
      // The wheel does one of three things, in this priority: move the selection, move the hot
      // row, or scroll by a line. The base class gets the event only when none of them is enabled.
      if (m_bScrollSelect) {
        // The search starts one row beyond the selection in the wheel's direction: from row 3 it
        // starts at 4 going down and at 2 going up. Without a selection, going down starts at row
        // 0.
        SelectItem(FindSelectable(m_nCurSel + (down ? 1 : -1), down, false), false, UILISTSELECT_REPLACE);
        // Takes m_nCurSel rather than the row searched for, so the hot row matches the selection
        // even when the selection did not move.
        SetHotItem(m_nCurSel);
        if (!m_bMultiSelect && m_nCurSel >= 0)
          if (CControlUI* row = GetItemAt(m_nCurSel)) row->SetFocus();
      } else if (m_bScrollHotItem) {
        SetHotItem(FindSelectable(m_nHotItem + (down ? 1 : -1), down, false));
        if (CControlUI* row = GetItemAt(m_nHotItem)) row->SetFocus();
      } else if (IsScrollBarEnabled()) {
        if (down)
          LineDown();
        else
          LineUp();
      } else {
        CListBaseUI::DoEvent(event);
      }
      return;
    }
    default:
      CListBaseUI::DoEvent(event);
  }
}

// ---- scrolling ----

void CListUI::SetScrollPos(long cx, long cy) {
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollPos(int(cy));
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollPos(int(cx));
  // The header gets the horizontal position as well, otherwise its columns would drift away from
  // the cells below.
  if (m_pHeader) m_pHeader->SetScrollPos(int(cx));
  m_pBody->SetScrollPos(SIZE{cx, cy});
}

void CListUI::UpdateVertScrollBarPos(int pos) {
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollPos(pos);
}

// Moves only vertically: the body keeps its horizontal position, and the header and the horizontal
// bar are not touched. The target is not limited to the scroll range here.
void CListUI::ScrollBodyBy(int dy) {
  const SIZE pos = m_pBody->GetScrollPos();
  UpdateVertScrollBarPos(pos.cy + dy);
  m_pBody->SetScrollPos(SIZE{pos.cx, pos.cy + dy});
}

// One line is m_nItemHeight, so with a height of 0 the view stays where it is.
void CListUI::LineUp() { ScrollBodyBy(-m_nItemHeight); }

void CListUI::LineDown() { ScrollBodyBy(m_nItemHeight); }

void CListUI::PageUp() { ScrollBodyBy(-m_pBody->GetHeight()); }

void CListUI::PageDown() { ScrollBodyBy(m_pBody->GetHeight()); }

// Resets the horizontal position too, not just the vertical one.
void CListUI::HomeUp() { SetScrollPos(0, 0); }

void CListUI::EndDown() { SetScrollPos(GetScrollRange()); }

void CListUI::Scroll(int dx, int dy) {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx + dx, pos.cy + dy);
}

void CListUI::EnsureVisible(int index) {
  // Without a selection the view never moves, whatever index is passed.
  if (m_nCurSel < 0) return;
  CControlUI* row = GetItemAt(index);
  if (!row) return;
  const RECT rc = row->GetRect();
  const RECT margin = m_pBody->GetMargin();
  RECT view = m_pBody->GetRect();
  view = {view.left + margin.left, view.top + margin.top, view.right - margin.right,
          view.bottom - margin.bottom};
  // A visible horizontal bar covers the bottom of the view, so a row behind it counts as hidden.
  if (CScrollBarUI* bar = m_pHorizontalScrollBar; bar && bar->IsScrollBarShow())
    view.bottom -= bar->GetFixedHeight();
  int dy = 0;
  // With a view from 100 to 400, a row at 80 to 110 gives -20 and a row at 390 to 420 gives 20.
  // For a row that sticks out at both ends the bottom rule comes later and wins.
  if (rc.top < view.top) dy = rc.top - view.top;
  if (rc.bottom > view.bottom) dy = rc.bottom - view.bottom;
  if (dy) Scroll(0, dy);
}

void CListUI::EnableVertScrollBar(bool enable) {
  m_pBody->EnableVertScrollBar(enable);
  if (enable && m_pBody->GetVertScrollBar()) {
    // The body's own bar is never shown; the bar the user sees belongs to the list and is placed
    // by LayoutChildren.
    m_pBody->GetVertScrollBar()->SetScrollBarShowType(BYTE(UISCROLLBAR_NEVER));
    m_pBody->NeedUpdatePos();
  }
  CListBaseUI::EnableVertScrollBar(enable);
}

void CListUI::EnableHorzScrollBar(bool enable) {
  // The header is switched along with the body because both scroll sideways together. The casts
  // give the two pointers the common type the loop needs.
  for (CPanelUI* part : {static_cast<CPanelUI*>(m_pBody), static_cast<CPanelUI*>(m_pHeader)}) {
    if (!part) continue;
    part->EnableHorzScrollBar(enable);
    if (enable && part->GetHorzScrollBar()) {
      part->GetHorzScrollBar()->SetScrollBarShowType(BYTE(UISCROLLBAR_NEVER));
      part->NeedUpdatePos();
    }
  }
  CListBaseUI::EnableHorzScrollBar(enable);
}

void CListUI::SetAutoHeight(bool on) {
  CListBaseUI::SetAutoHeight(on);
  // The list's height estimate comes from the body, so the body needs the same setting.
  m_pBody->SetAutoHeight(on);
}

bool CListUI::UpdatePos(const int& dx, const int& dy) {
  if (!CListBaseUI::UpdatePos(dx, dy)) return false;
  // Column positions are absolute, as the comparison with the list's left edge in LayoutChildren
  // shows, so they must travel when the list moves sideways. A vertical move does not affect them.
  for (int j = 0; m_ListInfo.columns && j < m_ListInfo.columnCount; ++j) m_ListInfo.columns[j].left += dx;
  return true;
}

int CListUI::GetChildPadding() const { return m_pBody->GetChildPadding(); }

void CListUI::SetChildPadding(int padding) { m_pBody->SetChildPadding(padding); }

// ---- columns ----

void CListUI::SetListHeaderVisible(bool visible) {
  if (m_pHeader) m_pHeader->SetVisible(visible);
}

void CListUI::SetListColumns(int count) {
  m_nColumns = count;
  SetListColumnCount(&m_ListInfo, m_pHeader, count);
}

bool CListUI::SetListColWidth(int index, int width) {
  return SetListColumnWidth(&m_ListInfo, m_pHeader, index, width);
}

int CListUI::SetListColWidth(const wchar_t* widths) {
  return SetListColumnWidths(&m_ListInfo, m_pHeader, widths);
}

CControlUI* CListUI::GetColItem(unsigned int row, unsigned int column) const {
  CControlUI* control = GetItemAt(int(row));
  // The cast to a panel rests on this test; a row that does not answer to ListRowItem gives null,
  // as does a column past the last child.
  if (!control || !control->GetInterface(L"ListRowItem")) return nullptr;
  CPanelUI* rowItem = static_cast<CPanelUI*>(control);
  return int(column) < rowItem->GetLayoutItemCount() ? rowItem->GetControlAt(int(column), false) : nullptr;
}

// ---- paging ----

void CListUI::EnablePageModal(bool enable) {
  m_pBody->EnablePageModal(enable);
  if (enable) UpdatePageRowStatus();
}

void CListUI::SetPageMaxLines(unsigned int rows) {
  // Zero, as an empty attribute gives, becomes 10, and so does a value that turns negative as an
  // int. SelectPage divides by this number, so it must not be 0.
  m_pBody->SetPageRows(int(rows) <= 0 ? 10 : int(rows));
  if (m_pBody->IsPageModal()) UpdatePageRowStatus();
}

void CListUI::SelectPage(int page) {
  const int wanted = std::max(page, 0);
  if (wanted != GetCurPage()) {
    const int rows = m_pBody->GetPageRows();
    const int count = GetItemCount();
    int first = wanted * rows;
    // A page past the end becomes the last page: with 10 rows a page, 23 rows give first row 20
    // and 20 rows give 10. An empty list gives -10, which the next line raises to 0.
    if (first >= count) first = count % rows ? count - count % rows : count - rows;
    m_pBody->SetFirstRow(std::max(first, 0));
    // Cleared before the old page is hidden, because a selected entry that becomes invisible asks
    // the list to drop the selection by itself.
    if (m_nCurSel >= 0) SelectItem(-1, false, UILISTSELECT_REPLACE);
    if (m_nHotItem >= 0) SetHotItem(-1);
    if (m_pBody->IsPageModal()) UpdatePageRowStatus();
  }
  // Runs even when the page stays the same, so a call always asks for a new layout.
  UpdateControlPos(false);
}

// With first row 10, 10 rows a page and 23 rows, rows 0 to 9 and 20 to 22 are hidden and 10 to 19
// shown. This overwrites visibility set elsewhere, so a row hidden by other code comes back when
// its page is shown.
void CListUI::UpdatePageRowStatus() {
  const int first = m_pBody->GetFirstRow();
  const int last = first + m_pBody->GetPageRows();
  const int count = GetItemCount();
  for (int i = 0; i < std::min(first, count); ++i) GetItemAt(i)->SetVisible(false);
  for (int i = first; i < last && i < count; ++i) GetItemAt(i)->SetVisible(true);
  for (int i = last; i < count; ++i) GetItemAt(i)->SetVisible(false);
}

void CListUI::DoInit() {
  CListBaseUI::DoInit();
  // Add and AddAt do not apply the page visibility themselves, so rows added during setup are
  // sorted into the page here.
  if (m_pBody->IsPageModal()) UpdatePageRowStatus();
}

// ---- layout ----

void CListUI::LayoutChildren() {
  // Without a header nothing is placed, the body included.
  if (!m_pHeader) return;
  // A header without columns is left out, so column info set through SetListColumns survives.
  if (m_pHeader->GetColumnCount() > 0 && m_pHeader->GetColumnCount() != m_ListInfo.columnCount)
    m_pHeader->UpdateColumnInfoFromHeader();
  const RECT margin = GetMargin();
  const RECT area = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                     m_rcItem.bottom - margin.bottom};
  // Without an estimate the header keeps a 20-pixel strip and the body starts at the top.
  RECT header = {area.left, area.top, area.right, area.top + 20};
  RECT body = area;
  int headerHeight = 0;
  if (m_pHeader->IsVisible()) {
    headerHeight = m_pHeader->EstimateSize({0, 0}).cy;
    if (headerHeight) {
      header.bottom = area.top + headerHeight;
      body.top = header.bottom;
    }
  }
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    // The range is the part of the content that does not fit: 500 pixels of rows in a 300-pixel
    // body give 200 before the header height is considered.
    int range =
        m_pBody->EstimateSize({body.right - body.left, body.bottom - body.top}).cy - (body.bottom - body.top);
    if (range > 0) range += headerHeight;
    bar->SetScrollRange(range);
    if (bar->IsScrollBarShow()) {
      // Header and body both give up the bar's width, so columns and cells still end at the same
      // edge.
      header.right -= bar->GetFixedWidth();
      body.right -= bar->GetFixedWidth();
    }
  }
  m_pHeader->SetRect(header);
  // Comes after SetRect because the header has its final width only then.
  m_pHeader->UpdateColumnsWidth(0);
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    int total = m_pHeader->EstimateSize({0, 0}).cx;
    // When the header reports no width, the stored column widths are summed instead.
    if (total == 0)
      for (int j = 0; m_ListInfo.columns && j < m_ListInfo.columnCount; ++j)
        total += m_ListInfo.columns[j].width;
    bar->SetScrollRange(total - (area.right - area.left));
    if (bar->IsScrollBarShow()) {
      body.bottom -= bar->GetFixedHeight();
      // The bar takes the strip cut from the body and ends at body.right, which leaves the corner
      // to the vertical bar running the full height.
      bar->SetRect({area.left, body.bottom, body.right, body.bottom + bar->GetFixedHeight()});
    }
    if (m_ListInfo.columns && m_ListInfo.columnCount > 0) {
      // d is how far the first column is currently shifted left, and it has to equal the bar
      // position. With the area at 10 and the column at -40, d is 50; a bar at 80 then passes -30
      // to UpdateColumnPos.
      const int d = area.left - m_ListInfo.columns[0].left;
      if (d != bar->GetScrollPos()) m_pHeader->UpdateColumnPos(d - bar->GetScrollPos());
    }
  }
  if (CScrollBarUI* bar = m_pVerticalScrollBar; bar && bar->IsScrollBarShow())
    bar->SetRect({area.right - bar->GetFixedWidth(), area.top, area.right, area.bottom});
  // The body comes last, when the header and both bars have taken their share of its rectangle.
  m_pBody->SetRect(body);
}

SIZE CListUI::EstimateSize(SIZE available) {
  const SIZE fixed = GetFixedSize();
  // Each direction is estimated only when its fixed size is 0 and both automatic flags allow it; a
  // fixed size always wins.
  const bool width = fixed.cx == 0 && IsAutoWidth() && IsEstimateChildWidth();
  const bool height = fixed.cy == 0 && IsAutoHeight() && IsEstimateChildHeight();
  if (!width && !height) return fixed;
  return CalcVertFixedSize(available, width, height);
}

// Header and body are stacked, so the width is the wider of the two and the height their sum. A
// direction that was not asked for keeps its fixed size.
SIZE CListUI::CalcVertFixedSize(SIZE available, bool width, bool height) {
  SIZE size = GetFixedSize();
  const RECT margin = GetMargin();
  int contributors = 0, widest = 0, heights = 0;
  if (m_pHeader && m_pHeader->IsVisible()) {
    const SIZE estimate = m_pHeader->EstimateSize(available);
    widest = std::max(widest, int(estimate.cx));
    heights += estimate.cy;
    ++contributors;
  }
  if (m_pBody->IsVisible()) {
    const SIZE estimate = m_pBody->CalcFixedSize(available, width, height);
    widest = std::max(widest, int(estimate.cx));
    heights += estimate.cy;
    ++contributors;
  }
  if (width) size.cx = widest + margin.left + margin.right;
  if (height)
    size.cy = heights + GetChildPadding() * std::max(contributors - 1, 0) + margin.top + margin.bottom;
  return size;
}

}  // namespace KivLib
