// The panel as an object: its two child lists, what it hands its children (managers, owners,
// hashing, visibility), initialisation, loading children, and button and tab groups.
#include <initializer_list>

#include "kivlib/control/PanelUI.h"

#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/WaitCursor.h"

namespace KivLib {

namespace {

// The index is not checked here, so callers keep it in range first. The array holds untyped
// pointers, and the cast back is right because the controls are put in as CControlUI pointers.
CControlUI* ChildAt(const CKivPtrArray& list, int index) {
  return static_cast<CControlUI*>(list.GetAt(index));
}

}  // namespace

CPanelUI::CPanelUI()
    : m_nLastPaintIndex(-1),
      m_nChildPadding(0),
      m_bChildIDHash(false),
      m_bChildNameHash(true),
      m_bLocalEventOwner(false),
      m_bLocalNotify(false),
      m_bLocalBlur(false),
      m_bLocalRound(false),
      m_bBackStatus(false),
      m_bButtonGroup(false),
      m_bTabGroup(false),
      m_bTabStop(false),
      m_bPostUpdate(false),
      m_bAutoDestroy(true),
      m_bChildMouse(true),
      m_bEstimateChildWidth(true),
      m_bEstimateChildHeight(true),
      m_bLoadIncludeFileByInit(false),
      m_bLoadChildTemplateByInit(false),
      m_nResizeHandleHeight(0),
      m_nResizeHandleWidth(0),
      m_bRoundCorner{true, true, true, true},
      m_uLocalRoundRadius(6),
      m_ptLocalBlurPos{0, 0},
      m_szLocalBlurSize{0, 0},
      m_szLocalBlurRadius{3, 3},
      m_bItemAverageWidth(false),
      m_bItemAverageHeight(false),
      m_pstrBackHotImage(nullptr),
      m_pstrBackPushedImage(nullptr),
      m_pstrBackFocusedImage(nullptr),
      m_pstrBackDisabledImage(nullptr),
      m_pstrChildTemplate(nullptr),
      m_pstrIncludeFile(nullptr),
      m_dwBackHotColor(0),
      m_dwBackPushedColor(0),
      m_dwBackFocusedColor(0),
      m_dwFixedItemAlign(0),
      m_byLocalBlendAlpha(255),
      m_bLocalAlphaBlend(false),
      m_bScrollBarsMoved(false),
      m_bHorzScrollBarRequested(false),
      m_bVertScrollBarRequested(false),
      m_bAutoWidth(false),
      m_bAutoHeight(false),
      m_pstrVertScrollBarStyle(nullptr),
      m_pstrHorzScrollBarStyle(nullptr),
      m_pVerticalScrollBar(nullptr),
      m_pHorizontalScrollBar(nullptr),
      m_pLocalPaintDC(nullptr),
      m_bLocalOwnerDraw(false) {
  SetType(BYTE(1));
}

CPanelUI::~CPanelUI() {
  // With auto-destroy switched off this only unlinks the children, and whoever else holds them
  // must free them.
  RemoveAll(true);
  for (wchar_t** text :
       {&m_pstrBackHotImage, &m_pstrBackPushedImage, &m_pstrBackFocusedImage, &m_pstrBackDisabledImage,
        &m_pstrChildTemplate, &m_pstrIncludeFile, &m_pstrVertScrollBarStyle, &m_pstrHorzScrollBarStyle})
    SetTextBuffer(text, nullptr);
  // The bars belong to the panel but sit in neither child list, so RemoveAll does not reach them
  // and they are deleted here.
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
  delete m_pLocalPaintDC;
}

// ---- identity ----

UINT CPanelUI::GetClassID() const { return UICLASSID_PANEL; }

bool CPanelUI::IsClassID(UINT id) const { return id == UICLASSID_PANEL; }

const wchar_t* CPanelUI::GetClass(int level) const {
  if (level == 0) return L"Panel";
  return level == 1 ? CControlUI::GetClass(0) : nullptr;
}

// The result is untyped, so the caller must cast it to exactly the type the name stands for.
// IPanelUI is the second base and lies at another address than the panel itself, which is why that
// case casts before returning. "Control" can share the plain pointer because CControlUI is the
// first base.
LPVOID CPanelUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"IPanel") == 0) return static_cast<IPanelUI*>(this);
  if (::wcscmp(name, L"Panel") == 0 || ::wcscmp(name, L"Control") == 0) return this;
  return nullptr;
}

