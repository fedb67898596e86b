/*
 * Shows tooltips for controls in two forms that share one base: a popup window of its own, and a
 * panel placed inside the owner's window. Showing puts the owner's text into the label, settles
 * the size, computes a position unless OnToolTipEvent is set, and then places the result. The size
 * is kept between shows for the same owner and worked out again for a new one. Root, label and
 * arrow are looked up on first use and cached. Window tooltips delete themselves with their
 * window, so their calls first check a list of live objects, also after owner notifications.
 */
#include "kivlib/basic/ToolTipWndUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/basic/TextUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/WindowPlacement.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Holds the window tooltips from construction to destruction. IsAlive searches it before a call
// goes on to use the object.
CKivPtrArray g_liveToolTips;
// Receives the name of the member that was called on a tooltip no longer in the list.
CToolTipWndUI::DEADCALLHOOK g_deadCallHook = nullptr;

constexpr DWORD kDefaultDelay = 400;
constexpr SIZE kDefaultMinSize = {3, 11};
// The gap between the cursor and the tooltip.
constexpr int kCursorGap = 12;
// How far below the last mouse point a view tooltip shows.
constexpr int kViewDrop = 22;
// The space a tooltip layout is measured in, and the maximum width of a one-line label.
constexpr SIZE kMeasureSpace = {999, 100};
// The same value that CTextUI's GetWrapWidth takes as no maximum, so a label given this width is
// not limited by it.
constexpr int kUnlimitedWidth = 99999;
// Extended style: no activation, no taskbar button, above other windows.
constexpr DWORD kToolTipExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// Names the label of the default layout and is also the name GetToolTipLabel falls back to; the
// two uses must agree for the text to reach the label.
constexpr const wchar_t* kDefaultLabelName = L"tooltip";
// Placeholder asking for the tooltip's content to be set; showing the tooltip replaces it with the
// owner's text.
constexpr const wchar_t* kDefaultText = L"请设置ToolTip内容！";

// Keeps the right edge inside the work area.
void ClampRight(POINT& at, const RECT& work, SIZE size) {
  // With a right edge of 1920, a tip 200 wide at 1800 moves to 1720.
  if (at.x + size.cx > work.right) at.x = work.right - size.cx;
}

}  // namespace

// Returns the top left corner of a tip of the given size. Each known mode has a preferred side of
// the cursor and a fallback for when the work area ends too soon; coordinates are those of the
// screen.
POINT CalcToolTipPos(POINT cursor, const RECT& work, SIZE size, BYTE mode) {
  const int x = cursor.x;
  const int y = cursor.y;
  const int w = size.cx;
  const int h = size.cy;
  // The screen's edges are those of the cursor's monitor, which may lie left of or above the
  // primary one, at negative coordinates.
  const int left = work.left;
  const int top = work.top;
  POINT at = cursor;
  switch (mode) {
    case UITOOLTIPPOS_LEFT:
    case UITOOLTIPPOS_LEFTMIDDLE:
      if (mode == UITOOLTIPPOS_LEFT && y - h >= top)
        at.y = y - h;
      else
        at.y = std::max(top, y - h / 2);
      // With the cursor at x 100, a width of 200 and a left edge of 0, the tip would start at
      // -100, so it goes to the right of the cursor at 112.
      at.x = x - w < left ? x + kCursorGap : x - w;
      break;
    case UITOOLTIPPOS_RIGHT:
    case UITOOLTIPPOS_RIGHTMIDDLE:
      if (mode == UITOOLTIPPOS_RIGHT)
        at.y = y - h < top ? y - h / 2 : y - h;
      else
        at.y = std::max(top, y - h / 2);
      // With the cursor at x 1800, a width of 200 and a right edge of 1920, the tip would end at
      // 2012, so it flips to the left and starts at 1588.
      at.x = x + kCursorGap + w > work.right ? x - kCursorGap - w : x + kCursorGap;
      break;
    case UITOOLTIPPOS_TOP:
    case UITOOLTIPPOS_TOPCENTER: {
      at.y = y - h - kCursorGap;
      // True when the tip would cross the top edge. For y 30 and a height of 40 the top would be
      // -22, so it is set to the edge and the tip moves 12 to the right, since it may now reach
      // down to the cursor's height.
      const bool above = at.y < top;
      if (above) at.y = top;
      at.x = above ? x + kCursorGap : mode == UITOOLTIPPOS_TOP ? x : x - w / 2;
      ClampRight(at, work, size);
      break;
    }
    case UITOOLTIPPOS_BOTTOM:
    case UITOOLTIPPOS_BOTTOMCENTER: {
      // For y 1050, a height of 40 and a bottom edge of 1080 the tip would end at 1102, so its top
      // becomes 1040. The centred mode then starts right of the cursor too, instead of lying
      // across it.
      const bool below = y + kCursorGap + h > work.bottom;
      at.y = below ? work.bottom - h : y + kCursorGap;
      if (mode == UITOOLTIPPOS_BOTTOM)
        at.x = x + kCursorGap;
      else
        at.x = below ? x + kCursorGap : x - w / 2;
      ClampRight(at, work, size);
      break;
    }
    // An unknown mode leaves the tip exactly at the cursor.
    default:
      break;
  }
  return at;
}

