/*
 * Checks a hash map from wide-string keys to untyped pointers: its bucket counts, the order in
 * which it is walked, and what its insert, set, find and remove calls answer. The inspector reads
 * the bucket count, which the expected walking order depends on. Several tests pick keys whose
 * buckets are worked out by hand, so a change of the hash or of the chaining shows up as a
 * different order.
 */
#include <gtest/gtest.h>

#include <string>

#include "kivlib/core/KivStringPtrMap.h"

namespace KivLib {

// Reads the bucket count from the map's own member.
struct KivStringPtrMapInspector {
  static int Buckets(const CKivStringPtrMap& m) { return m.m_nBuckets; }
};

}  // namespace KivLib

namespace {

using KivLib::CKivStringPtrMap;
using Inspect = KivLib::KivStringPtrMapInspector;

// Makes distinct marker values that are only compared, not dereferenced. Tests start from 1
// because 0 would look like the null that Find returns for a missing key.
void* Ptr(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

// The constructor raises a smaller count to 16, but Resize takes the number as given.
TEST(KivStringPtrMap, HasAtLeastSixteenBucketsUntilResized) {
  CKivStringPtrMap small(5);
  EXPECT_EQ(16, Inspect::Buckets(small));
  small.Resize(5);
  EXPECT_EQ(5, Inspect::Buckets(small));
  CKivStringPtrMap standard;
  EXPECT_EQ(63, Inspect::Buckets(standard));
}

// The hash runs from the last character to the first, and GetAt walks the buckets downwards.
TEST(KivStringPtrMap, GetAtWalksTheBucketsFromTheLast) {
  // Multiplying by 33 and adding the next character gives these values: "ab" starts from b, 98 *
  // 33 + 97 = 3331, and "ba" is 97 * 33 + 98 = 3299. The higher bucket comes first, so bucket 55
  // precedes 23.
  struct Case {
    int buckets;
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* expectedFirst;
  } cases[] = {
      {16, L"b", L"g", L"g"},     // buckets 2 and 7
      {16, L"g", L"b", L"g"},     // order of insertion does not matter
      {63, L"ab", L"ba", L"ab"},  // 3331 % 63 = 55 against 3299 % 63 = 23
      {63, L"ba", L"ab", L"ab"},
  };
  for (const Case& c : cases) {
    CKivStringPtrMap map(c.buckets);
    map.Insert(c.first, Ptr(1));
    map.Insert(c.second, Ptr(2));
    EXPECT_STREQ(c.expectedFirst, map.GetAt(0)) << c.first << " " << c.second;
    EXPECT_STRNE(c.expectedFirst, map[1]);
    EXPECT_EQ(nullptr, map.GetAt(2));
    EXPECT_EQ(nullptr, map.GetAt(-1));
  }
}

TEST(KivStringPtrMap, NewItemsGoToTheHeadOfTheirChain) {
  CKivStringPtrMap map(16);
  map.Insert(L"b", Ptr(1));
  map.Insert(L"r", Ptr(2));  // 114 % 16 = 2 as well
  EXPECT_STREQ(L"r", map.GetAt(0));
  EXPECT_STREQ(L"b", map.GetAt(1));
  // Removing the head of the chain must keep the rest linked; "b" is still found afterwards.
  EXPECT_TRUE(map.Remove(L"r"));
  EXPECT_EQ(Ptr(1), map.Find(L"b"));
  EXPECT_TRUE(map.Remove(L"b"));
  EXPECT_EQ(0, map.GetSize());
}

TEST(KivStringPtrMap, InsertKeepsAndSetReplaces) {
  CKivStringPtrMap map;
  EXPECT_TRUE(map.Insert(L"Window", Ptr(1)));
  EXPECT_FALSE(map.Insert(L"Window", Ptr(2)));
  EXPECT_EQ(Ptr(1), map.Find(L"Window"));
  EXPECT_EQ(nullptr, map.Find(L"window"));
  // Set returns the value it replaced, or null when the key was new.
  EXPECT_EQ(Ptr(1), map.Set(L"Window", Ptr(3)));
  EXPECT_EQ(Ptr(3), map.Set(L"Window", Ptr(3)));
  EXPECT_EQ(nullptr, map.Set(L"Other", Ptr(4)));
  EXPECT_EQ(Ptr(4), map.Find(L"Other"));
  EXPECT_EQ(2, map.GetSize());
  EXPECT_FALSE(map.Remove(L"Missing"));
  EXPECT_EQ(nullptr, map.Find(nullptr));
}

TEST(KivStringPtrMap, TheEmptyKeyIsStoredButNeverFound) {
  CKivStringPtrMap map;
  EXPECT_TRUE(map.Insert(L"", Ptr(1)));
  // The second insert succeeds because the duplicate check cannot find the first one. Each Remove
  // then takes out one of them.
  EXPECT_TRUE(map.Insert(L"", Ptr(2)));
  EXPECT_EQ(2, map.GetSize());
  EXPECT_EQ(nullptr, map.Find(L""));
  EXPECT_TRUE(map.Remove(L""));
  EXPECT_EQ(1, map.GetSize());
  EXPECT_STREQ(L"", map.GetAt(0));
}

TEST(KivStringPtrMap, WithoutBucketsNothingIsStored) {
  CKivStringPtrMap map;
  // Resize accepts 0, so each call has to deal with a map that has no bucket to reduce a hash
  // into.
  map.Resize(0);
  EXPECT_FALSE(map.Insert(L"a", Ptr(1)));
  EXPECT_EQ(nullptr, map.Set(L"a", Ptr(1)));
  EXPECT_EQ(nullptr, map.Find(L"a"));
  EXPECT_FALSE(map.Remove(L"a"));
  EXPECT_EQ(0, map.GetSize());
  EXPECT_EQ(nullptr, map.GetAt(0));
}

TEST(KivStringPtrMap, TenThousandKeysRoundTrip) {
  // With 63 buckets, 10000 keys make chains of about 159 on average, so finding and removing
  // inside long chains is covered too.
  CKivStringPtrMap map;
  const int count = 10000;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(map.Insert(std::to_wstring(i).c_str(), Ptr(i + 1)));
  EXPECT_EQ(count, map.GetSize());
  for (int i = 0; i < count; ++i) ASSERT_EQ(Ptr(i + 1), map.Find(std::to_wstring(i).c_str())) << i;
  for (int i = 0; i < count; i += 2) ASSERT_TRUE(map.Remove(std::to_wstring(i).c_str()));
  EXPECT_EQ(count / 2, map.GetSize());
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(i % 2 ? Ptr(i + 1) : nullptr, map.Find(std::to_wstring(i).c_str())) << i;
  }
  // Drops the items but keeps the 63 buckets, so the map can be filled again without a Resize.
  map.RemoveAll();
  EXPECT_EQ(0, map.GetSize());
  EXPECT_EQ(63, Inspect::Buckets(map));
  EXPECT_EQ(nullptr, map.Find(L"1"));
  EXPECT_TRUE(map.Insert(L"1", Ptr(1)));
}

}  // namespace
