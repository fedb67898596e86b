/*
 * Joins a header strip and a page container into one control and keeps them in step, so that
 * header item i stands for page i. Adding, moving or removing a single page changes the container
 * first and the header only if that succeeded. A selection made from code goes to the container,
 * then the header, then out as a notice; one reported by the header arrives in DoNotify, which
 * moves only the container and sends the same notice. InitViewLayout prepares the header, arranges
 * the two children and rebuilds the header items from the pages, so pages may be added before the
 * header is initialised.
 */
#include "kivlib/collection/TabViewUI.h"

#include <cwchar>
#include <cstdlib>

#include "kivlib/collection/TabHeaderUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// Starts with a default header at child index 0 and an empty page container at 1. A header added
// later takes the default one's place.
CTabViewUI::CTabViewUI() : m_pHeader(new CTabHeaderUI), m_pBody(new CTabBaseUI) {
  EnableLocalNotify(true);
  // The panel's own insertion: the view's AddAt would take the page container for a page.
  CDynamicPanelUI::AddAt(m_pHeader, -1);
  m_pBody->EnableNameHash(false);
  CDynamicPanelUI::AddAt(m_pBody, -1);
}

UINT CTabViewUI::GetClassID() const { return UICLASSID_TABVIEW; }

bool CTabViewUI::IsClassID(UINT id) const { return id == UICLASSID_TABVIEW; }

const wchar_t* CTabViewUI::GetClass(int level) const {
  return level == 0 ? L"TabView" : CDynamicPanelUI::GetClass(level - 1);
}

LPVOID CTabViewUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TabView") == 0) return this;
  // These casts shift the pointer to the wanted base. The caller gets a void pointer and must cast
  // it back to exactly the interface it named.
  if (name && ::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  if (name && ::wcscmp(name, L"ITab") == 0) return static_cast<ITabUI*>(this);
  return CDynamicPanelUI::GetInterface(name);
}

// Only a null text falls back to the name; an empty, non-null text is used as it is and gives an
// empty label.
const wchar_t* CTabViewUI::HeaderTextOf(CControlUI* page) {
  return page->GetText() ? page->GetText() : page->GetName();
}

// ---- the child list ----

bool CTabViewUI::Add(CControlUI* control) {
  if (!control) return false;
  // A control that answers to "TabHeader" becomes the header; any other control becomes a page.
  if (auto* header = static_cast<CTabHeaderUI*>(control->GetInterface(L"TabHeader"))) {
    if (header != m_pHeader) {
      // The member is cleared before the removal, so code in the view that runs meanwhile finds no
      // header instead of one on its way out.
      if (CTabHeaderUI* old = m_pHeader) {
        m_pHeader = nullptr;
        Remove(old, true);
      }
      // Lands behind the page container for now. InitViewLayout then corrects the order: a top
      // header goes from index 1 to 0, a bottom one stays at 1.
      CDynamicPanelUI::AddAt(header, -1);
      m_pHeader = header;
    }
    InitViewLayout();
    return true;
  }
  if (!m_pBody->Add(control)) return false;
  // Until the header is initialised a page goes in without an item; InitHeaderItem later makes one
  // for each page.
  if (m_pHeader && m_pHeader->IsInited()) m_pHeader->AddHeaderItem(HeaderTextOf(control));
  return true;
}

bool CTabViewUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* header = static_cast<CTabHeaderUI*>(control->GetInterface(L"TabHeader"))) {
    if (header != m_pHeader) {
      if (CTabHeaderUI* old = m_pHeader) {
        m_pHeader = nullptr;
        Remove(old, true);
      }
      const BYTE pos = header->GetLayoutPos();
      // Puts the header straight where UpdateViewLayout wants it: in front for top and left, at
      // the end for right and bottom.
      const bool first = pos == UITABHEADER_TOP || pos == UITABHEADER_LEFT;
      CDynamicPanelUI::AddAt(header, first ? 0 : -1);
      m_pHeader = header;
    }
    InitViewLayout();
    return true;
  }
  if (!m_pBody->AddAt(control, index)) return false;
  if (m_pHeader && m_pHeader->IsInited()) m_pHeader->AddHeaderItemAt(HeaderTextOf(control), index);
  return true;
}

