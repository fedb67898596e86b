/*
 * Implements a panel that can fill itself with children from a layout document and gives them a
 * resource manager of its own, so fonts, colours and paths set on the panel apply to what it
 * holds. The manager handed to the panel becomes the parent of the local one, and the children
 * receive the local one. Content comes from added controls, a text buffer, an explicit load of the
 * source file or a load during DoInit; both file loads first check the parents for recursion. The
 * trace panel builds on this with a border whose type and sizes set its margins and whose look
 * follows the control's state.
 */
#include "kivlib/control/FramePanelUI.h"

#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/WaitCursor.h"

namespace KivLib {

namespace {

const wchar_t* const kFrameClasses[] = {L"FramePanel", L"Panel", L"Control"};
const wchar_t* const kTraceClasses[] = {L"TracePanel", L"FramePanel", L"Panel", L"Control"};

template <size_t Count>
const wchar_t* ClassAtLevel(const wchar_t* const (&names)[Count], int level) {
  // Level 0 is the class itself and each further level a base; a level outside the table gives
  // null, which ends a walk up the names.
  return level >= 0 && level < int(Count) ? names[level] : nullptr;
}

// The document a panel was filled from, when it was filled from one.
const wchar_t* LoadedFileOf(CPanelUI* panel) {
  // A frame panel's source file takes precedence; the include file counts only when the panel is
  // set to load it during init.
  if (auto* frame = static_cast<CFramePanelUI*>(panel->GetInterface(L"FramePanel"))) {
    if (!CKivBaseClass::IsBufferEmpty(frame->GetSourceFile())) return frame->GetSourceFile();
  }
  return panel->IsLoadIncludeFileByInit() ? panel->GetIncludeFile() : nullptr;
}

}  // namespace

// Walks from the parent upward, so the panel's own file is not compared with itself. Names are
// compared as text without regard to case, and the cap on loaded ancestors ends a chain whose
// names never repeat. With a null file only the cap applies.
bool IsPanelLoadRecursive(const CPanelUI* panel, const wchar_t* file) {
  int loadedAbove = 0;
  for (CPanelUI* above = panel ? panel->GetParent() : nullptr; above; above = above->GetParent()) {
    const wchar_t* loaded = LoadedFileOf(above);
    if (CKivBaseClass::IsBufferEmpty(loaded)) continue;
    if (file && ::_wcsicmp(loaded, file) == 0) return true;
    if (++loadedAbove >= kMaxNestedPanelLoads) return true;
  }
  return false;
}

// ---- the frame panel ----

CFramePanelUI::CFramePanelUI() : m_bLoadSrcFileByInit(false), m_pstrSourceFile(nullptr) {
  m_LocalResourceManager.SetLocalManagerOwner(this);
  m_bLocalNotify = true;
}

// The children have to go in this body: the local manager is a member and is destroyed before the
// base class destructors run.
CFramePanelUI::~CFramePanelUI() {
  // The children may point into the local manager, so they go before it does.
  RemoveAll(true);
  ReleaseBuffer(&m_pstrSourceFile);
}

UINT CFramePanelUI::GetClassID() const { return UICLASSID_FRAMEPANEL; }

// Matches its own ID alone; a caller that wants to accept derived panels too asks GetInterface for
// "FramePanel".
bool CFramePanelUI::IsClassID(UINT id) const { return id == UICLASSID_FRAMEPANEL; }

const wchar_t* CFramePanelUI::GetClass(int level) const { return ClassAtLevel(kFrameClasses, level); }

LPVOID CFramePanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"FramePanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

void CFramePanelUI::SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) {
  // Calls the control's version directly because the managers differ below this panel: the scroll
  // bars take the given resource manager, the children the local one.
  CControlUI::SetManager(paintManager, resourceManager);
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    if (!bar) continue;
    bar->SetParent(this);
    bar->SetManager(paintManager, resourceManager);
  }
  // The manager refuses a parent that would close a cycle and keeps the one it had.
  m_LocalResourceManager.SetParentManager(resourceManager);
  // Comes after the parent link, so the local manager can already reach its parent when the
  // children receive it.
  SetChildManager();
}

