// The instruction set the processor-specific routines are written in. x86_64 always has SSE2, so
// its routines use SSE2 registers; the 32-bit build may only assume what the feature bit that
// selects a routine promises, so there the MMX routines use MMX registers in functions compiled for
// MMX alone. Any other processor builds the portable twins in their place.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <emmintrin.h>
#define KIV_SIMD_SSE2 1
#elif defined(__i386__)
#include <mmintrin.h>
#define KIV_SIMD_MMX 1
#define KIV_TARGET_MMX __attribute__((target("mmx")))
#endif

// The SSE2 forms of the busiest kernels are built on both x86 targets and run only where the probe
// reports SSE2. On the 32-bit build their functions alone are compiled for SSE2, and their entry
// points realign the stack, which 32-bit Windows callers keep to four bytes only.
#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define KIV_SSE2_FORMS 1
#define KIV_TARGET_SSE2 __attribute__((target("sse2")))
#if defined(__i386__)
#define KIV_SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define KIV_SSE2_ENTRY KIV_TARGET_SSE2
#endif
#endif

// The AVX2 forms likewise, run only where the probe reports AVX2 and the system's saving of its
// registers; their functions alone are compiled for AVX2, never the whole build.
#if defined(KIV_SSE2_FORMS)
#include <immintrin.h>
#define KIV_AVX2_FORMS 1
#define KIV_TARGET_AVX2 __attribute__((target("avx2")))
#if defined(__i386__)
#define KIV_AVX2_ENTRY __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define KIV_AVX2_ENTRY KIV_TARGET_AVX2
#endif
#endif

namespace KivLib {

#if defined(KIV_SSE2_FORMS)
// From this many pixels on, an opaque fill stores through the string instruction: processors since
// the Pentium Pro run a long `rep stos` a cache line at a time without first reading each line in, as
// vector stores must, so a window-wide fill goes at memset's speed; below it the start-up of the
// string store costs more than vector stores take.
inline constexpr int32_t kStringStoreSpan = 512;

// `count` copies of `word` from `at` on.
inline void StoreWords(void* at, uint32_t word, size_t count) {
  __asm__ volatile("rep stosl" : "+D"(at), "+c"(count) : "a"(word) : "memory");
}
#endif

// An address ahead of p for a prefetch, formed without pointer arithmetic past the row: a prefetch
// never faults, but the pointer itself must not be computed out of bounds.
inline const char* PrefetchAddress(const void* p, size_t distance) {
  return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + distance);
}

}  // namespace KivLib
