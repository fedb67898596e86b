// The select's popup window: its panels, the borrowing and returning of the select's items, its
// placement on the work area, and the keys, clicks and wheel that drive it until it closes.
#include <windowsx.h>

#include "kivlib/collection/ListComboItemUI.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/SelectDropBoxUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Raised in the constructor and lowered in the destructor, so a popup whose window could not be
// created is counted until Open deletes it.
int g_liveDropBoxes = 0;

// A vertical panel made by the factory, on the popup's managers.
CPanelUI* MakePanel(CPaintManager* paint, CResourceManager* resources) {
  // The factory may return nothing, or a control without the Panel interface. Either way a plain
  // CVertiPanelUI takes its place, so callers get a panel without having to test for null.
  CControlUI* control = resources->CreateControlUI(L"VertiPanel");
  auto* panel = control ? static_cast<CPanelUI*>(control->GetInterface(L"Panel")) : nullptr;
  if (!panel) {
    delete control;
    panel = new CVertiPanelUI;
  }
  panel->SetManager(paint, resources);
  return panel;
}

// Serves FindControl as a visitor rather than a search: it makes the paint manager drop its
// references to the control it is given and reports no match by returning null.
CControlUI* CALLBACK ForgetControl(CControlUI* control, LPVOID paint) {
  static_cast<CPaintManager*>(paint)->ClearObjects(control);
  return nullptr;
}

// The comparison is case-sensitive, and null text counts as empty: "Apple" starts with "App" but
// not with "app", and a null text matches only an empty start.
bool StartsWith(const wchar_t* text, const wchar_t* start) {
  return ::wcsncmp(text ? text : L"", start, ::wcslen(start)) == 0;
}

}  // namespace

using CDropBox = CSelectUI::CSelectDropBoxUI;

CDropBox::CSelectDropBoxUI(CSelectUI* select)
    : m_nSelAtCreation(select->GetCurSel()),
      m_bInClick(false),
      m_bCreated(false),
      m_pNullItem(nullptr),
      m_pRoot(nullptr),
      m_pItemPanel(nullptr),
      m_pSelect(select) {
  ++g_liveDropBoxes;
  // The manager refuses a parent that would close a cycle.
  if (CResourceManager* parent = select->GetResourceManager()) GetResourceManager()->SetParentManager(parent);
}

CDropBox::~CSelectDropBoxUI() { --g_liveDropBoxes; }

int CDropBox::GetLiveCount() { return g_liveDropBoxes; }

CDropBox* CDropBox::Open(CSelectUI* select) {
  auto* box = new CSelectDropBoxUI(select);
  CPaintManager* paint = select->GetPaintManager();
  CKivWnd* owner = paint ? paint->GetOwner() : nullptr;
  // m_bCreated is still false during this call. If the window is destroyed while being made,
  // OnFinalMessage returns before its own delete, which leaves the delete below as the only one.
  if (!box->Create(owner, nullptr, WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete box;
    return nullptr;
  }
  box->m_bCreated = true;
  // The owner's frame keeps its active look while the popup has the focus.
  HWND top = box->GetHWND();
  while (HWND parent = ::GetParent(top)) top = parent;
  ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
  return box;
}

// Builds the two nested panels from the select's drop box settings. The item panel stays empty
// here; Show fills it when asked to refill. A background image takes precedence over the
// background colour.
LRESULT CDropBox::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = TRUE;
  CPaintManager* paint = GetPaintManager();
  CResourceManager* resources = GetResourceManager();
  if (!IsBufferEmpty(m_pSelect->GetDropBoxBkImage()))
    paint->SetBackImage(m_pSelect->GetDropBoxBkImage());
  else
    paint->SetBackColor(m_pSelect->GetDropBoxBkColor());
  m_pRoot = MakePanel(paint, resources);
  m_pRoot->SetMargin(m_pSelect->GetDropBoxMargin());
  m_pRoot->SetBorderColor(m_pSelect->GetDropBoxBorderColor());
  m_pRoot->SetBorderSize(m_pSelect->GetDropBoxBorderSize());
  m_pItemPanel = MakePanel(paint, resources);
  m_pItemPanel->EnableHorzScrollBar(m_pSelect->IsHorzScrollBarEnabled());
  m_pItemPanel->SetHorzScrollBarStyle(m_pSelect->GetDropBoxHorzBarStyle());
  m_pItemPanel->EnableVertScrollBar(m_pSelect->IsVertScrollBarEnabled());
  m_pItemPanel->SetVertScrollBarStyle(m_pSelect->GetDropBoxVertBarStyle());
  // Applied after the scroll bar settings, so a style that names the same properties has the last
  // word.
  if (!IsBufferEmpty(m_pSelect->GetDropBoxItemPanelStyleAttributes()))
    m_pItemPanel->ApplyStyleAttributes(m_pSelect->GetDropBoxItemPanelStyleAttributes());
  m_pRoot->Add(m_pItemPanel);
  AttachClientUI(m_pRoot);
  paint->AddNotifier(this);
  return 0;
}