// ---- the child list ----

CControlUI* CPanelUI::GetControlAt(int index, bool isFloat) const {
  const CKivPtrArray& list = isFloat ? m_aFloatItems : m_items;
  return index >= 0 && index < list.GetSize() ? ChildAt(list, index) : nullptr;
}

int CPanelUI::GetControlIndex(CControlUI* control) const {
  if (!control) return -1;
  // The float flag picks the list, so a control whose flag has changed but which FloatControl has
  // not yet moved gives -1.
  return (control->IsFloat() ? m_aFloatItems : m_items).Find(control);
}

bool CPanelUI::SetControlIndex(CControlUI* control, int index) {
  if (!control) return false;
  CKivPtrArray& list = control->IsFloat() ? m_aFloatItems : m_items;
  const int current = list.Find(control);
  if (current < 0) return false;
  NeedUpdatePos();
  // The control is taken out before it goes back in, so index counts positions in the shortened
  // list and is where the control ends up. With A B C D, moving A to 2 leaves B C D and then gives
  // B C A D.
  list.Remove(current);
  if (list.InsertAt(index, control)) return true;
  // A bad index must not drop the child from its list: it would be neither laid out nor freed.
  list.InsertAt(current, control);
  return false;
}

int CPanelUI::GetControlCount() const { return m_items.GetSize() + m_aFloatItems.GetSize(); }

CControlUI* CPanelUI::GetLastControl(bool isFloat) const {
  const CKivPtrArray& list = isFloat ? m_aFloatItems : m_items;
  return list.GetSize() > 0 ? ChildAt(list, list.GetSize() - 1) : nullptr;
}

bool CPanelUI::Add(CControlUI* control) { return AddAt(control, -1); }

// An index of -1 appends.
bool CPanelUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  control->SetParent(this);
  // Both managers may still be null if the panel is filled before it has its own; SetManager hands
  // them down again later.
  control->SetManager(m_pManager, m_pResourceManager);
  // A panel that is a local owner puts itself between its children and the outer owner. With
  // neither a local nor an inherited owner, the child keeps the one it came with.
  if (m_bLocalEventOwner)
    control->SetEventOwner(this);
  else if (m_pEventOwner)
    control->SetEventOwner(m_pEventOwner);
  if (m_bLocalNotify)
    control->SetNotifyOwner(this);
  else if (m_pNotifyOwner)
    control->SetNotifyOwner(m_pNotifyOwner);
  // On false no list holds the control, so the panel will never release it.
  return InsertChild(control, index);
}

bool CPanelUI::InsertChild(CControlUI* control, int index) {
  // A hidden panel needs no layout for the new child, but the child must be marked hidden as well.
  // SetVisible or SetInternalVisible brings it back later together with the other children.
  if (IsVisible(true))
    NeedUpdatePos();
  else
    control->SetInternalVisible(false);
  // The float flag is read at this moment, so it has to be set before the control is added; after
  // a later change FloatControl must move the control.
  CKivPtrArray& list = control->IsFloat() ? m_aFloatItems : m_items;
  return index < 0 ? list.Add(control) : list.InsertAt(index, control);
}

void CPanelUI::ReleaseChild(CControlUI* child) {
  if (!child->ReleaseControlUI()) delete child;
}

bool CPanelUI::Remove(CControlUI* control, bool destroy) {
  if (!control) return false;
  // The button group keeps bare pointers, so the button has to leave it while the control still
  // exists.
  if (control->GetFlags() & UIFLAG_GROUPBUTTON) RemoveFromButtonGroup(control);
  CKivPtrArray* list = &m_items;
  int index = -1;
  // A control flagged as float may still sit in the layout list if its flag was set but it was
  // never moved, so a miss among the float children falls through to the layout list.
  if (control->IsFloat()) {
    index = m_aFloatItems.Find(control);
    if (index >= 0) list = &m_aFloatItems;
  }
  if (index < 0) index = m_items.Find(control);
  if (index < 0) return false;
  NeedUpdatePos();
  // The slot is cleared by index afterwards, so the released pointer is not used again. Without
  // destroy, or with auto-destroy off, the control is only unlinked and someone else must free it.
  if (destroy && m_bAutoDestroy) ReleaseChild(control);
  return list->Remove(index);
}

