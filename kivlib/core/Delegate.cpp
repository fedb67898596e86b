/*
 * Keeps remembered calls and runs them in order. The event manager stores heap copies made through
 * Copy, finds duplicates and removals through the virtual Equals, and ends a run at the first
 * delegate that answers true. Its list is created by the first addition and deleted when the last
 * delegate is removed or the list is cleared, so a null list means there is nothing to call.
 */
#include "kivlib/core/Delegate.h"

#include <new>

namespace KivLib {

CDelegateBase::CDelegateBase(void* object, void* function) : m_pObject(object), m_pFn(function) {}
CDelegateBase::CDelegateBase(const CDelegateBase& other) = default;
CDelegateBase::~CDelegateBase() {}

bool CDelegateBase::Equals(const CDelegateBase* other) const {
  return other != nullptr && other->m_pObject == m_pObject && other->m_pFn == m_pFn;
}

bool CDelegateBase::operator()(void* param) { return Invoke(param); }
void* CDelegateBase::GetObjectW() const { return m_pObject; }
void* CDelegateBase::GetFunc() const { return m_pFn; }

CDelegateStatic::CDelegateStatic(Fn function) : CDelegateBase(nullptr, reinterpret_cast<void*>(function)) {}

// The cast turns away delegates of another type, and a null pointer, before object and function
// are compared.
bool CDelegateStatic::Equals(const CDelegateBase* other) const {
  return dynamic_cast<const CDelegateStatic*>(other) != nullptr && CDelegateBase::Equals(other);
}

CDelegateBase* CDelegateStatic::Copy() const { return new CDelegateStatic(*this); }

bool CDelegateStatic::Invoke(void* param) { return reinterpret_cast<Fn>(GetFunc())(param); }

CEventManager::CEventManager() : m_pList(nullptr) {}
CEventManager::~CEventManager() { Clear(); }

void CEventManager::operator+=(const CDelegateBase& delegate) {
  if (!m_pList) {
    m_pList = new (std::nothrow) CKivPtrArray(1);
    if (!m_pList) return;
  }
  for (int i = 0; i < m_pList->GetSize(); ++i) {
    if (static_cast<CDelegateBase*>(m_pList->GetAt(i))->Equals(&delegate)) return;
  }
  CDelegateBase* copy = delegate.Copy();
  // The list holds the copy only if Add succeeds; otherwise nothing else would free it.
  if (!m_pList->Add(copy)) delete copy;
}

void CEventManager::operator+=(CDelegateStatic::Fn function) { *this += CDelegateStatic(function); }

void CEventManager::operator-=(const CDelegateBase& delegate) {
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetSize(); ++i) {
    CDelegateBase* stored = static_cast<CDelegateBase*>(m_pList->GetAt(i));
    if (!stored->Equals(&delegate)) continue;
    // Taken out before it is deleted, so the list does not keep a dangling pointer.
    m_pList->Remove(i);
    if (m_pList->IsEmpty()) {
      // Dropping the empty list makes operator bool false again and ends a call loop that is still
      // running.
      delete m_pList;
      m_pList = nullptr;
    }
    delete stored;
    return;
  }
}

void CEventManager::operator-=(CDelegateStatic::Fn function) { *this -= CDelegateStatic(function); }

bool CEventManager::operator()(void* param) {
  // The list may grow, shrink, move or vanish during each call, so it is looked up afresh
  // every time round.
  for (int i = 0; m_pList && i < m_pList->GetSize(); ++i) {
    if (static_cast<CDelegateBase*>(m_pList->GetAt(i))->Invoke(param)) return true;
  }
  return false;
}

void CEventManager::Clear() {
  if (!m_pList) return;
  CKivPtrArray* list = m_pList;
  // Detached first, so that a call loop in progress sees null and stops instead of reading a
  // deleted list.
  m_pList = nullptr;
  for (int i = 0; i < list->GetSize(); ++i) delete static_cast<CDelegateBase*>(list->GetAt(i));
  delete list;
}

CEventManager::operator bool() const { return m_pList != nullptr; }

}  // namespace KivLib