// ---- the borrowed items ----

void CDropBox::ReleaseItem(CControlUI* item) {
  if (!m_pItemPanel || !item || m_pItemPanel->GetControlIndex(item) < 0) return;
  // The item lives on in the select after this popup is gone, so the popup's paint manager must
  // forget the item and the controls inside it before the item leaves the panel.
  item->FindControl(ForgetControl, &m_PaintManager, 0);
  m_pItemPanel->Remove(item, false);
}

void CDropBox::ReleaseItems() {
  if (!m_pItemPanel) return;
  // The children are walked while they are still in the panel, and the panel is emptied in one
  // call afterwards, so the indexes don't shift during the loop.
  for (int i = 0; i < m_pItemPanel->GetControlCount(); ++i) {
    CControlUI* item = m_pItemPanel->GetControlAt(i, false);
    if (item) item->FindControl(ForgetControl, &m_PaintManager, 0);
  }
  m_pItemPanel->RemoveAll(false);
}

// The null item belongs to the popup, unlike the borrowed items, so it is really deleted. It
// leaves the panel first, otherwise the panel would keep a pointer to a deleted control.
void CDropBox::DeleteNullItem() {
  if (!m_pNullItem) return;
  ReleaseItem(m_pNullItem);
  delete m_pNullItem;
  m_pNullItem = nullptr;
}

void CDropBox::Fill() {
  // A refill makes its null item anew; the old one would otherwise be lost.
  DeleteNullItem();
  ReleaseItems();
  // The null item goes in first and takes row 0, which moves the select's items down by one;
  // ScrollIntoView allows for that. It carries index -1. If the factory's control is not a list
  // item, it is deleted and the list opens without a null row.
  if (m_pSelect->HasNullSelelctItem()) {
    CControlUI* control = GetResourceManager()->CreateControlUI(L"ListLabelItem");
    if (auto* item = control ? static_cast<IListItemUI*>(control->GetInterface(L"IListItem")) : nullptr) {
      item->SetIndex(-1);
      item->SetOwner(m_pSelect);
      if (!IsBufferEmpty(m_pSelect->GetNullItemText())) control->SetText(m_pSelect->GetNullItemText());
      m_pNullItem = control;
      m_pItemPanel->Add(control);
    } else {
      delete control;
    }
  }
  CSelectLabelUI* label = m_pSelect->GetLabel();
  const wchar_t* filter = label && label->HasEditBox() ? label->GetEditText() : nullptr;
  // Filtering needs both the select's setting and some typed text, so an empty edit box lists
  // every visible item. Items left out simply stay out of the panel.
  const bool filtering = m_pSelect->IsLableFilter() && !IsBufferEmpty(filter);
  const wchar_t* bind = m_pSelect->GetItemTextBindName();
  for (int i = 0; i < m_pSelect->GetItemCount(); ++i) {
    CControlUI* item = m_pSelect->GetItemAt(i);
    if (!item || !item->GetVisible()) continue;
    if (filtering && !StartsWith(item->GetText(), filter)) continue;
    if (!IsBufferEmpty(bind))
      if (auto* combo = static_cast<CListComboItemUI*>(item->GetInterface(L"ListComboItem")))
        combo->SetBindTextControlName(bind);
    m_pItemPanel->Add(item);
  }
}

// ---- placement ----

