// Layout templates: named trees of control descriptions kept in memory, from which the same
// controls can be made again and again (list items, tooltip or menu content, a dialog's layout).
// A CKivTemplate is read from a "Templ" element; each CControlTemplate is one node of its tree.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CMarkupNode;
class CControlUI;
class CPanelUI;
class CPaintManager;
class CResourceManager;

// One control description: the element name of the control to make, its attributes in
// document order and its child nodes. Owns its children (whole subtrees) and its pairs.
class CControlTemplate : public CKivBaseClass {
 public:
  // The parent is not owned; nodes read from a document have none.
  CControlTemplate(const wchar_t* className, CControlTemplate* parent);
  CControlTemplate(const CControlTemplate&) = delete;
  CControlTemplate& operator=(const CControlTemplate&) = delete;
  ~CControlTemplate();

  // A non-empty value replaces the value of the pair of that name and an empty one removes the
  // pair; a new name is appended, even with an empty value.
  bool SetProperty(const wchar_t* name, const wchar_t* value);
  int GetPropertyCount() const;
  tagUINAMEVALUE* GetPropertyItem(int index) const;
  void RemoveAllProperty();

  // In any letter case; never true for a node without a class name.
  bool IsClass(const wchar_t* className) const;

  // The node takes the child over.
  bool Add(CControlTemplate* child);
  bool AddAt(CControlTemplate* child, int index);
  // A new child whose parent is this node.
  CControlTemplate* Add(const wchar_t* className);
  bool Remove(CControlTemplate* child, bool deleteChild);
  void RemoveAll(bool deleteChildren);
  int GetChildCount() const;
  int GetChildTemplateIndex(CControlTemplate* child) const;
  CControlTemplate* GetChildTemplate(int index) const;

  // A deep copy with the same parent; pairs with empty values are not copied.
  CControlTemplate* CloneTemplate() const;

  // Makes the node's control with its style, attributes and children, the managers left set. The
  // parent member is set first, but the caller adds the control to the parent. Named controls
  // are appended to the list when one is given.
  CControlUI* CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager,
                              CPanelUI* parent, CKivPtrArray* namedControls);

 private:
  wchar_t* m_pstrClassName;
  CControlTemplate* m_pParent;
  CKivPtrArray m_aChildren;
  CKivPtrArray m_aProperties;
};

// A named template. Its type says what it describes: 1 control, 2 dialog, 3 menu, 5 window.
class CKivTemplate : public CKivBaseClass {
 public:
  CKivTemplate();
  CKivTemplate(const CKivTemplate&) = delete;
  CKivTemplate& operator=(const CKivTemplate&) = delete;
  ~CKivTemplate();

  // "name", "file", "hook", "skin", "lazyload" and "type" set the template's own fields (the two
  // flags only for exactly "true"); any other attribute is kept as a property. False for a type
  // outside the four names, which sets type 0.
  bool SetProperty(const wchar_t* name, const wchar_t* value);
  int GetPropertyCount() const;
  // Of the first property with exactly that name.
  const wchar_t* GetPropertyValue(const wchar_t* name) const;
  const wchar_t* GetPropertyName(int index) const;
  const wchar_t* GetPropertyValue(int index) const;
  void RemoveAllProperty();

  void SetName(const wchar_t* name);
  const wchar_t* GetName() const;
  // Never true for an empty name on either side.
  bool IsName(const wchar_t* name) const;
  const wchar_t* GetHook() const;
  bool IsLazyLoad() const;
  bool IsLoaded() const;
  bool IsSkined() const;
  bool IsType(unsigned long type) const;

  // The template takes the node over.
  bool Add(CControlTemplate* node);
  bool AddAt(CControlTemplate* node, int index);
  // A new top-level node without parent.
  CControlTemplate* Add(const wchar_t* className);
  bool Remove(CControlTemplate* node, bool deleteNode);
  // Also clears the loaded flag.
  void RemoveAll(bool deleteNodes);
  int GetSubTemplateCount() const;
  int GetControlTemplateIndex(CControlTemplate* node) const;
  CControlTemplate* GetControlTemplate(int index) const;

  // Only a root element named exactly "Templ" is read; otherwise the template stays as it was.
  bool LoadTemplate(const wchar_t* xml);
  // Replaces the nodes and properties; the other fields keep what the element does not set.
  // Only a missing element is refused.
  bool LoadTemplate(CMarkupNode* node);

  // Copies of the nodes only: the copy has no name, file, hook, properties or type.
  CKivTemplate* CloneTemplate() const;
  void ReleaseTemplate();

  // One "Window" node (any letter case) with exactly one child: its pairs are window attributes
  // and its child is the window's root control.
  bool IsWindowLayoutTemplate() const;

  // ---- making controls (built in the control layer) ----
  // Adds the control of every top-level node to the panel; how many were made, -1 without a
  // panel or a resource manager.
  int CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager, CPanelUI* panel,
                      CKivPtrArray* namedControls);
  // The control of the first top-level node, without parent.
  CControlUI* CreateControlUI(CPaintManager* paintManager, CResourceManager* resourceManager,
                              CKivPtrArray* namedControls);
  // Applies the Window node's properties to the paint manager's window after its default style,
  // then makes the window's root control; null for any other template.
  CControlUI* CreateWindowLayout(CPaintManager* paintManager, CResourceManager* resourceManager,
                                 CKivPtrArray* namedControls);

 protected:
  // Reads the element's child elements, to any depth, as child nodes of the node; answers how
  // many nodes were made.
  unsigned int _ParseTempl(CMarkupNode* element, CControlTemplate* node);

 private:
  wchar_t* m_pstrName;
  wchar_t* m_pstrFile;
  wchar_t* m_pstrHook;
  bool m_bLazyLoad;
  bool m_bLoaded;
  bool m_bSkin;
  unsigned long m_dwType;
  CKivPtrArray m_aNodes;
  CKivPtrArray m_aProperties;
};

}  // namespace KivLib
