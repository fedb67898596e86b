// Reading layout documents and building their controls and window attributes. The resource
// groups are read in LayoutParserResources.cpp.
#include "kivlib/core/LayoutParser.h"

#include <cwchar>
#include <memory>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// A node without a name answers false, because _wcsicmp cannot take null. Callers can therefore
// pass a document's root without testing it first.
bool IsNameNoCase(const CMarkupNode& node, const wchar_t* name) {
  const wchar_t* own = node.GetName();
  return own && ::_wcsicmp(own, name) == 0;
}

// Frees a loader's new[] buffer on every path.
struct LoadedBytes {
  BYTE* data = nullptr;
  DWORD size = 0;
  ~LoadedBytes() { delete[] data; }
  // Counts a load as good only with a true result, a pointer and a size above zero. On failure the
  // buffer is freed and set to null at once, so the destructor has nothing left to free twice.
  bool Got(bool loaded) {
    if (loaded && data && size) return true;
    delete[] data;
    data = nullptr;
    size = 0;
    return false;
  }
};

}  // namespace

CUIParser::CUIParser(CPaintManager* paintManager, CResourceManager* resourceManager)
    : m_bSkin(false),
      m_pManager(paintManager),
      m_pResourceManager(resourceManager),
      m_pIncluder(nullptr),
      m_nIncludeDepth(0) {}

// A reader for an included document shares the managers but has its own document and key, so the
// includer's document stays open meanwhile. The includer is only pointed to and must outlive the
// reader. Depth counts the chain: the outer document is 0, its include 1, an include inside that
// 2.
CUIParser::CUIParser(const CUIParser* includer)
    : m_bSkin(false),
      m_pManager(includer->m_pManager),
      m_pResourceManager(includer->m_pResourceManager),
      m_pIncluder(includer),
      m_nIncludeDepth(includer->m_nIncludeDepth + 1) {}

CUIParser::~CUIParser() { m_xml.Release(); }

void CUIParser::SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) {
  m_pManager = paintManager;
  m_pResourceManager = resourceManager;
}

void CUIParser::GetLastErrorMessage(wchar_t* buffer, unsigned long size) const {
  m_xml.GetLastErrorMessage(buffer, size);
}

void CUIParser::GetLastErrorLocation(wchar_t* buffer, unsigned long size) const {
  m_xml.GetLastErrorLocation(buffer, size);
}

// ---- reading a document ----

CKivString CUIParser::FileKey(const wchar_t* file) const {
  // The key identifies a document in the check for circular includes. It uses the resolved path
  // where there is one, otherwise the name as given, and lower case makes "Main.xml" and
  // "main.XML" the same document.
  CKivString key = m_pResourceManager ? m_pResourceManager->GetResourceFilePath(file) : CKivString();
  if (key.IsEmpty()) key = file;
  key.MakeLower();
  return key;
}

bool CUIParser::MayOpen(const CKivString& key) const {
  if (m_nIncludeDepth > kMaxIncludeDepth) return false;
  // Only the chain of open includers is searched, starting above this reader. A document may
  // therefore include another twice side by side, but a including b including a is refused.
  // Documents read from a buffer have an empty key and are passed over; a loop through them ends
  // at the depth limit.
  for (const CUIParser* open = m_pIncluder; open; open = open->m_pIncluder) {
    if (!open->m_strDocumentKey.IsEmpty() && open->m_strDocumentKey == key.GetData()) return false;
  }
  return true;
}

bool CUIParser::LoadXmlFromFile(const wchar_t* file) {
  if (!m_pResourceManager || CKivBaseClass::IsBufferEmpty(file)) return false;
  m_xml.Release();
  // Stored for the readers of this document's own includes, which compare against it through
  // m_pIncluder.
  m_strDocumentKey = FileKey(file);
  LoadedBytes bytes;
  if (!m_pResourceManager->LoadResourceBytes(file, CResourceManager::ByteOrder::Layout, bytes.data,
                                             bytes.size))
    return false;
  return m_xml.LoadFromMemBuffer(bytes.data, bytes.size, 0);
}

bool CUIParser::LoadXmlFromBuffer(unsigned char* bytes, const unsigned long& size, int encoding) {
  if (!m_pResourceManager || !bytes || size == 0) return false;
  m_xml.Release();
  // A buffer has no name to compare. Keeping the key of an earlier document would make MayOpen
  // refuse includes that are not circular.
  m_strDocumentKey.Empty();
  return m_xml.LoadFromMemBuffer(bytes, size, encoding);
}

