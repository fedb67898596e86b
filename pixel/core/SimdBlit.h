// The copy and colour-key loops that processor detection puts behind the blit hooks, and the
// portable twin of each, which gives the same bytes on any processor. The "Mmx" and "Sse" routines
// may only run on a processor whose feature word has that bit; each builds on x86 only and is its
// twin elsewhere.
#pragma once

#include <cstdint>

namespace KivLib {

// The IPIX_HOOK_COPYBLIT signature. A row is `width` bytes for 1-byte pixels, else `row_bytes`.
// Both return 0. CopyRowsPlain is also the twin of CopyRowsMmx.
int CopyRowsPlain(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                  int32_t height, int32_t pixel_bytes, int32_t row_bytes);
int CopyRowsMmx(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                int32_t height, int32_t pixel_bytes, int32_t row_bytes);

// The IPIX_HOOK_KEYBLIT signature: source pixels equal to the key (its low 8, 16, 24 or 32 bits)
// leave the destination alone. A row is `row_bytes` pixels for 1-byte pixels, else `width`. 0, or
// -1 without touching memory for a pixel size outside 1-4. KeyBlitSse also prefetches ahead.
int KeyBlitMmx(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key);
int KeyBlitSse(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
               int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key);
// The twin of both, one pixel at a time.
int KeyBlitScalar(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                  int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key);

}  // namespace KivLib
