/*
 * Builds a scrollable print view: a frame holding one inner panel in which the pages are laid out.
 * The frame owns the settings that pages share, namely the page size and the visibility and height
 * of the header and footer strips. Each page keeps a pointer to its frame and pulls these values
 * from it when it is initialized. Once the frame is initialized, a changed setting is pushed by
 * visiting the pages in the inner panel. A page must therefore be given its owner before it can
 * take anything over.
 */
#include "kivlib/edit/PrintFrameUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// Used twice by the constructor, for the frame's member and for the inner panel, so both start
// with the same layout.
constexpr BYTE kColumnOfPages = UIDYNAPANEL_VERT;
constexpr UINT kDefaultStripHeight = 40;

// "600,800", "600x800": the height starts one character after the width, whatever that is.
SIZE ParsePageSize(const wchar_t* value) {
  SIZE size = {0, 0};
  // An empty text gives {0, 0}. A lone "600" gives {600, 0}, since no height follows.
  if (CKivBaseClass::IsBufferEmpty(value)) return size;
  wchar_t* end = nullptr;
  size.cx = ::wcstol(value, &end, 10);
  // A width that ends the text leaves no separator to step over.
  if (*end != L'\0') size.cy = ::wcstol(end + 1, nullptr, 10);
  return size;
}

BYTE ParseLayoutType(const wchar_t* value) {
  if (CKivBaseClass::IsBufferEmpty(value)) return 0;
  const unsigned long type = ::wcstoul(value, nullptr, 10);
  // Clamped before the narrowing, because a plain cast would wrap: 300 would become 44 instead of
  // 255.
  return type > 255 ? BYTE(255) : BYTE(type);
}

// A header or footer strip as the frame wants it on every page.
void ApplyStrip(CPanelUI& strip, bool visible, UINT height) {
  // The height is set for a hidden strip too, so the strip already has it when it is shown later.
  strip.SetVisible(visible);
  strip.SetFixedHeight(int(height));
}

}  // namespace

// ---- the frame ----

CPrintFrameUI::CPrintFrameUI()
    : m_bPageHeaderVisible(false),
      m_bPageFooterVisible(false),
      m_uPageHeaderHeight(kDefaultStripHeight),
      m_uPageFooterHeight(kDefaultStripHeight),
      m_szPage{0, 0},
      m_byPageLayoutType(kColumnOfPages),
      m_pstrPageBodyTemplate(nullptr),
      m_pstrPageHeaderTemplate(nullptr),
      m_pstrPageFooterTemplate(nullptr),
      m_pstrPageTemplateFile(nullptr),
      m_pPagesPanel(new CDynamicPanelUI) {
  SetType(BYTE(2));
  // The pages keep their fixed size, so the frame centres them and scrolls when they overflow.
  SetFixedItemAlginFlag(UIFIXEDALIGN_CENTER | UIFIXEDALIGN_MIDDLE);
  EnableHorzScrollBar(true);
  EnableVertScrollBar(true);
  // The member was set by the initializer and not through SetPageLayoutType, so the panel has to
  // be told its type here.
  m_pPagesPanel->SetDynaPanelType(m_byPageLayoutType);
  m_pPagesPanel->SetAutoWidth(true);
  m_pPagesPanel->SetAutoHeight(true);
  // The qualified call puts the inner panel directly among the frame's own children; the frame's
  // AddAt is the routing version meant for callers.
  CPanelUI::AddAt(m_pPagesPanel, -1);
}

CPrintFrameUI::~CPrintFrameUI() {
  // Just the text buffers are freed here. The inner panel was handed to the base class as a child.
  ReleaseBuffer(&m_pstrPageBodyTemplate);
  ReleaseBuffer(&m_pstrPageHeaderTemplate);
  ReleaseBuffer(&m_pstrPageFooterTemplate);
  ReleaseBuffer(&m_pstrPageTemplateFile);
}

bool CPrintFrameUI::IsClassID(UINT id) const { return id == UICLASSID_PRINTFRAME; }

UINT CPrintFrameUI::GetClassID() const { return UICLASSID_PRINTFRAME; }

const wchar_t* CPrintFrameUI::GetClass(int level) const {
  // Level 0 is this class, and each further level asks the base with one less, so level 1 gives
  // the base's own name.
  if (level < 0) return nullptr;
  return level == 0 ? L"PrintFrame" : CPanelUI::GetClass(level - 1);
}

