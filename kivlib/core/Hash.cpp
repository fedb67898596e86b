/*
 * Computes digests in two ways. MD5 and SHA-1 requests meet in DigestText, which runs the MD5
 * routines here or CSHA and turns the digest bytes into hexadecimal digits; the char and wchar_t
 * overloads first go through DigestAnsi or DigestWide, which settle the length and answer an empty
 * string for null or empty text. An Md5Context must pass through Md5Init, Md5Update and Md5Final
 * in that order. SHA-256 goes to the Windows CryptoAPI instead and reports failure through its
 * result.
 */
#include "kivlib/core/Hash.h"

#include <cstdint>
#include <bit>
#include <cstring>

#include "kivlib/core/Platform.h"
#include "kivlib/core/Sha.h"

// Needs the Windows types first; the lean Windows header leaves it out.
#include <wincrypt.h>

// The headers name SHA-256 only when the build asks for XP SP3, which has it in its AES provider;
// this build asks for XP as such.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace KivLib {

namespace {

// RFC 1321.
struct Md5Context {
  // The message length in bits, as one 64-bit count in two halves. The low half also tells how
  // full block is, so there is no separate fill counter: after 70 bytes it is 560, and 560 / 8 %
  // 64 gives 6 pending bytes.
  uint32_t bitsLow;
  uint32_t bitsHigh;
  uint32_t state[4];
  unsigned char block[64];
  unsigned char digest[16];
};

void Md5Transform(uint32_t state[4], const unsigned char block[64]) {
  static const uint32_t kSine[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

  uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    // Words are built low byte first, whatever the byte order of the processor: 01 02 03 04
    // becomes 0x04030201.
    x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) | (uint32_t(block[4 * i + 2]) << 16) |
           (uint32_t(block[4 * i + 3]) << 24);
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    int round = i / 16;
    uint32_t f;
    int word;
    // Each round mixes b, c and d its own way and reads all sixteen words once in its own order,
    // since the multipliers 5, 3 and 7 are odd. In round 1, i = 16, 17, 18 picks words 1, 6, 11.
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    // Must be computed before the registers shift, as it needs the old a and b.
    uint32_t next = b + std::rotl(a + f + kSine[i] + x[word], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Md5Init(Md5Context* context) {
  memset(context, 0, sizeof(*context));
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

// Fills block from the input and transforms it whenever it reaches 64 bytes; 100 bytes into a
// fresh context give one transform and leave 36 bytes pending. With a size of 0, data is not
// touched.
void Md5Update(Md5Context* context, const unsigned char* data, unsigned int size) {
  while (size > 0) {
    unsigned int used = (context->bitsLow >> 3) % 64;
    unsigned int take = 64 - used < size ? 64 - used : size;
    memcpy(context->block + used, data, take);
    data += take;
    size -= take;
    uint32_t low = context->bitsLow + (uint32_t(take) << 3);
    // A sum smaller than before means the low half wrapped, so one is carried into the high half.
    if (low < context->bitsLow) ++context->bitsHigh;
    context->bitsLow = low;
    if (used + take == 64) Md5Transform(context->state, context->block);
  }
}

void Md5Final(Md5Context* context) {
  // The length is saved before padding, because Md5Update counts the padding bytes as well.
  unsigned char length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = static_cast<unsigned char>(context->bitsLow >> (8 * i));
    length[4 + i] = static_cast<unsigned char>(context->bitsHigh >> (8 * i));
  }
  unsigned int used = (context->bitsLow >> 3) % 64;
  static const unsigned char kPadding[64] = {0x80};
  // Pads to 56 bytes modulo 64, so that the 8 length bytes complete a block and trigger the last
  // transform. With 3 bytes pending it adds 53; with 60 it adds 60, running into a further block.
  // The most is 64, at 56 pending, which is the size of kPadding.
  Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Md5Update(context, length, 8);
  for (int i = 0; i < 16; ++i)
    context->digest[i] = static_cast<unsigned char>(context->state[i / 4] >> (8 * (i % 4)));
}

enum class Algorithm { Md5, Sha1 };

CKivString DigestText(Algorithm algorithm, const unsigned char* data, unsigned int size, bool upper) {
  unsigned char digest[CSHA::DigestSize];
  int digestSize;
  if (algorithm == Algorithm::Md5) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, data, size);
    Md5Final(&context);
    digestSize = sizeof(context.digest);
    memcpy(digest, context.digest, sizeof(context.digest));
  } else {
    CSHA sha;
    sha.Input(data, size);
    sha.Result(digest);
    digestSize = CSHA::DigestSize;
  }
  // Zeroed and one longer than the digits need, so the text is terminated for the shorter MD5
  // digest too, which fills only 32 places.
  wchar_t hex[2 * CSHA::DigestSize + 1] = {};
  CKivString::B16ToHex(digest, digestSize, hex, 2 * digestSize, upper);
  return CKivString(hex);
}

CKivString DigestAnsi(Algorithm algorithm, const char* text, int length, bool upper) {
  if (!text) return CKivString();
  size_t bytes = length < 0 ? strlen(text) : static_cast<size_t>(length);
  if (bytes == 0) return CKivString();
  return DigestText(algorithm, reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(bytes),
                    upper);
}

CKivString DigestWide(Algorithm algorithm, const wchar_t* text, int length, bool utf8, bool upper) {
  if (!text) return CKivString();
  size_t chars = length < 0 ? wcslen(text) : static_cast<size_t>(length);
  if (chars == 0) return CKivString();
  if (!utf8) {
    return DigestText(algorithm, reinterpret_cast<const unsigned char*>(text),
                      static_cast<unsigned int>(chars * sizeof(wchar_t)), upper);
  }
  // Reads to the terminator, so text must have one in this mode even when a length is given. The
  // buffer is released below, after the digest has been made from it.
  char* converted = CKivString::WtoU8(text, -1);
  if (!converted) return CKivString();
  size_t bytes = strlen(converted);
  CKivString answer;
  if (bytes != 0) {
    answer = DigestText(algorithm, reinterpret_cast<const unsigned char*>(converted),
                        static_cast<unsigned int>(bytes), upper);
  }
  CKivString::DeleteBuffer(converted);
  return answer;
}

}  // namespace