void CFramePanelUI::SetChildManager() {
  ForEachChild([this](CControlUI* child) {
    child->SetParent(this);
    child->SetManager(m_pManager, &m_LocalResourceManager);
  });
}

bool CFramePanelUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CFramePanelUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // Parent, notify owner and managers are in place before the control enters the child list.
  control->SetParent(this);
  control->SetNotifyOwner(this);
  control->SetManager(m_pManager, &m_LocalResourceManager);
  return InsertChild(control, index);
}

bool CFramePanelUI::Remove(CControlUI* control, bool destroy) {
  // Worked out beforehand, because the control may no longer exist after the base call. It
  // survives when destroy is false or m_bAutoDestroy is off, and only then may its notify owner be
  // cleared.
  const bool deleted = destroy && m_bAutoDestroy;
  if (!CPanelUI::Remove(control, destroy)) return false;
  if (!deleted) control->SetNotifyOwner(static_cast<CControlUI*>(nullptr));
  return true;
}

bool CFramePanelUI::RemoveAt(int index, bool destroy, bool isFloat) {
  CControlUI* control = GetControlAt(index, isFloat);
  // Goes through Remove so that a surviving control also loses its notify owner.
  return control && Remove(control, destroy);
}

void CFramePanelUI::RemoveAll(bool destroy) {
  // Surviving children must drop this panel as notify owner while the list still leads to them;
  // after the base call it no longer does.
  if (!destroy)
    ForEachChild([](CControlUI* child) { child->SetNotifyOwner(static_cast<CControlUI*>(nullptr)); });
  CPanelUI::RemoveAll(destroy);
}

// Managers are handed out to all children before the first Init, so a child's Init can rely on
// them.
void CFramePanelUI::InitLoadedChildren() {
  SetChildManager();
  ForEachChild([](CControlUI* child) { child->Init(); });
}

bool CFramePanelUI::LoadChildFromBuffer(const wchar_t* text, int length) {
  if (IsBufferEmpty(text) || length == 0) return false;
  CWaitCursor wait;
  // The former children are removed before parsing, so a failed parse does not bring them back.
  // The text must not belong to one of them, since it is read afterwards.
  RemoveAll(true);
  CUIParser parser(m_pManager, &m_LocalResourceManager);
  if (!parser.ParseControlFromBuffer(text, length, this)) return false;
  InitLoadedChildren();
  return true;
}

bool CFramePanelUI::LoadFromSourceFile(bool init) {
  if (IsBufferEmpty(m_pstrSourceFile)) return false;
  CWaitCursor wait;
  CUIParser parser(m_pManager, &m_LocalResourceManager);
  // The order matters: recursion is ruled out before the file is opened, and the layout is parsed
  // only once the document has loaded.
  if (IsPanelLoadRecursive(this, m_pstrSourceFile) || !parser.LoadXmlFromFile(m_pstrSourceFile) ||
      !parser.ParseFrameLayout(this)) {
    // A file that cannot be used is not tried again.
    ReleaseBuffer(&m_pstrSourceFile);
    return false;
  }
  // Without init the children are parsed but not initialised here, and the panel is not marked as
  // initialised.
  if (init) {
    InitLoadedChildren();
    m_bInited = true;
  }
  return true;
}

void CFramePanelUI::DoInit() {
  // A panel that already has children is left as it is, so content added earlier is not doubled.
  if (m_bLoadSrcFileByInit && !IsBufferEmpty(m_pstrSourceFile) && GetControlCount() == 0) {
    // A nonzero answer means the listener took over the loading; the panel then parses nothing and
    // just announces the result. Otherwise it parses the file itself and sends the loaded
    // notification only on success. Unlike LoadFromSourceFile, a failure here keeps the file name.
    if (Notify(UINOTIFY_FRAMEFILE_LOADING, reinterpret_cast<WPARAM>(m_pstrSourceFile), 0)) {
      Notify(UINOTIFY_FRAMEFILE_LOADED, 0, 0);
    } else if (!IsPanelLoadRecursive(this, m_pstrSourceFile)) {
      CUIParser parser(m_pManager, &m_LocalResourceManager);
      if (parser.ParseFrameFromFile(m_pstrSourceFile, this)) {
        SetChildManager();
        Notify(UINOTIFY_FRAMEFILE_LOADED, 0, 0);
      }
    }
  }
  CPanelUI::DoInit();
}

