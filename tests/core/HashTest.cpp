/*
 * Checks the MD5, SHA-1 and SHA-256 helpers of HASH and the incremental CSHA class against fixed
 * digests. The table-driven tests compare hex text and put the failing row's name or length in the
 * message. Raw bytes of length zero still have a digest, while null or empty text gives an empty
 * string, so the byte and text overloads have separate tables. CSHA is driven in the order Reset,
 * Input as often as needed, then Result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/core/Hash.h"
#include "kivlib/core/Sha.h"

namespace {

using KivLib::CKivString;
using KivLib::HASH;

// Widens char by char with no decoding, so it is right for ASCII such as hex digits but not for
// UTF-8 text.
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

// Both algorithms work on 64-byte blocks and append one marker byte and an 8-byte length. 55 + 1 +
// 8 = 64 still fits one block, 56 spills into a second, and 63 to 65 straddle the full block.
TEST(Hash, PublishedDigestsAroundTheBlockEdges) {
  struct Case {
    size_t length;
    const char* md5;
    const char* sha1;
  } cases[] = {
      {0, "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {55, "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {56, "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {63, "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {64, "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {65, "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
  };
  for (const Case& c : cases) {
    // The extra byte keeps the vector non-empty, so data() is a real pointer even in the row of
    // length 0. The size passed on is still c.length.
    std::vector<unsigned char> bytes(c.length + 1, 'a');
    unsigned int size = static_cast<unsigned int>(c.length);
    EXPECT_STREQ(Wide(c.md5).c_str(), HASH::MakeMD5(bytes.data(), size, false).GetData()) << c.length;
    EXPECT_STREQ(Wide(c.sha1).c_str(), HASH::MakeSHA1(bytes.data(), size, false).GetData()) << c.length;
  }
}

// A length of -1 takes the whole text and a positive one takes a prefix. Without utf8 the wide
// overloads digest the raw UTF-16 units, so L"abc" counts as the six bytes 61 00 62 00 63 00 and
// differs from "abc". With utf8 it matches the narrow digest.
TEST(Hash, TextFormsAndTheCaseOfTheDigits) {
  struct Case {
    const char* name;
    CKivString digest;
    const wchar_t* expected;
  } cases[] = {
      {"md5 ansi", HASH::MakeMD5("abc", -1, false), L"900150983cd24fb0d6963f7d28e17f72"},
      {"md5 ansi upper", HASH::MakeMD5("abc", -1, true), L"900150983CD24FB0D6963F7D28E17F72"},
      {"md5 ansi prefix", HASH::MakeMD5("abcdef", 3, false), L"900150983cd24fb0d6963f7d28e17f72"},
      {"sha1 ansi", HASH::MakeSHA1("abc", -1, false), L"a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha1 ansi upper", HASH::MakeSHA1("abc", 3, true), L"A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"md5 utf-16 bytes", HASH::MakeMD5(L"abc", -1, false, false), L"ce1473cf80c6b3fda8e3dfc006adc315"},
      {"md5 utf-16 prefix", HASH::MakeMD5(L"abcd", 3, false, false), L"ce1473cf80c6b3fda8e3dfc006adc315"},
      {"sha1 utf-16 bytes", HASH::MakeSHA1(L"abc", -1, false, false),
       L"9f04f41a848514162050e3d68c1a7abb441dc2b5"},
      {"md5 utf-8", HASH::MakeMD5(L"abc", -1, true, false), L"900150983cd24fb0d6963f7d28e17f72"},
      {"sha1 utf-8 upper", HASH::MakeSHA1(L"abc", 3, true, true),
       L"A9993E364706816ABA3E25717850C26C9CD0D89D"},
      // With utf8 the length only says whether the text is empty; the whole text is digested.
      {"md5 utf-8 ignores the length", HASH::MakeMD5(L"abc", 1, true, false),
       L"900150983cd24fb0d6963f7d28e17f72"},
      {"md5 utf-8 chinese", HASH::MakeMD5(L"日历", -1, true, false), L"f8c3feb48c31b7949af24b99ccae2899"},
      {"sha1 utf-8 chinese", HASH::MakeSHA1(L"日历", -1, true, false),
       L"2ecbc11608d1df5c4df3bca6864abb9faac6a3fb"},
      {"md5 empty ansi", HASH::MakeMD5("", -1, false), L""},
      {"md5 zero-length ansi", HASH::MakeMD5("abc", 0, false), L""},
      {"sha1 null ansi", HASH::MakeSHA1(static_cast<const char*>(nullptr), -1, false), L""},
      {"md5 empty wide", HASH::MakeMD5(L"", -1, false, false), L""},
      {"md5 empty wide utf-8", HASH::MakeMD5(L"", -1, true, false), L""},
      {"sha1 zero-length wide", HASH::MakeSHA1(L"abc", 0, true, false), L""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.expected, c.digest.GetData()) << c.name;
}

TEST(Hash, ShaStateHashesInPiecesAndAgainAfterReset) {
  // 1280 bytes fed in uneven pieces cross many block edges.
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 5; ++i) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<unsigned char>(b));
  }
  CSHA sha;
  unsigned char digest[CSHA::DigestSize];
  // The second round reuses the same object, so state left behind by Result would show up as a
  // different digest.
  for (int round = 0; round < 2; ++round) {
    sha.Reset();
    size_t at = 0, piece = 1;
    while (at < bytes.size()) {
      // The last piece is cut to what remains, which keeps Input inside the vector.
      size_t take = std::min(piece, bytes.size() - at);
      sha.Input(bytes.data() + at, static_cast<unsigned int>(take));
      at += take;
      // Sizes run 1, 4, 13, 40, 24, 73 and so on. The + 1 keeps a piece between 1 and 97, so the
      // loop cannot stall on an empty one.
      piece = piece * 3 % 97 + 1;
    }
    sha.Result(digest);
    // Twenty digest bytes make 40 digits, and the last sprintf also writes the terminator into the
    // 41st place.
    char hex[41];
    for (int i = 0; i < CSHA::DigestSize; ++i) sprintf(hex + 2 * i, "%02x", digest[i]);
    EXPECT_STREQ("e37a04cb2353309f5cff4ee036cfb91a5e31cefd", hex);
  }
  // The same 1280 bytes through MD5 in a single call, as a multi-block input for the one-shot
  // function.
  EXPECT_STREQ(L"82829f1f3f2bb0f18b25f278e5bba8bd",
               HASH::MakeMD5(bytes.data(), static_cast<unsigned int>(bytes.size()), false).GetData());
}

// Published SHA-256 values (FIPS 180-2's examples and NIST's one million 'a's), and input that
// is read in more than one piece.
TEST(Hash, Sha256OfBytesMatchesThePublishedValues) {
  struct Case {
    const char* what;
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    unsigned char digest[HASH::kSHA256Size] = {};
    // Stops the test on failure, since the digest would then still hold its zero fill and the
    // comparison would say nothing useful. Empty input must succeed as well.
    ASSERT_TRUE(HASH::MakeSHA256(c.input.data(), c.input.size(), digest)) << c.what;
    char hex[2 * HASH::kSHA256Size + 1] = {};
    for (int i = 0; i < HASH::kSHA256Size; ++i) sprintf(hex + 2 * i, "%02x", digest[i]);
    EXPECT_STREQ(c.digest, hex) << c.what;
  }
}

}  // namespace
