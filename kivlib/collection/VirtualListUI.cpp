// The virtual list: row counts and row geometry, the templates, selection and the hot row, keys,
// the wheel and the mouse, scrolling, layout and painting.
#include "kivlib/collection/VirtualListUI.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// Stands in wherever the caller passes a null origin, so that coordinates can be converted without
// a second code path.
constexpr POINT kNoOffset = {0, 0};

// Reads decimal digits up to the first character that is not one: "12px" gives 12, while "px" and
// an empty text give 0.
unsigned int UnsignedOrZero(const wchar_t* value) {
  return CKivBaseClass::IsBufferEmpty(value) ? 0u : unsigned(::wcstoul(value, nullptr, 10));
}

// Row arithmetic runs in 64 bits: rows times the row height passes INT_MAX long before the row
// count does.
int ClampToInt(long long value) {
  // With rows 24 high, 100,000,000 of them need 2,400,000,000 pixels, which is more than INT_MAX
  // (2,147,483,647). The result stops there instead of wrapping to a negative position.
  return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// Edges that only touch do not count as meeting. When the result is false, out has been set to an
// empty rectangle.
bool Meets(const RECT& a, const RECT& b, RECT& out) { return ::IntersectRect(&out, &a, &b) != FALSE; }

}  // namespace

// ---- the row template ----

CVirtualListItemUI::CVirtualListItemUI() {
  // The row template takes no mouse input itself. The list works out the row from the pointer
  // position and asks the template only which sub-control lies there.
  EnableMouse(false);
  m_bIDHash = false;
  m_bNameHash = false;
  EnableChildIDHash(false);
  EnableChildNameHash(false);
  m_bLocalEventOwner = true;
  EnableLocalNotify(true);
  // The height of a row is the list's item height, not something to be worked out from the row's
  // content.
  EnableEstimateHeight(false);
  SetType(BYTE(2));
}

CVirtualListItemUI::~CVirtualListItemUI() { m_aColControls.Empty(); }

const wchar_t* CVirtualListItemUI::GetClass(int level) const {
  return level == 0 ? L"ListRowItem" : level > 0 ? CHorizPanelUI::GetClass(level - 1) : nullptr;
}

// The cast to IListItemUI is needed because the result travels as a bare pointer: a caller casts
// it straight back to the interface, so it must already point at that base object and not at the
// start of the control.
LPVOID CVirtualListItemUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"IListItem") == 0) return static_cast<IListItemUI*>(this);
  if (::wcscmp(name, L"VirtualListItem") == 0) return this;
  return CHorizPanelUI::GetInterface(name);
}

// Keeps both the plain owner and the list interface found through it. The second one may be null,
// and sizing, layout and colours then fall back to those of an ordinary panel.
void CVirtualListItemUI::SetOwner(CControlUI* owner) {
  m_pOwnerControl = owner;
  m_pListOwner = ListOwnerOf(owner);
}

// The argument is ignored here and in EnableNameHash, so no caller and no attribute can switch the
// hashes back on for a row template.
void CVirtualListItemUI::EnableIDHash(bool) { EnableChildIDHash(false); }

void CVirtualListItemUI::EnableNameHash(bool) { EnableChildNameHash(false); }

// Selected and hot exclude each other: setting one clears the other, here and in SetHotItem.
// Clearing one leaves the other as it was. The result is the new state, not whether anything
// changed.
bool CVirtualListItemUI::Select(bool selected) {
  m_bSelected = selected;
  if (selected) m_bHot = false;
  return selected;
}

void CVirtualListItemUI::SetHotItem(bool hot) {
  m_bHot = hot;
  if (hot) m_bSelected = false;
}

// An index outside the array gives null, so callers can ask for a column that has no control.
CControlUI* CVirtualListItemUI::GetColControlFromArray(int index) const {
  return index >= 0 && index < m_aColControls.GetSize()
             ? static_cast<CControlUI*>(m_aColControls.GetAt(index))
             : nullptr;
}

bool CVirtualListItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"selected") == 0) {
    Select(true);
    return true;
  }
  return CHorizPanelUI::SetAttribute(name, value);
}

void CVirtualListItemUI::DoInit() {
  EnableChildIDHash(false);
  EnableChildNameHash(false);
  CHorizPanelUI::DoInit();
}

// With a list as owner the height is the list's item height and the width is left at zero, because
// the columns decide it in SetRect. Without one, the children are measured.
SIZE CVirtualListItemUI::EstimateSize(SIZE available) {
  if (m_pListOwner) return {0, m_pListOwner->GetItemHeight()};
  return EstimateHorzLayoutSize(available);
}

// Fits the cells to the list's columns before the panel lays them out. A cell's margins come out
// of its column: a column of 120 with margins of 4 on both sides leaves a fixed width of 112.
void CVirtualListItemUI::SetRect(const RECT& rect) {
  if (!m_pListOwner) {
    CHorizPanelUI::SetRect(rect);
    return;
  }
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  // Takes the smaller of the two counts, since a template may have fewer cells than there are
  // columns, or more. Extra cells keep their own width, and without column data no cell is
  // changed.
  const int cells = std::min(info->columns ? info->columnCount : 0, GetLayoutItemCount());
  for (int i = 0; i < cells; ++i) {
    CControlUI* cell = GetControlAt(i, false);
    const RECT margin = cell->GetMargin();
    const int width = info->columns[i].width - margin.left - margin.right;
    if (cell->GetFixedWidth() != width) cell->SetFixedWidth(width);
  }
  // A template is laid out at y 0 and reaches each row only through the paint offset.
  CHorizPanelUI::SetRect({rect.left, 0, rect.right, m_pListOwner->GetItemHeight()});
}

