/*
 * Checks the two growable arrays: CKivPtrArray, which stores bare pointers, and CKivValArray,
 * which copies elements of a fixed size. They share the growth rule, the index checks and the
 * naming, but differ in Resize and Empty, so those are tested for each. The capacity is read
 * through an inspector.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivArray.h"

namespace KivLib {

// The block size is not part of the arrays' interface, but their growth rule is.
struct KivArrayInspector {
  static int Capacity(const CKivPtrArray& a) { return a.m_nAllocated; }
  static int Capacity(const CKivValArray& a) { return a.m_nAllocated; }
};

}  // namespace KivLib

namespace {

using KivLib::CKivPtrArray;
using KivLib::CKivValArray;
using Inspect = KivLib::KivArrayInspector;

// Turns small numbers into distinct pointer values that are compared but not dereferenced. Ptr(0)
// is null.
void* Ptr(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

// The first add allocates 11 places. The block doubles as soon as an add fills its last place, so
// the 11th add gives 22, the 22nd gives 44, and a preset of 4 becomes 8 on the fourth.
TEST(KivPtrArray, GrowsToElevenThenDoubles) {
  CKivPtrArray array(0);
  EXPECT_EQ(0, Inspect::Capacity(array));
  int expected[] = {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 22};
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(array.Add(Ptr(i + 1)));
    EXPECT_EQ(expected[i], Inspect::Capacity(array)) << "after add " << i + 1;
  }
  for (int i = 11; i < 22; ++i) array.Add(Ptr(i + 1));
  EXPECT_EQ(44, Inspect::Capacity(array));
  for (int i = 0; i < 22; ++i) EXPECT_EQ(Ptr(i + 1), array[i]);

  CKivPtrArray preset(4);
  EXPECT_EQ(4, Inspect::Capacity(preset));
  for (int i = 0; i < 4; ++i) preset.Add(Ptr(i));
  EXPECT_EQ(8, Inspect::Capacity(preset));
}

// An index equal to the size appends, while one beyond it or below zero is refused. The accepted
// inserts turn 1, 3 into 0 to 4, so each entry matches its index.
TEST(KivPtrArray, InsertAtChecksTheIndex) {
  CKivPtrArray array;
  array.Add(Ptr(1));
  array.Add(Ptr(3));
  EXPECT_FALSE(array.InsertAt(3, Ptr(9)));
  EXPECT_FALSE(array.InsertAt(-1, Ptr(9)));
  EXPECT_TRUE(array.InsertAt(1, Ptr(2)));
  EXPECT_TRUE(array.InsertAt(3, Ptr(4)));
  EXPECT_TRUE(array.InsertAt(0, Ptr(0)));
  ASSERT_EQ(5, array.GetSize());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Ptr(i), array.GetAt(i));
  EXPECT_EQ(4, array.GetLastIndex());
  EXPECT_EQ(Ptr(0), array.GetFirst());
  EXPECT_EQ(Ptr(4), array.GetLast());
}

TEST(KivPtrArray, AccessOutsideTheEntries) {
  CKivPtrArray array;
  EXPECT_EQ(nullptr, array.GetFirst());
  EXPECT_EQ(nullptr, array.GetLast());
  EXPECT_FALSE(array.Remove(0));
  EXPECT_FALSE(array.SetAt(0, Ptr(1)));
  array.Add(Ptr(1));
  EXPECT_EQ(nullptr, array.GetAt(1));
  EXPECT_EQ(nullptr, array.GetAt(-1));
  EXPECT_TRUE(array.SetAt(0, Ptr(7)));
  EXPECT_EQ(Ptr(7), array[0]);
  // Ptr(1) was overwritten by SetAt, so the search finds nothing.
  EXPECT_EQ(-1, array.Find(Ptr(1)));
}

TEST(KivPtrArray, RemoveShiftsAndFindTakesTheFirst) {
  CKivPtrArray array;
  for (int n : {1, 2, 3, 2}) array.Add(Ptr(n));
  EXPECT_EQ(1, array.Find(Ptr(2)));
  EXPECT_TRUE(array.Remove(1));
  EXPECT_EQ(3, array.GetSize());
  EXPECT_EQ(Ptr(3), array[1]);
  // Removing index 1 from 1, 2, 3, 2 leaves 1, 3, 2, so the second 2 has moved down to index 2.
  // The capacity does not shrink.
  EXPECT_EQ(2, array.Find(Ptr(2)));
  EXPECT_EQ(11, Inspect::Capacity(array));
}

TEST(KivPtrArray, ResizeHoldsNullEntriesAndEmptyDropsTheBlock) {
  CKivPtrArray array;
  array.Add(Ptr(5));
  // Resize drops the old entry and leaves three null ones that count towards the size, so the next
  // Add lands at index 3.
  array.Resize(3);
  ASSERT_EQ(3, array.GetSize());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, array[i]);
  EXPECT_TRUE(array.Add(Ptr(4)));
  EXPECT_EQ(Ptr(4), array[3]);
  array.Empty();
  EXPECT_TRUE(array.IsEmpty());
  // Empty gives the block back here, whereas the value array keeps its own.
  EXPECT_EQ(0, Inspect::Capacity(array));
  EXPECT_EQ(nullptr, array.GetData());
  array.Resize(0);
  EXPECT_EQ(0, array.GetSize());
}

TEST(KivPtrArray, CopyTakesThePointersButNotTheName) {
  CKivPtrArray array;
  array.SetName(L"controls");
  // Twelve entries go beyond the first block of 11, so the copy has to handle a grown array.
  for (int i = 1; i <= 12; ++i) array.Add(Ptr(i));
  CKivPtrArray copy(array);
  ASSERT_EQ(12, copy.GetSize());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(array[i], copy[i]);
  EXPECT_EQ(nullptr, copy.GetName());
  EXPECT_STREQ(L"controls", array.GetName());
}

// Null and an empty string both mean unnamed, for setting as well as comparing. Other names must
// match in case.
TEST(KivArrays, NamesCompareExactly) {
  CKivPtrArray ptrs;
  CKivValArray vals(sizeof(int));
  EXPECT_TRUE(ptrs.IsName(nullptr));
  EXPECT_TRUE(vals.IsName(L""));
  EXPECT_FALSE(ptrs.IsName(L"x"));
  ptrs.SetName(L"Group");
  vals.SetName(L"Group");
  EXPECT_TRUE(ptrs.IsName(L"Group"));
  EXPECT_FALSE(ptrs.IsName(L"group"));
  EXPECT_FALSE(vals.IsName(L""));
  EXPECT_FALSE(vals.IsName(nullptr));
  vals.SetName(L"");
  EXPECT_EQ(nullptr, vals.GetName());
  EXPECT_TRUE(vals.IsName(nullptr));
}

// Several fields make an element wider than one int, so a shift by the wrong element size would
// show in the values.
struct Triple {
  int a, b, c;
};

TEST(KivValArray, CopiesElementsAndKeepsItsBlockWhenEmptied) {
  CKivValArray array(sizeof(Triple), 0);
  for (int i = 0; i < 11; ++i) {
    // The same local is added on each turn, which works because Add copies its bytes.
    Triple t = {i, i * 2, i * 3};
    ASSERT_TRUE(array.Add(&t));
  }
  EXPECT_EQ(22, Inspect::Capacity(array));
  Triple first = {-1, -2, -3};
  EXPECT_TRUE(array.AddAt(0, &first));
  // With 12 entries, 12 would be the last valid insert position, so 13 is refused.
  EXPECT_FALSE(array.AddAt(13, &first));
  EXPECT_EQ(12, array.GetSize());
  EXPECT_EQ(-1, static_cast<Triple*>(array.GetFirst())->a);
  EXPECT_EQ(30, static_cast<Triple*>(array.GetLast())->c);
  EXPECT_TRUE(array.Remove(0));
  EXPECT_EQ(0, static_cast<Triple*>(array[0])->a);
  EXPECT_EQ(nullptr, array.GetAt(11));

  array.Empty();
  EXPECT_TRUE(array.IsEmpty());
  // Emptying resets the count and keeps all 22 places for reuse.
  EXPECT_EQ(22, Inspect::Capacity(array));
  EXPECT_NE(nullptr, array.GetData());
}

TEST(KivValArray, ResizeSetsTheCapacity) {
  CKivValArray array(sizeof(int), 4);
  EXPECT_EQ(4, Inspect::Capacity(array));
  int n = 5;
  array.Add(&n);
  // Here Resize sets the capacity and discards the entries, while the pointer array's Resize sets
  // the size. Zero frees the block, and the next Add starts again at 11.
  array.Resize(30);
  EXPECT_EQ(0, array.GetSize());
  EXPECT_EQ(30, Inspect::Capacity(array));
  array.Resize(0);
  EXPECT_EQ(0, Inspect::Capacity(array));
  EXPECT_EQ(nullptr, array.GetData());
  EXPECT_TRUE(array.Add(&n));
  EXPECT_EQ(11, Inspect::Capacity(array));
}

}  // namespace