bool CPanelUI::RemoveAt(int index, bool destroy, bool isFloat) {
  CControlUI* control = GetControlAt(index, isFloat);
  return control && Remove(control, destroy);
}

void CPanelUI::RemoveAll(bool destroy) {
  // Releasing comes first because the walk needs the lists intact. The two groups are emptied as
  // well, since they hold pointers without owning them and would otherwise point at released
  // controls.
  if (destroy && m_bAutoDestroy) ForEachChild([](CControlUI* child) { ReleaseChild(child); });
  m_items.Empty();
  m_aFloatItems.Empty();
  m_aTabGroup.Empty();
  m_aButtonGroup.Empty();
  NeedUpdatePos();
}

bool CPanelUI::FloatControl(CControlUI* control) {
  if (!control) return false;
  // The flag already has its new value and so names the destination: a control that floats now is
  // looked for among the layout children. Calling this before the flag changes finds nothing and
  // returns false.
  CKivPtrArray& from = control->IsFloat() ? m_items : m_aFloatItems;
  CKivPtrArray& to = control->IsFloat() ? m_aFloatItems : m_items;
  const int index = from.Find(control);
  if (index < 0) return false;
  from.Remove(index);
  // The control joins at the end, so its former position is lost.
  return to.Add(control);
}

// ---- managers, owners, hashing and visibility ----

void CPanelUI::SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) {
  // The base call comes first because SetChildManager hands down the stored managers, not these
  // arguments.
  CControlUI::SetManager(paintManager, resourceManager);
  SetChildManager();
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    if (!bar) continue;
    bar->SetParent(this);
    bar->SetManager(paintManager, resourceManager);
  }
}

void CPanelUI::SetChildManager() {
  ForEachChild([this](CControlUI* child) {
    child->SetParent(this);
    child->SetManager(m_pManager, m_pResourceManager);
  });
}

void CPanelUI::SetEventOwner(CControlUI* owner) {
  if (owner == m_pEventOwner) return;
  CControlUI::SetEventOwner(owner);
  // The panel itself keeps the outer owner; only what the children get is replaced.
  CControlUI* handed = m_bLocalEventOwner ? this : owner;
  ForEachChild([handed](CControlUI* child) { child->SetEventOwner(handed); });
}

void CPanelUI::SetNotifyOwner(CControlUI* owner) {
  // Unlike SetEventOwner this does not stop at an unchanged owner: EnableLocalNotify passes the
  // current one back in just to have the children handed theirs again.
  CControlUI::SetNotifyOwner(owner);
  CControlUI* handed = m_bLocalNotify ? this : owner;
  ForEachChild([handed](CControlUI* child) { child->SetNotifyOwner(handed); });
}

void CPanelUI::EnableLocalNotify(bool enable) {
  // A view hands its notifications on as it is.
  if (IsType(BYTE(2))) return;
  m_bLocalNotify = enable;
  if (enable) SetNotifyOwner(m_pNotifyOwner);
}

void CPanelUI::EnableChildIDHash(bool enable) {
  m_bChildIDHash = enable;
  SetChildIDHash(enable);
}

void CPanelUI::EnableChildNameHash(bool enable) {
  m_bChildNameHash = enable;
  SetChildNameHash(enable);
}

// This and EnableChildIDHash call each other down the tree, so one call reaches the whole subtree
// and overwrites the setting of every nested panel. GetInterface gives null for a control that is
// not a panel, which ends that branch.
void CPanelUI::SetChildIDHash(bool enable) {
  ForEachChild([enable](CControlUI* child) {
    child->EnableIDHash(enable);
    if (CPanelUI* panel = static_cast<CPanelUI*>(child->GetInterface(L"Panel")))
      panel->EnableChildIDHash(enable);
  });
}

// Works down the tree with EnableChildNameHash in the same way as the ID pair.
void CPanelUI::SetChildNameHash(bool enable) {
  ForEachChild([enable](CControlUI* child) {
    child->EnableNameHash(enable);
    if (CPanelUI* panel = static_cast<CPanelUI*>(child->GetInterface(L"Panel")))
      panel->EnableChildNameHash(enable);
  });
}