// Picks the first colour that is set, with 0 meaning "not set". A disabled row tries its own
// colour, then the list's, then the default. An enabled row in a list takes the selected or hot
// colour, then the list's text colour, then the default; its own text colour counts only without a
// list.
DWORD CVirtualListItemUI::GetTextPaintColor() {
  CResourceManager* resources = m_pResourceManager;
  if (!IsEnabled()) {
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    if (m_pListOwner && m_pListOwner->GetListInfo()->disabledTextColor)
      return m_pListOwner->GetListInfo()->disabledTextColor;
    return resources ? resources->GetDefaultDisabledTextColor() : 0;
  }
  if (!m_pListOwner) {
    if (m_dwTextColor) return m_dwTextColor;
    return resources ? resources->GetDefaultTextColor() : 0;
  }
  const tagUILISTINFO* info = m_pListOwner->GetListInfo();
  DWORD color = m_bSelected ? info->selTextColor : IsStatus(UISTATE_HOT) ? info->hotTextColor : 0;
  if (!color) color = info->textColor;
  if (!color && resources) color = resources->GetDefaultTextColor();
  return color;
}

void CVirtualListItemUI::DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool) {
  RECT meet;
  if (!dc || !m_pListOwner || !Meets(item, paint, meet)) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  // Rows count from zero, so rows 1, 3 and 5 are the alternate ones. This needs the right index in
  // the template, which is why PaintItem sets it before painting.
  const bool odd = info->altBack && m_nIndex % 2 != 0;
  DWORD color = 0;
  // A selection colour is used only when the list has no selection image, since DrawItemStatus
  // draws that image later. In the other cases hot comes before alternate, and alternate before
  // the plain background.
  if (m_bSelected && IsBufferEmpty(info->selImage) && info->selBkColor)
    color = info->selBkColor;
  else if (m_bHot && info->hotBkColor)
    color = info->hotBkColor;
  else if (odd && info->altBkColor)
    color = info->altBkColor;
  else
    color = info->bkColor;
  if (color) dc->FillColor(meet, meet, color, IsAlphaBlendBackColor());
  // The row's own image is the default. The list's image for even or odd rows replaces it only
  // with alternate backgrounds switched on and an image set for that kind of row.
  wchar_t** image = &m_pstrBackImage;
  if (info->altBack) {
    wchar_t** listImage = odd ? &info->altBkImage : &info->bkImage;
    if (!IsBufferEmpty(*listImage)) image = listImage;
  }
  if (!IsBufferEmpty(*image)) DrawListImage(this, dc->GetHDC(), image, item, paint);
}

// Runs after the cells are painted, so a selection or hot image lies on top of them. It clips by
// m_rcPaint, which DoPaint has to have set for this row first.
void CVirtualListItemUI::DrawItemStatus(CMemDC* dc, const RECT& item, bool) {
  if (!dc || !m_pListOwner) return;
  tagUILISTINFO* info = m_pListOwner->GetListInfo();
  if (m_bSelected && !IsBufferEmpty(info->selImage))
    DrawListImage(this, dc->GetHDC(), &info->selImage, item, m_rcPaint);
  else if (m_bHot && !IsBufferEmpty(info->hotImage))
    DrawListImage(this, dc->GetHDC(), &info->hotImage, item, m_rcPaint);
}

// Paints from back to front: background, cells, floating children, then the status image. The
// origin moves the template to the row being painted, so every rectangle used here has to be taken
// with that origin.
void CVirtualListItemUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!dc || !Meets(item, paintRect, m_rcPaint)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, region, RGN_AND);
  DrawItemBack(dc, item, m_rcPaint, flag);
  const RECT margin = GetMargin();
  const RECT inner = {item.left + margin.left, item.top + margin.top, item.right - margin.right,
                      item.bottom - margin.bottom};
  RECT cells;
  // Cells are clipped to the row without its margins. Floating children below are clipped to the
  // whole row instead and may reach into the margins.
  if (GetLayoutItemCount() > 0 && Meets(m_rcPaint, inner, cells)) {
    for (int i = 0; i < GetLayoutItemCount(); ++i) {
      CControlUI* cell = GetControlAt(i, false);
      RECT meet;
      if (cell->IsVisible() && Meets(cell->GetRect(origin), cells, meet)) cell->Paint(dc, meet, flag, origin);
    }
  }
  for (int i = 0; i < GetFloatControlCount(); ++i) {
    CControlUI* child = GetControlAt(i, true);
    RECT meet;
    if (child->IsVisible() && Meets(child->GetRect(origin), m_rcPaint, meet))
      child->Paint(dc, meet, flag, origin);
  }
  DrawItemStatus(dc, item, flag);
}

// ---- the list: identity, attributes ----

CVirtualListUI::CVirtualListUI() {
  // The member is set before Add, so AddAt finds the header it already knows and has no older one
  // to remove. Going through Add also sets the header's owner and the column count.
  m_pHeader = new CListHeaderUI;
  Add(m_pHeader);
  // The row template gets the list as parent but is not added to the panel, so the panel neither
  // lays it out nor paints it as a child. The selected and hot templates are created only from a
  // named item template.
  m_pItem = new CVirtualListItemUI;
  m_pItem->SetParent(this);
  m_pItem->SetOwner(this);
}

// The templates are not children of the panel and have to be deleted here. The header is a child
// and is left to the base class.
CVirtualListUI::~CVirtualListUI() {
  delete m_pItem;
  delete m_pSelItem;
  delete m_pHotItem;
  OnItemEvent.Clear();
  ReleaseBuffer(&m_pstrItemTemplate);
}

const wchar_t* CVirtualListUI::GetClass(int level) const {
  return level == 0 ? L"List" : level > 0 ? CListBaseUI::GetClass(level - 1) : nullptr;
}

LPVOID CVirtualListUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"VirtualList") == 0) return this;
  if (::wcscmp(name, L"IList") == 0 || ::wcscmp(name, L"IListOwner") == 0) return static_cast<IListUI*>(this);
  if (::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  return CListBaseUI::GetInterface(name);
}

