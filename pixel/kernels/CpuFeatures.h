// The processor features the engine chooses its routines by: the bits of the CPUID feature word it
// reads, and the questions the kernels ask before they take an SSE2 or AVX2 form. The probe that answers it
// runs at the engine's start-up in pixel/core (PixelStartup.cpp), which the kernels never include.
#pragma once

#include <cstdint>

namespace KivLib {

inline constexpr uint32_t IPIX_CPU_MMX = 0x800000u;
inline constexpr uint32_t IPIX_CPU_SSE = 0x2000000u;
inline constexpr uint32_t IPIX_CPU_SSE2 = 0x4000000u;

// Whether the kernels' SSE2 forms may run: the SSE2 bit of the feature word. The first call probes
// the processor when no drawing call has yet; the answer is kept until the next reset.
bool CpuHasSse2();

// Whether the kernels' AVX2 forms may run: the processor reports AVX2 (leaf 7) and AVX, and the
// operating system saves the 256-bit registers on a task switch (OSXSAVE, and XGETBV showing the
// SSE and AVX state on), which Windows XP never does. A forced feature word stands for leaf 1's EDX
// alone and so answers no. Kept until the next reset, as CpuHasSse2.
bool CpuHasAvx2();

}  // namespace KivLib