RECT CDropBox::CalcWindowRect() {
  const RECT select = m_pSelect->GetRect();
  const SIZE size = m_pSelect->GetDropBoxSize();
  const SIZE offset = m_pSelect->GetDropBoxOffset();
  LONG left = select.left + offset.cx;
  const LONG top = select.bottom + offset.cy;
  const LONG cap = size.cy;
  LONG width = size.cx;
  const LONG available = select.right - left;
  LONG sum = 0;
  int visible = 0;
  for (int i = 0; i < m_pItemPanel->GetControlCount(); ++i) {
    CControlUI* child = m_pItemPanel->GetControlAt(i, false);
    if (!child || !child->IsVisible(true)) continue;
    const bool estimated = child->IsEstimateWidth();
    // Width estimation is switched on just for this measurement, so that a wide item can widen the
    // popup. The item's own setting is put back because the item returns to the select.
    child->EnableEstimateWidth(true);
    const SIZE estimate = child->EstimateSize({available, cap});
    child->EnableEstimateWidth(estimated);
    sum += estimate.cy;
    if (estimate.cx > width) width = estimate.cx;
    ++visible;
  }
  const RECT rootMargin = m_pRoot->GetMargin();
  const RECT panelMargin = m_pItemPanel->GetMargin();
  // Padding lies only between rows: three visible items of 24 with a padding of 2 give 72 + 4 =
  // 76, plus the top and bottom margins of both panels.
  LONG height = sum + (visible > 1 ? m_pItemPanel->GetChildPadding() * (visible - 1) : 0) + rootMargin.top +
                rootMargin.bottom + panelMargin.top + panelMargin.bottom;
  // A cap of zero means no height limit. When the cap cuts the list, the scroll bar's width is
  // added only if the items set the width; a fixed width that was already enough stays as
  // configured.
  if (cap > 0 && height > cap) {
    CScrollBarUI* bar = m_pItemPanel->GetVertScrollBar();
    if (bar && (size.cx == 0 || (size.cx > 0 && width > size.cx))) width += bar->GetFixedWidth();
    height = cap;
  }
  // With a select from 100 to 300 and a widest item of 120, a negative setting gives left = (100 +
  // 300 - 120) / 2 = 140, while zero without an offset widens the popup to 200.
  if (size.cx < 0)
    left = (select.left + select.right - width) / 2;
  else if (size.cx == 0 && width < available)
    width = available;
  RECT rect = {left, top, left + width, top + height};
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  RECT screen = rect;
  ::MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  // The list opens on the monitor of its select box.
  const RECT work = GetWorkAreaOfRect(m_pSelect->GetScreenRect());
  bool moved = false;
  // The overflow test uses screen coordinates, but the correction is made to the client rectangle,
  // which is then mapped again. The popup flips above the select: with a select top of 500 and a
  // height of 200 it spans 300 to 500, without the configured offset.
  if (screen.bottom > work.bottom) {
    rect.bottom = select.top;
    rect.top = select.top - height;
    moved = true;
  }
  if (screen.right > work.right) {
    rect.right = select.right;
    rect.left = select.right - width;
    moved = true;
  }
  if (!moved) return screen;
  ::MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The order matters: the items must be in the panel before the window is sized to them, and the
// root needs its new rectangle before ScrollIntoView compares item positions with the view.
void CDropBox::Show(bool refill, bool activate) {
  if (!m_pSelect || !IsWindow()) return;
  if (refill) Fill();
  const RECT rect = CalcWindowRect();
  UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER;
  if (!activate) flags |= SWP_NOACTIVATE;
  ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  m_pRoot->SetRect(client);
  ScrollIntoView(m_nSelAtCreation);
  m_pRoot->Invalidate();
}

void CDropBox::ScrollIntoView(int index) {
  // With a null item in row 0, index 3 is looked up in row 4. A negative index scrolls nothing.
  const int row = index + (m_pNullItem ? 1 : 0);
  CControlUI* child = index < 0 ? nullptr : m_pItemPanel->GetControlAt(row, false);
  if (!child) return;
  RECT view = m_pItemPanel->GetRect();
  if (CScrollBarUI* bar = m_pItemPanel->GetHorzScrollBar()) view.bottom -= bar->GetFixedHeight();
  const RECT place = child->GetRect();
  if (place.top >= view.top && place.bottom < view.bottom) return;
  // An item above the view is brought to its top edge; one below it ends with its bottom at
  // mid-height. For a view from 0 to 200 and an item from 210 to 230, dy is 230 - 200 + 100 = 130,
  // which puts the item's bottom at 100.
  const LONG dy =
      place.top < view.top ? place.top - view.top : place.bottom - view.bottom + (view.bottom - view.top) / 2;
  const SIZE position = m_pItemPanel->GetScrollPos();
  m_pItemPanel->SetScrollPos(position.cx, position.cy + dy);
}

// ---- messages ----

bool CDropBox::HandleNotify(tagUINOTIFY& notify) {
  if (!m_pSelect || !m_pSelect->GetNotifyEventManager()) return false;
  notify.handler = this;
  return m_pSelect->GetNotifyEventManager()(&notify);
}

void CDropBox::Close(UINT code) {
  if (code == UICLOSE_WITHPARENT && m_pSelect) {
    // The select may go right after this, and the posted close comes later: the items go back
    // now, while both sides still exist.
    ReleaseItems();
    // The null item lives until OnFinalMessage deletes it, possibly after the select is gone, so
    // it must not keep the select as its owner.
    if (IListItemUI* item =
            m_pNullItem ? static_cast<IListItemUI*>(m_pNullItem->GetInterface(L"IListItem")) : nullptr)
      item->SetOwner(nullptr);
    CSelectUI* select = m_pSelect;
    // Cleared before TakeBackItems, so anything that call sets off finds a popup without a select,
    // and OnFinalMessage does not hand the items back a second time.
    m_pSelect = nullptr;
    select->TakeBackItems();
  }
  CKivWnd::Close(code);
}

LRESULT CDropBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KILLFOCUS:
      // Losing the focus closes the popup, except while a click is being delivered, when the
      // item's handler may move the focus itself. OnKey and OnButtonUp post this message with a
      // zero wParam to ask for the same close. Posting WM_CLOSE lets the running handler finish
      // first.
      if (!m_bInClick && reinterpret_cast<HWND>(wParam) != m_hWnd) PostMessageW(WM_CLOSE);
      break;
    case WM_CLOSE: {
      if (m_pSelect) m_pSelect->SetHotItem(-1);
      CKivWnd* holder = m_pParentWnd ? m_pParentWnd : CResourceManager::GetMainWindow();
      // The popup leaves its holder's list of child windows and closes its own children before the
      // window procedure gets WM_CLOSE, while its handle is still valid.
      if (holder && holder != this) holder->RemoveRegistedChildWindow(this);
      CloseAllChild(UICLOSE_WITHPARENT);
      return ::CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
    }
    case WM_KEYDOWN:
      OnKey(wParam);
      return 0;
    case WM_LBUTTONUP:
      if (OnButtonUp(wParam, lParam)) return 0;
      break;
    case WM_MOUSEWHEEL:
      OnWheel(wParam);
      return 0;
    default:
      break;
  }
  return CKivWnd::HandleMessage(message, wParam, lParam);
}

