// Reading an element tree into template nodes, shared by the layout and menu templates: every
// child element becomes a node of its owner, filled with its own child elements first and its
// attributes afterwards, to any depth.
#pragma once

#include "kivlib/core/Markup.h"

namespace KivLib {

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
