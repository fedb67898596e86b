/*
 * Computes a SHA-1 digest from bytes that arrive in pieces of any size. Input gathers them in a
 * 64-byte buffer and hands each full block to ProcessBlock, which folds it into the five chaining
 * words. Result pads through the same buffer and state, so calling it again without Reset gives
 * another digest.
 */
#include "kivlib/core/Sha.h"

#include <bit>
#include <cstring>

CSHA::CSHA() { Reset(); }
CSHA::~CSHA() {}

void CSHA::Reset() {
  m_nLengthLow = 0;
  m_nLengthHigh = 0;
  m_H[0] = 0x67452301;
  m_H[1] = 0xEFCDAB89;
  m_H[2] = 0x98BADCFE;
  m_H[3] = 0x10325476;
  m_H[4] = 0xC3D2E1F0;
  memset(m_aBlock, 0, sizeof(m_aBlock));
}

void CSHA::Input(const unsigned char* data, unsigned int size) {
  while (size > 0) {
    unsigned int used = m_nLengthLow % 64;
    unsigned int take = 64 - used < size ? 64 - used : size;
    memcpy(m_aBlock + used, data, take);
    data += take;
    size -= take;
    uint32_t low = m_nLengthLow + take;
    // Unsigned addition wraps, so a sum below the old value means a carry into the high half.
    if (low < m_nLengthLow) ++m_nLengthHigh;
    m_nLengthLow = low;
    if (used + take == 64) ProcessBlock();
  }
}

void CSHA::Result(unsigned char digest[DigestSize]) {
  // Bytes times eight: the top three bits of the low half move into the high one.
  uint32_t bitsHigh = (m_nLengthHigh << 3) | (m_nLengthLow >> 29);
  uint32_t bitsLow = m_nLengthLow << 3;
  unsigned int used = m_nLengthLow % 64;
  m_aBlock[used++] = 0x80;
  // The length needs the last 8 bytes. After 55 bytes used is 56 and one block suffices; after 56
  // it is 57 and a second block follows.
  if (used > 56) {
    memset(m_aBlock + used, 0, 64 - used);
    ProcessBlock();
    used = 0;
  }
  memset(m_aBlock + used, 0, 56 - used);
  for (int i = 0; i < 4; ++i) {
    m_aBlock[56 + i] = static_cast<unsigned char>(bitsHigh >> (24 - 8 * i));
    m_aBlock[60 + i] = static_cast<unsigned char>(bitsLow >> (24 - 8 * i));
  }
  ProcessBlock();
  for (int i = 0; i < DigestSize; ++i)
    digest[i] = static_cast<unsigned char>(m_H[i / 4] >> (24 - 8 * (i % 4)));
}

void CSHA::ProcessBlock() {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    // Words are read big-endian whatever the machine's byte order.
    w[t] = (uint32_t(m_aBlock[4 * t]) << 24) | (uint32_t(m_aBlock[4 * t + 1]) << 16) |
           (uint32_t(m_aBlock[4 * t + 2]) << 8) | uint32_t(m_aBlock[4 * t + 3]);
  }
  for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  uint32_t a = m_H[0], b = m_H[1], c = m_H[2], d = m_H[3], e = m_H[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t temp = std::rotl(a, 5) + f + e + w[t] + k;
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = temp;
  }
  m_H[0] += a;
  m_H[1] += b;
  m_H[2] += c;
  m_H[3] += d;
  m_H[4] += e;
}
