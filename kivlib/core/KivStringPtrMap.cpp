/*
 * Keeps untyped pointers under UTF-16 keys in an array of doubly linked chains. The key's hash
 * modulo the bucket count picks the chain, and Find, Insert and Set share one walk along it, so
 * Insert refuses a key that the walk finds. New items go in at the head. When there is no bucket
 * array, after Resize(0) or a failed allocation, lookups answer null and Insert answers false.
 */
#include "kivlib/core/KivStringPtrMap.h"

#include <new>

namespace KivLib {

CKivStringPtrMap::CKivStringPtrMap(int buckets) : m_nCount(0), m_nBuckets(0), m_aT(nullptr) {
  Resize(buckets < 16 ? 16 : buckets);
}

CKivStringPtrMap::~CKivStringPtrMap() { FreeAll(); }

// Taken from the last character to the first.
uint32_t CKivStringPtrMap::HashKey(const wchar_t* key) {
  // For "ab" this gives 98 * 33 + 97 = 3331, which falls into bucket 55 of the default 63.
  uint32_t hash = 0;
  if (!key) return hash;
  const wchar_t* end = key;
  while (*end) ++end;
  while (end != key) hash = hash * 33 + static_cast<uint16_t>(*--end);
  return hash;
}

// Divides by m_nBuckets, so callers rule out 0 first; the returned reference lets them replace the
// chain's head.
CKivStringPtrMap::Item*& CKivStringPtrMap::BucketOf(const wchar_t* key) const {
  return m_aT[HashKey(key) % static_cast<uint32_t>(m_nBuckets)];
}

CKivStringPtrMap::Item* CKivStringPtrMap::FindItem(const wchar_t* key) const {
  if (m_nBuckets == 0 || m_nCount == 0 || IsBufferEmpty(key)) return nullptr;
  for (Item* item = BucketOf(key); item; item = item->next) {
    if (item->key == key) return item;
  }
  return nullptr;
}

void* CKivStringPtrMap::Find(const wchar_t* key) const {
  Item* item = FindItem(key);
  return item ? item->data : nullptr;
}

bool CKivStringPtrMap::Insert(const wchar_t* key, void* data) {
  if (m_nBuckets == 0 || FindItem(key)) return false;
  Item* item = new (std::nothrow) Item(key);
  if (!item) return false;
  item->data = data;
  Item*& head = BucketOf(key);
  item->next = head;
  if (head) head->prev = item;
  head = item;
  ++m_nCount;
  return true;
}

void* CKivStringPtrMap::Set(const wchar_t* key, void* data) {
  if (Item* item = FindItem(key)) {
    void* old = item->data;
    item->data = data;
    return old;
  }
  Insert(key, data);
  return nullptr;
}

bool CKivStringPtrMap::Remove(const wchar_t* key) {
  if (m_nBuckets == 0 || m_nCount == 0) return false;
  Item*& head = BucketOf(key);
  for (Item* item = head; item; item = item->next) {
    if (item->key != key) continue;
    // An item without prev is the chain's head, so the bucket slot itself has to move on.
    if (item->prev)
      item->prev->next = item->next;
    else
      head = item->next;
    if (item->next) item->next->prev = item->prev;
    delete item;
    --m_nCount;
    return true;
  }
  return false;
}

const wchar_t* CKivStringPtrMap::GetAt(int n) const {
  if (n < 0 || n >= m_nCount) return nullptr;
  for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
    for (Item* item = m_aT[bucket]; item; item = item->next) {
      if (n-- == 0) return item->key;
    }
  }
  return nullptr;
}

const wchar_t* CKivStringPtrMap::operator[](int n) const { return GetAt(n); }
int CKivStringPtrMap::GetSize() const { return m_nCount; }

void CKivStringPtrMap::FreeAll() {
  for (int bucket = 0; bucket < m_nBuckets; ++bucket) {
    Item* item = m_aT[bucket];
    while (item) {
      Item* next = item->next;
      delete item;
      item = next;
    }
  }
  delete[] m_aT;
  m_aT = nullptr;
  m_nBuckets = 0;
  m_nCount = 0;
}

void CKivStringPtrMap::Resize(int n) {
  FreeAll();
  if (n <= 0) return;
  // The trailing parentheses null the slots; without them the chain walks would follow garbage.
  m_aT = new (std::nothrow) Item*[n]();
  if (m_aT) m_nBuckets = n;
}

// The count travels by value, so it outlives FreeAll, which sets m_nBuckets to 0.
void CKivStringPtrMap::RemoveAll() { Resize(m_nBuckets); }

}  // namespace KivLib
