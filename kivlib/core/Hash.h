// MD5 and SHA-1 digests of bytes, ANSI texts and wide texts, answered as hexadecimal text; and
// the SHA-256 digest of bytes, as bytes, for checking what a program was packed with.
#pragma once

#include <stddef.h>

#include "kivlib/core/KivString.h"

namespace KivLib {

class HASH {
 public:
  // A size of 0 digests empty input.
  static CKivString MakeMD5(unsigned char* data, unsigned int size, bool upper);
  // A length of -1 reads to the terminator; an empty text answers an empty string.
  static CKivString MakeMD5(const char* text, int length, bool upper);
  // Without utf8 the first length characters are digested as UTF-16LE bytes; with utf8 the
  // whole text is digested as UTF-8 and length only tells whether it counts as empty.
  static CKivString MakeMD5(const wchar_t* text, int length, bool utf8, bool upper);

  static CKivString MakeSHA1(unsigned char* data, unsigned int size, bool upper);
  static CKivString MakeSHA1(const char* text, int length, bool upper);
  static CKivString MakeSHA1(const wchar_t* text, int length, bool utf8, bool upper);

  // The platform's own SHA-256 (the CryptoAPI's AES provider, which XP has from SP3 on). False,
  // with digest untouched, where the platform cannot give it: a caller that relies on the check
  // must then refuse, never trust.
  static constexpr int kSHA256Size = 32;
  static bool MakeSHA256(const void* data, size_t size, unsigned char digest[kSHA256Size]);
};

}  // namespace KivLib
