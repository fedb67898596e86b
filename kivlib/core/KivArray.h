// The library's two growable arrays: of untyped pointers, and of fixed-size elements copied by
// value. Neither owns what its entries designate; each owns its block and its optional name.
#pragma once

#include "kivlib/core/KivBaseClass.h"

namespace KivLib {

class CKivPtrArray : public CKivBaseClass {
 public:
  explicit CKivPtrArray(int initialCapacity = 0);
  // Copies the pointers in order; the copy starts unnamed.
  CKivPtrArray(const CKivPtrArray& other);
  CKivPtrArray& operator=(const CKivPtrArray&) = delete;
  ~CKivPtrArray();

  void SetName(const wchar_t* name);
  const wchar_t* GetName() const;
  // A null or empty text matches an unnamed array.
  bool IsName(const wchar_t* text) const;

  bool Add(void* item);
  bool InsertAt(int index, void* item);
  bool SetAt(int index, void* item);
  bool Remove(int index);
  int Find(void* item) const;

  void* GetAt(int index) const;
  void* operator[](int index) const;
  void* GetFirst() const;
  void* GetLast() const;
  int GetSize() const;
  int GetLastIndex() const;
  bool IsEmpty() const;
  void** GetData() const;

  void Empty();
  // Holds n null pointers afterwards.
  void Resize(int n);

 private:
  friend struct KivArrayInspector;

  int m_nCount;
  int m_nAllocated;
  wchar_t* m_pstrName;
  void** m_ppItems;
};

class CKivValArray : public CKivBaseClass {
 public:
  CKivValArray(int elementSize, int initialCapacity = 0);
  CKivValArray(const CKivValArray&) = delete;
  CKivValArray& operator=(const CKivValArray&) = delete;
  ~CKivValArray();

  void SetName(const wchar_t* name);
  const wchar_t* GetName() const;
  bool IsName(const wchar_t* text) const;

  bool Add(const void* element);
  bool AddAt(int index, const void* element);
  bool Remove(int index);

  // Addresses inside the block, valid until the next growth.
  void* GetAt(int index) const;
  void* operator[](int index) const;
  void* GetFirst() const;
  void* GetLast() const;
  void* GetData() const;
  int GetSize() const;
  bool IsEmpty() const;

  // Keeps the block.
  void Empty();
  void Resize(int n);

 private:
  friend struct KivArrayInspector;

  int m_nCount;
  int m_nAllocated;
  int m_nElementSize;
  wchar_t* m_pstrName;
  unsigned char* m_pData;
};

}  // namespace KivLib