// ---- the shared base ----

CToolTipUI::CToolTipUI(CControlUI* owner, const wchar_t* templateName)
    : m_bAutoHide(false),
      m_bPaused(false),
      m_byArrowKind(0),
      m_byPosMode(UITOOLTIPPOS_BOTTOM),
      m_szMin(kDefaultMinSize),
      m_szMax{0, 0},
      m_szShow{0, 0},
      m_ptShow{0, 0},
      m_dwDelayTime(kDefaultDelay),
      m_pstrTemplate(nullptr),
      m_pstrArrowName(nullptr),
      m_pstrLabelName(nullptr),
      m_pArrow(nullptr),
      m_pViewRoot(nullptr),
      m_pLabel(nullptr),
      m_pOwner(owner) {
  // A null template name stays null, which later selects the default layout together with the
  // default appearance.
  if (templateName) SetTextBuffer(&m_pstrTemplate, templateName);
}

CToolTipUI::~CToolTipUI() {
  // Only the name buffers are freed here; the cached root, label and arrow are controls that this
  // object does not delete.
  ReleaseBuffer(&m_pstrTemplate);
  ReleaseBuffer(&m_pstrArrowName);
  ReleaseBuffer(&m_pstrLabelName);
  OnToolTipEvent.Clear();
}

// Pausing hides the tip at once and makes ShowToolTip return early. Ending the pause does not
// bring the tip back by itself.
void CToolTipUI::PauseShow(bool pause) {
  m_bPaused = pause;
  if (pause) HideToolTip();
}

// Must be called before the arrow is first looked up, since GetArrowRoot keeps the control it has
// found.
void CToolTipUI::SetBindArrow(const wchar_t* name, BYTE kind) {
  SetTextBuffer(&m_pstrArrowName, name);
  m_byArrowKind = kind;
}

void CToolTipUI::SetBindToolTipLabel(const wchar_t* name) { SetTextBuffer(&m_pstrLabelName, name); }

// Finds the label by name under the view root and caches it, so the label name has to be bound
// before the first successful lookup. A failed lookup is not kept and is tried again at the next
// call.
CControlUI* CToolTipUI::GetToolTipLabel() {
  if (m_pLabel) return m_pLabel;
  CPanelUI* root = GetViewRoot();
  if (!root) return nullptr;
  if (IsBufferEmpty(m_pstrLabelName)) SetTextBuffer(&m_pstrLabelName, kDefaultLabelName);
  m_pLabel = root->GetControlByName(m_pstrLabelName, 0);
  return m_pLabel;
}

bool CToolTipUI::SetToolTipText(const wchar_t* text) {
  CControlUI* label = GetToolTipLabel();
  if (!label) return false;
  label->SetAttribute(L"text", text);
  return true;
}

bool CToolTipUI::SetToolTipAttribute(const wchar_t* name, const wchar_t* value) {
  CPanelUI* root = GetViewRoot();
  return root && root->SetControlAttribute(name, value);
}

