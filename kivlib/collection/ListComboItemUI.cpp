// The combo and row items: list entries with child controls. Their shared part keeps the entry's
// list state, sizes the children to the columns and routes input; each paints its own way.
#include "kivlib/collection/ListComboItemUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// Turns a horizontal panel into a list entry that can be selected, highlighted and fitted to the
// list's columns. Input on the entry and notifications from its children both end in SetHotItem or
// OnItemSelect, and painting then picks colours and images from that state and the list's info. A
// full paint runs background, children, floats and status image in that order. A partial repaint
// splits the same order into UpdatePaintRect before the child paints and DoUpdatePostPaint after
// it. Both share m_rcPaint, which must be set before the status image is drawn.
bool IsMouseKind(int type) { return type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL; }

int ShownWidth(const CScrollBarUI* bar) { return bar && bar->IsScrollBarShow() ? bar->GetFixedWidth() : 0; }

// Fills with the first non-zero colour of the list.
template <size_t N>
void FillFirstColor(CMemDC* dc, const RECT& item, const RECT& paint, const DWORD (&colors)[N], bool blend) {
  // The array order is the priority, and a 0 entry means the colour does not apply. If all are 0
  // nothing is filled and what lies beneath stays.
  for (DWORD color : colors) {
    if (!color) continue;
    dc->FillColor(item, paint, color, blend);
    return;
  }
}

int ShownHeight(const CScrollBarUI* bar) { return bar && bar->IsScrollBarShow() ? bar->GetFixedHeight() : 0; }

// The panel's rectangle less its margin and the bars it shows.
RECT VisibleClient(CPanelUI* panel, const POINT* origin) {
  const RECT rc = panel->GetRect(origin);
  const RECT margin = panel->GetMargin();
  return {rc.left + margin.left, rc.top + margin.top,
          rc.right - margin.right - ShownWidth(panel->GetVertScrollBar()),
          rc.bottom - margin.bottom - ShownHeight(panel->GetHorzScrollBar())};
}

}  // namespace

// ---- the shared part ----

CListPanelItem::CListPanelItem() {
  // Routing first: the panel leaves a view's notifications alone once its type is set.
  m_bLocalEventOwner = true;
  EnableLocalNotify(true);
  SetType(BYTE(2));
}

LPVOID CListPanelItem::GetInterface(const wchar_t* name) {
  // The cast comes before the conversion to LPVOID because a base class pointer may have another
  // address than the object. A caller casting the result back to IListItemUI would otherwise get a
  // wrong pointer.
  if (name && ::wcscmp(name, L"IListItem") == 0) return static_cast<IListItemUI*>(this);
  return CHorizPanelUI::GetInterface(name);
}

// True means the state really changed. A disabled entry refuses both selecting and deselecting,
// and nothing is repainted here, so that is left to the caller.
bool CListPanelItem::Select(bool selected) {
  if (!IsEnabled() || m_bSelected == selected) return false;
  m_bSelected = selected;
  return true;
}

// With a list the entry's own hot bit is the list's to set, also before the entry has an index.
void CListPanelItem::SetHotItem(bool hot) { ChangeHotItem(this, m_pListOwner, m_nIndex, hot, false); }