// Looks the name up in the list's own table first and passes unknown names to the base class. The
// table is static, so it is built once and shared by all lists; its functions therefore get the
// list as a parameter.
bool CVirtualListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CVirtualListUI> kRows[] = {
      {L"header",
       [](CVirtualListUI& l, const wchar_t* v) { l.SetListHeaderVisible(CKivString::GetBoolValue(v)); }},
      {L"headercols", [](CVirtualListUI& l, const wchar_t* v) { l.SetListColumns(int(UnsignedOrZero(v))); }},
      {L"headercolswidth", [](CVirtualListUI& l, const wchar_t* v) { l.SetListColWidth(v); }},
      {L"scrollhotitem",
       [](CVirtualListUI& l, const wchar_t* v) { l.EnableScrollHotItem(CKivString::GetBoolValue(v)); }},
      {L"scrollselect",
       [](CVirtualListUI& l, const wchar_t* v) { l.EnableScrollSelect(CKivString::GetBoolValue(v)); }},
      {L"itemtemplate", [](CVirtualListUI& l, const wchar_t* v) { l.SetListItemTemplate(v); }},
      {L"virtualdata",
       [](CVirtualListUI& l, const wchar_t* v) { l.EnableListVirtualData(CKivString::GetBoolValue(v)); }},
      {L"virtualdatacount",
       [](CVirtualListUI& l, const wchar_t* v) { l.m_nVirtualCount = CKivString::GetIntValue(v, 0); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CListBaseUI::SetAttribute(name, value);
}

bool CVirtualListUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (name && ::wcscmp(name, L"header") == 0) return value && GetXValue(value, IsListHeaderVisible());
  return CListBaseUI::GetAttributeValue(name, value);
}

// ---- rows and their geometry ----

int CVirtualListUI::RowCount() const {
  // A data list, once set, decides the count even when it is empty; the virtual count is used only
  // without one. Negative virtual counts become 0.
  if (m_pListData) return m_pListData->GetSize();
  return m_bVirtualData ? std::max(m_nVirtualCount, 0) : 0;
}

// Differs from RowCount in one case: an empty data list does not end the matter here. With virtual
// data on and a count of 500, RowCount gives 0 and this gives 500 rows that have a place on
// screen.
int CVirtualListUI::GeometryRowCount() const {
  if (m_pListData && m_pListData->GetSize() > 0) return m_pListData->GetSize();
  return m_bVirtualData ? std::max(m_nVirtualCount, 0) : 0;
}

// Where row 0 starts when the list is not scrolled. The header height is the one found by the last
// LayoutChildren, so this is right only after a layout.
int CVirtualListUI::RowAreaTop() const {
  return m_rcItem.top + (IsListHeaderVisible() ? m_nHeaderHeight : 0);
}

int CVirtualListUI::ShownHorzBarHeight() const {
  CScrollBarUI* bar = m_pHorizontalScrollBar;
  return bar && bar->IsScrollBarShow() ? bar->GetFixedHeight() : 0;
}

int CVirtualListUI::ShownVertBarWidth() const {
  CScrollBarUI* bar = m_pVerticalScrollBar;
  return bar && bar->IsScrollBarShow() ? bar->GetFixedWidth() : 0;
}

// The height left for rows, which is also the distance PageUp and PageDown scroll.
int CVirtualListUI::RowAreaHeight() const {
  return GetHeight() - (IsListHeaderVisible() ? m_nHeaderHeight : 0) - ShownHorzBarHeight();
}

// The row's place in client coordinates, scrolling included. With the row area starting at 30,
// rows 24 high and a scroll position of 48, row 5 spans 30 + 120 - 48 = 102 to 126. A row that
// does not exist gives an empty rectangle.
RECT CVirtualListUI::GetItemRect(int row) const {
  const int last = GeometryRowCount() - 1;
  // With no rows at all the first row still has its place.
  if (row < 0 || (row > last && !(last < 0 && row == 0))) return {0, 0, 0, 0};
  const SIZE pos = GetScrollPos();
  const long long top = (long long)RowAreaTop() + (long long)row * m_nItemHeight - pos.cy;
  RECT rc;
  rc.top = ClampToInt(top);
  rc.bottom = ClampToInt(top + m_nItemHeight);
  rc.left = m_rcItem.left - pos.cx;
  // The width comes from the header plus its scroll range, so it covers columns outside the view
  // as well. Without a header the width is 0 and the rectangle counts as empty.
  rc.right = rc.left + (m_pHeader ? m_pHeader->GetWidth() + m_pHeader->GetScrollRange() : 0);
  return rc;
}

// The reverse of GetItemRect, looking at the height only. With that same list, y = 110 lies 128
// below the start of the content, and 128 / 24 gives row 5. The result is -1 below the last row or
// with no rows.
int CVirtualListUI::GetItemIndex(const POINT& point) const {
  const int rows = GeometryRowCount();
  if (m_nItemHeight <= 0 || rows == 0) return -1;
  const long long d = (long long)point.y - (RowAreaTop() - GetScrollPos().cy);
  // Has to come before the division, which rounds toward zero: a point 5 pixels above the first
  // row would otherwise turn into row 0.
  if (d < 0) return -1;
  const long long i = d / m_nItemHeight;
  return i >= rows ? -1 : int(i);
}

// Returns the first and last row a rectangle touches, both included, or -1 twice for none. Working
// in 64 bits keeps the distances right for long lists.
SIZE CVirtualListUI::GetItemRangeFromRect(RECT rect) const {
  const int rows = GeometryRowCount();
  if (rows == 0 || m_nItemHeight <= 0) return {-1, -1};
  const int h = m_nItemHeight;
  const long long a = (long long)RowAreaTop() - GetScrollPos().cy;
  const long long first = rect.top > a ? (rect.top - a) / h : 0;
  const long long d = rect.bottom - a;
  if (rect.top <= a && d <= 0) return {0, 0};
  // The bottom edge is not part of the rectangle, so a row that starts exactly there is left out.
  // At a distance of 168 with rows of 24 this gives 7 - 1 = 6; at 169 one pixel of row 7 shows and
  // the result is 7.
  long long last = d / h - 1 + (d % h ? 1 : 0);
  if (first > last) return {-1, -1};
  if (last > rows - 1) last = rows - 1;
  if (first > last) return {-1, -1};
  return {LONG(first), LONG(last)};
}

void CVirtualListUI::InvalidateItem(int row) {
  const RECT rc = GetItemRect(row);
  if (!::IsRectEmpty(&rc)) InvalidateRect(rc);
}

// Brings a wanted row into the valid range. With ten rows, a start of 10 gives 9, or 0 when
// wrapping forward. The callers in this class pass wrap as false, so the arrow keys and the wheel
// stop at the ends.
int CVirtualListUI::FindSelectable(int start, bool forward, bool wrap) {
  const int rows = RowCount();
  // No row can take the selection; row 0 would be a row the application does not have.
  if (rows == 0) return -1;
  if (rows < 2) return 0;
  const int last = rows - 1;
  if (start > last) return forward && wrap ? 0 : last;
  if (start < 0) return !forward && wrap ? last : 0;
  return start;
}

// ---- selection and the hot row ----

bool CVirtualListUI::SetSelItem(int index, bool, unsigned int) {
  // False means that nothing changed, and SelectItem then neither repaints nor notifies. This
  // method alone does neither of the two.
  if (index == m_nCurSel) return false;
  m_nCurSel = index < 0 ? -1 : index;
  if (m_pSelItem) {
    m_pSelItem->SetIndex(index);
    m_pSelItem->Select(index >= 0);
  }
  // Has to follow the assignment of m_nCurSel, because EnsureVisible returns at once while no row
  // is selected.
  if (index >= 0 && IsEnsureFocusVisible()) EnsureVisible(index);
  return true;
}

bool CVirtualListUI::SelectItem(int index, bool takeFocus, unsigned int modifier) {
  // Saved first because SetSelItem overwrites it. The old row is needed afterwards for its repaint
  // and as the last argument of the notification.
  const int old = m_nCurSel;
  if (!SetSelItem(index, takeFocus, modifier)) return false;
  InvalidateItem(old);
  InvalidateItem(m_nCurSel);
  Notify(UINOTIFY_ITEMSELECT, WPARAM(m_nCurSel), LPARAM(old));
  return true;
}

// Moves the hot row, repaints the row it leaves and the one it reaches, and notifies with the new
// and the old index. The result is false only when the hot row was just cleared, and true when
// nothing changed.
bool CVirtualListUI::SetHotItem(int index) {
  if (index == m_nHotItem) return true;
  const int old = m_nHotItem;
  m_nHotItem = index < 0 ? -1 : index;
  if (old >= 0) InvalidateItem(old);
  if (m_pHotItem) {
    m_pHotItem->SetIndex(index);
    m_pHotItem->SetHotItem(index >= 0);
  }
  if (index < 0) {
    Notify(UINOTIFY_ITEMHOT, WPARAM(-1), LPARAM(old));
    return false;
  }
  InvalidateItem(index);
  Notify(UINOTIFY_ITEMHOT, WPARAM(index), LPARAM(old));
  return true;
}

// ---- templates ----

void CVirtualListUI::AdoptTemplate(CVirtualListItemUI* item) {
  // Gives the template what it would otherwise get by being a child: the list it asks for sizes
  // and colours, a parent, and the managers.
  item->SetOwner(this);
  item->SetParent(this);
  item->SetManager(m_pManager, m_pResourceManager);
}

CVirtualListItemUI* CVirtualListUI::MakeTemplateFrom(CKivTemplate* source) {
  CControlUI* control = source->CreateControlUI(m_pManager, m_pResourceManager, nullptr);
  if (!control) return nullptr;
  // Goes by the interface name because the template may create some other control. The returned
  // pointer can be cast directly, as GetInterface returns the row object itself for this name.
  auto* item = static_cast<CVirtualListItemUI*>(control->GetInterface(L"VirtualListItem"));
  if (!item) {
    // Only a row template can paint rows; anything else the template made goes back.
    IUICreater* creater = control->GetCreater();
    // A control is first offered back to the creator that made it, and deleted directly only when
    // there is none or it declines.
    if (!creater || !creater->DeleteControlUI(control)) delete control;
    return nullptr;
  }
  AdoptTemplate(item);
  return item;
}

bool CVirtualListUI::CreateListItemFromTemplate() {
  if (!m_pResourceManager || IsBufferEmpty(m_pstrItemTemplate)) return false;
  CKivTemplate* source = m_pResourceManager->GetTemplate(m_pstrItemTemplate, true);
  if (!source) return false;
  // Created before anything is deleted: if the template yields no usable row, the list keeps the
  // templates it has and can still paint.
  CVirtualListItemUI* normal = MakeTemplateFrom(source);
  if (!normal) return false;
  delete m_pItem;
  m_pItem = normal;
  // Either of these two may end up null when creation fails. Code that uses them checks for that
  // and falls back to m_pItem.
  delete m_pSelItem;
  m_pSelItem = MakeTemplateFrom(source);
  delete m_pHotItem;
  m_pHotItem = MakeTemplateFrom(source);
  return false;
}

// Prepares the templates for the selected and the hot row. Their children accept the mouse because
// SendItemMouseNotify looks for the sub-control under the pointer in them.
void CVirtualListUI::InitStateTemplates() {
  for (CVirtualListItemUI* item : {m_pSelItem, m_pHotItem}) {
    if (!item) continue;
    item->Init();
    item->EnableChildMouse(true);
  }
}

void CVirtualListUI::SetListItemTemplate(const wchar_t* name) {
  SetTextBuffer(&m_pstrItemTemplate, name);
  // Before initialisation only the name is kept, and DoInit creates the templates from it later.
  if (!IsInited()) return;
  CreateListItemFromTemplate();
  InitStateTemplates();
}

void CVirtualListUI::DoInit() {
  CListBaseUI::DoInit();
  // Without a named template the row from the constructor, or one added by the layout, is used.
  // The selected and hot templates then stay null and the same object paints all rows.
  if (!IsBufferEmpty(m_pstrItemTemplate))
    CreateListItemFromTemplate();
  else
    m_pItem->SetManager(m_pManager, m_pResourceManager);
  m_pItem->Init();
  InitStateTemplates();
}

bool CVirtualListUI::Add(CControlUI* control) { return AddAt(control, -1); }

// Sorts a control by what it is: a header replaces the present one, a header column goes to the
// header, a row becomes the normal template, and the rest become ordinary children of the panel.
bool CVirtualListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
    // The old header is removed and destroyed only if it differs from the new one and really is a
    // child of the panel.
    if (m_pHeader && m_pHeader != header && CPanelUI::GetControlIndex(m_pHeader) >= 0)
      CPanelUI::Remove(m_pHeader, true);
    m_pHeader = header;
    m_nColumns = header->GetColumnCount();
    header->SetOwner(this);
    return CPanelUI::AddAt(header, 0);
  }
  if (control->GetInterface(L"ListHeaderItem")) {
    if (!m_pHeader) return false;
    const bool added = index < 0 ? m_pHeader->Add(control) : m_pHeader->AddAt(control, index);
    m_nColumns = m_pHeader->GetColumnCount();
    return added;
  }
  if (auto* item = static_cast<CVirtualListItemUI*>(control->GetInterface(L"VirtualListItem"))) {
    // Adding the template that is already in use must not delete it. From here on the list owns
    // the item and deletes it when it is replaced or the list ends.
    if (item != m_pItem) delete m_pItem;
    m_pItem = item;
    AdoptTemplate(item);
    return true;
  }
  // The plain panel's Add comes back through this AddAt; its AddAt appends for -1.
  return CPanelUI::AddAt(control, index);
}