// Return selects the hot item and closes, Escape closes without selecting. Any other key is passed
// to the select as a key event, and the popup then only scrolls to and repaints the hot item.
void CDropBox::OnKey(WPARAM key) {
  if (key == VK_RETURN) {
    if (m_pSelect) m_pSelect->SelectItem(m_pSelect->GetCurHot(), false, 0);
    PostMessageW(WM_KILLFOCUS);
    return;
  }
  if (key == VK_ESCAPE) {
    PostMessageW(WM_KILLFOCUS);
    return;
  }
  if (!m_pSelect) return;
  tagUIEVENT event = {};
  event.type = UIEVENT_KEYDOWN;
  event.sender = m_pSelect;
  event.time = ::GetTickCount();
  event.key = wchar_t(key);
  event.keyState = WORD(CPaintManager::MapKeyState());
  m_pSelect->Event(event);
  // The key may have closed the popup through the select.
  if (!m_pSelect) return;
  RepaintHot();
}

bool CDropBox::OnButtonUp(WPARAM keys, LPARAM lParam) {
  const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  CControlUI* control = m_PaintManager.FindControl(point);
  // Dragging or clicking a bar leaves the popup open.
  if (control && control->IsClassID(UICLASSID_SCROLLBAR)) return false;
  ::ReleaseCapture();
  if (control) {
    tagUIEVENT event = {};
    event.type = UIEVENT_BUTTONUP;
    event.sender = control;
    event.time = ::GetTickCount();
    event.point = point;
    event.keyState = WORD(keys);
    // Keeps WM_KILLFOCUS from closing the popup while the control handles the click. The close is
    // posted below instead, also when the release hit no control.
    m_bInClick = true;
    control->Event(event);
    m_bInClick = false;
  }
  PostMessageW(WM_KILLFOCUS);
  return true;
}

void CDropBox::OnWheel(WPARAM wParam) {
  if (!m_pSelect) return;
  // One wheel message moves the hot item by one, however large the delta: down adds 1, up
  // subtracts 1. Results below zero become 0, so from -1 either direction leads to item 0.
  const int hot = m_pSelect->GetCurHot() + (GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : -1);
  m_pSelect->SetHotItem(hot < 0 ? 0 : hot);
  RepaintHot();
}

void CDropBox::RepaintHot() {
  ScrollIntoView(m_pSelect->GetCurHot());
  m_pRoot->Invalidate();
}

void CDropBox::OnFinalMessage(HWND hwnd) {
  CKivWnd::OnFinalMessage(hwnd);
  // A window that never finished its creation is freed by Open.
  if (!m_bCreated) return;
  // The panel must let go of the borrowed items before the select takes them back. After a close
  // with the parent, m_pSelect is already null and just the popup's own cleanup remains. Nothing
  // may touch the object after the final delete.
  DeleteNullItem();
  ReleaseItems();
  if (CSelectUI* select = m_pSelect) {
    m_pSelect = nullptr;
    select->TakeBackItems();
    select->SetFocus();
  }
  delete this;
}

}  // namespace KivLib