LPVOID CPrintFrameUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"PrintFrame") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CPrintFrameUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CPrintFrameUI> kRows[] = {
      {L"pagelayout", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageLayoutType(ParseLayoutType(v)); }},
      {L"pagesize", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageSize(ParsePageSize(v)); }},
      {L"showpageheader",
       [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageHeaderVisible(CKivString::GetBoolValue(v)); }},
      {L"showpagefooter",
       [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageFooterVisible(CKivString::GetBoolValue(v)); }},
      {L"pageheaderheight",
       [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageHeaderHeight(CKivString::GetUintValue(v)); }},
      {L"pagefooterheight",
       [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageFooterHeight(CKivString::GetUintValue(v)); }},
      {L"pagetemplatefile", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageTemplateFile(v); }},
      {L"pageheadertemplate", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageHeaderTemplateName(v); }},
      {L"pagefootertemplate", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageFooterTemplateName(v); }},
      {L"pagebodytemplate", [](CPrintFrameUI& f, const wchar_t* v) { f.SetPageBodyTemplateName(v); }},
  };
  // The frame's own rows are tried first, and a name they do not know goes to the base. Settings
  // applied before initialization are stored and reach the pages through their DoInit.
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

// The gap between pages belongs to the inner panel, where the pages are. The frame's own padding
// would not separate them.
int CPrintFrameUI::GetChildPadding() const { return m_pPagesPanel->GetChildPadding(); }

void CPrintFrameUI::SetChildPadding(int padding) { m_pPagesPanel->SetChildPadding(padding); }

bool CPrintFrameUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CPrintFrameUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // Pages are recognized by interface name and go to the inner panel; other controls become direct
  // children of the frame. The index counts in whichever of the two receives the control, so index
  // 0 means the first page for a page.
  if (!control->GetInterface(L"PrintPage")) return CPanelUI::AddAt(control, index);
  // The owner comes first, so that a page from a layout file finds its frame in its own DoInit.
  control->SetOwner(this);
  control->SetNotifyOwner(this);
  return m_pPagesPanel->AddAt(control, index);
}

CPrintPageUI* CPrintFrameUI::AddBlankPage() { return AddBlankPageAt(-1); }

CPrintPageUI* CPrintFrameUI::AddBlankPageAt(int index) {
  CPrintPageUI* page = new CPrintPageUI;
  if (!m_pPagesPanel->AddAt(page, index)) {
    // A refused page has no parent that could free it, so it is deleted here and the caller gets
    // null.
    delete page;
    return nullptr;
  }
  page->SetOwner(this);
  page->SetNotifyOwner(this);
  return page;
}

// The three removal calls work on the inner panel, so a control that AddAt placed in the frame
// itself is not reached by them.
bool CPrintFrameUI::RemovePage(CControlUI* control) { return m_pPagesPanel->Remove(control, true); }

bool CPrintFrameUI::RemovePageAt(int index) { return m_pPagesPanel->RemoveAt(index, true); }

void CPrintFrameUI::RemovePageAll() { m_pPagesPanel->RemoveAll(true); }

void CPrintFrameUI::SetPageSize(SIZE size) {
  // Negative sides become 0, so {-5, 800} is stored as {0, 800}.
  m_szPage.cx = size.cx < 0 ? 0 : size.cx;
  m_szPage.cy = size.cy < 0 ? 0 : size.cy;
  // Before initialization the value is just stored, and each page reads it in its own DoInit. The
  // strip setters below follow the same rule.
  if (IsInited()) UpdatePageStatus();
}

void CPrintFrameUI::SetPageHeaderVisible(bool visible) {
  m_bPageHeaderVisible = visible;
  if (IsInited()) UpdatePageHeaderStatus();
}

void CPrintFrameUI::SetPageFooterVisible(bool visible) {
  m_bPageFooterVisible = visible;
  if (IsInited()) UpdatePageFooterStatus();
}

void CPrintFrameUI::SetPageHeaderHeight(UINT height) {
  m_uPageHeaderHeight = height;
  if (IsInited()) UpdatePageHeaderStatus();
}

void CPrintFrameUI::SetPageFooterHeight(UINT height) {
  m_uPageFooterHeight = height;
  if (IsInited()) UpdatePageFooterStatus();
}

void CPrintFrameUI::SetPageLayoutType(BYTE type) {
  m_byPageLayoutType = type;
  // Passed on at once, initialized or not, because this setting belongs to the inner panel and not
  // to the single pages.
  m_pPagesPanel->SetDynaPanelType(type);
}