// ---- pages ----

int CTabViewUI::GetItemCount() const { return m_pBody->GetLayoutItemCount(); }

int CTabViewUI::GetCurSel() const { return m_pBody ? m_pBody->GetCurSel() : -1; }

CControlUI* CTabViewUI::GetCurSelItem() const { return GetItemAt(GetCurSel()); }

// A negative index, such as the -1 that GetCurSel gives without a container, yields null before
// the container is asked.
CControlUI* CTabViewUI::GetItemAt(int index) const {
  return index < 0 ? nullptr : m_pBody->GetControlAt(index, false);
}

int CTabViewUI::GetItemIndex(CControlUI* control) const { return m_pBody->GetControlIndex(control); }

bool CTabViewUI::SetItemIndex(CControlUI* control, int index) {
  // Read before the move, because the header needs the old index and the container no longer knows
  // it afterwards.
  const int from = m_pBody->GetControlIndex(control);
  if (from < 0) return false;
  // Kept as a pointer, since the index may change. With pages A, B, C and B current at 1, moving A
  // to 2 gives B, C, A, and the selection has to become 0.
  CControlUI* current = GetCurSelItem();
  if (!m_pBody->SetControlIndex(control, index)) return false;
  if (m_pHeader) m_pHeader->MoveHeaderItem(from, index);
  // The page container keeps its selection by index; it must follow the page that moved.
  if (current) m_pBody->SetSelectItem(m_pBody->GetControlIndex(current));
  return true;
}

// A control that is not a page has a negative index, so the call returns false and changes
// nothing.
bool CTabViewUI::RemoveItem(CControlUI* control, bool destroy, bool update) {
  const int index = m_pBody->GetControlIndex(control);
  return index >= 0 && RemoveItemAt(index, destroy, update);
}

bool CTabViewUI::RemoveItemAt(int index, bool destroy, bool update) {
  if (index < 0) return false;
  // If the container refuses, the header is left alone and the two still agree. Both removals are
  // told not to update, so the layout is brought up to date once, below, when the caller asks for
  // it.
  if (!m_pBody->RemoveAt(index, destroy, false)) return false;
  if (m_pHeader) m_pHeader->RemoveHeaderItemAt(index, destroy, false);
  NeedUpdatePos();
  if (update) UpdateControlPos(false);
  return true;
}

// Only the items go: the header's own children (the item panel, the scroll and menu buttons)
// stay for the pages that come next.
void CTabViewUI::RemoveItemAll(bool destroy, bool update) {
  if (m_pHeader) m_pHeader->RemoveAllHeaderItems(destroy, false);
  m_pBody->RemoveAll(destroy);
  // The layout is marked stale in either case; with update false the recalculation is left to a
  // later pass.
  NeedUpdatePos();
  if (update) UpdateControlPos(false);
}

CFramePanelUI* CTabViewUI::AddItemFromFrameSource(const wchar_t* text, const wchar_t* source) {
  auto* frame = new CFramePanelUI;
  // Comes before the page is added, because Add labels the header item from the page's text as it
  // stands at that moment.
  frame->SetText(text);
  // Until this succeeds the frame belongs to this method, which must delete it itself. Afterwards
  // the view holds it, so a failed load has to go through RemoveItem, which also takes the header
  // item away.
  if (!AddItem(frame)) {
    delete frame;
    return nullptr;
  }
  frame->RemoveLocalResources();
  frame->SetSourceFile(source);
  if (!frame->LoadFromSourceFile(true)) {
    RemoveItem(frame, true, false);
    return nullptr;
  }
  if (m_pHeader) m_pHeader->UpdateControlPos(false);
  return frame;
}

