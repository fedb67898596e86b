/*
 * Keeps descriptions of controls as trees in memory, where they can be filled from markup or by
 * calls, edited, copied and freed; no control is made here. Loading clears the old content, sends
 * the element's attributes through SetProperty, which sorts them into fields or name/value pairs,
 * and then turns the child elements into nodes. Templates and nodes hold their children in the
 * same kind of pointer array and share the helpers for it, so adding and removing follow one set
 * of rules. Ownership goes with the array: a node it accepts is freed with it, while a refused or
 * detached node is the caller's.
 */
#include "kivlib/core/KivTemplate.h"

#include <cwchar>
#include <new>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/NameValuePairs.h"
#include "kivlib/core/TemplateTree.h"

namespace KivLib {

namespace {

// The top-level list of a template and the child list of a node behave alike.
using Nodes = XOWNEDNODES<CControlTemplate>;

// The array owns the node only once Add has accepted it, so a refused node is deleted here. Null
// therefore stands for an empty class name, lack of memory or a refusal, and leaves the caller
// nothing to free.
CControlTemplate* AppendNewNode(CKivPtrArray& nodes, const wchar_t* className, CControlTemplate* parent) {
  if (CKivBaseClass::IsBufferEmpty(className)) return nullptr;
  auto* node = new (std::nothrow) CControlTemplate(className, parent);
  if (node && nodes.Add(node)) return node;
  delete node;
  return nullptr;
}

// A node that is not in this list is neither removed nor deleted, whatever deleteNode says. With
// deleteNode false the detached node passes to the caller, its parent pointer unchanged.
bool RemoveNode(CKivPtrArray& nodes, CControlTemplate* node, bool deleteNode) {
  const int index = Nodes::IndexOf(nodes, node);
  if (index < 0) return false;
  nodes.Remove(index);
  if (deleteNode) delete node;
  return true;
}

// Nodes read from a document have no parent.
template <typename Owner>
unsigned int ReadNodes(CMarkupNode& element, Owner& owner) {
  // The owner can be a template or a single node, which lets LoadTemplate and _ParseTempl share
  // one walk. The factory only supplies a bare node named after the element.
  return ReadTemplateTree<CControlTemplate>(element, owner, [](CMarkupNode& child) {
    return new (std::nothrow) CControlTemplate(child.GetName(), nullptr);
  });
}

}  // namespace

// ---- CControlTemplate ----

CControlTemplate::CControlTemplate(const wchar_t* className, CControlTemplate* parent)
    : m_pstrClassName(nullptr), m_pParent(parent) {
  SetTextBuffer(&m_pstrClassName, className);
}

CControlTemplate::~CControlTemplate() {
  // Deleting a child runs this same destructor, so a whole subtree goes with its top node. A node
  // that still sits in a list must be taken out before it is deleted, or the list keeps a dead
  // pointer.
  RemoveAll(true);
  RemoveAllProperty();
  ReleaseBuffer(&m_pstrClassName);
}

bool CControlTemplate::SetProperty(const wchar_t* name, const wchar_t* value) {
  // With width=10 stored, setting 20 keeps the pair at its index and an empty value removes it. A
  // second empty value then finds no pair and appends one with an empty value.
  const int index = FindNameValue(m_aProperties, name);
  if (index < 0) return AppendNameValue(m_aProperties, name, value);
  tagUINAMEVALUE* pair = NameValueAt(m_aProperties, index);
  if (IsBufferEmpty(value)) {
    m_aProperties.Remove(index);
    FreeNameValue(pair);
  } else if (value != pair->value) {
    // The test before this compares addresses, not text: a caller may pass back the pair's own
    // buffer, taken from GetPropertyItem, and that buffer must not be the source of its own
    // replacement.
    SetTextBuffer(&pair->value, value);
  }
  return true;
}

int CControlTemplate::GetPropertyCount() const { return m_aProperties.GetSize(); }

tagUINAMEVALUE* CControlTemplate::GetPropertyItem(int index) const {
  return NameValueAt(m_aProperties, index);
}

void CControlTemplate::RemoveAllProperty() { FreeAllNameValues(m_aProperties); }

bool CControlTemplate::IsClass(const wchar_t* className) const {
  if (IsBufferEmpty(m_pstrClassName) || !className) return false;
  return _wcsicmp(m_pstrClassName, className) == 0;
}

bool CControlTemplate::Add(CControlTemplate* child) {
  // The child's parent pointer is not touched; only the overload that takes a class name sets it.
  // A refused child stays with the caller, which is why CloneTemplate deletes it.
  return Nodes::Insert(m_aChildren, child, GetChildCount());
}

bool CControlTemplate::AddAt(CControlTemplate* child, int index) {
  return Nodes::Insert(m_aChildren, child, index);
}

CControlTemplate* CControlTemplate::Add(const wchar_t* className) {
  return AppendNewNode(m_aChildren, className, this);
}

bool CControlTemplate::Remove(CControlTemplate* child, bool deleteChild) {
  return RemoveNode(m_aChildren, child, deleteChild);
}

void CControlTemplate::RemoveAll(bool deleteChildren) { Nodes::RemoveAll(m_aChildren, deleteChildren); }

int CControlTemplate::GetChildCount() const { return m_aChildren.GetSize(); }

int CControlTemplate::GetChildTemplateIndex(CControlTemplate* child) const {
  return Nodes::IndexOf(m_aChildren, child);
}

CControlTemplate* CControlTemplate::GetChildTemplate(int index) const {
  return Nodes::At(m_aChildren, index);
}

CControlTemplate* CControlTemplate::CloneTemplate() const {
  auto* copy = new (std::nothrow) CControlTemplate(m_pstrClassName, m_pParent);
  if (!copy) return nullptr;
  for (int i = 0; i < GetPropertyCount(); ++i) {
    const tagUINAMEVALUE* pair = GetPropertyItem(i);
    // SetProperty would append an empty pair for a name the copy does not have yet, so the test
    // has to be made here.
    if (!IsBufferEmpty(pair->value)) copy->SetProperty(pair->name, pair->value);
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    CControlTemplate* child = GetChildTemplate(i)->CloneTemplate();
    // A child that could not be copied is left out and the loop goes on, so a copy made when
    // memory is short can have fewer nodes than the original.
    if (!child) continue;
    // A copied child that pointed at this node belongs to the copy, not to the original.
    if (child->m_pParent == this) child->m_pParent = copy;
    if (!copy->Add(child)) delete child;
  }
  return copy;
}

// ---- CKivTemplate ----

CKivTemplate::CKivTemplate()
    : m_pstrName(nullptr),
      m_pstrFile(nullptr),
      m_pstrHook(nullptr),
      m_bLazyLoad(true),
      m_bLoaded(false),
      m_bSkin(false),
      m_dwType(0) {}

CKivTemplate::~CKivTemplate() {
  RemoveAll(true);
  RemoveAllProperty();
  ReleaseBuffer(&m_pstrName);
  ReleaseBuffer(&m_pstrFile);
  ReleaseBuffer(&m_pstrHook);
}

bool CKivTemplate::SetProperty(const wchar_t* name, const wchar_t* value) {
  using Row = tagATTRIBUTEROW<CKivTemplate>;
  // The lambdas capture nothing and get the template as an argument, so one static table serves
  // all instances.
  static const Row kRows[] = {
      {L"name", [](CKivTemplate& t, const wchar_t* v) { t.SetName(v); }},
      {L"file", [](CKivTemplate& t, const wchar_t* v) { SetTextBuffer(&t.m_pstrFile, v); }},
      {L"hook", [](CKivTemplate& t, const wchar_t* v) { SetTextBuffer(&t.m_pstrHook, v); }},
      {L"skin", [](CKivTemplate& t, const wchar_t* v) { t.m_bSkin = IsTextEqual(v, L"true"); }},
      {L"lazyload", [](CKivTemplate& t, const wchar_t* v) { t.m_bLazyLoad = IsTextEqual(v, L"true"); }},
      {L"type",
       [](CKivTemplate& t, const wchar_t* v) {
         static const struct {
           const wchar_t* text;
           unsigned long type;
         } kTypes[] = {{L"control", 1}, {L"dialog", 2}, {L"menu", 3}, {L"window", 5}};
         // Starting from 0 means an unmatched text also wipes an earlier type: after "menu" (3),
         // an unknown word leaves 0 and SetProperty answers false.
         t.m_dwType = 0;
         for (const auto& type : kTypes) {
           if (IsTextEqual(v, type.text)) t.m_dwType = type.type;
         }
       }},
  };
  if (IsBufferEmpty(name)) return false;
  // Unlike in CControlTemplate, no pair of the same name is looked for. Setting an unlisted name
  // twice stores two pairs, and a lookup by name finds the first.
  if (!ApplyAttributeRow(kRows, *this, name, value)) return AppendNameValue(m_aProperties, name, value);
  // A type no template knows leaves the template without one, and is refused.
  return wcscmp(name, L"type") != 0 || m_dwType != 0;
}

int CKivTemplate::GetPropertyCount() const { return m_aProperties.GetSize(); }

const wchar_t* CKivTemplate::GetPropertyValue(const wchar_t* name) const {
  return ValueAt(m_aProperties, FindNameValue(m_aProperties, name));
}

const wchar_t* CKivTemplate::GetPropertyName(int index) const { return NameAt(m_aProperties, index); }

const wchar_t* CKivTemplate::GetPropertyValue(int index) const { return ValueAt(m_aProperties, index); }

void CKivTemplate::RemoveAllProperty() { FreeAllNameValues(m_aProperties); }

void CKivTemplate::SetName(const wchar_t* name) {
  // Compares addresses, so SetName(GetName()) leaves the buffer alone.
  if (name != m_pstrName) SetTextBuffer(&m_pstrName, name);
}

const wchar_t* CKivTemplate::GetName() const { return m_pstrName; }

bool CKivTemplate::IsName(const wchar_t* name) const {
  return !IsBufferEmpty(name) && !IsBufferEmpty(m_pstrName) && wcscmp(m_pstrName, name) == 0;
}

const wchar_t* CKivTemplate::GetHook() const { return m_pstrHook; }

bool CKivTemplate::IsLazyLoad() const { return m_bLazyLoad; }

bool CKivTemplate::IsLoaded() const { return m_bLoaded; }

bool CKivTemplate::IsSkined() const { return m_bSkin; }

// The type is a plain number, not a set of bits: a menu holds 3 and answers false for 1 and for 2.
bool CKivTemplate::IsType(unsigned long type) const { return m_dwType == type; }

bool CKivTemplate::Add(CControlTemplate* node) {
  return Nodes::Insert(m_aNodes, node, GetSubTemplateCount());
}

bool CKivTemplate::AddAt(CControlTemplate* node, int index) { return Nodes::Insert(m_aNodes, node, index); }

CControlTemplate* CKivTemplate::Add(const wchar_t* className) {
  return AppendNewNode(m_aNodes, className, nullptr);
}

bool CKivTemplate::Remove(CControlTemplate* node, bool deleteNode) {
  return RemoveNode(m_aNodes, node, deleteNode);
}

void CKivTemplate::RemoveAll(bool deleteNodes) {
  Nodes::RemoveAll(m_aNodes, deleteNodes);
  m_bLoaded = false;
}

int CKivTemplate::GetSubTemplateCount() const { return m_aNodes.GetSize(); }

int CKivTemplate::GetControlTemplateIndex(CControlTemplate* node) const {
  return Nodes::IndexOf(m_aNodes, node);
}

CControlTemplate* CKivTemplate::GetControlTemplate(int index) const { return Nodes::At(m_aNodes, index); }

bool CKivTemplate::LoadTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode root = markup.GetRoot();
  // Everything that can fail is tested before the other overload runs, because that one starts by
  // deleting the current nodes.
  if (!root.IsName(L"Templ")) return false;
  return LoadTemplate(&root);
}