bool CListPanelItem::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CListPanelItem> kRows[] = {
      // The value is not read: the attribute's presence selects.
      {L"selected", [](CListPanelItem& item, const wchar_t*) { item.Select(true); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CHorizPanelUI::SetAttribute(name, value);
}

void CListPanelItem::LayoutChildren() {
  if (m_pListOwner) {
    const tagUILISTINFO* info = m_pListOwner->GetListInfo();
    // Children beyond the last column keep their own width, and a list without column data leaves
    // all widths alone.
    const int count = info->columns ? std::min(info->columnCount, GetLayoutItemCount()) : 0;
    for (int j = 0; j < count; ++j) {
      CControlUI* child = GetControlAt(j, false);
      const RECT margin = child->GetMargin();
      const int sides = margin.left + margin.right;
      // The column width includes the child's side margins: a column of 120 with margins of 5 and
      // 5 gives a fixed width of 110. The widths must be set before the panel's layout below,
      // which places the children by them.
      if (child->GetFixedWidth() + sides != info->columns[j].width)
        child->SetFixedWidth(info->columns[j].width - sides);
    }
  }
  CHorizPanelUI::LayoutChildren();
}

// Each axis uses the fixed size first and then a measurement if its estimate flag is on. Height
// alone falls back further, to the list's item height. CListBodyUI::CalcFixedSize relies on this
// when it turns the flags on and off around the call.
SIZE CListPanelItem::EstimateSize(SIZE available) {
  if (!m_pListOwner) return EstimateHorzLayoutSize(available);
  SIZE size = GetFixedSize();
  if (IsEstimateWidth() && size.cx == 0) size.cx = CalcFixedSize(available, true, false).cx;
  if (IsEstimateHeight() && size.cy == 0) size.cy = CalcFixedSize(available, false, true).cy;
  if (size.cy == 0) size.cy = m_pListOwner->GetItemHeight();
  return size;
}

DWORD CListPanelItem::GetTextPaintColor() {
  const tagUILISTINFO* info = m_pListOwner ? m_pListOwner->GetListInfo() : nullptr;
  if (IsEnabled()) {
    DWORD color = 0;
    if (info) {
      // A selected entry without a selection colour goes straight to the list's text colour, even
      // when it is hot. The entry's own text colour counts only without a list.
      color = m_bSelected ? info->selTextColor : IsItemHot() ? info->hotTextColor : 0;
      if (!color) color = info->textColor;
    } else {
      color = m_dwTextColor;
    }
    if (!color && m_pResourceManager) color = m_pResourceManager->GetDefaultTextColor();
    return color;
  }
  // For a disabled entry the order is reversed: its own colour comes before the list's, and the
  // resource manager's default is last.
  if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
  if (info && info->disabledTextColor) return info->disabledTextColor;
  return m_pResourceManager ? m_pResourceManager->GetDefaultDisabledTextColor() : 0;
}

void CListPanelItem::DoEvent(tagUIEVENT& event) {
  // An entry with the mouse disabled lets its parent handle the event. This must come before the
  // switch, or the entry would still turn hot and select.
  if (IsMouseKind(event.type) && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_KEYDOWN:
      // Return is the one key handled here, and a disabled entry passes on even that.
      if (!IsEnabled() || event.key != VK_RETURN) {
        DoParentEvent(event);
        return;
      }
      Activate();
      event.handled = true;
      OnItemSelect();
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, WPARAM(&event.point), 0);
      return;
    case UIEVENT_MOUSELEAVE:
      // A leave event with the pointer still inside the entry, as when it moves onto a child, must
      // not clear the hot state, or the highlight would flicker.
      if (::PtInRect(&m_rcItem, event.point)) return;
      SetHotItem(false);
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      SetHotItem(true);
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEENTER, event.wParam, event.lParam);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      // Both buttons select. The selection runs before the click notification, so a listener is
      // called after OnItemSelect has done its work.
      if (IsEnabled() || SelectsWhileDisabled()) {
        OnItemSelect();
        Notify(UINOTIFY_ITEMCLICK, WPARAM(m_nIndex), 0);
        Invalidate();
      }
      return;
    default:
      CHorizPanelUI::DoEvent(event);
  }
}

// Children report here, so that hovering or using a child acts on the whole entry. The cases
// handled return false without reaching the panel; other notifications are marked with this entry
// as handler and passed on.
bool CListPanelItem::DoNotify(tagUINOTIFY& notify) {
  const bool fromChild = notify.sender && notify.sender != this;
  if (notify.code == UINOTIFY_KILLFOCUS) {
    Invalidate();
  } else if (notify.code == UINOTIFY_MOUSEENTER && fromChild) {
    SetHotItem(true);
  } else if (notify.code == UINOTIFY_MOUSELEAVE && fromChild) {
    // Moving from a child to the entry's bare area is still inside, so the hot state is kept.
    if (!::PtInRect(&m_rcItem, notify.point)) SetHotItem(false);
  } else if (notify.code == ChildSelectCode() && fromChild) {
    OnItemSelect();
    Invalidate();
  } else {
    notify.handler = this;
    return CHorizPanelUI::DoNotify(notify);
  }
  return false;
}

