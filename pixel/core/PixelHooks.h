// The process-wide replaceable routines of the engine: the allocator every record and buffer comes
// from, and the copy, colour-key, mirror and fill loops that faster versions may replace. A loop
// hook returns 0 when it has done the work; anything else makes its caller run the portable routine
// with the same arguments.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/kernels/PixelTables.h"

namespace KivLib {

using IPIX_MALLOC_HOOK = void* (*)(size_t size);
using IPIX_FREE_HOOK = void (*)(void* block);
// Pointers address the first pixel to write and to read; pitches are in bytes.
using IPIX_COPYBLIT_HOOK = int (*)(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                                   int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes);
using IPIX_KEYBLIT_HOOK = int (*)(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                                  int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes,
                                  uint32_t key);
using IPIX_FLIPBLIT_HOOK = int (*)(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                                   int32_t width, int32_t height, int32_t pixel_bytes, int32_t row_bytes,
                                   uint32_t key, int32_t flags);
using IPIX_FILLRECT_HOOK = int (*)(uint8_t* first, int32_t pitch, int32_t width, int32_t height,
                                   int32_t pixel_bytes, uint32_t colour);

// The probe words hold 0x11223344; their first byte in memory tells the loops the host byte order,
// which only the 3-byte pixel paths depend on.
struct XPIXELHOOKS {
  IPIX_FREE_HOOK IPIX_HOOK_FREE;
  IPIX_MALLOC_HOOK IPIX_HOOK_MALLOC;
  uint32_t order_probe;
  IPIX_FILLRECT_HOOK IPIX_HOOK_FILLRECT;
  uint32_t fill_probe;
  IPIX_FLIPBLIT_HOOK IPIX_HOOK_FLIPBLIT;
  IPIX_KEYBLIT_HOOK IPIX_HOOK_KEYBLIT;
  IPIX_COPYBLIT_HOOK IPIX_HOOK_COPYBLIT;
  uint32_t flip_probe;
  uint32_t key_probe;
  IPIX_BLEND IPIX_HOOK_BLEND;
};
#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(XPIXELHOOKS) == 44);
#endif

extern XPIXELHOOKS IPIX_HOOKS;

// Rows of up to this many A8R8G8B8 working colours are converted through a buffer on the stack.
inline constexpr int32_t IPIX_STACK_SPAN = 4096;

// Scratch memory of one call: the caller's stack block when `bytes` fit in it, else a block from
// the engine's allocator (null when it cannot be had), given back at scope end.
class ScratchBuffer {
 public:
  ScratchBuffer(void* stack_block, size_t stack_bytes, size_t bytes)
      : heap_(bytes > stack_bytes ? IPIX_HOOKS.IPIX_HOOK_MALLOC(bytes) : nullptr),
        data_(bytes > stack_bytes ? heap_ : stack_block) {}
  ~ScratchBuffer() {
    if (heap_ != nullptr) IPIX_HOOKS.IPIX_HOOK_FREE(heap_);
  }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  template <typename T>
  T* As() const {
    return static_cast<T*>(data_);
  }

 private:
  void* heap_;
  void* data_;
};

// A work area from the engine's allocator alone; null `data` when it cannot be had.
struct HookBlock : ScratchBuffer {
  explicit HookBlock(size_t bytes) : ScratchBuffer(nullptr, 0, bytes), data(As<void>()) {}
  void* data;
};

// The portable loops; each returns 0.
int CopyRowsPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                     int32_t height, int32_t pixel_bytes, int32_t row_bytes);
int KeyBlitPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                    int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key);
int FlipBlitPortable(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t width,
                     int32_t height, int32_t pixel_bytes, int32_t row_bytes, uint32_t key, int32_t flags);
int FillRectPortable(uint8_t* first, int32_t pitch, int32_t width, int32_t height, int32_t pixel_bytes,
                     uint32_t colour);

}  // namespace KivLib
