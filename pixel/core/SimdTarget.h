// The instruction set the processor-specific routines are written in. x86_64 always has SSE2, so
// its routines use SSE2 registers; the 32-bit build may only assume what the feature bit that
// selects a routine promises, so there the MMX routines use MMX registers in functions compiled for
// MMX alone. Any other processor builds the portable twins in their place.
#pragma once

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <emmintrin.h>
#define KIV_SIMD_SSE2 1
#elif defined(__i386__)
#include <mmintrin.h>
#define KIV_SIMD_MMX 1
#define KIV_TARGET_MMX __attribute__((target("mmx")))
#endif
