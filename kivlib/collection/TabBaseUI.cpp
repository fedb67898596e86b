// The page container's identity, pages, selection, visibility and attributes; the animation steps
// are in TabAnimation.cpp.
#include "kivlib/collection/TabBaseUI.h"

#include <cwchar>
#include <cstdlib>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

// No page is current until AddAt takes the first visible one. Animation needs both m_bAniShow and
// a type, and both start off.
CTabBaseUI::CTabBaseUI()
    : m_byAniType(UITABANI_NONE),
      m_byAniPhase(UITABANIPHASE_IDLE),
      m_nCurSel(-1),
      m_nPendingSel(-1),
      m_nPrevSel(-1),
      m_bAniShow(false),
      m_bAniCached(false),
      m_bAniStarted(false),
      m_bAnimating(false),
      m_bFramePending(false),
      m_uAniStep(1),
      m_uAniTime(40),
      m_uAniCurStep(0),
      m_pAniCache(nullptr) {}

CTabBaseUI::~CTabBaseUI() {
  // A cache kept between animations would otherwise outlive the control.
  ReleaseCache();
  // The timer is stopped so that no tick is addressed to a control that is gone.
  if (m_pManager) m_pManager->KillTimer(this, UITIMERID_TABANIMATION, true);
}

UINT CTabBaseUI::GetClassID() const { return UICLASSID_TABBASE; }

bool CTabBaseUI::IsClassID(UINT id) const { return id == UICLASSID_TABBASE; }

// Each level steps one class up: 0 is this class, and level 1 asks CPanelUI for its level 0.
const wchar_t* CTabBaseUI::GetClass(int level) const {
  return level == 0 ? L"TabBase" : CPanelUI::GetClass(level - 1);
}

LPVOID CTabBaseUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TabBase") == 0) return this;
  return CPanelUI::GetInterface(name);
}

// Covers layout children only; float children live in m_aFloatItems. An index out of range,
// including the -1 of no selection, gives null, and callers passing m_nCurSel rely on that.
CControlUI* CTabBaseUI::PageAt(int index) const {
  return index >= 0 && index < m_items.GetSize() ? static_cast<CControlUI*>(m_items.GetAt(index)) : nullptr;
}

void CTabBaseUI::ShowPage(CControlUI* page) {
  if (!page) return;
  page->SetVisible(true);
  if (page->IsInternalVisible() != IsInternalVisible()) page->SetInternalVisible(IsInternalVisible());
}

// ---- selection ----

int CTabBaseUI::GetCurSel() const { return m_nPendingSel >= 0 ? m_nPendingSel : m_nCurSel; }

// The index must be valid, since the page is used without a null check; SelectItem tests the range
// first. Any pending target is dropped.
void CTabBaseUI::ChangePageAtOnce(int index) {
  m_nPrevSel = m_nCurSel;
  m_nPendingSel = -1;
  m_nCurSel = index;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    if (i == index) continue;
    CControlUI* page = PageAt(i);
    if (page->IsInternalVisible()) page->SetInternalVisible(false);
    page->SetVisible(false);
  }
  CControlUI* page = PageAt(index);
  ShowPage(page);
  page->SetFocus();
}

bool CTabBaseUI::NotifySelectChanged() {
  return Notify(UINOTIFY_TABSELECTCHANGED, WPARAM(m_nCurSel), LPARAM(m_nPrevSel));
}

bool CTabBaseUI::SelectItem(int index) {
  if (index < 0 || index >= m_items.GetSize()) return false;
  // Choosing the page already current succeeds without a report.
  if (index == m_nCurSel) return true;
  // Without an animation type there is nothing to step, so the change is made at once rather than
  // left pending for ever.
  if (m_bAniShow && m_nCurSel >= 0 && m_byAniType != UITABANI_NONE) {
    // Only the target is recorded here. m_nCurSel keeps naming the old page until the slide is
    // prepared or the hide half ends, while GetCurSel already answers with the target. The
    // notification comes from the finishing step.
    m_nPendingSel = index;
    DoAniTabItem();
    return true;
  }
  ChangePageAtOnce(index);
  UpdateControlPos(false);
  NotifySelectChanged();
  return true;
}

