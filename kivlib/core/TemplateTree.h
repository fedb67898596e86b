// Reading an element tree into template nodes, shared by the layout and menu templates: every
// child element becomes a node of its owner, filled with its own child elements first and its
// attributes afterwards, to any depth.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/Markup.h"

namespace KivLib {

// A template's top-level list and a node's child list hold owned nodes of one type.
template <typename Node>
struct XOWNEDNODES {
  static Node* At(const CKivPtrArray& nodes, int index) { return static_cast<Node*>(nodes.GetAt(index)); }
  static int IndexOf(const CKivPtrArray& nodes, Node* node) { return node ? nodes.Find(node) : -1; }
  // False for null; the list takes the node over.
  static bool Insert(CKivPtrArray& nodes, Node* node, int index) {
    return node && nodes.InsertAt(index, node);
  }
  // Empties the list, deleting the nodes when asked.
  static void RemoveAll(CKivPtrArray& nodes, bool deleteNodes) {
    for (int i = 0; deleteNodes && i < nodes.GetSize(); ++i) delete At(nodes, i);
    nodes.Empty();
  }
};

// make(element) answers a new node or null; a node its owner refuses is deleted. Answers how
// many nodes were kept, nested ones included.
template <typename Node, typename Owner, typename MakeNode>
unsigned int ReadTemplateTree(CMarkupNode& element, Owner& owner, MakeNode make) {
  unsigned int made = 0;
  for (CMarkupNode child = element.GetChild(); child.IsValid(); child = child.GetSibling()) {
    Node* node = make(child);
    if (!node) continue;
    if (!owner.Add(node)) {
      delete node;
      continue;
    }
    ++made;
    if (child.HasChildren()) made += ReadTemplateTree<Node>(child, *node, make);
    const int count = child.GetAttributeCount();
    for (int i = 0; i < count; ++i) node->SetProperty(child.GetAttributeName(i), child.GetAttributeValue(i));
  }
  return made;
}

}  // namespace KivLib