// Puts a plain row in place of the normal template, so m_pItem is not left null for painting. With
// destroy false the old one is not deleted and belongs to the caller.
void CVirtualListUI::ResetNormalTemplate(bool destroy) {
  if (destroy) delete m_pItem;
  m_pItem = new CVirtualListItemUI;
  AdoptTemplate(m_pItem);
}

bool CVirtualListUI::RemoveItem(CControlUI* control, bool destroy, bool) {
  if (!control) return false;
  if (control->GetInterface(L"ListHeader")) {
    const int at = CPanelUI::GetControlIndex(control);
    if (at >= 0) CPanelUI::RemoveAt(at, destroy, false);
    // Cleared before the new header goes in, because AddAt would otherwise look at the old one,
    // which may be destroyed by now. The list ends up with a fresh header that has no columns from
    // the old one.
    if (control == m_pHeader) m_pHeader = nullptr;
    AddAt(new CListHeaderUI, 0);
    return true;
  }
  const wchar_t* className = control->GetClass(0);
  if (className && ::wcsstr(className, L"ListHeaderItem"))
    return m_pHeader && m_pHeader->Remove(control, destroy);
  if (!control->GetInterface(L"VirtualListItem")) {
    const int at = CPanelUI::GetControlIndex(control);
    return at >= 0 && CPanelUI::RemoveAt(at, destroy, control->IsFloat());
  }
  ResetNormalTemplate(destroy);
  return true;
}