bool CToolTipUI::SetArrowAttribute(const wchar_t* name, const wchar_t* value) {
  CControlUI* arrow = GetArrowRoot();
  return arrow && arrow->SetControlAttribute(name, value);
}

bool CToolTipUI::IsCurTemplate(const wchar_t* name) const {
  // Without a template here or without a name, the two match only if both are null, which stands
  // for the default layout.
  if (!name || !m_pstrTemplate) return !name && !m_pstrTemplate;
  return ::_wcsicmp(m_pstrTemplate, name) == 0;
}

// Builds a panel with one text label. The caller receives the panel and has to attach it to a
// window or a host panel.
CPanelUI* CToolTipUI::CreateDefaultLayout(CPaintManager*, CResourceManager*) {
  auto* panel = new CHorizPanelUI;
  auto* label = new CTextUI;
  label->SetName(kDefaultLabelName);
  label->SetText(kDefaultText);
  // The tip is sized by measuring its layout: a panel that does not estimate its children would
  // leave it as small as its margins.
  panel->SetAttribute(L"estimatechildwidth", L"true");
  panel->SetAttribute(L"estimatechildheight", L"true");
  panel->Add(label);
  return panel;
}

void CToolTipUI::ApplyDefaultAppearance() {
  CPanelUI* root = GetViewRoot();
  if (!root) return;
  root->SetControlAttribute(L"margin", L"3,2,2,1");
  root->SetControlAttribute(L"bkcolor", L"0xFFFFEEDD");
  root->SetControlAttribute(L"bordersize", L"1");
  root->SetControlAttribute(L"bordercolor", L"0xFF000000");
}

SIZE CToolTipUI::MeasureViewRoot() {
  SIZE measured = {0, 0};
  CPanelUI* root = GetViewRoot();
  // A root with a fixed size is not measured and the minimum is returned, so a caller that wants a
  // fresh measurement must clear the fixed size first.
  if (root && root->GetFixedWidth() + root->GetFixedHeight() <= 0)
    measured = root->CalcFixedSize(kMeasureSpace, true, true);
  // The minimum applies to each side on its own: a measured 2 by 30 becomes 3 by 30.
  return SIZE{std::max(measured.cx, m_szMin.cx), std::max(measured.cy, m_szMin.cy)};
}

// ---- the window tooltip ----

CToolTipWndUI::CToolTipWndUI(CControlUI* owner, const wchar_t* templateName)
    : CToolTipUI(owner, templateName), CKivAniWnd(nullptr) {
  // Must come before Create: OnCreate reaches GetViewRoot through ApplyDefaultAppearance, and that
  // returns null for a tooltip not in the list.
  g_liveToolTips.Add(this);
  AdoptParentResources(m_ResourceManager, owner ? owner->GetResourceManager() : nullptr);
  EnableParentResource(false);
  SetAniShowType(UIANI_FADE);
  SetAniHideType(UIANI_FADE);
  EnableAniTimer(true);
  // Last, because creating the window runs OnCreate, which reads the template name, the resources
  // and the parent-resource switch set up before.
  Create(nullptr, L"", WS_POPUP, kToolTipExStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

CToolTipWndUI::~CToolTipWndUI() {
  const int index = g_liveToolTips.Find(this);
  if (index >= 0) g_liveToolTips.Remove(index);
}

int CToolTipWndUI::GetLiveCount() { return g_liveToolTips.GetSize(); }

void CToolTipWndUI::SetDeadCallHook(DEADCALLHOOK hook) { g_deadCallHook = hook; }

// Compares the pointer with the list and reads no member of the object. The name passed in serves
// only to tell the hook which call came too late.
bool CToolTipWndUI::IsAlive(const char* member) const {
  if (g_liveToolTips.Find(const_cast<CToolTipWndUI*>(this)) >= 0) return true;
  if (g_deadCallHook) g_deadCallHook(member);
  return false;
}

const wchar_t* CToolTipWndUI::GetWindowClass() const { return L"ToolTipWnd"; }

LRESULT CToolTipWndUI::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_PaintManager.EnableWindowFocused(false);
  CControlUI* layout = nullptr;
  if (m_pstrTemplate) {
    // Only the window's own templates unless parent resources are on, which the constructor
    // turned off: a named template then falls back to the default layout.
    if (CKivTemplate* found = m_ResourceManager.GetTemplate(m_pstrTemplate, IsParentResourceEnabled()))
      layout = found->CreateWindowLayout(&m_PaintManager, &m_ResourceManager, nullptr);
  }
  if (!layout) layout = CreateDefaultLayout(&m_PaintManager, &m_ResourceManager);
  // Attached before the default appearance is applied, as GetViewRoot finds the panel through the
  // paint manager's root control.
  AttachClientUI(layout);
  m_PaintManager.AddNotifier(this);
  if (!m_pstrTemplate) ApplyDefaultAppearance();
  return 0;
}

void CToolTipWndUI::OnFinalMessage(HWND hwnd) {
  CKivAniWnd::OnFinalMessage(hwnd);
  // The object ends with its window, so it must be created with new, and the base class has to
  // finish its own work first.
  delete this;
}

LRESULT CToolTipWndUI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CLOSE goes straight to the system message handler and skips the message handling of
  // CKivAniWnd.
  if (message == WM_CLOSE) {
    BOOL handled = TRUE;
    return OnSystemMessageHandle(WM_CLOSE, wParam, lParam, handled);
  }
  return CKivAniWnd::HandleMessage(message, wParam, lParam);
}