void CFramePanelUI::SetRect(const RECT& rect) { CPanelUI::SetRect(rect); }

void CFramePanelUI::EnableLocalPaint(bool enable) {
  CPanelUI::EnableLocalPaint(enable, nullptr);
  // Read after the base call so that it reflects the new state. Passing null when there is no
  // local DC keeps the manager from measuring text with a handle that is gone.
  CMemDC* local = GetLocalPaintDC();
  m_LocalResourceManager.SetTextMeasureDC(local ? local->GetHDC() : nullptr);
}

bool CFramePanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The lambdas capture nothing and get the panel as an argument, so one static table serves all
  // instances. The rows are tried before the base class.
  static const tagATTRIBUTEROW<CFramePanelUI> kRows[] = {
      {L"src", [](CFramePanelUI& f, const wchar_t* v) { f.SetSourceFile(v); }},
      {L"loadsrcfilebyinit",
       [](CFramePanelUI& f, const wchar_t* v) { f.EnableLoadSourceFileByInit(CKivString::GetBoolValue(v)); }},
      {L"parentresource",
       [](CFramePanelUI& f, const wchar_t* v) { f.EnableParentResource(CKivString::GetBoolValue(v)); }},
      {L"defaultfont",
       [](CFramePanelUI& f, const wchar_t* v) { f.m_LocalResourceManager.SetDefaultFont(v); }},
      {L"disabledfontcolor",
       [](CFramePanelUI& f, const wchar_t* v) {
         f.m_LocalResourceManager.SetDefaultDisabledColor(CKivString::GetColorValue(v));
       }},
      {L"defaultfontcolor",
       [](CFramePanelUI& f, const wchar_t* v) {
         f.m_LocalResourceManager.SetDefaultFontColor(CKivString::GetColorValue(v));
       }},
      {L"defaultlinkfontcolor",
       [](CFramePanelUI& f, const wchar_t* v) {
         f.m_LocalResourceManager.SetDefaultLinkFontColor(CKivString::GetColorValue(v));
       }},
      {L"defaultlinkhoverfontcolor",
       [](CFramePanelUI& f, const wchar_t* v) {
         f.m_LocalResourceManager.SetDefaultLinkHoverFontColor(CKivString::GetColorValue(v));
       }},
      {L"defaultselbkcolor",
       [](CFramePanelUI& f, const wchar_t* v) {
         f.m_LocalResourceManager.SetDefaultSelFontBackColor(CKivString::GetColorValue(v));
       }},
      {L"skinpath", [](CFramePanelUI& f, const wchar_t* v) { f.m_LocalResourceManager.SetSkinPath(v); }},
      {L"resourcepath",
       [](CFramePanelUI& f, const wchar_t* v) { f.m_LocalResourceManager.SetResourcePath(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CPanelUI::SetAttribute(name, value);
}

// ---- the trace panel ----

CTracePanelUI::CTracePanelUI() {
  m_byBorderType = 1;
  m_rcBorderSize = {5, 5, 5, 5};
  // Set although the border colour is still 0: a trace panel starts out with its border on.
  m_bHasBorder = true;
}

UINT CTracePanelUI::GetClassID() const { return UICLASSID_TRACEPANEL; }

bool CTracePanelUI::IsClassID(UINT id) const { return id == UICLASSID_TRACEPANEL; }

const wchar_t* CTracePanelUI::GetClass(int level) const { return ClassAtLevel(kTraceClasses, level); }

LPVOID CTracePanelUI::GetInterface(const wchar_t* name) {
  // Answers to both names, so code looking for a frame panel, such as LoadedFileOf, finds a trace
  // panel as well.
  if (name && (::wcscmp(name, L"TracePanel") == 0 || ::wcscmp(name, L"FramePanel") == 0)) return this;
  return CPanelUI::GetInterface(name);
}

RECT CTracePanelUI::GetMargin() const { return m_rcMargin; }

void CTracePanelUI::SetBorderType(BYTE type) {
  CFramePanelUI::SetBorderType(type);
  UpdatePanelMargin();
}

void CTracePanelUI::SetBorderSize(int left, int top, int right, int bottom) {
  m_rcBorderSize = {left, top, right, bottom};
  // The border needs a colour and at least one nonzero side. Setting sizes while the colour is
  // still 0 therefore turns off the border the constructor switched on.
  m_bHasBorder = m_dwBorderColor != 0 && (left != 0 || top != 0 || right != 0 || bottom != 0);
  UpdatePanelMargin();
}

void CTracePanelUI::SetBorderSize(RECT size) { SetBorderSize(size.left, size.top, size.right, size.bottom); }

void CTracePanelUI::SetBorderSize(int size) { SetBorderSize(size, size, size, size); }

void CTracePanelUI::SetBorderSize(const wchar_t* text) {
  CFramePanelUI::SetBorderSize(text);
  UpdatePanelMargin();
}

// Has to run after each change of border type or size, as the setters here do. With sides of 5,
// type 1 gives margins of 0, type 3 gives 5, and types 0 and 2 give 2 by integer division; another
// type leaves the margins as they were.
void CTracePanelUI::UpdatePanelMargin() {
  RECT margin = m_rcBorderSize;
  switch (m_byBorderType) {
    case 1:
      margin = {0, 0, 0, 0};
      break;
    case 3:
      break;
    case 0:
    case 2:
      margin = {margin.left / 2, margin.top / 2, margin.right / 2, margin.bottom / 2};
      break;
    default:
      return;
  }
  SetMargin(margin);
  SetFloatMargin(margin);
}

void CTracePanelUI::DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc || !IsHasBordor()) return;
  const RECT rc = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  const RECT normal = GetBorderSize();
  const bool anyNormal = normal.left != 0 || normal.top != 0 || normal.right != 0 || normal.bottom != 0;
  int width = 0;
  // A state's own left side when it has one, else the normal left side.
  auto stateWidth = [&](const RECT& own) {
    // Only the left side sets the drawn width. With a hot left side of 0 and a normal one of 5 the
    // width is 5; when all normal sides are 0 as well, nothing is drawn.
    if (own.left != 0) {
      width = own.left;
      return true;
    }
    width = normal.left;
    return anyNormal;
  };
  DWORD color = 0;
  BYTE type = m_byBorderType;
  // The first matching state wins: hot, then pushed, then focused, then normal. A state whose
  // colour is 0 is passed over, but one that has a colour and no usable width ends the painting
  // instead of falling through.
  if ((m_uStatus & UISTATE_HOT) && m_dwHotBorderColor) {
    if (!stateWidth(m_rcHotBorderSize)) return;
    color = m_dwHotBorderColor;
  } else if ((m_uStatus & UISTATE_PUSHED) && m_dwPushedBorderColor) {
    if (!stateWidth(m_rcPushedBorderSize)) return;
    color = m_dwPushedBorderColor;
  } else if (m_bFocused && m_dwFocusBorderColor) {
    if (!stateWidth(m_rcFocusBorderSize)) return;
    color = m_dwFocusBorderColor;
    // A focus border is drawn as type 1 whatever type the panel has.
    type = 1;
  } else if (m_bHasBorder) {
    width = normal.left;
    color = m_dwBorderColor;
  } else {
    return;
  }
  dc->DrawTraceRect(rc, m_rcPaint, width, color, type);
}

}  // namespace KivLib
