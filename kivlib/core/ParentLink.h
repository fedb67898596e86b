#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

// A manager's link to its parent manager, kept so that the parent can clear it when it goes: no
// manager may read through a parent that has been deleted. T holds `T* m_pParentManager` and
// `CKivPtrArray m_aChildManagers`, and befriends this class.
template <typename T>
class CParentLink {
 public:
  // Links child to parent; null unlinks. A parent that is the child itself or one of its own
  // descendants is refused. A parent that cannot list the child could not clear the link, so the
  // child is then left without one.
  static void Set(T* child, T* parent) {
    for (const T* walk = parent; walk; walk = walk->m_pParentManager)
      if (walk == child) return;
    if (parent == child->m_pParentManager) return;
    if (child->m_pParentManager) {
      CKivPtrArray& siblings = child->m_pParentManager->m_aChildManagers;
      const int index = siblings.Find(child);
      if (index >= 0) siblings.Remove(index);
    }
    child->m_pParentManager = nullptr;
    if (parent && parent->m_aChildManagers.Add(child)) child->m_pParentManager = parent;
  }

  // For a manager that goes: it leaves its parent's list, and its children are left without it.
  static void Cut(T* manager) {
    Set(manager, nullptr);
    for (int i = 0; i < manager->m_aChildManagers.GetSize(); ++i)
      static_cast<T*>(manager->m_aChildManagers.GetAt(i))->m_pParentManager = nullptr;
    manager->m_aChildManagers.Empty();
  }
};

}  // namespace KivLib