// The index is ignored: rows are not controls of their own, so there is nothing to remove but the
// template that paints them.
bool CVirtualListUI::RemoveItemAt(int, bool destroy, bool) {
  ResetNormalTemplate(destroy);
  return true;
}

void CVirtualListUI::RemoveItemAll(bool destroy, bool) { ResetNormalTemplate(destroy); }

// ---- input ----

bool CVirtualListUI::SendItemMouseNotify(int row, unsigned int code, const POINT& point) {
  // Templates are laid out at y 0, so the point has to be made relative to the row. With a row top
  // of 102, a click at y = 110 becomes 8. The x value stays, as the templates themselves move
  // sideways with the scroll position.
  const POINT p = {point.x, point.y - GetItemRect(row).top};
  CVirtualListItemUI* item = m_pItem;
  // A click arrives after its row was selected, so the selected template is the one on screen
  // there. For moves, the template whose index matches the row is looked up.
  if (code == UINOTIFY_ITEMCLICK) {
    if (m_pSelItem) item = m_pSelItem;
  } else if (code == UINOTIFY_MOUSEENTER || code == UINOTIFY_MOUSEMOVE) {
    if (m_pSelItem && m_pSelItem->GetIndex() == row)
      item = m_pSelItem;
    else if (m_pHotItem && m_pHotItem->GetIndex() == row)
      item = m_pHotItem;
  } else {
    return false;
  }
  CControlUI* sub = item ? item->FindSubControlFromPoint(p) : nullptr;
  // A move sends the address of the point, not the row. It belongs to the event being handled, so
  // a receiver must not keep it.
  if (code == UINOTIFY_MOUSEMOVE)
    Notify(code, WPARAM(&point), LPARAM(sub));
  else
    Notify(code, WPARAM(row), LPARAM(sub));
  return false;
}