CPanelUI* CToolTipWndUI::GetViewRoot() {
  if (!IsAlive("GetViewRoot")) return nullptr;
  // The cached root stays null if the root control does not offer the Panel interface, and the
  // lookup is then repeated at the next call.
  if (!m_pViewRoot) {
    if (CControlUI* root = m_PaintManager.GetRootControl())
      m_pViewRoot = static_cast<CPanelUI*>(root->GetInterface(L"Panel"));
  }
  return m_pViewRoot;
}

CControlUI* CToolTipWndUI::GetArrowRoot() {
  if (!IsAlive("GetArrowRoot")) return nullptr;
  if (!m_pArrow && !IsBufferEmpty(m_pstrArrowName))
    m_pArrow = m_PaintManager.FindControlByName(m_pstrArrowName);
  return m_pArrow;
}

void CToolTipWndUI::CalcPos() {
  if (!IsAlive("CalcPos")) return;
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  // The tip opens on the cursor's monitor, not on the owner window's, which for a window in the
  // desktop may span them all.
  m_ptShow = CalcToolTipPos(cursor, GetWorkAreaAtPoint(cursor), m_szShow, m_byPosMode);
}

// Must run before the size is measured. An owner maximum of 200 makes the label multi-line and
// wraps it at 200 at most; a maximum of 0 gives a single line without a limit.
void CToolTipWndUI::ApplyMaxWidth(CControlUI* owner) {
  CControlUI* label = GetToolTipLabel();
  auto* text = label ? static_cast<CTextUI*>(label->GetInterface(L"Text")) : nullptr;
  if (!text) return;
  const UINT maxWidth = owner->GetToolTipMaxWidth();
  text->SetMaxWidth(maxWidth ? int(maxWidth) : kUnlimitedWidth);
  text->SetMultiLine(maxWidth != 0);
  if (text->IsInited()) text->RefreshTextSize();
}

void CToolTipWndUI::ShowToolTip(CControlUI* owner) {
  if (!IsAlive("ShowToolTip") || m_bPaused || !owner) return;
  // Already showing for this control: neither text nor position is touched, so the tip does not
  // follow the mouse.
  if (owner == m_pOwner && ::IsWindowVisible(GetHWND())) return;
  if (owner != m_pOwner) {
    m_pOwner = owner;
    // A zero size makes ShowSized work out the size again. For the same owner the earlier size is
    // used once more.
    m_szShow = SIZE{0, 0};
    AdoptParentResources(m_ResourceManager, owner->GetResourceManager());
  }
  // The layout's controls measure only once they know their window: a tip not yet shown has
  // its layout set up first. A window made without a size has no surface to measure text on
  // until it is sized; until then the owner's measuring DC stands in.
  if (!m_PaintManager.IsLayoutInited()) m_PaintManager.InitLayout();
  const HDC ownMeasureDC = m_ResourceManager.GetTextMeasureDC();
  const bool borrowDC = !ownMeasureDC && !m_PaintManager.GetPaintDC();
  if (borrowDC) m_ResourceManager.SetTextMeasureDC(owner->GetMeasureTextDC());
  ShowSized(owner);
  // ShowSized runs the owner's handlers, which may destroy the tooltip, so the borrowed DC is
  // taken back only if the object is still in the list.
  if (borrowDC && IsAlive("ShowToolTip")) m_ResourceManager.SetTextMeasureDC(ownMeasureDC);
}