bool CUIParser::LoadXmlFromDLL(const wchar_t* name, const wchar_t* type) {
  if (!m_pResourceManager || CKivBaseClass::IsBufferEmpty(name) || CKivBaseClass::IsBufferEmpty(type))
    return false;
  m_xml.Release();
  // Name "MAIN" with type "XML" becomes "dll:main|xml"; the prefix keeps such keys apart from file
  // keys. LoadXmlFromInclude builds the same text for its check, so the two must change together.
  m_strDocumentKey = CKivString(L"dll:") + name + L"|" + type;
  m_strDocumentKey.MakeLower();
  LoadedBytes bytes;
  if (!bytes.Got(m_pResourceManager->LoadFileFromDLL(name, type, bytes.data, bytes.size))) return false;
  return m_xml.LoadFromMemBuffer(bytes.data, bytes.size, 0);
}

bool CUIParser::LoadXmlFromInclude(CMarkupNode* include) {
  if (!include || !include->IsValid() || !m_pResourceManager) return false;
  const wchar_t* typeText = include->GetAttributeValue(L"type");
  // Types 1 and 2 read the file in "src", type 3 the resource in "resname" and "restype", and the
  // rest are refused, including text that is no number, which wcstol turns into 0.
  int type = 0;
  if (!CKivBaseClass::IsBufferEmpty(typeText)) {
    type = int(::wcstol(typeText, nullptr, 10));
  } else {
    CResourceManager* parent = m_pResourceManager->GetParentManager();
    const bool hasDll = m_pResourceManager->GetResourceDll() ||
                        (parent && m_pResourceManager->IsParentResourceEnabled() && parent->GetResourceDll());
    // The default depends on the managers and not on the attributes present: where a resource DLL
    // is in use, an include that has only "src" must state its type.
    type = hasDll ? 3 : 1;
  }
  if (type == 1 || type == 2) {
    const wchar_t* src = include->GetAttributeValue(L"src");
    // MayOpen comes before the load, so a circular include ends without reading the file again.
    return !CKivBaseClass::IsBufferEmpty(src) && MayOpen(FileKey(src)) && LoadXmlFromFile(src);
  }
  if (type != 3) return false;
  const wchar_t* name = include->GetAttributeValue(L"resname");
  const wchar_t* resType = include->GetAttributeValue(L"restype");
  if (CKivBaseClass::IsBufferEmpty(name) || CKivBaseClass::IsBufferEmpty(resType)) return false;
  CKivString key = CKivString(L"dll:") + name + L"|" + resType;
  key.MakeLower();
  return MayOpen(key) && LoadXmlFromDLL(name, resType);
}

// The root belongs to the reader's document, which is why callers create the reader and keep it
// while they walk the children. A document that loads but has another root gives the same invalid
// node as a failed load.
CMarkupNode CUIParser::OpenIncludedRoot(CUIParser& reader, CMarkupNode* include) const {
  if (!reader.LoadXmlFromInclude(include)) return CMarkupNode();
  CMarkupNode root = reader.m_xml.GetRoot();
  return root.IsName(L"Include") ? root : CMarkupNode();
}

CMarkupNode CUIParser::FindTopLevel(const wchar_t* name) {
  // Looks at the root and its siblings only. A Window inside a VerOzo root is not found here;
  // ParseAppLayout reaches that one.
  for (CMarkupNode node = m_xml.GetRoot(); node.IsValid(); node = node.GetSibling()) {
    if (node.IsName(name)) return node;
  }
  return CMarkupNode();
}

void CUIParser::ShowWrongRoot(const wchar_t* text) {
  // Without an owner of its own the box still stops this program's windows, and no other's.
  const HWND owner = BoxOwner();
  ShowSystemMessageBox(owner, text, nullptr, owner ? MB_OK : MB_OK | MB_TASKMODAL);
}

HWND CUIParser::BoxOwner() const {
  CKivWnd* window = m_pManager ? m_pManager->GetOwner() : nullptr;
  const HWND own = window ? window->GetHWND() : nullptr;
  // The handle may belong to a window that is already destroyed, and such a handle is no use as an
  // owner.
  if (!own || !::IsWindow(own)) return nullptr;
  HWND top = own;
  // Climbs out of nested child windows to the first one without WS_CHILD, and stops early where
  // GetParent finds nothing.
  while (::GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) {
    const HWND parent = ::GetParent(top);
    if (!parent) break;
    top = parent;
  }
  // A window still being made (a pop-up's layout loads while it is created) is not what the
  // user sees: the box goes to the nearest shown window that owns it. One of another program
  // (the desktop's, for an embedded window) is refused by the box itself.
  for (HWND shown = top; shown; shown = ::GetWindow(shown, GW_OWNER))
    if (::IsWindowVisible(shown)) return shown;
  // No window in the owner chain is visible, so the top-level one serves even though it is hidden.
  return top;
}