// ---- painting ----

RECT CListPanelItem::ChildArea(const POINT* origin) const {
  return VisibleClient(const_cast<CListPanelItem*>(this), origin);
}

void CListPanelItem::PaintChildren(CMemDC* dc, const RECT& clip, bool flag, const POINT* origin) {
  RECT area = ChildArea(origin);
  // Clipping to the child area keeps children off the margins and the visible scroll bars.
  if (!::IntersectRect(&area, &area, &clip)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), area, region, RGN_AND);
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (child->IsVisible()) child->Paint(dc, area, flag, origin);
  }
}

void CListPanelItem::DrawItemStatus(CMemDC* dc, const RECT& item, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  // Selection wins over hot, so one status image at most is drawn. It is limited to m_rcPaint,
  // which DoPaint and DoUpdatePostPaint set beforehand.
  if (m_bSelected)
    DrawListImage(this, dc->GetHDC(), &info->selImage, item, m_rcPaint);
  else if (IsItemHot())
    DrawListImage(this, dc->GetHDC(), &info->hotImage, item, m_rcPaint);
}

void CListPanelItem::DrawItemBack(HDC dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  // The colour fills the whole entry rectangle rather than the paint part; the clip region set by
  // DoPaint holds it to the area being painted.
  if (const DWORD color = ListItemBkColor(info, State())) CMemDC::DrawColor(dc, item, color);
  DrawListItemImages(this, dc, info, &m_pstrBackImage, State(), item, paint,
                     GetClassID() == UICLASSID_LISTROWITEM);
}

void CListPanelItem::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  // The overlap is kept in the member because DrawItemStatus at the end reads it again.
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, region, RGN_AND);
  const RECT clip = m_rcPaint;
  DrawItemBack(dc, item, clip, flag);
  PaintChildren(dc, clip, flag, origin);
  DoFloatControlPaint(dc, clip, flag, origin);
  // The status image comes last and so lies over the children and floats.
  DrawItemStatus(dc, item, flag);
}

void CListPanelItem::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc, m_rcPaint, region, RGN_AND);
  // The HDC path ends with the children: it draws neither floats nor the status image.
  DrawItemBack(dc, item, m_rcPaint, flag);
  RECT area = ChildArea(origin);
  if (!::IntersectRect(&area, &area, &m_rcPaint)) return;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (child->IsVisible()) child->Paint(dc, area, flag, origin);
  }
}

void CListPanelItem::PaintFloatRange(CMemDC* dc, const RECT& rect, int first, int end) {
  // The end is exclusive and also cut at the number of floats, while a negative start begins at 0.
  for (int i = std::max(first, 0); i < end && i < GetFloatControlCount(); ++i) {
    CControlUI* child = GetControlAt(i, true);
    const RECT rc = child->GetRect();
    RECT meet;
    if (child->IsVisible() && ::IntersectRect(&meet, &rc, &rect)) child->Paint(dc, rect, true, nullptr);
  }
}

// One part of the entry repainted: the background under the child that asks (and what lies
// under a float child), after the parents have painted theirs.
bool CListPanelItem::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  const bool forChild = child && child != this;
  const RECT bounds = forChild ? ChildArea(nullptr) : m_rcItem;
  // The caller's rectangle is narrowed in place, so parents and the caller go on with the smaller
  // one. No overlap returns false, meaning nothing needs painting.
  if (!::IntersectRect(&rect, &rect, &bounds)) return false;
  // The call climbs to the root panel first, which clears the bitmap, and backgrounds are then
  // painted from the outside in on the way back.
  if (m_pParent && this != rootPanel) {
    if (!m_pParent->UpdatePaintRect(dc, rect, this, rootPanel)) return false;
  } else {
    dc->ClearBitmap(rect);
  }
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), rect, region, RGN_AND);
  // When the entry itself is to be repainted it paints in full here and starts the parents'
  // closing pass. For a child only the layers beneath it are drawn.
  if (!forChild) {
    Paint(dc, rect, true, nullptr);
    if (m_pParent) m_pParent->DoUpdatePostPaint(dc, rect, this, rootPanel);
    return true;
  }
  m_rcPaint = rect;
  DrawItemBack(dc, m_rcItem, rect, true);
  if (child->IsFloat()) {
    PaintChildren(dc, rect, true, nullptr);
    // Floats below the child are painted now and those above it in DoUpdatePostPaint. For the
    // float at index 2, that is 0 and 1 here and 3 onwards there.
    PaintFloatRange(dc, rect, 0, m_aFloatItems.Find(child));
  }
  return true;
}