// The order matters: the width limit and the text come before measuring, and the size and mode
// before CalcPos, which reads both.
void CToolTipWndUI::ShowSized(CControlUI* owner) {
  ApplyMaxWidth(owner);
  SetToolTipText(owner->GetToolTipText());
  // The tooltip goes by pointer: the handler may change its text, size or settings.
  owner->Notify(UINOTIFY_TOOLTIPSHOWING, reinterpret_cast<WPARAM>(static_cast<CToolTipUI*>(this)), 0);
  // The handler may have closed the tooltip or shown it for another control; in either case this
  // show has been overtaken and stops.
  if (!IsAlive("ShowToolTip") || m_pOwner != owner) return;
  if (m_szShow.cx == 0 || m_szShow.cy == 0) {
    const SIZE initial = GetInitSize();
    // A window size given in both directions takes precedence over measuring the layout.
    if (initial.cx != 0 && initial.cy != 0) {
      m_szShow = initial;
    } else {
      if (!GetViewRoot()) return;
      m_szShow = MeasureViewRoot();
    }
  }
  m_byPosMode = owner->GetToolTipPos();
  // With OnToolTipEvent set the position is not computed and m_ptShow keeps the value it has.
  if (!OnToolTipEvent) CalcPos();
  // Position and size are read after this call, so a handler that changes them through the passed
  // pointer still affects the placing.
  owner->Notify(UINOTIFY_TOOLTIPPLACED, reinterpret_cast<WPARAM>(static_cast<CToolTipUI*>(this)), 0);
  if (!IsAlive("ShowToolTip")) return;
  ::SetWindowPos(GetHWND(), nullptr, m_ptShow.x, m_ptShow.y, m_szShow.cx, m_szShow.cy, SWP_NOACTIVATE);
  ShowWindow(true, false, true);
}

void CToolTipWndUI::HideToolTip() {
  // Hides the window but keeps it, so a later ShowToolTip can use it again.
  if (IsAlive("HideToolTip")) ::ShowWindow(GetHWND(), SW_HIDE);
}

void CToolTipWndUI::CloseToolTip() {
  // Once the window is gone OnFinalMessage deletes the object, so the caller should drop its
  // pointer after closing.
  if (!IsAlive("CloseToolTip") || !IsWindow()) return;
  HideToolTip();
  // Already hidden: the close needs no fade.
  CKivWnd::Close(UICLOSE_SELF);
}

// ---- the view tooltip ----

CToolTipViewUI::CToolTipViewUI(CControlUI* owner, const wchar_t* templateName)
    : CToolTipUI(owner, templateName) {
  CreateToolTip();
}

CToolTipViewUI::~CToolTipViewUI() {}

// Builds the layout and adds it to the root panel of the owner's window. Without an owner, a
// manager or a root panel m_pViewRoot stays null, and showing, hiding and closing then do nothing.
void CToolTipViewUI::CreateToolTip() {
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  CControlUI* host = manager ? manager->GetRootControl() : nullptr;
  auto* hostPanel = host ? static_cast<CPanelUI*>(host->GetInterface(L"Panel")) : nullptr;
  if (!hostPanel) return;
  CResourceManager* resources = m_pOwner->GetResourceManager();
  CControlUI* layout = nullptr;
  if (m_pstrTemplate && resources) {
    // Unlike the window tooltip, this lookup passes true for the parent resources.
    if (CKivTemplate* found = resources->GetTemplate(m_pstrTemplate, true))
      layout = found->CreateControlUI(manager, resources, nullptr);
  }
  if (!layout) layout = CreateDefaultLayout(manager, resources);
  auto* panel = static_cast<CPanelUI*>(layout->GetInterface(L"Panel"));
  if (!panel) {
    // Nothing has taken over a layout without the Panel interface, so it is deleted here.
    delete layout;
    return;
  }
  // Set before the default appearance is applied, which works on whatever GetViewRoot returns.
  m_pViewRoot = panel;
  hostPanel->Add(panel);
  if (!m_pstrTemplate) ApplyDefaultAppearance();
}