// Changes the page without animation, focus or notification, which suits loading and repairs after
// a removal. It leaves the layout to the caller, except for a page that has no size yet.
bool CTabBaseUI::SetSelectItem(int index) {
  if (index < 0 || index >= m_items.GetSize()) return false;
  m_nPrevSel = m_nCurSel;
  m_nCurSel = index;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    if (i == index) continue;
    CControlUI* page = PageAt(i);
    page->SetVisible(false);
    if (page->IsInternalVisible()) page->SetInternalVisible(false);
  }
  CControlUI* page = PageAt(index);
  if (!(IsVisible() && page->IsVisible())) {
    ShowPage(page);
    const RECT pageRect = page->GetRect();
    const RECT ownRect = GetRect();
    // A page with an empty rectangle inside a tab that has a size has not been laid out yet, so a
    // layout is asked for; without it the page would be shown with no area.
    if (::IsRectEmpty(&pageRect) && !::IsRectEmpty(&ownRect)) page->UpdateParentPos(false);
  }
  return true;
}

int CTabBaseUI::GetItemByName(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return -1;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const wchar_t* own = PageAt(i)->GetName();
    if (!IsBufferEmpty(own) && ::_wcsicmp(own, name) == 0) return i;
  }
  return -1;
}

int CTabBaseUI::GetItemByText(const wchar_t* text) const {
  if (IsBufferEmpty(text)) return -1;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const wchar_t* own = PageAt(i)->GetText();
    if (!IsBufferEmpty(own) && ::wcscmp(own, text) == 0) return i;
  }
  return -1;
}

bool CTabBaseUI::SelectItemByName(const wchar_t* name) {
  const int index = GetItemByName(name);
  return index >= 0 && SelectItem(index);
}

bool CTabBaseUI::SetSelectItemByName(const wchar_t* name) {
  const int index = GetItemByName(name);
  return index >= 0 && SetSelectItem(index);
}

bool CTabBaseUI::SelectItemByText(const wchar_t* text) {
  const int index = GetItemByText(text);
  return index >= 0 && SelectItem(index);
}

bool CTabBaseUI::SetSelectItemByText(const wchar_t* text) {
  const int index = GetItemByText(text);
  return index >= 0 && SetSelectItem(index);
}

// Follows m_nCurSel, so until an animation swaps the indices this names the old page although
// GetCurSel already gives the new index.
const wchar_t* CTabBaseUI::GetCurSelName() const {
  CControlUI* page = PageAt(m_nCurSel);
  return page ? page->GetName() : nullptr;
}

const wchar_t* CTabBaseUI::GetCurSelText() const {
  CControlUI* page = PageAt(m_nCurSel);
  return page ? page->GetText() : nullptr;
}

// ---- pages ----

// The panel's Add appends through AddAt, where the page is placed.
bool CTabBaseUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CTabBaseUI::AddAt(CControlUI* control, int index) {
  if (!CPanelUI::AddAt(control, index)) return false;
  if (control->IsFloat()) return true;
  // Looked up after the insertion, since the index passed in may be -1 for appending.
  const int at = GetControlIndex(control);
  // The first visible page becomes current, and a page appended later is hidden. An insertion at
  // or before the current page moves that page up: with 2 current, inserting at 1 makes it 3.
  if (m_nCurSel < 0 && control->IsVisible(false))
    m_nCurSel = at;
  else if (m_nCurSel >= 0 && at <= m_nCurSel)
    ++m_nCurSel;
  else
    control->SetVisible(false);
  return true;
}