bool CListPanelItem::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  // A layout child lies beneath all floats, so all of them are painted again; a float child needs
  // only those above it.
  if (child && child->IsFloat())
    PaintFloatRange(dc, rect, m_aFloatItems.Find(child) + 1, GetFloatControlCount());
  else if (child)
    DoFloatControlPaint(dc, rect, true, nullptr);
  m_rcPaint = rect;
  DrawItemStatus(dc, m_rcItem, true);
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar && bar->IsScrollBarShow()) bar->Paint(dc, rect, true, nullptr);
  DoPaintBorder(dc, rect, true, nullptr);
  // With the list body as parent, this call redraws the row and column lines the repaint covered.
  if (m_pParent && this != rootPanel) m_pParent->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

// ---- the combo item ----

CListComboItemUI::CListComboItemUI() : m_pstrBindTextName(nullptr), m_pBindTextLabel(nullptr) {}

CListComboItemUI::~CListComboItemUI() { ReleaseBuffer(&m_pstrBindTextName); }

const wchar_t* CListComboItemUI::GetClass(int level) const {
  // The next level is the horizontal panel's own name, so the shared base does not appear in the
  // class chain.
  return level == 0 ? L"ListComboItem" : CHorizPanelUI::GetClass(level - 1);
}

LPVOID CListComboItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListComboItem") == 0) return this;
  return CListPanelItem::GetInterface(name);
}

bool CListComboItemUI::Add(CControlUI* control) { return CHorizPanelUI::Add(control); }

bool CListComboItemUI::AddAt(CControlUI* control, int index) { return CHorizPanelUI::AddAt(control, index); }

bool CListComboItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CListComboItemUI> kRows[] = {
      {L"bindtextname", [](CListComboItemUI& item, const wchar_t* v) { item.SetBindTextControlName(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CListPanelItem::SetAttribute(name, value);
}

bool CListComboItemUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"selected") == 0) return SaveAttributeToArray(name, value);
  return CListPanelItem::SaveAttribute(name, value);
}

void CListComboItemUI::SetBindTextControlName(const wchar_t* name) {
  SetTextBuffer(&m_pstrBindTextName, name);
  // The cached label belongs to the old name; clearing it makes the next GetItemBindTextControl
  // search again.
  m_pBindTextLabel = nullptr;
}

const wchar_t* CListComboItemUI::GetItemText() {
  return m_pstrBindTextName ? GetControlText(m_pstrBindTextName) : nullptr;
}

CControlUI* CListComboItemUI::GetItemBindTextControl() {
  if (!m_pBindTextLabel && !IsBufferEmpty(m_pstrBindTextName)) {
    CControlUI* found = GetControlByName(m_pstrBindTextName, 0);
    // The search can meet the entry itself or a control that is no label, and both are rejected. A
    // failed search is not remembered, so a label added later is still found on the next call.
    if (found && found != this && found->GetInterface(L"Label")) m_pBindTextLabel = found;
  }
  return m_pBindTextLabel;
}