// ---- selection ----

bool CTabViewUI::SelectItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  // The container moves before the header. Should the header report the change back, SelectTabItem
  // finds the page already current and does not select it again.
  if (index != m_pBody->GetCurSel()) m_pBody->SelectItem(index);
  if (m_pHeader) m_pHeader->SelectHeaderItem(index);
  // Sent even when the page was already current, so listeners must cope with a notice that changes
  // nothing. The index is read back from the container.
  Notify(UINOTIFY_TABSELECTCHANGED, WPARAM(m_pBody->GetCurSel()), 0);
  return true;
}

bool CTabViewUI::SelectItemByName(const wchar_t* name) {
  const int index = m_pBody->GetItemByName(name);
  return index >= 0 && SelectItem(index);
}

bool CTabViewUI::SelectItemByText(const wchar_t* text) {
  const int index = m_pBody->GetItemByText(text);
  return index >= 0 && SelectItem(index);
}

bool CTabViewUI::SelectItem(CControlUI* page) {
  if (!page || GetItemCount() == 0) return false;
  const int index = m_pBody->GetControlIndex(page);
  return index >= 0 && SelectItem(index);
}

// Moves the container alone, without touching the header or sending a notice. DoNotify uses it
// because the selection came from the header; SelectItem would send it straight back there.
bool CTabViewUI::SelectTabItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  if (index != m_pBody->GetCurSel()) m_pBody->SelectItem(index);
  return true;
}

unsigned char CTabViewUI::GetTabAniType() const { return m_pBody ? m_pBody->GetTabAniType() : 0; }

void CTabViewUI::SetTabAniType(unsigned char type) { m_pBody->SetTabAniType(type); }

void CTabViewUI::SetTabAniType(const wchar_t* type) { m_pBody->SetTabAniType(type); }

// ---- layout and initialisation ----

bool CTabViewUI::InitViewLayout() {
  if (m_pHeader) {
    // Items are added only to an initialised header, so this precedes InitHeaderItem. Both steps
    // are skipped when already done, which lets the method run again for the same header.
    if (!m_pHeader->GetPaintManager()) m_pHeader->SetManager(m_pManager, m_pResourceManager);
    if (!m_pHeader->IsInited()) m_pHeader->Init();
    // The owner gives the header the view whose current page it reads; the notify owner brings its
    // selection notices to DoNotify.
    m_pHeader->SetOwner(this);
    m_pHeader->SetNotifyOwner(this);
    UpdateViewLayout();
  }
  InitHeaderItem();
  return true;
}

bool CTabViewUI::InitHeaderItem() {
  if (!m_pHeader) return true;
  // Clearing first keeps a repeated call from doubling the items. Three pages leave items 0 to 2,
  // in page order.
  m_pHeader->RemoveAllHeaderItems(true, false);
  for (int i = 0; i < GetItemCount(); ++i) m_pHeader->AddHeaderItem(HeaderTextOf(GetItemAt(i)));
  return true;
}

bool CTabViewUI::UpdateViewLayout() {
  if (!m_pHeader) return false;
  const BYTE pos = m_pHeader->GetLayoutPos();
  const bool beside = pos == UITABHEADER_LEFT || pos == UITABHEADER_RIGHT;
  // Left and right set header and pages side by side; every other position stacks them.
  SetDynaPanelType(beside ? UIDYNAPANEL_HORZ : UIDYNAPANEL_VERT);
  const bool headerFirst = pos == UITABHEADER_LEFT || pos == UITABHEADER_TOP;
  // The order is changed only when it is wrong. For a bottom header found at 0, the page container
  // is moved to 0 instead, which pushes the header behind it.
  const int at = GetControlIndex(m_pHeader);
  if (headerFirst && at != 0)
    SetControlIndex(m_pHeader, 0);
  else if (!headerFirst && at == 0)
    SetControlIndex(m_pBody, 0);
  return true;
}