void CPanelUI::SetVisible(bool visible) {
  if (visible) {
    // The children get the panel's internal state, not simply true: inside a hidden parent that
    // state is false, and they stay hidden although this panel is now set visible. They are
    // updated before the panel shows and, in the other branch, after it hides.
    SetChildInternalVisible(IsInternalVisible());
    CControlUI::SetVisible(true);
  } else {
    CControlUI::SetVisible(false);
    SetChildInternalVisible(false);
  }
}

void CPanelUI::SetInternalVisible(bool visible) {
  // An unchanged state ends the descent here, so nested panels already in that state are not
  // walked again.
  if (IsInternalVisible() == visible) return;
  CControlUI::SetInternalVisible(visible);
  SetChildInternalVisible(visible);
}

void CPanelUI::SetChildInternalVisible(bool visible) {
  ForEachChild([visible](CControlUI* child) { child->SetInternalVisible(visible); });
}

void CPanelUI::EnableMouse(bool enable) {
  // Only the bars follow the panel; its children are not told.
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar) bar->EnableMouse(enable);
  CControlUI::EnableMouse(enable);
}

// ---- initialisation ----

void CPanelUI::InitChild() {
  // Only a switched-off flag is pushed down. While it is on, the children keep their own settings.
  if (!m_bChildIDHash) SetChildIDHash(false);
  if (!m_bChildNameHash) SetChildNameHash(false);
  ForEachChild([](CControlUI* child) { child->Init(); });
}

void CPanelUI::Init() {
  // DoInit may load the children, so it has to run before the hash flags are handed down and the
  // children are initialised.
  DoInit();
  if (!m_bChildIDHash) SetChildIDHash(false);
  if (!m_bChildNameHash) SetChildNameHash(false);
  AddControlToNameIDHash();
  ForEachChild([](CControlUI* child) { child->Init(); });
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->Init();
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->Init();
  // SetChildTemplateName reads this flag: before it is set a new name is merely stored, afterwards
  // a changed name also empties the panel.
  m_bInited = true;
}

void CPanelUI::DoInit() {
  // Children that are already there win over both sources. The template is tried first, and once
  // that branch is taken the include file is not tried, even if the template made nothing.
  const bool empty = GetControlCount() == 0;
  if (m_bLoadChildTemplateByInit && !IsBufferEmpty(m_pstrChildTemplate) && empty) {
    LoadFromTemplate(m_pstrChildTemplate);
  } else if (m_bLoadIncludeFileByInit && !IsBufferEmpty(m_pstrIncludeFile) && empty &&
             !Notify(UINOTIFY_INCLUDEFILE_LOADING, reinterpret_cast<WPARAM>(m_pstrIncludeFile), 0) &&
             !IsPanelLoadRecursive(this, m_pstrIncludeFile)) {
    // Reached only if the loading notification returned zero, so a handler can stop the load with
    // any other result. The parser is used directly because LoadFromIncludeFile would initialise
    // the children itself, and Init does that right after DoInit.
    CUIParser parser(m_pManager, m_pResourceManager);
    if (parser.ParseControlFromIncludeFile(m_pstrIncludeFile, this)) {
      SetChildManager();
      Notify(UINOTIFY_INCLUDEFILE_LOADED, 0, 0);
    }
  }
  // Local paint asked for before the panel had a window to be compatible with.
  if (m_pLocalPaintDC && !m_pLocalPaintDC->GetHDC() && m_pManager && m_pManager->GetPaintDC()) {
    m_pLocalPaintDC->Create(m_pManager->GetPaintDC());
    m_pLocalPaintDC->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
  }
  CControlUI::DoInit();
}

// ---- loading children ----

bool CPanelUI::LoadFromTemplate(const wchar_t* name) {
  if (IsBufferEmpty(name) || !m_pResourceManager) return false;
  // The lookup comes before RemoveAll, so an unknown template name leaves the present children in
  // place.
  CKivTemplate* templ = m_pResourceManager->GetTemplate(name, true);
  if (!templ) return false;
  CWaitCursor wait;
  RemoveAll(true);
  // The new children are not initialised here, unlike in the two loaders below; during DoInit the
  // loop in Init takes care of it.
  return templ->CreateControlUI(m_pManager, m_pResourceManager, this, nullptr) > 0;
}