// Cases that end in return are finished here; those that end in break go on to the base class at
// the bottom. The arrow keys, Home and End move only the hot row, and Return then selects it.
void CVirtualListUI::DoEvent(tagUIEVENT& event) {
  // The comparison relies on the mouse events lying next to each other in the event enumeration,
  // from the move to the wheel.
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  const int rows = RowCount();
  switch (event.type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      m_bFocused = event.type == UIEVENT_SETFOCUS;
      return;
    case UIEVENT_KEYDOWN:
      switch (event.key) {
        case VK_RETURN:
          // Only a row the application has can be selected from the keyboard.
          if (m_nHotItem >= 0 && m_nHotItem < rows) SelectItem(m_nHotItem, false, UILISTSELECT_REPLACE);
          break;
        case VK_PRIOR:
          // Page keys scroll the view and leave the hot row where it is, unlike Home, End and the
          // arrows.
          PageUp();
          break;
        case VK_NEXT:
          PageDown();
          break;
        case VK_END:
          SetHotItem(FindSelectable(rows - 1, true, false));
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
          CListBaseUI::DoEvent(event);
          return;
      }
      event.handled = true;
      return;
    case UIEVENT_SCROLLWHEEL: {
      // The low word is the direction, 0 for up and 1 for down. Any other value is left to the
      // base class.
      const WORD direction = LOWORD(event.wParam);
      if (direction > 1) break;
      const bool down = direction == 1;
      // Selecting takes precedence over moving the hot row when both options are on. The check of
      // next keeps the -1 for a list without rows from reaching SelectItem.
      if (m_bScrollSelect) {
        const int next = FindSelectable(m_nCurSel + (down ? 1 : -1), down, false);
        if (next >= 0 && next < rows) SelectItem(next, false, UILISTSELECT_REPLACE);
        SetHotItem(m_nCurSel);
      } else if (m_bScrollHotItem) {
        SetHotItem(FindSelectable(m_nHotItem + (down ? 1 : -1), down, false));
      } else {
        if (down)
          LineDown();
        else
          LineUp();
        Invalidate();
      }
      return;
    }
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN: {
      if (!IsEnabled()) break;
      const int row = GetItemIndex(event.point);
      // A press on the empty space below the rows changes nothing, so the selection stays. The row
      // is selected before the click is sent, since the notification looks in the selected
      // template.
      if (row >= 0) {
        SelectItem(row, false, UILISTSELECT_REPLACE);
        SendItemMouseNotify(row, UINOTIFY_ITEMCLICK, event.point);
      }
      return;
    }
    case UIEVENT_BUTTONUP: {
      if (!IsEnabled()) break;
      const int row = GetItemIndex(event.point);
      // Does nothing more when the button comes up on the row it went down on, as that row is
      // already selected. Pressed on row 3 and released on row 5, the selection moves to 5.
      if (row >= 0) SelectItem(row, false, UILISTSELECT_REPLACE);
      return;
    }
    case UIEVENT_MOUSEMOVE: {
      if (!IsEnabled()) break;
      const int row = GetItemIndex(event.point);
      if (row >= 0) {
        // Comes before the notification, which finds the hot template by comparing its index with
        // the row.
        SetHotItem(row);
        SendItemMouseNotify(row, UINOTIFY_MOUSEMOVE, event.point);
      }
      return;
    }
    case UIEVENT_MOUSEENTER: {
      const int row = GetItemIndex(event.point);
      if (row >= 0) {
        SetHotItem(row);
        SendItemMouseNotify(row, UINOTIFY_MOUSEENTER, event.point);
      } else if (IsMouseStatusNotify()) {
        Notify(UINOTIFY_MOUSEENTER, 0, 0);
      }
      return;
    }
    case UIEVENT_MOUSELEAVE:
      if (!IsEnabled()) break;
      if (m_nHotItem >= 0) SetHotItem(-1);
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      break;
    default:
      break;
  }
  CListBaseUI::DoEvent(event);
}

// ---- scrolling ----

void CVirtualListUI::SetScrollPos(long cx, long cy) {
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollPos(int(cy));
  // The header scrolls sideways together with the rows, so that its columns stay above their
  // cells.
  if (m_pHeader) m_pHeader->SetScrollPos(int(cx));
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    const int old = bar->GetScrollPos();
    // Uses the position the bar reports back, not the one asked for, so the templates move by the
    // distance really scrolled. Going from 0 to 40 shifts them by -40. Vertical scrolling needs no
    // shift, as GetItemRect takes it into account for each row.
    const int now = bar->SetScrollPos(int(cx));
    if (now != old)
      for (CVirtualListItemUI* item : {m_pItem, m_pHotItem, m_pSelItem})
        if (item) item->UpdatePos(old - now, 0);
  }
}

void CVirtualListUI::Scroll(int dx, int dy) {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx + dx, pos.cy + dy);
}

void CVirtualListUI::LineUp() {
  if (m_pVerticalScrollBar) Scroll(0, -m_nItemHeight);
}

void CVirtualListUI::LineDown() {
  if (m_pVerticalScrollBar) Scroll(0, m_nItemHeight);
}

void CVirtualListUI::PageUp() {
  // One page is the full row area: at a height of 240 and rows of 24 the view moves by ten rows.
  if (m_pVerticalScrollBar) Scroll(0, -RowAreaHeight());
}

void CVirtualListUI::PageDown() {
  if (m_pVerticalScrollBar) Scroll(0, RowAreaHeight());
}

void CVirtualListUI::HomeUp() { SetScrollPos(0, 0); }

void CVirtualListUI::EndDown() { SetScrollPos(GetScrollRange()); }

// Scrolls by the least distance that brings the row into view. With a view from 30 to 270 and a
// row from 260 to 284, dy becomes 14. For a row taller than the view both tests can apply, and the
// bottom edge wins.
void CVirtualListUI::EnsureVisible(int index) {
  if (m_nCurSel < 0) return;
  const RECT rc = GetItemRect(index);
  const int viewTop = RowAreaTop();
  const int viewBottom = m_rcItem.bottom - ShownHorzBarHeight();
  int dy = 0;
  if (rc.top < viewTop) dy = rc.top - viewTop;
  if (rc.bottom > viewBottom) dy = rc.bottom - viewBottom;
  Scroll(0, dy);
}

void CVirtualListUI::EnableHorzScrollBar(bool enable) {
  if (m_pHeader) {
    m_pHeader->EnableHorzScrollBar(enable);
    // The header needs a bar of its own to hold its scroll position, but that bar is never shown.
    // The user sees only the list's bar, and SetScrollPos passes the position to both.
    if (enable && m_pHeader->GetHorzScrollBar()) {
      m_pHeader->GetHorzScrollBar()->SetScrollBarShowType(BYTE(UISCROLLBAR_NEVER));
      m_pHeader->NeedUpdatePos();
    }
  }
  CListBaseUI::EnableHorzScrollBar(enable);
}

// ---- columns ----

void CVirtualListUI::SetListHeaderVisible(bool visible) {
  if (m_pHeader) m_pHeader->SetVisible(visible);
}

void CVirtualListUI::SetListColumns(int count) {
  // Remembered apart from the column data because LayoutChildren sets up the columns from this
  // number when the header has none.
  m_nColumns = count;
  SetListColumnCount(&m_ListInfo, m_pHeader, count);
}

bool CVirtualListUI::SetListColWidth(int index, int width) {
  return SetListColumnWidth(&m_ListInfo, m_pHeader, index, width);
}