void CTabViewUI::DoInit() {
  // Runs ahead of the base, so the header and its items exist by the time the base initialises.
  InitViewLayout();
  CDynamicPanelUI::DoInit();
}

bool CTabViewUI::DoNotify(tagUINOTIFY& notify) {
  // The sender must be this view's own header. A tab notice from elsewhere, such as a tab view
  // nested in a page, goes to CPanelUI and does not switch pages here.
  if (notify.code == UINOTIFY_TABSELECTCHANGED && m_pHeader && notify.sender == m_pHeader) {
    SelectTabItem(int(notify.wParam));
    // Starts an animation the selection armed.
    m_pBody->Invalidate();
    // Reports the container's index and not the received one: an index out of range is ignored by
    // SelectTabItem, and listeners then get the page that is really current.
    Notify(UINOTIFY_TABSELECTCHANGED, WPARAM(m_pBody->GetCurSel()), 0);
    return true;
  }
  return CPanelUI::DoNotify(notify);
}

// ---- attributes ----

bool CTabViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // For "selectedindex", a null value or text that is no number counts as 0 and picks the first
  // page, "2" picks the third, and SelectItem refuses "-1" or an index past the end. The border
  // and animation keys are passed on to the page container, not applied to the view itself.
  static const tagATTRIBUTEROW<CTabViewUI> kRows[] = {
      {L"selectedindex",
       [](CTabViewUI& v, const wchar_t* text) { v.SelectItem(text ? int(::wcstol(text, nullptr, 10)) : 0); }},
      {L"selectedname", [](CTabViewUI& v, const wchar_t* text) { v.SelectItemByName(text); }},
      {L"selectedtext", [](CTabViewUI& v, const wchar_t* text) { v.SelectItemByText(text); }},
      {L"tabbordercolor",
       [](CTabViewUI& v, const wchar_t* text) { v.m_pBody->SetAttribute(L"bordercolor", text); }},
      {L"tabbordersize",
       [](CTabViewUI& v, const wchar_t* text) { v.m_pBody->SetAttribute(L"bordersize", text); }},
      {L"anishow",
       [](CTabViewUI& v, const wchar_t* text) { v.m_pBody->SetAniShow(CKivString::GetBoolValue(text)); }},
      {L"anicached",
       [](CTabViewUI& v, const wchar_t* text) { v.m_pBody->SetAniCache(CKivString::GetBoolValue(text)); }},
      {L"anitime",
       [](CTabViewUI& v, const wchar_t* text) {
         v.m_pBody->SetAniTime(unsigned(CKivString::GetIntValue(text)));
       }},
      {L"anistep",
       [](CTabViewUI& v, const wchar_t* text) {
         v.m_pBody->SetAniStep(unsigned(CKivString::GetIntValue(text)));
       }},
      {L"anitype", [](CTabViewUI& v, const wchar_t* text) { v.m_pBody->SetTabAniType(text); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CDynamicPanelUI::SetAttribute(name, value);
}

bool CTabViewUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  // For the three selection keys a null value pointer gives false at once; the base is not asked
  // about them.
  if (::wcscmp(name, L"selectedindex") == 0) return value && GetXValue(value, m_pBody->GetCurSel());
  if (::wcscmp(name, L"selectedname") == 0) return value && GetXValue(value, m_pBody->GetCurSelName());
  if (::wcscmp(name, L"selectedtext") == 0) return value && GetXValue(value, m_pBody->GetCurSelText());
  return CPanelUI::GetAttributeValue(name, value);
}

// The selection waits until every page is there; "tabpadding" is kept back too and then reaches
// the dynamic panel.
bool CTabViewUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && (::wcscmp(name, L"selectedindex") == 0 || ::wcscmp(name, L"tabpadding") == 0 ||
               ::wcscmp(name, L"tabbordercolor") == 0))
    return SaveAttributeToArray(name, value);
  return CPanelUI::SaveAttribute(name, value);
}

}  // namespace KivLib
