// The SHA-1 state (FIPS 180-1): feed bytes with Input, take the 20-byte digest with Result.
#pragma once

#include <cstdint>

class CSHA {
 public:
  enum { DigestSize = 20 };

  CSHA();
  virtual ~CSHA();

  void Reset();
  void Input(const unsigned char* data, unsigned int size);
  // Pads the message and writes the digest; Reset before hashing another message.
  void Result(unsigned char digest[DigestSize]);

 private:
  void ProcessBlock();

  uint32_t m_nLengthLow;  // message length in bytes, low and high halves
  uint32_t m_nLengthHigh;
  uint32_t m_H[5];
  unsigned char m_aBlock[64];
};