bool CPanelUI::LoadFromIncludeFile(const wchar_t* file) {
  if (IsBufferEmpty(file)) return false;
  CWaitCursor wait;
  // The old children go before parsing starts, so a file that fails to parse leaves the panel
  // empty.
  RemoveAll(true);
  CUIParser parser(m_pManager, m_pResourceManager);
  if (!parser.ParseControlFromIncludeFile(file, this)) return false;
  // Parent and managers must be in place before the children's Init runs.
  SetChildManager();
  ForEachChild([](CControlUI* child) { child->Init(); });
  return true;
}

bool CPanelUI::LoadChildFromBuffer(const wchar_t* text, int length) {
  // Only a length of zero is refused; a negative one goes to the parser as it is.
  if (IsBufferEmpty(text) || length == 0) return false;
  CWaitCursor wait;
  RemoveAll(true);
  CUIParser parser(m_pManager, m_pResourceManager);
  if (!parser.ParseControlFromBuffer(text, length, this)) return false;
  SetChildManager();
  ForEachChild([](CControlUI* child) { child->Init(); });
  return true;
}

void CPanelUI::SetChildTemplateName(const wchar_t* name) {
  // Nothing is loaded here. Emptying the panel lets a later DoInit pass its no-children test and
  // load the new template. The comparison must come before the stored name is overwritten.
  if (m_bInited && !IsTextEqual(m_pstrChildTemplate, name)) RemoveAll(true);
  SetTextBuffer(&m_pstrChildTemplate, name);
}

// ---- button groups ----

bool CPanelUI::AddToButtonGroup(CControlUI* control) {
  if (!control || m_aButtonGroup.Find(control) >= 0) return false;
  return m_aButtonGroup.Add(control);
}

bool CPanelUI::RemoveFromButtonGroup(CControlUI* control) {
  const int index = m_aButtonGroup.Find(control);
  return index >= 0 && m_aButtonGroup.Remove(index);
}

int CPanelUI::GetIndexFromButtonGroup(CControlUI* control) {
  // With a control this is a plain lookup; with null it gives the first selected group button, or
  // -1 when none is selected.
  if (control) return m_aButtonGroup.Find(control);
  for (int i = 0; i < m_aButtonGroup.GetSize(); ++i) {
    CControlUI* member = ChildAt(m_aButtonGroup, i);
    if (member->GetInterface(L"GroupButton") && member->IsStatus(UISTATE_SELECTED)) return i;
  }
  return -1;
}

CControlUI* CPanelUI::GetControlFromButtonGroup(int index) const {
  return index >= 0 && index < m_aButtonGroup.GetSize() ? ChildAt(m_aButtonGroup, index) : nullptr;
}

LPVOID CPanelUI::GetCurSelControlFromButtonGroup() {
  const int index = GetIndexFromButtonGroup(nullptr);
  // The caller gets the GroupButton interface pointer, not a CControlUI pointer, and must cast it
  // accordingly.
  return index < 0 ? nullptr : ChildAt(m_aButtonGroup, index)->GetInterface(L"GroupButton");
}

// ---- tab groups ----

bool CPanelUI::AddToTabGroup(CControlUI* control) {
  if (!control || m_aTabGroup.Find(control) >= 0) return false;
  const int count = m_aTabGroup.GetSize();
  // Members stay in ascending tab index, and equal ones in the order they joined. Adding a 2 to 1,
  // 2, 2, 5 stops at position 3 and gives 1, 2, 2, 2, 5. The tab index is read only on joining, so
  // a later change moves a member only if it leaves and joins again.
  int at = 0;
  while (at < count && ChildAt(m_aTabGroup, at)->GetTabIndex() <= control->GetTabIndex()) ++at;
  // A list that cannot grow still counts as joined: the control is not told to try again.
  if (at < count)
    m_aTabGroup.InsertAt(at, control);
  else
    m_aTabGroup.Add(control);
  return true;
}