CKivString HASH::MakeMD5(unsigned char* data, unsigned int size, bool upper) {
  return DigestText(Algorithm::Md5, data, size, upper);
}

CKivString HASH::MakeMD5(const char* text, int length, bool upper) {
  return DigestAnsi(Algorithm::Md5, text, length, upper);
}

CKivString HASH::MakeMD5(const wchar_t* text, int length, bool utf8, bool upper) {
  return DigestWide(Algorithm::Md5, text, length, utf8, upper);
}

CKivString HASH::MakeSHA1(unsigned char* data, unsigned int size, bool upper) {
  return DigestText(Algorithm::Sha1, data, size, upper);
}

CKivString HASH::MakeSHA1(const char* text, int length, bool upper) {
  return DigestAnsi(Algorithm::Sha1, text, length, upper);
}

CKivString HASH::MakeSHA1(const wchar_t* text, int length, bool utf8, bool upper) {
  return DigestWide(Algorithm::Sha1, text, length, utf8, upper);
}

// Null data is accepted only with size 0, which skips the loop and asks for the digest of no data.
// Once the provider is open, the handles are released on success and failure alike.
bool HASH::MakeSHA256(const void* data, size_t size, unsigned char digest[kSHA256Size]) {
  if (!data && size) return false;
  HCRYPTPROV provider = 0;
  // No key container: the digest needs none, and a user without a profile still gets one.
  if (!::CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return false;
  HCRYPTHASH hash = 0;
  bool done = ::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) != FALSE;
  const BYTE* at = static_cast<const BYTE*>(data);
  // CryptHashData takes a DWORD length.
  constexpr size_t kPiece = size_t(1) << 30;
  while (done && size > 0) {
    const DWORD piece = static_cast<DWORD>(size < kPiece ? size : kPiece);
    done = ::CryptHashData(hash, at, piece, 0) != FALSE;
    at += piece;
    size -= piece;
  }
  BYTE result[kSHA256Size];
  DWORD length = sizeof(result);
  done = done && ::CryptGetHashParam(hash, HP_HASHVAL, result, &length, 0) && length == sizeof(result);
  if (done) memcpy(digest, result, sizeof(result));
  // Still 0 when CryptCreateHash failed. The hash was made from the provider, so it goes first.
  if (hash) ::CryptDestroyHash(hash);
  ::CryptReleaseContext(provider, 0);
  return done;
}

}  // namespace KivLib
