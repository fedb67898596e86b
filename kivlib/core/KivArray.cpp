/*
 * Keeps lists in one contiguous heap block each: raw pointers in one class, elements of a byte
 * size fixed at construction in the other. Additions go through one insert routine per class,
 * which lets GrowFor enlarge the block and then shifts the tail up; removals shift the tail down
 * and never shrink the block. Insert, remove and access by index check the range first and answer
 * false or null for a bad index. Empty and Resize behave differently in the two classes.
 */
#include "kivlib/core/KivArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace KivLib {

namespace {

// Makes room for the entry just counted: when the count has reached the capacity the block
// doubles (11 slots the first time), so one free slot always remains.
bool GrowFor(int count, int* capacity, size_t elementSize, void** block) {
  // The count passed in already includes the new entry: with 11 slots the tenth entry fits (10 <
  // 11), while the eleventh makes the block grow to 22.
  if (count < *capacity) return true;
  if (*capacity > INT_MAX / 2) return false;
  int wanted = *capacity == 0 ? 11 : *capacity * 2;
  if (elementSize != 0 && static_cast<size_t>(wanted) > SIZE_MAX / elementSize) return false;
  size_t bytes = static_cast<size_t>(wanted) * elementSize;
  // The result goes into a local first: if realloc fails, the old block is still valid and the
  // caller's pointer and capacity stay as they were. At least 1 byte is asked for because elements
  // may have size 0.
  void* grown = realloc(*block, bytes != 0 ? bytes : 1);
  if (!grown) return false;
  *block = grown;
  *capacity = wanted;
  return true;
}

bool ArrayNameMatches(const wchar_t* name, const wchar_t* text) {
  if (CKivBaseClass::IsBufferEmpty(text)) return CKivBaseClass::IsBufferEmpty(name);
  return name != nullptr && CKivBaseClass::IsTextEqual(name, text);
}

}  // namespace

CKivPtrArray::CKivPtrArray(int initialCapacity)
    : m_nCount(0), m_nAllocated(0), m_pstrName(nullptr), m_ppItems(nullptr) {
  if (initialCapacity > 0) {
    m_ppItems = static_cast<void**>(malloc(static_cast<size_t>(initialCapacity) * sizeof(void*)));
    // A failed allocation leaves the capacity at 0, so the first Add tries again with 11 slots.
    if (m_ppItems) m_nAllocated = initialCapacity;
  }
}

CKivPtrArray::CKivPtrArray(const CKivPtrArray& other) : CKivPtrArray(0) {
  for (int i = 0; i < other.m_nCount; ++i) Add(other.m_ppItems[i]);
}

CKivPtrArray::~CKivPtrArray() {
  free(m_ppItems);
  ReleaseBuffer(&m_pstrName);
}

void CKivPtrArray::SetName(const wchar_t* name) { SetTextBuffer(&m_pstrName, name); }
const wchar_t* CKivPtrArray::GetName() const { return m_pstrName; }
bool CKivPtrArray::IsName(const wchar_t* text) const { return ArrayNameMatches(m_pstrName, text); }

bool CKivPtrArray::Add(void* item) { return InsertAt(m_nCount, item); }

bool CKivPtrArray::InsertAt(int index, void* item) {
  if (index < 0 || index > m_nCount) return false;
  void* block = m_ppItems;
  if (!GrowFor(m_nCount + 1, &m_nAllocated, sizeof(void*), &block)) return false;
  m_ppItems = static_cast<void**>(block);
  // An index equal to the count moves nothing and appends. Inserting at 2 among 5 entries moves
  // entries 2 to 4 up one place.
  memmove(m_ppItems + index + 1, m_ppItems + index, static_cast<size_t>(m_nCount - index) * sizeof(void*));
  m_ppItems[index] = item;
  ++m_nCount;
  return true;
}

bool CKivPtrArray::SetAt(int index, void* item) {
  if (index < 0 || index >= m_nCount) return false;
  m_ppItems[index] = item;
  return true;
}

bool CKivPtrArray::Remove(int index) {
  if (index < 0 || index >= m_nCount) return false;
  // Counting down first makes count minus index the number of entries behind the gap: removing
  // index 1 of 5 moves 3. The object pointed to is not freed.
  --m_nCount;
  memmove(m_ppItems + index, m_ppItems + index + 1, static_cast<size_t>(m_nCount - index) * sizeof(void*));
  return true;
}

int CKivPtrArray::Find(void* item) const {
  for (int i = 0; i < m_nCount; ++i) {
    if (m_ppItems[i] == item) return i;
  }
  return -1;
}