bool CPanelUI::RemoveFromTabGroup(CControlUI* control) {
  const int index = m_aTabGroup.Find(control);
  return index >= 0 && m_aTabGroup.Remove(index);
}

int CPanelUI::GetIndexFromTabGroup(CControlUI* control) const { return m_aTabGroup.Find(control); }

CControlUI* CPanelUI::GetControlFromTabGroup(int index) const {
  const int count = m_aTabGroup.GetSize();
  if (count == 0 || index >= count) return nullptr;
  // GetNextTabControl passes -1 to enter a nested group from its end.
  return ChildAt(m_aTabGroup, index < 0 ? count - 1 : index);
}

namespace {

// A member that is a panel collecting tab stops of its own, or null.
CPanelUI* NestedTabGroup(CControlUI* control) {
  CPanelUI* panel = static_cast<CPanelUI*>(control->GetInterface(L"Panel"));
  return panel && panel->IsTabGroup() ? panel : nullptr;
}

}  // namespace

CControlUI* CPanelUI::FirstUsableTabMember(int from, bool visible) const {
  // The search does not wrap; a start at or past the end gives null, and callers that want to go
  // round start again at 0.
  for (int i = from; i < m_aTabGroup.GetSize(); ++i) {
    CControlUI* member = ChildAt(m_aTabGroup, i);
    if (member->IsEnabled() && (!visible || member->IsVisible(true))) return member;
  }
  return nullptr;
}

CControlUI* CPanelUI::GetNextTabControl(CControlUI* focus, bool previous) {
  const int count = m_aTabGroup.GetSize();
  if (count == 0) return nullptr;
  // Without a focus the search starts at the end the direction comes from. Here being enabled is
  // enough; visibility is not asked for.
  if (!focus) {
    if (!previous) return FirstUsableTabMember(0, false);
    for (int i = count - 1; i >= 0; --i)
      if (ChildAt(m_aTabGroup, i)->IsEnabled()) return ChildAt(m_aTabGroup, i);
    return nullptr;
  }
  if (!previous) {
    // Going forward from a member that is itself a tab group enters that group instead of passing
    // over it. The answer is final even when none of its members is enabled, and then it is null.
    CPanelUI* nested = NestedTabGroup(focus);
    if (nested && nested->GetTabGroupCount() > 0) return nested->FirstUsableTabMember(0, false);
  }
  const int index = m_aTabGroup.Find(focus);
  // A focus that is not a member has no neighbours here, so the walk starts at the front in either
  // direction.
  if (index < 0) return FirstUsableTabMember(0, true);
  if (previous) {
    // Before the first member there is nothing of this group to go back to; the panel itself
    // takes the focus when it can, else there is no answer rather than a jump to the end.
    if (index == 0) return IsTabStop() ? this : nullptr;
    CControlUI* control = ChildAt(m_aTabGroup, index - 1);
    // Goes down through nested groups to the last member of the innermost one. In a group of A, P,
    // B where P holds X and Y, going back from B gives Y. An empty nested group gives null and
    // ends the loop.
    while (control) {
      CPanelUI* group = NestedTabGroup(control);
      if (!group) break;
      control = group->GetControlFromTabGroup(-1);
    }
    return control;
  }
  if (CControlUI* next = FirstUsableTabMember(index + 1, true)) return next;
  if (IsTabStop()) {
    CControlUI* child = this;
    // Past its last usable member a tab-stop panel hands the focus outward. If P holds X and Y in
    // an outer group of P, B, going on from Y finds P at 0, which is not the last place 1, and
    // gives B. If P is last, the search wraps in the outer group, or climbs further when that
    // panel is a tab stop too.
    for (CPanelUI* outer = GetTabGroupPanel(); outer; outer = outer->GetTabGroupPanel()) {
      const int at = outer->GetIndexFromTabGroup(child);
      if (at != outer->GetTabGroupCount() - 1) return outer->FirstUsableTabMember(at + 1, true);
      if (!outer->IsTabStop()) return outer->FirstUsableTabMember(0, true);
      child = outer;
    }
  }
  // Reached when the panel is no tab stop or no enclosing group gave an answer: the focus goes
  // round within this group, and may come back to the same control if it is the only usable one.
  return FirstUsableTabMember(0, true);
}

}  // namespace KivLib
