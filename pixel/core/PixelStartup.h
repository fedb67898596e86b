// The engine's start-up: the processor probe, and the choice of the copy and colour-key hooks and
// of the MMX compositors that it allows. Every drawing entry point calls SelectRoutines and then
// InitPixelEngine before it draws; both do their work once, and several threads may make the first
// call at once.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/kernels/CpuFeatures.h"

namespace KivLib {

// Written by DetectCpu alone. The engine reads the MMX, SSE and SSE2 bits of `feature`.
struct XCPUINFO {
  char vendor[13];
  int32_t max_leaf;
  // EAX of leaf 1; 768 for a processor without CPUID or the alignment-check flag, 1024 for one
  // with that flag or without leaf 1.
  int32_t family;
  uint32_t feature;
  uint32_t ext_feature;
};
extern XCPUINFO IPIX_CPU_INFO;

struct XCPUVENDOR {
  int32_t id;
  char vendor[14];
  char name[14];
};
static_assert(sizeof(XCPUVENDOR) == 32);
// Ends with a row of id -1.
extern const std::array<XCPUVENDOR, 12> IPIX_CPU_VENDORS;
// The first row whose vendor string equals the 12 characters, or the end row.
const XCPUVENDOR* FindCpuVendor(const char* vendor);

// CPUID of the leaf; null outputs are skipped. Without CPUID all four read 0.
void QueryCpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);
void DetectCpu();

// The CPUID values the library's bitmap builds its feature words from: the highest basic and
// extended leaves, and ECX and EDX of leaves 1 and 0x80000001.
struct XCPUIDREGS {
  uint32_t max_leaf;
  uint32_t leaf1_ecx;
  uint32_t leaf1_edx;
  uint32_t max_extended_leaf;
  uint32_t extended1_ecx;
  uint32_t extended1_edx;
};
// Reads them afresh, each leaf only when the processor reports it (else its values stay 0; all 0
// without CPUID). The forced feature word does not apply, and IPIX_CPU_INFO is left alone.
void ReadCpuidRegs(XCPUIDREGS* regs);

// Once: the probe, then the copy and colour-key hooks the feature word allows.
void SelectRoutines();
// 0 once the MMX compositors are installed; -1, on every call, for a processor without MMX. The
// coverage and pixel tables are built on the first call whatever the processor.
int32_t InitPixelEngine();
// Writes the MMX compositors into the current source-over slots, building the pixel tables first.
void InstallMmxRoutines();

// Test seams. A forced feature word replaces what CPUID reports at the next probe (null: CPUID's
// own). The reset forgets the probe, the hooks it chose and the compositors it installed, as before
// the first drawing call; it must not race a drawing call.
void ForceCpuFeature(const uint32_t* feature);
void ResetPixelStartup();

}  // namespace KivLib