// Whichever page m_nCurSel names stays current: the old one before the swap, the new one after it.
// No report is sent. The cache is left alone, because PrepareCache clears or remakes it before its
// next use and the destructor frees it.
void CTabBaseUI::CancelAnimation() {
  if (!m_bAnimating && !m_bAniStarted && m_nPendingSel < 0) return;
  if (m_pManager) m_pManager->KillTimer(this, UITIMERID_TABANIMATION, true);
  m_bAnimating = m_bAniStarted = m_bFramePending = false;
  m_byAniPhase = UITABANIPHASE_IDLE;
  m_nPendingSel = -1;
  m_uAniCurStep = 0;
}

bool CTabBaseUI::Remove(CControlUI* control, bool destroy) {
  if (!control) return false;
  // Float children are not pages; their list index says nothing about the selection.
  const int index = control->IsFloat() ? -1 : GetControlIndex(control);
  CancelAnimation();
  // The index was read before this call, because the control can no longer be found among the
  // children afterwards.
  if (!CPanelUI::Remove(control, destroy)) return false;
  if (index < 0) return true;
  if (index == m_nCurSel) {
    // Cleared first, so that SetSelectItem records -1 as the previous page and not the index of
    // the removed one. Removing current page 2 then selects page 1.
    m_nCurSel = -1;
    SetSelectItem(index - 1);
    UpdateControlPos(false);
  } else if (index < m_nCurSel) {
    // Later pages move down by one: with 3 current, removing 1 makes it 2. The previous index is
    // forgotten, since it may now name another page.
    --m_nCurSel;
    m_nPendingSel = m_nPrevSel = -1;
  }
  return true;
}

bool CTabBaseUI::RemoveAt(int index, bool destroy, bool isFloat) {
  if (index < 0) return false;
  CControlUI* control = GetControlAt(index, isFloat);
  if (!control) return false;
  CancelAnimation();
  if (!CPanelUI::Remove(control, destroy)) return false;
  if (isFloat) return true;
  if (index == m_nCurSel) {
    m_nCurSel = -1;
    // Falls back to the first page, unlike Remove, which takes the one before. If only float
    // children are left, SetSelectItem refuses the index and nothing is current.
    if (GetLayoutItemCount() + GetFloatControlCount() > 0) SetSelectItem(0);
    UpdateControlPos(false);
  } else if (index < m_nCurSel) {
    --m_nCurSel;
    m_nPendingSel = m_nPrevSel = -1;
  }
  return true;
}

void CTabBaseUI::RemoveAll(bool destroy) {
  CancelAnimation();
  // The indices are reset before the pages go, so that nothing running during the removal finds a
  // page through them.
  m_nCurSel = m_nPendingSel = m_nPrevSel = -1;
  CPanelUI::RemoveAll(destroy);
}

// ---- visibility ----

void CTabBaseUI::SetVisible(bool visible) {
  // Only the current page and the float children follow the tab; the other pages are left alone so
  // that they stay hidden. Showing prepares the children before the tab itself, and hiding takes
  // the tab away first.
  CControlUI* page = PageAt(m_nCurSel);
  if (visible) {
    if (page) page->SetInternalVisible(true);
    for (int i = 0; i < m_aFloatItems.GetSize(); ++i)
      static_cast<CControlUI*>(m_aFloatItems.GetAt(i))->SetInternalVisible(true);
    CControlUI::SetVisible(true);
  } else {
    CControlUI::SetVisible(false);
    if (page) page->SetInternalVisible(false);
    for (int i = 0; i < m_aFloatItems.GetSize(); ++i)
      static_cast<CControlUI*>(m_aFloatItems.GetAt(i))->SetInternalVisible(false);
  }
}

void CTabBaseUI::SetInternalVisible(bool visible) {
  CControlUI::SetInternalVisible(visible);
  CControlUI* page = PageAt(m_nCurSel);
  if (page && page->IsInternalVisible() != visible) page->SetInternalVisible(visible);
}