CPanelUI* CToolTipViewUI::GetViewRoot() { return m_pViewRoot; }

CControlUI* CToolTipViewUI::GetArrowRoot() {
  if (m_pArrow || IsBufferEmpty(m_pstrArrowName) || !m_pViewRoot) return m_pArrow;
  if (CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr)
    m_pArrow = manager->FindSubControlByName(m_pViewRoot, m_pstrArrowName);
  return m_pArrow;
}

// Works in the coordinates of the host window. Without a paint window or a root control m_ptShow
// keeps its old value.
void CToolTipViewUI::CalcPos() {
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  CControlUI* host = manager && manager->GetPaintWindow() ? manager->GetRootControl() : nullptr;
  if (!host) return;
  const RECT bounds = host->GetRect();
  const POINT mouse = manager->GetLastMousePos();
  POINT at = {mouse.x, mouse.y + kViewDrop};
  // With the mouse at y 590, a tip 30 high and a bottom edge of 600, the tip would span 612 to
  // 642, so its top becomes 570. A tip higher than the window starts at 0.
  if (at.y + m_szShow.cy > bounds.bottom) at.y = std::max<LONG>(0, bounds.bottom - m_szShow.cy);
  if (at.x + m_szShow.cx > bounds.right) at.x = bounds.right - m_szShow.cx;
  m_ptShow = at;
}

void CToolTipViewUI::ShowToolTip(CControlUI* owner) {
  if (m_bPaused || !owner || !m_pViewRoot) return;
  // Showing again for the same control changes nothing while the panel is visible.
  if (owner == m_pOwner && m_pViewRoot->IsVisible(true)) return;
  m_pViewRoot->SetVisible(true);
  if (owner != m_pOwner) {
    m_pOwner = owner;
    SetToolTipText(owner->GetToolTipText());
    // Clears a fixed size left on the panel, because MeasureViewRoot measures only a root without
    // one.
    m_pViewRoot->SetFixedSize(0, 0);
    m_szShow = MeasureViewRoot();
  } else if (m_szShow.cx == 0 || m_szShow.cy == 0) {
    SetToolTipText(owner->GetToolTipText());
    m_szShow = MeasureViewRoot();
  }
  if (!OnToolTipEvent) CalcPos();
  m_pViewRoot->SetRect(RECT{m_ptShow.x, m_ptShow.y, m_ptShow.x + m_szShow.cx, m_ptShow.y + m_szShow.cy});
  m_pViewRoot->UpdateControlPos(true);
}

void CToolTipViewUI::HideToolTip() {
  if (!m_pViewRoot || !m_pViewRoot->IsVisible(true)) return;
  m_pViewRoot->SetVisible(false);
  if (CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr) {
    // The area the panel covered is invalidated so that the window paints what lies beneath it.
    const RECT rect = m_pViewRoot->GetRect();
    manager->InvalidateRect(manager->GetPaintWindow(), &rect, FALSE);
  }
}

void CToolTipViewUI::CloseToolTip() {
  if (!m_pViewRoot) return;
  CPanelUI* parent = m_pViewRoot->GetParent();
  if (parent) parent->Remove(m_pViewRoot, true);
  // Label and arrow belong to the removed panel, so their cached pointers are cleared along with
  // the root. Showing then does nothing until CreateToolTip has built a new panel.
  m_pViewRoot = nullptr;
  m_pLabel = nullptr;
  m_pArrow = nullptr;
}

}  // namespace KivLib