// Null can mean an index out of range or a stored null pointer. On an empty array GetLast asks for
// -1 and so gets null too.
void* CKivPtrArray::GetAt(int index) const {
  return index >= 0 && index < m_nCount ? m_ppItems[index] : nullptr;
}

void* CKivPtrArray::operator[](int index) const { return GetAt(index); }
void* CKivPtrArray::GetFirst() const { return GetAt(0); }
void* CKivPtrArray::GetLast() const { return GetAt(m_nCount - 1); }
int CKivPtrArray::GetSize() const { return m_nCount; }
int CKivPtrArray::GetLastIndex() const { return m_nCount - 1; }
bool CKivPtrArray::IsEmpty() const { return m_nCount == 0; }
void** CKivPtrArray::GetData() const { return m_ppItems; }

void CKivPtrArray::Empty() {
  free(m_ppItems);
  m_ppItems = nullptr;
  m_nCount = m_nAllocated = 0;
}

// The nulls count as entries: after Resize(3) the next Add lands at index 3. The old entries are
// gone even when the new block cannot be allocated.
void CKivPtrArray::Resize(int n) {
  Empty();
  if (n <= 0) return;
  m_ppItems = static_cast<void**>(calloc(static_cast<size_t>(n), sizeof(void*)));
  if (m_ppItems) m_nCount = m_nAllocated = n;
}

CKivValArray::CKivValArray(int elementSize, int initialCapacity)
    : m_nCount(0),
      m_nAllocated(0),
      m_nElementSize(elementSize > 0 ? elementSize : 0),
      m_pstrName(nullptr),
      m_pData(nullptr) {
  if (initialCapacity > 0) Resize(initialCapacity);
}

CKivValArray::~CKivValArray() {
  free(m_pData);
  ReleaseBuffer(&m_pstrName);
}

void CKivValArray::SetName(const wchar_t* name) { SetTextBuffer(&m_pstrName, name); }
const wchar_t* CKivValArray::GetName() const { return m_pstrName; }
bool CKivValArray::IsName(const wchar_t* text) const { return ArrayNameMatches(m_pstrName, text); }

bool CKivValArray::Add(const void* element) { return AddAt(m_nCount, element); }

// The element must not lie inside this array's own block, because growth may move that block
// before the element is copied.
bool CKivValArray::AddAt(int index, const void* element) {
  if (index < 0 || index > m_nCount) return false;
  void* block = m_pData;
  if (!GrowFor(m_nCount + 1, &m_nAllocated, static_cast<size_t>(m_nElementSize), &block)) return false;
  m_pData = static_cast<unsigned char*>(block);
  size_t size = static_cast<size_t>(m_nElementSize);
  unsigned char* slot = m_pData + static_cast<size_t>(index) * size;
  memmove(slot + size, slot, static_cast<size_t>(m_nCount - index) * size);
  memcpy(slot, element, size);
  ++m_nCount;
  return true;
}

bool CKivValArray::Remove(int index) {
  if (index < 0 || index >= m_nCount) return false;
  --m_nCount;
  size_t size = static_cast<size_t>(m_nElementSize);
  unsigned char* slot = m_pData + static_cast<size_t>(index) * size;
  memmove(slot, slot + size, static_cast<size_t>(m_nCount - index) * size);
  return true;
}

void* CKivValArray::GetAt(int index) const {
  if (index < 0 || index >= m_nCount) return nullptr;
  return m_pData + static_cast<size_t>(index) * static_cast<size_t>(m_nElementSize);
}

void* CKivValArray::operator[](int index) const { return GetAt(index); }
void* CKivValArray::GetFirst() const { return GetAt(0); }
void* CKivValArray::GetLast() const { return GetAt(m_nCount - 1); }
void* CKivValArray::GetData() const { return m_pData; }
int CKivValArray::GetSize() const { return m_nCount; }
bool CKivValArray::IsEmpty() const { return m_nCount == 0; }

void CKivValArray::Empty() { m_nCount = 0; }

// Unlike the pointer array's Resize, this only reserves room: the count becomes 0 and the next Add
// lands at index 0. If the size would overflow or realloc fails, the old block and capacity stay
// in use and the array is merely empty.
void CKivValArray::Resize(int n) {
  m_nCount = 0;
  if (n <= 0) {
    free(m_pData);
    m_pData = nullptr;
    m_nAllocated = 0;
    return;
  }
  size_t size = static_cast<size_t>(m_nElementSize);
  if (size != 0 && static_cast<size_t>(n) > SIZE_MAX / size) return;
  size_t bytes = static_cast<size_t>(n) * size;
  void* block = realloc(m_pData, bytes != 0 ? bytes : 1);
  if (!block) return;
  m_pData = static_cast<unsigned char*>(block);
  m_nAllocated = n;
}

}  // namespace KivLib