void CListComboItemUI::DoEvent(tagUIEVENT& event) {
  if (event.type == UIEVENT_SETFOCUS) {
    // Focus on the entry itself, or without a sender, marks it focused and leaves the selection
    // alone. Focus from a child selects the entry instead.
    if (event.sender == this || !event.sender) {
      m_bFocused = true;
      if (IsBackStatus() || IsTabStop()) Invalidate();
    } else {
      OnItemSelect();
      Invalidate();
    }
    return;
  }
  if (event.type == UIEVENT_DBLCLICK && IsMouseEnabled()) {
    if (IsEnabled()) {
      // Here the notification goes out before the selection, the reverse of a single click. The
      // panel receives the event afterwards even if the entry is disabled.
      Notify(UINOTIFY_ITEMDBLCLICK, WPARAM(m_nIndex), 0);
      OnItemSelect();
      Invalidate();
    }
    CHorizPanelUI::DoEvent(event);
    return;
  }
  CListPanelItem::DoEvent(event);
}

// Only the part of the entry its list shows is repainted.
void CListComboItemUI::Invalidate() {
  if (!IsVisible() || IsLockInvalidate() || !m_pManager) return;
  CPanelUI* parent = GetParent();
  if (!parent) {
    m_pManager->Invalidate(this);
    return;
  }
  RECT part = m_rcItem;
  const RECT client = VisibleClient(parent, nullptr);
  if (!::IntersectRect(&part, &part, &client)) return;
  // The parent's margins and bars are already excluded; each further ancestor cuts the part by its
  // full rectangle. An entry from 90 to 114 under a client ending at 100 repaints 90 to 100, and
  // one scrolled out of view repaints nothing.
  for (CPanelUI* up = parent->GetParent(); up; up = up->GetParent()) {
    const RECT rc = up->GetRect();
    if (!::IntersectRect(&part, &part, &rc)) return;
  }
  m_pManager->Invalidate(part);
}

void CListComboItemUI::DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  CControlUI* label = GetItemBindTextControl();
  // The label is coloured for this paint only, and its own colour is kept here and put back
  // afterwards. Otherwise a hot or selected colour would remain once that state ends.
  const DWORD kept = label ? label->GetTextColor() : 0;
  if (label && m_pListOwner) {
    const tagUILISTINFO* info = m_pListOwner->GetListInfo();
    if (info->textColor) label->SetTextColor(info->textColor);
    // Hot comes before selected for the label, and a list colour of 0 leaves the previous choice
    // in place.
    if (IsItemHot() && info->hotTextColor)
      label->SetTextColor(info->hotTextColor);
    else if (m_bSelected && info->selTextColor)
      label->SetTextColor(info->selTextColor);
  }
  // The class must be named: a plain PaintChildren call would reach the override below, which
  // calls this method again without end.
  CListPanelItem::PaintChildren(dc, rect, flag, origin);
  if (label) label->SetTextColor(kept);
}

void CListComboItemUI::PaintChildren(CMemDC* dc, const RECT& clip, bool flag, const POINT* origin) {
  DoLayoutControlPaint(dc, clip, flag, origin);
}

void CListComboItemUI::DrawItemText(CMemDC* dc, const RECT& item, bool alpha) {
  CControlUI* label = GetItemBindTextControl();
  if (!label) ReleaseBuffer(&m_pstrBindTextName);
  if (label && m_pListOwner) {
    const tagUILISTINFO* info = m_pListOwner->GetListInfo();
    DWORD color = info->textColor;
    if (IsEnabled() && m_bSelected && info->selTextColor)
      color = info->selTextColor;
    else if (IsItemHot())
      color = info->hotTextColor;
    else if (!IsEnabled())
      color = info->disabledTextColor;
    label->SetTextColor(color);
  }
  CHorizPanelUI::DoPaint(dc, item, alpha, nullptr);
}

void CListComboItemUI::DrawItemText(HDC dc, const RECT& item, bool alpha) {
  CHorizPanelUI::DoPaint(dc, item, alpha, nullptr);
}