// ---- application and window layouts ----

CControlUI* CUIParser::ParseFromFile(const wchar_t* file) {
  return LoadXmlFromFile(file) ? ParseAppLayout() : nullptr;
}

CControlUI* CUIParser::ParseFromDLL(const wchar_t* name, const wchar_t* type) {
  return LoadXmlFromDLL(name, type) ? ParseAppLayout() : nullptr;
}

CControlUI* CUIParser::ParseFromBuffer(unsigned char* bytes, const unsigned long& size, int encoding) {
  return LoadXmlFromBuffer(bytes, size, encoding) ? ParseAppLayout() : nullptr;
}

CControlUI* CUIParser::ParseAppLayout() {
  if (!m_pManager || !m_xml.IsValid()) return nullptr;
  CMarkupNode root = m_xml.GetRoot();
  if (!root.IsValid()) return nullptr;
  if (!IsNameNoCase(root, L"VerOzo")) {
    ShowWrongRoot(L"目前仅支持以VEROZO为界面根节点的配置！");
    return nullptr;
  }
  bool resourcesRead = false;
  CControlUI* rootControl = nullptr;
  // Children are handled in document order, so Resources should stand before Window if its
  // controls need them. Only the first Resources is read. A Window that yields no control does not
  // end the search, and the next Window gets its turn.
  for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling()) {
    if (child.IsName(L"Resources")) {
      if (!resourcesRead) ParseResources(&child);
      resourcesRead = true;
    } else if (child.IsName(L"Window") && !rootControl) {
      rootControl = ParseWindowLayout(&child);
    }
  }
  return rootControl;
}

CControlUI* CUIParser::ParseWindowLayout() {
  CMarkupNode window = FindTopLevel(L"Window");
  return window.IsValid() ? ParseWindowLayout(&window) : nullptr;
}

CControlUI* CUIParser::ParseWindowLayout(CMarkupNode* window) {
  if (!window || !window->IsName(L"Window")) return nullptr;
  // The default style goes first, so that the attributes read next can override it.
  if (m_pManager && m_pManager->GetOwner()) m_pManager->GetOwner()->SetWindowStyle(nullptr, nullptr);
  // The result is ignored: without an owner window there is nothing to set, but the controls can
  // still be built.
  ParseWindowAttributes(window);
  CMarkupNode first = window->GetChild();
  // Only the first child becomes the root control and later ones are not read. An Include in that
  // place gives null, because its controls need a parent to go into.
  return first.IsValid() ? ParseClientLayout(&first, nullptr) : nullptr;
}

bool CUIParser::ParseWindowAttributes() {
  if (!m_pManager) return false;
  CMarkupNode window = FindTopLevel(L"Window");
  return window.IsValid() && ParseWindowAttributes(&window);
}

bool CUIParser::ParseWindowAttributes(CMarkupNode* window) {
  if (!m_pManager || !window || !window->IsValid()) return false;
  CKivWnd* owner = m_pManager->GetOwner();
  if (!owner) return false;
  for (int i = 0; i < window->GetAttributeCount(); ++i) {
    owner->SetAttribute(window->GetAttributeName(i), window->GetAttributeValue(i));
  }
  return true;
}

// Builds the controls of the top-level Window without touching the owner window's style or
// attributes.
CControlUI* CUIParser::ParseClientLayout() {
  CMarkupNode window = FindTopLevel(L"Window");
  if (!window.IsValid()) return nullptr;
  CMarkupNode first = window.GetChild();
  return first.IsValid() ? ParseClientLayout(&first, nullptr) : nullptr;
}

bool CUIParser::ParseClientLayout(CPanelUI* panel) {
  if (!m_pManager || !panel || !m_xml.IsValid()) return false;
  // A fragment may have several top-level elements, and each goes into the panel. The answer is
  // true even if some of them gave no control.
  for (CMarkupNode node = m_xml.GetRoot(); node.IsValid(); node = node.GetSibling()) {
    ParseClientLayout(&node, panel);
  }
  return true;
}

