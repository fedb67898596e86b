// Delegates (a remembered function, and for a member function the object to call it on) and the
// event list that calls its delegates in order until one answers true.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CDelegateBase {
 public:
  CDelegateBase(void* object, void* function);
  CDelegateBase(const CDelegateBase& other);
  virtual ~CDelegateBase();

  virtual bool Equals(const CDelegateBase* other) const;
  virtual CDelegateBase* Copy() const = 0;
  virtual bool Invoke(void* param) = 0;

  bool operator()(void* param);

 protected:
  void* GetObjectW() const;
  void* GetFunc() const;

 private:
  void* m_pObject;
  void* m_pFn;
};

class CDelegateStatic : public CDelegateBase {
 public:
  typedef bool (*Fn)(void*);

  explicit CDelegateStatic(Fn function);

  bool Equals(const CDelegateBase* other) const override;
  CDelegateBase* Copy() const override;
  bool Invoke(void* param) override;
};

// A member function of T called on an object of class O (O derives from T or is T).
template <class O, class T>
class CDelegate : public CDelegateBase {
 public:
  typedef bool (T::*Fn)(void*);

  CDelegate(O* object, Fn function) : CDelegateBase(object, nullptr), m_pMemberFn(function) {}

  bool Equals(const CDelegateBase* other) const override {
    const CDelegate* same = dynamic_cast<const CDelegate*>(other);
    return same != nullptr && same->GetObjectW() == GetObjectW() && same->m_pMemberFn == m_pMemberFn;
  }

  CDelegateBase* Copy() const override { return new CDelegate(*this); }

  // The call may delete this very copy (a listener that removes itself), so nothing of it is
  // read once the member function has been entered.
  bool Invoke(void* param) override {
    O* object = static_cast<O*>(GetObjectW());
    Fn function = m_pMemberFn;
    return (object->*function)(param);
  }

 private:
  Fn m_pMemberFn;
};

class CEventManager {
 public:
  CEventManager();
  CEventManager(const CEventManager&) = delete;
  CEventManager& operator=(const CEventManager&) = delete;
  ~CEventManager();

  // A delegate equal to one already held is not added again; the list keeps its own copy.
  void operator+=(const CDelegateBase& delegate);
  void operator+=(CDelegateStatic::Fn function);
  void operator-=(const CDelegateBase& delegate);
  void operator-=(CDelegateStatic::Fn function);

  // Calls the delegates in order until one answers true. They may add and remove delegates,
  // and clear the list, while they run.
  bool operator()(void* param);

  void Clear();
  operator bool() const;

 private:
  CKivPtrArray* m_pList;
};

}  // namespace KivLib