// Calls visit for each page of the inner panel. The counts are read before each pass, so visit
// must not add or remove pages.
template <typename Visit>
void CPrintFrameUI::ForEachPage(Visit visit) {
  // The panel numbers its floating and its laid-out children separately, so each group gets its
  // own pass with indexes starting at 0.
  for (bool isFloat : {false, true}) {
    const int count = isFloat ? m_pPagesPanel->GetFloatControlCount() : m_pPagesPanel->GetLayoutItemCount();
    for (int i = 0; i < count; ++i) {
      CControlUI* child = m_pPagesPanel->GetControlAt(i, isFloat);
      // The interface comes back as an untyped pointer. The cast holds because CPrintPageUI
      // answers this name with its own address; children that are not pages give null and are
      // skipped.
      if (auto* page = child ? static_cast<CPrintPageUI*>(child->GetInterface(L"PrintPage")) : nullptr)
        visit(*page);
    }
  }
}

void CPrintFrameUI::UpdatePageStatus() {
  const SIZE size = m_szPage;
  ForEachPage([size](CPrintPageUI& page) { page.SetFixedSize(size.cx, size.cy); });
  // One layout after the loop is enough, since the pages have their new sizes by then.
  UpdateControlPos(false);
}

void CPrintFrameUI::UpdatePageHeaderStatus() {
  ForEachPage([](CPrintPageUI& page) { page.UpdateHeaderStatus(); });
}

void CPrintFrameUI::UpdatePageFooterStatus() {
  ForEachPage([](CPrintPageUI& page) { page.UpdateFooterStatus(); });
}

// ---- the page ----

CPrintPageUI::CPrintPageUI()
    : m_pBody(new CPanelUI), m_pHeader(new CPanelUI), m_pFooter(new CPanelUI), m_pOwnerFrame(nullptr) {
  SetType(BYTE(2));
  // The order of adding is the order on the page: header, body, footer.
  CPanelUI::Add(m_pHeader);
  CPanelUI::Add(m_pBody);
  CPanelUI::Add(m_pFooter);
}

bool CPrintPageUI::IsClassID(UINT id) const { return id == UICLASSID_PRINTPAGE; }

UINT CPrintPageUI::GetClassID() const { return UICLASSID_PRINTPAGE; }

const wchar_t* CPrintPageUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"PrintPage" : CVertiPanelUI::GetClass(level - 1);
}

LPVOID CPrintPageUI::GetInterface(const wchar_t* name) {
  // The vertical panel's name is answered here as well, because the lookup goes on in CPanelUI and
  // does not ask the class between them.
  if (name && (::wcscmp(name, L"PrintPage") == 0 || ::wcscmp(name, L"VertiPanel") == 0)) return this;
  return CPanelUI::GetInterface(name);
}

void CPrintPageUI::SetOwner(CControlUI* owner) {
  // An owner that is not a print frame, or a null one, leaves the page without a frame, and the
  // update methods then do nothing.
  m_pOwnerFrame = owner ? static_cast<CPrintFrameUI*>(owner->GetInterface(L"PrintFrame")) : nullptr;
}

void CPrintPageUI::DoInit() {
  CPanelUI::DoInit();
  // This is where a page picks up settings made before it was initialized, which works only if
  // SetOwner has already run.
  UpdatePageStatus();
}

void CPrintPageUI::UpdatePageStatus() {
  if (!m_pOwnerFrame) return;
  const SIZE size = m_pOwnerFrame->GetPageSize();
  // The strips follow the size, so one call brings the whole page in line with its frame. Without
  // a frame the page keeps the size it has.
  SetFixedSize(size.cx, size.cy);
  UpdateHeaderStatus();
  UpdateFooterStatus();
}

void CPrintPageUI::UpdateHeaderStatus() {
  // Also called by the frame for each page when the header's visibility or height changes, so it
  // must work without the rest of UpdatePageStatus.
  if (m_pOwnerFrame && m_pHeader)
    ApplyStrip(*m_pHeader, m_pOwnerFrame->IsPageHeaderVisible(), m_pOwnerFrame->GetPageHeaderHeight());
}

void CPrintPageUI::UpdateFooterStatus() {
  if (m_pOwnerFrame && m_pFooter)
    ApplyStrip(*m_pFooter, m_pOwnerFrame->IsPageFooterVisible(), m_pOwnerFrame->GetPageFooterHeight());
}

}  // namespace KivLib