bool CUIParser::ParseControlFromBuffer(const wchar_t* text, int length, CPanelUI* panel) {
  if (!text) return false;
  // A negative length means the text ends with a null character.
  if (length < 0) length = int(::wcslen(text));
  if (length <= 0 || !m_pResourceManager) return false;
  m_xml.Release();
  m_strDocumentKey.Empty();
  // The loader counts bytes, not characters: with the two-byte wchar_t of Windows, 10 characters
  // are 20 bytes.
  const unsigned long size = static_cast<unsigned long>(length) * sizeof(wchar_t);
  if (!m_xml.LoadFromMemBuffer(reinterpret_cast<unsigned char*>(const_cast<wchar_t*>(text)), size, 1))
    return false;
  return ParseClientLayout(panel);
}

// The control is in its parent before anything else happens to it, and its children are complete
// before its own style and attributes apply.
CControlUI* CUIParser::ParseClientLayout(CMarkupNode* element, CControlUI* parent) {
  if (!element || !element->IsValid()) return nullptr;
  if (element->IsName(L"Include")) {
    if (!parent) return nullptr;
    // The included children go straight into the parent and are read by the new reader, so that
    // their own includes are checked against the longer chain. An Include can bring in no controls
    // or many, so null is the answer here even when it succeeds.
    CUIParser reader(this);
    CMarkupNode root = OpenIncludedRoot(reader, element);
    if (!root.IsValid()) return nullptr;
    for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling()) {
      reader.ParseClientLayout(&child, parent);
    }
    return nullptr;
  }
  if (!m_pResourceManager) return nullptr;
  CControlUI* control = m_pResourceManager->CreateControlUI(element->GetName());
  // With no control for this element its whole subtree is skipped, while the caller goes on with
  // the next sibling.
  if (!control) return nullptr;
  if (parent) {
    auto* panel = static_cast<IPanelUI*>(parent->GetInterface(L"IPanel"));
    // A parent that is no panel, or that refuses the control, ends the work before any child is
    // read. The control belongs to nobody then and is released here.
    if (!panel || !panel->Add(control)) {
      if (!control->ReleaseControlUI()) delete control;
      return nullptr;
    }
  }
  if (element->HasChildren()) {
    for (CMarkupNode child = element->GetChild(); child.IsValid(); child = child.GetSibling()) {
      // The result can be ignored because the child adds itself to the control, or is released if
      // it is refused.
      ParseClientLayout(&child, control);
    }
  } else if (!control->IsType(0) && element->HasAttributes()) {
    // Reached only by an element without children, so "includefile" has no effect on one that has
    // its content inline.
    _ParseClientFromInclude(element, control);
  }
  if (m_pManager) {
    // The managers are set only while the style and attributes are applied and are taken away
    // again below. The finished control has none, so whoever places it must set them. Without a
    // paint manager the attributes are still saved, but no default style is.
    control->SetManager(m_pManager, m_pResourceManager);
    control->SaveControlStyle(nullptr, nullptr);
  }
  for (int i = 0; i < element->GetAttributeCount(); ++i) {
    control->SaveAttribute(element->GetAttributeName(i), element->GetAttributeValue(i));
  }
  if (m_pManager) control->SetManager(nullptr, nullptr);
  return control;
}

bool CUIParser::_ParseClientFromInclude(CMarkupNode* element, CControlUI* control) {
  const wchar_t* file = element ? element->GetAttributeValue(L"includefile") : nullptr;
  if (CKivBaseClass::IsBufferEmpty(file) || !control) return false;
  CUIParser reader(this);
  // The new reader has to make this check, because MayOpen starts at the includer. Asked of this
  // parser it would skip the current document, and a file could then include itself once more.
  if (!reader.MayOpen(reader.FileKey(file)) || !reader.LoadXmlFromFile(file)) return false;
  CMarkupNode root = reader.m_xml.GetRoot();
  if (!root.IsName(L"Include")) return false;
  for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling()) {
    reader.ParseClientLayout(&child, control);
  }
  return true;
}

// ---- frame files and included fragments ----

bool CUIParser::ParseFrameFromFile(const wchar_t* file, CPanelUI* panel) {
  return LoadXmlFromFile(file) && ParseFrameLayout(panel);
}

bool CUIParser::ParseControlFromIncludeFile(const wchar_t* file, CPanelUI* panel) {
  return LoadXmlFromFile(file) && ParseIncludeControlLayout(panel);
}