int CVirtualListUI::SetListColWidth(const wchar_t* widths) {
  return SetListColumnWidths(&m_ListInfo, m_pHeader, widths);
}

int CVirtualListUI::UpdateColumnsWidth(int offset) {
  return m_pHeader ? m_pHeader->UpdateColumnsWidth(offset) : 0;
}

void CVirtualListUI::UpdateBodyColumnWidth() {
  if (m_pItem) m_pItem->UpdateControlPos(true);
}

bool CVirtualListUI::UpdatePos(const int& dx, const int& dy) {
  if (!CListBaseUI::UpdatePos(dx, dy)) return false;
  // The left edges are stored in client coordinates, so they have to move with the list or the
  // separators would be drawn at the old place.
  for (int j = 0; m_ListInfo.columns && j < m_ListInfo.columnCount; ++j) m_ListInfo.columns[j].left += dx;
  for (CVirtualListItemUI* item : {m_pItem, m_pHotItem, m_pSelItem})
    if (item) item->UpdatePos(dx, dy);
  return true;
}

// ---- layout ----

void CVirtualListUI::LayoutChildren() {
  if (!m_pHeader) return;
  const RECT rc = m_rcItem;
  const int width = rc.right - rc.left;
  // A header with columns of its own decides the column data. Only for a header without any does
  // the number set by SetListColumns count, and the data is reset only when the numbers differ.
  if (m_pHeader->GetColumnCount() > 0) {
    if (m_pHeader->GetColumnCount() != m_ListInfo.columnCount) m_pHeader->UpdateColumnInfoFromHeader();
  } else if (m_nColumns != m_ListInfo.columnCount) {
    ResetListColumns(&m_ListInfo, m_nColumns);
  }
  RECT header = {rc.left, rc.top, rc.right, rc.top + 20};
  RECT rows = rc;
  // Starts again from 0, so a header that is hidden or reports no height takes no space from the
  // rows.
  m_nHeaderHeight = 0;
  int headerWidth = 0;
  if (m_pHeader->IsVisible()) {
    const SIZE estimate = m_pHeader->EstimateSize({0, 0});
    headerWidth = estimate.cx;
    if (estimate.cy) {
      header.bottom = rc.top + estimate.cy;
      rows.top = header.bottom;
      m_nHeaderHeight = estimate.cy;
    }
  }
  SIZE ranges = {0, 0};
  int barWidth = 0, barHeight = 0;
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    const long long content = (long long)RowCount() * m_nItemHeight;
    // The range is the part of the content that does not fit: 100 rows of 24 in a view of 240
    // leave 2400 - 240 = 2160. It is negative when all rows fit.
    ranges.cy = ClampToInt(content - (rows.bottom - rows.top));
    bar->SetScrollRange(ranges.cy);
    barWidth = bar->GetFixedWidth();
  }
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    ranges.cx = headerWidth - width;
    bar->SetScrollRange(ranges.cx);
    barHeight = bar->GetFixedHeight();
  }
  // A bar that appears takes space from the other direction, so the ranges have to be settled
  // together. That is why both bars get their range once more afterwards, from the values left in
  // ranges.
  UpdateScrollBarRange(ranges, barHeight, barWidth);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollRange(ranges.cy);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(ranges.cx);
  // Only now is it settled which bars show, so their space can be taken off. Done earlier, this
  // would use the state of the previous layout.
  rows.bottom -= ShownHorzBarHeight();
  header.right -= ShownVertBarWidth();
  rows.right -= ShownVertBarWidth();
  m_pHeader->SetRect(header);
  UpdateColumnsWidth(0);
  const int hrange = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollRange() : 0;
  const int vrange = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0;
  UpdateHorzScrollBar(rc, width + hrange);
  // A range near INT_MAX plus the list's height would wrap; the content height stops at INT_MAX.
  UpdateVertScrollBar(rc, ClampToInt((long long)(rc.bottom - rc.top) + vrange));
  SetMinHeight((m_pHeader->IsVisible() ? m_nHeaderHeight : 0) + ShownHorzBarHeight());
  const int hpos = GetScrollPos().cx;
  // The row is as wide as the view plus the horizontal range, moved left by the scroll position.
  // From 0 to 300 with a range of 100 and a position of 40, it runs from -40 to 360, which is 400
  // wide.
  const RECT item = {rc.left - hpos, rows.top, rows.right - hpos + hrange, rows.top + m_nItemHeight};
  for (CVirtualListItemUI* templ : {m_pItem, m_pHotItem, m_pSelItem})
    if (templ) templ->SetRect(item);
}

SIZE CVirtualListUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  // A direction is worked out only when it has no fixed size and is set to follow its content;
  // otherwise the fixed value is returned. With a header of 24, ten rows of 20 and margins of 2
  // above and below, the height is 24 + 200 + 4 = 228.
  const bool width = size.cx == 0 && IsAutoWidth() && IsEstimateChildWidth();
  const bool height = size.cy == 0 && IsAutoHeight() && IsEstimateChildHeight();
  if (!width && !height) return size;
  const RECT margin = GetMargin();
  long long widest = 0, heights = 0;
  int contributors = 0;
  if (m_pHeader && m_pHeader->IsVisible()) {
    const SIZE estimate = m_pHeader->EstimateSize(available);
    widest = estimate.cx;
    heights = estimate.cy;
    ++contributors;
  }
  heights += (long long)RowCount() * m_nItemHeight + (long long)GetChildPadding() * (contributors - 1);
  if (width) size.cx = ClampToInt(widest + margin.left + margin.right);
  if (height) size.cy = ClampToInt(heights + margin.top + margin.bottom);
  return size;
}

// ---- painting ----

void CVirtualListUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return;
  const RECT rc = GetRect(origin);
  if (!Meets(rc, paintRect, m_rcPaint)) return;
  // A copy, so that the clip stays the same for header and rows even if painting the control
  // itself writes to m_rcPaint.
  const RECT clip = m_rcPaint;
  {
    CRenderClip region;
    CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
    // Calls the basic control's painting, not the panel's, because the header and rows are painted
    // by hand just below and the header would otherwise appear twice.
    CControlUI::DoPaint(dc, clip, flag, origin);
    if (m_pHeader && m_pHeader->IsVisible()) m_pHeader->Paint(dc, clip, flag, origin);
    PaintItemList(dc, clip, flag, origin);
  }
  // The bars are painted last, after the block above has ended and its clip object is gone, so
  // they lie over the rows and use the full paint rectangle.
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    RECT meet;
    if (bar && bar->IsScrollBarShow() && Meets(bar->GetRect(origin), paintRect, meet))
      bar->Paint(dc, meet, flag, origin);
  }
}

void CVirtualListUI::PaintItemList(CMemDC* dc, const RECT& paintClip, bool flag, const POINT* origin) {
  const int h = m_nItemHeight;
  if (h <= 0) return;
  RECT area = m_rcItem;
  // Cuts the header and the visible bars out of the area, so that rows scrolled half out of view
  // do not paint over them.
  area.top = RowAreaTop();
  area.right -= ShownVertBarWidth();
  area.bottom -= ShownHorzBarHeight();
  ClientToControl(area, origin ? origin : &kNoOffset);
  RECT clip;
  if (!Meets(area, paintClip, clip)) return;
  const bool grid = IsListGridLineVisible();
  // The range works in client coordinates, the clip in those of the paint target.
  const POINT offset = origin ? *origin : kNoOffset;
  RECT clientClip = clip;
  ::OffsetRect(&clientClip, offset.x, offset.y);
  const SIZE range = GetItemRangeFromRect(clientClip);
  const int count = range.cx >= 0 ? range.cy - range.cx + 1 : 0;
  if (count <= 0 && !grid) return;

  const tagUILISTINFO* info = &m_ListInfo;
  std::vector<int> separators;
  if (info->colSepWidth > 0 && HasAlpha(info->colSepColor) && info->columns && info->columnCount > 1) {
    int j = 0;
    // Stops before the last column, which gets no line at its right edge. Each line lies inside
    // its column: one that starts at 0 with a width of 100 and a line of 1 has it at 99. The early
    // exit relies on columns running from left to right.
    for (; j < info->columnCount - 1; ++j) {
      const int x = info->columns[j].left + info->columns[j].width - info->colSepWidth - offset.x;
      if (x < clip.left) continue;
      if (x > clip.right) break;
      separators.push_back(x);
    }
    if (j < info->columnCount - 1) {
      const int x = info->columns[j].left + info->columns[j].width - info->colSepWidth - offset.x;
      if (x <= clip.right && (separators.empty() || separators.back() != x)) separators.push_back(x);
    }
  }
  // Stays at the top of the clip when no row is painted, so the empty grid can start there.
  int rowsBottom = clip.top;
  int firstBottom = 0;
  for (int row = range.cx; count > 0 && row <= range.cy; ++row) {
    const RECT painted = PaintItem(dc, clip, row, flag, origin);
    if (row == range.cx) firstBottom = painted.bottom;
    rowsBottom = painted.bottom;
  }
  if (count > 0 && rowsBottom > clip.top) {
    // Lines come after all rows, as the row backgrounds would cover them, and reach only as far as
    // the last painted row.
    for (int x : separators)
      dc->DrawVertiLine(x, clip.top, rowsBottom - clip.top, info->colSepWidth, clip, info->colSepColor);
    // Each line takes the last pixels of its row. If the first painted row ends at 54, rows are 24
    // high and the line is 1 thick, lines are drawn at 53 and 77 and so on.
    for (int y = firstBottom; y <= rowsBottom; y += h)
      dc->DrawHorizLine(clip.left, y - info->rowSepHeight, clip.right - clip.left, info->rowSepHeight, clip,
                        info->rowSepColor);
  }
  if (grid && clip.bottom > rowsBottom) {
    // The grid continues from the last row's bottom edge, so its lines keep the spacing of the
    // rows. A grid colour of 0 means that the separator colours are used instead.
    const int from = count > 0 ? rowsBottom : clip.top;
    const DWORD vertical = info->gridLineColor ? info->gridLineColor : info->colSepColor;
    const DWORD horizontal = info->gridLineColor ? info->gridLineColor : info->rowSepColor;
    for (int x : separators)
      dc->DrawVertiLine(x, from, clip.bottom - from, info->colSepWidth, clip, vertical);
    for (int y = from + h; y <= clip.bottom; y += h)
      dc->DrawHorizLine(clip.left, y - info->rowSepHeight, clip.right - clip.left, info->rowSepHeight, clip,
                        horizontal);
  }
}

// Paints one row with a shared template and returns where it landed in the coordinates of the
// paint target, from which PaintItemList places its lines.
RECT CVirtualListUI::PaintItem(CMemDC* dc, const RECT& clip, int row, bool flag, const POINT* origin) {
  CVirtualListItemUI* item = m_pItem;
  // Selected comes before hot, so a row that is both is painted as selected.
  if (row == m_nCurSel) {
    if (m_pSelItem) item = m_pSelItem;
    item->Select(true);
  } else if (row == m_nHotItem) {
    if (m_pHotItem) item = m_pHotItem;
    item->SetHotItem(true);
  } else {
    // Needed because the same object may have painted the selected or hot row just before; without
    // this the state would carry over to the following rows.
    item->ClearItemStatus();
  }
  item->SetIndex(row);
  if (m_pListData) item->SetItemData(row < m_pListData->GetSize() ? m_pListData->GetAt(row) : nullptr);
  // Lets the application fill the template for this row, after index, data and state are in place
  // and before it is painted. The template still holds what the previous row put there, so a
  // handler has to set each value for every row.
  OnItemEvent(item);
  const POINT base = origin ? *origin : kNoOffset;
  // The offset is subtracted when painting, so the row's top goes in as a negative. With a top of
  // 102 and no origin, a template from 0 to 24 appears at 102 to 126.
  const POINT shifted = {base.x, base.y - GetItemRect(row).top};
  item->Paint(dc, clip, flag, &shifted);
  return item->GetRect(&shifted);
}

}  // namespace KivLib