void CListComboItemUI::DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  const tagLISTITEMSTATE state = State();
  const DWORD candidates[] = {
      !state.enabled ? info->disabledBkColor : 0u,
      state.selected && IsBufferEmpty(info->selImage) ? info->selBkColor : 0u,
      state.hot && IsBufferEmpty(info->hotBkImage) ? info->hotBkColor : 0u,
      state.AltRow(info) ? info->altBkColor : 0u,
      info->bkColor,
  };
  FillFirstColor(dc, item, paint, candidates, IsAlphaBlendBackColor());
  HDC hdc = dc->GetHDC();
  if (!state.enabled) {
    DrawListImage(this, hdc, &info->disabledBkImage, item, paint);
    return;
  }
  wchar_t** wanted =
      info->altBack ? (state.AltRow(info) ? &info->altBkImage : &info->bkImage) : &m_pstrBackImage;
  // An empty list image falls back to the entry's own, so alternate rows without an image of their
  // own still get a background.
  if (IsBufferEmpty(*wanted)) wanted = &m_pstrBackImage;
  DrawListImage(this, hdc, wanted, item, paint);
  // These images lie over the background image rather than replacing it, and selection hides the
  // hot one.
  if (state.selected)
    DrawListImage(this, hdc, &info->selBkImage, item, paint);
  else if (state.hot)
    DrawListImage(this, hdc, &info->hotBkImage, item, paint);
}

// ---- the row item ----

const wchar_t* CListRowItemUI::GetClass(int level) const {
  return level == 0 ? L"ListRowItem" : CHorizPanelUI::GetClass(level - 1);
}

LPVOID CListRowItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListRowItem") == 0) return this;
  return CListPanelItem::GetInterface(name);
}

CControlUI* CListRowItemUI::AddCol(const wchar_t* element) { return AddColAt(element, -1); }

CControlUI* CListRowItemUI::AddColAt(const wchar_t* element, int index) {
  return CreateAndAdd(m_pResourceManager, element,
                      [&](CControlUI* control) { return AddAt(control, index); });
}

CControlUI* CListRowItemUI::GetColAt(int index) const {
  // An index out of range gives null, so callers can probe for a column without asking for the
  // count first.
  return index >= 0 && index < GetLayoutItemCount() ? GetControlAt(index, false) : nullptr;
}

void CListRowItemUI::DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  const tagLISTITEMSTATE state = State();
  const DWORD candidates[] = {
      !state.enabled ? info->disabledBkColor : 0u,
      state.selected && IsBufferEmpty(info->selImage) ? info->selBkColor : 0u,
      state.hot ? info->hotBkColor : 0u,
      state.AltRow(info) ? info->altBkColor : 0u,
      info->bkColor,
      GetBkColor(),
  };
  FillFirstColor(dc, item, paint, candidates, IsAlphaBlendBackColor());
  HDC hdc = dc->GetHDC();
  if (!state.enabled) {
    DrawListImage(this, hdc, &info->disabledBkImage, item, paint);
    return;
  }
  if (info->altBack) {
    wchar_t** listImage = state.AltRow(info) ? &info->altBkImage : &info->bkImage;
    // A list image replaces the row's own; the row's image is used when the list does not
    // alternate or the chosen image is empty.
    if (!IsBufferEmpty(*listImage)) {
      DrawListImage(this, hdc, listImage, item, paint);
      return;
    }
  }
  DrawListImage(this, hdc, &m_pstrBackImage, item, paint);
}

void CListRowItemUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  CListPanelItem::DoPaint(dc, paintRect, flag, origin);
  const tagUILISTINFO* info = m_pListOwner ? m_pListOwner->GetListInfo() : nullptr;
  if (!dc || !info || !info->colSepWidth || !HasAlpha(info->colSepColor)) return;
  const int width = info->colSepWidth;
  // The lines are drawn after the cells, just inside the right edge of each but the last: a cell
  // ending at 200 with width 1 gets its line at 199. A row with one cell gets none.
  for (int i = 0; i + 1 < GetLayoutItemCount(); ++i) {
    const RECT rc = GetControlAt(i, false)->GetRect(origin);
    DrawSolidLine(dc, {rc.right - width, rc.top}, {rc.right - width, rc.bottom}, width, info->colSepColor);
  }
}

}  // namespace KivLib