bool CKivTemplate::LoadTemplate(CMarkupNode* node) {
  if (!node || !node->IsValid()) return false;
  RemoveAll(true);
  RemoveAllProperty();
  const int count = node->GetAttributeCount();
  // The result is ignored, so an unknown type does not stop the load. Fields are not reset first:
  // an element without "type" keeps the type of the previous load.
  for (int i = 0; i < count; ++i) SetProperty(node->GetAttributeName(i), node->GetAttributeValue(i));
  ReadNodes(*node, *this);
  // Has to come after RemoveAll, which clears the flag. An element without children counts as
  // loaded too.
  m_bLoaded = true;
  return true;
}

unsigned int CKivTemplate::_ParseTempl(CMarkupNode* element, CControlTemplate* node) {
  return element && node ? ReadNodes(*element, *node) : 0;
}

CKivTemplate* CKivTemplate::CloneTemplate() const {
  // The copy starts with the constructor's defaults, so IsLoaded is false for it even when it has
  // nodes.
  auto* copy = new (std::nothrow) CKivTemplate;
  if (!copy) return nullptr;
  for (int i = 0; i < GetSubTemplateCount(); ++i) {
    CControlTemplate* node = GetControlTemplate(i)->CloneTemplate();
    if (node && !copy->Add(node)) delete node;
  }
  return copy;
}

// Works only for a template made with new, as CloneTemplate does; the pointer is dead afterwards.
void CKivTemplate::ReleaseTemplate() { delete this; }

bool CKivTemplate::IsWindowLayoutTemplate() const {
  // This test also guarantees that node 0 exists for the lines below, and CreateWindowLayout
  // relies on the child count in the same way.
  if (GetSubTemplateCount() != 1) return false;
  const CControlTemplate* window = GetControlTemplate(0);
  return window->IsClass(L"Window") && window->GetChildCount() == 1;
}

}  // namespace KivLib
