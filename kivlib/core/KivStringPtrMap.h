// A chained hash map from UTF-16 keys to untyped pointers. The bucket count is fixed until
// Resize, which empties the map; the map owns its items and keys, never the data.
#pragma once

#include <cstdint>

#include "kivlib/core/KivBaseClass.h"

namespace KivLib {

class CKivStringPtrMap : public CKivBaseClass {
 public:
  // At least 16 buckets.
  explicit CKivStringPtrMap(int buckets = 63);
  CKivStringPtrMap(const CKivStringPtrMap&) = delete;
  CKivStringPtrMap& operator=(const CKivStringPtrMap&) = delete;
  ~CKivStringPtrMap();

  // Never finds the empty key.
  void* Find(const wchar_t* key) const;
  bool Insert(const wchar_t* key, void* data);
  // Answers the data the key held before, null when it was new.
  void* Set(const wchar_t* key, void* data);
  bool Remove(const wchar_t* key);

  // Keys in bucket order from the last bucket to the first, each chain from its head.
  const wchar_t* GetAt(int n) const;
  const wchar_t* operator[](int n) const;
  int GetSize() const;

  // Empties the map and takes n buckets, with no lower limit.
  void Resize(int n);
  void RemoveAll();

 private:
  friend struct KivStringPtrMapInspector;

  struct Item {
    explicit Item(const wchar_t* text) : key(text) {}
    CKivString key;
    void* data = nullptr;
    Item* prev = nullptr;
    Item* next = nullptr;
  };

  static uint32_t HashKey(const wchar_t* key);
  Item* FindItem(const wchar_t* key) const;
  Item*& BucketOf(const wchar_t* key) const;
  void FreeAll();

  int m_nCount;
  int m_nBuckets;
  Item** m_aT;
};

}  // namespace KivLib