// Brings the children to the rule of one visible page after loading. With no current page their
// visibility is left as it is.
void CTabBaseUI::DoInit() {
  CPanelUI::DoInit();
  CControlUI* current = PageAt(m_nCurSel);
  if (!current) return;
  ShowPage(current);
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (i != m_nCurSel) PageAt(i)->SetVisible(false);
}

void CTabBaseUI::DoEvent(tagUIEVENT& event) {
  if (event.type != UIEVENT_TIMER) {
    CPanelUI::DoEvent(event);
    return;
  }
  // A listener that handles the timer notification consumes the tick, and this includes the
  // animation's own timer: the step is then not taken. Timer events are not passed on to CPanelUI.
  if (Notify(UINOTIFY_TIMER, event.wParam, event.lParam)) return;
  if (event.wParam == UITIMERID_TABANIMATION) OnAniPaintTimer();
}

// ---- attributes ----

void CTabBaseUI::SetTabAniType(const wchar_t* type) {
  if (type && ::wcscmp(type, L"slide") == 0)
    m_byAniType = UITABANI_SLIDE;
  else if (type && ::wcscmp(type, L"rotation") == 0)
    m_byAniType = UITABANI_ROTATION;
  else
    m_byAniType = UITABANI_NONE;
}

bool CTabBaseUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CTabBaseUI> kRows[] = {
      {L"selectedindex",
       [](CTabBaseUI& t, const wchar_t* v) {
         // Null or text without a number gives page 0. Before initialisation the page is set
         // silently; afterwards the change goes through SelectItem, so it may be animated and is
         // reported. The name and text forms below are silent in both cases.
         const int index = v ? int(::wcstol(v, nullptr, 10)) : 0;
         if (t.IsInited())
           t.SelectItem(index);
         else
           t.SetSelectItem(index);
       }},
      {L"selectedname", [](CTabBaseUI& t, const wchar_t* v) { t.SetSelectItemByName(v); }},
      {L"selectedtext", [](CTabBaseUI& t, const wchar_t* v) { t.SetSelectItemByText(v); }},
      {L"anishow", [](CTabBaseUI& t, const wchar_t* v) { t.SetAniShow(CKivString::GetBoolValue(v)); }},
      {L"anicached", [](CTabBaseUI& t, const wchar_t* v) { t.SetAniCache(CKivString::GetBoolValue(v)); }},
      {L"anitime", [](CTabBaseUI& t, const wchar_t* v) { t.SetAniTime(unsigned(CKivString::GetIntValue(v))); }},
      {L"anistep", [](CTabBaseUI& t, const wchar_t* v) { t.SetAniStep(unsigned(CKivString::GetIntValue(v))); }},
      {L"anitype", [](CTabBaseUI& t, const wchar_t* v) { t.SetTabAniType(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

// A known name with a null value fails here instead of falling through to the panel. The selection
// values follow m_nCurSel, not a pending target.
bool CTabBaseUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  if (::wcscmp(name, L"anishow") == 0) return value && GetXValue(value, m_bAniShow);
  if (::wcscmp(name, L"anicached") == 0) return value && GetXValue(value, m_bAniCached);
  if (::wcscmp(name, L"anitime") == 0) return value && GetXValue(value, static_cast<unsigned int>(m_uAniTime));
  if (::wcscmp(name, L"anistep") == 0) return value && GetXValue(value, static_cast<unsigned int>(m_uAniStep));
  if (::wcscmp(name, L"selectedindex") == 0) return value && GetXValue(value, m_nCurSel);
  if (::wcscmp(name, L"selectedname") == 0) return value && GetXValue(value, GetCurSelName());
  if (::wcscmp(name, L"selectedtext") == 0) return value && GetXValue(value, GetCurSelText());
  return CPanelUI::GetAttributeValue(name, value);
}

}  // namespace KivLib