bool CUIParser::ParseFrameLayout(CPanelUI* panel) {
  if (!m_pManager || !panel || !m_xml.IsValid()) return false;
  CMarkupNode root = m_xml.GetRoot();
  if (!IsNameNoCase(root, L"KivFrame")) {
    ShowWrongRoot(L"目前仅支持以KIVFRAME为根节点的框架配置文件！");
    return false;
  }
  // Only the first Resources and the first FramePanel count; repeated ones match neither branch
  // and are passed over. The result is true even for a frame file that has no FramePanel.
  bool resourcesRead = false, frameRead = false;
  for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling()) {
    if (!resourcesRead && IsNameNoCase(child, L"Resources")) {
      resourcesRead = true;
      ParseResources(&child);
    } else if (!frameRead && IsNameNoCase(child, L"FramePanel")) {
      frameRead = true;
      ParseFrameClientLayout(&child, panel);
    }
  }
  return true;
}

bool CUIParser::ParseFrameClientLayout(CMarkupNode* framePanel, CPanelUI* panel) {
  if (!framePanel || !framePanel->IsValid() || !panel) return false;
  for (CMarkupNode child = framePanel->GetChild(); child.IsValid(); child = child.GetSibling()) {
    ParseClientLayout(&child, panel);
  }
  for (int i = 0; i < framePanel->GetAttributeCount(); ++i) {
    const wchar_t* name = framePanel->GetAttributeName(i);
    // These four stay with the FramePanel element: taking over its id or name would change how the
    // caller's own panel is found. The comparison is exact, so another letter case is not skipped.
    if (::wcscmp(name, L"id") == 0 || ::wcscmp(name, L"name") == 0 || ::wcscmp(name, L"src") == 0 ||
        ::wcscmp(name, L"loadsrcfilebyinit") == 0)
      continue;
    panel->SaveAttribute(name, framePanel->GetAttributeValue(i));
  }
  return true;
}

// Unlike ParseFrameLayout, this gives Resources and FramePanel no special treatment: each child of
// the root is read as a control or an Include, under either root name.
bool CUIParser::ParseIncludeControlLayout(CPanelUI* panel) {
  if (!m_pManager || !panel || !m_xml.IsValid()) return false;
  CMarkupNode root = m_xml.GetRoot();
  if (!IsNameNoCase(root, L"Include") && !IsNameNoCase(root, L"KivFrame")) {
    ShowWrongRoot(L"目前仅支持以Include或kivframe为根节点的界面配置包含文件！");
    return false;
  }
  for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling()) {
    ParseClientLayout(&child, panel);
  }
  return true;
}

// ---- skins ----

bool CUIParser::LoadSkinFromFile(const wchar_t* file) {
  return m_pManager && LoadXmlFromFile(file) && LoadSkin();
}

bool CUIParser::LoadSkin() {
  if (!m_pManager) return false;
  m_bSkin = true;
  if (!m_xml.IsValid()) return false;
  CMarkupNode root = m_xml.GetRoot();
  if (!root.IsValid()) return false;
  _ParseSkin(&root);
  return true;
}

bool CUIParser::_ParseSkin(CMarkupNode* node) {
  if (!node || !node->IsValid() || !m_pManager) return false;
  for (CMarkupNode child = node->GetChild(); child.IsValid(); child = child.GetSibling()) {
    bool resourceGroup = false;
    for (const wchar_t* group : {L"Images", L"Fonts", L"Styles", L"Menus", L"Templates", L"Params"}) {
      resourceGroup = resourceGroup || child.IsName(group);
    }
    // A resource group is passed over with everything below it, so nothing inside it can restyle a
    // control.
    if (resourceGroup) continue;
    if (child.IsName(L"Include")) {
      CUIParser reader(this);
      CMarkupNode root = OpenIncludedRoot(reader, &child);
      // The included document is walked by its own reader, which keeps the include chain right for
      // deeper ones.
      if (root.IsValid()) reader._ParseSkin(&root);
      continue;
    }
    // Goes down first, whether or not this element is marked itself: a plain panel may contain
    // marked children. Inner elements are therefore applied before the ones around them.
    _ParseSkin(&child);
    if (!child.HasAttributes() || ::wcscmp(child.GetAttributeValue(L"skin"), L"true") != 0 ||
        !child.HasAttribute(L"id"))
      continue;
    // A skin makes no controls, it only restyles existing ones. An id that is not found is
    // skipped, so one skin can serve windows that have only some of its controls.
    CControlUI* control = m_pManager->FindControlFromIDHash(child.GetAttributeValue(L"id"));
    if (!control) continue;
    // The style is reset before the attributes are set, for otherwise it would overwrite the
    // values the skin has just given.
    control->SetControlStyle(nullptr, nullptr);
    for (int i = 0; i < child.GetAttributeCount(); ++i) {
      control->SetAttribute(child.GetAttributeName(i), child.GetAttributeValue(i));
    }
  }
  return true;
}

}  // namespace KivLib
