/*
 * Probes the processor once and, from the feature word found, picks the copy and colour-key loops
 * and puts MMX compositors into the source-over slots. Selecting routines and asking for SSE2 or
 * AVX2 pull in the probe by themselves, and initialising builds the tables before it installs
 * anything. Finished results are read through atomics, so a caller that finds them set skips the
 * guards. The guards and cached answers sit in one object that a reset rebuilds; the forced
 * feature word stands apart, acts only when a probe runs and outlives the reset.
 */
#include "pixel/core/PixelStartup.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "pixel/core/PixelHooks.h"
#include "pixel/core/SimdBlit.h"
#include "pixel/kernels/CoverageTable.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

// What IPIX_CPU_INFO holds until DetectCpu runs, and again after a reset.
constexpr XCPUINFO kUnprobed = {"unknow", -1, -1, 0, 0};

// The one-time steps, each behind its own once-guard, so that threads making the first drawing
// call together wait for one complete run instead of each writing half of it.
struct XSTARTUPSTATE {
  std::once_flag probe_once;
  std::once_flag select_once;
  std::once_flag install_once;
  // Set only after the compositors are in place; it stays 0 on a processor without MMX.
  std::atomic<int32_t> started{0};
  // -1 until the first CpuHasSse2, then its answer.
  std::atomic<int32_t> sse2{-1};
  std::atomic<int32_t> avx2{-1};
};
// Constant initialisation makes the guards usable even by code that runs in other static
// constructors.
constinit XSTARTUPSTATE g_startup;

bool g_feature_forced = false;
uint32_t g_forced_feature = 0;
// Whether the last probe took the forced word: the AVX2 answer follows the probe, not later calls.
bool g_probe_forced = false;

#if defined(__i386__)

// Whether the EFLAGS bit can be flipped; the flags are put back as they were.
bool FlagCanChange(uint32_t bit) {
  uint32_t original, changed;
  __asm__ volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %2, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl"
      : "=&r"(original), "=&r"(changed)
      : "ir"(bit)
      : "cc");
  // A bit the processor does not implement reads back unchanged, so both images agree in it and
  // the result is false.
  return ((original ^ changed) & bit) != 0;
}

// A Cyrix processor leaves the arithmetic flags alone in a division, so cleared flags stay clear.
bool DivisionKeepsClearedFlags() {
  uint32_t flags;
  __asm__ volatile(
      "xorl %%edx, %%edx\n\t"
      "xorl %%eax, %%eax\n\t"
      "sahf\n\t"
      "movl $5, %%eax\n\t"
      "movl $2, %%ecx\n\t"
      "divl %%ecx\n\t"
      "lahf\n\t"
      "movzbl %%ah, %0"
      : "=r"(flags)
      :
      : "eax", "ecx", "edx", "cc");
  // Bit 1 of the flags byte always reads 1, so cleared arithmetic flags give exactly 0x02.
  return (flags & 0xFFu) == 0x02u;
}

// A NexGen processor keeps the zero flag through a division.
bool DivisionKeepsZeroFlag() {
  // The exclusive-or sets the zero flag and the moves leave it alone. 0x5555 / 2 is 0x2AAA, so a
  // zero flag found set afterwards cannot stand for a zero quotient.
  uint8_t zero;
  __asm__ volatile(
      "movw $0x5555, %%ax\n\t"
      "xorw %%dx, %%dx\n\t"
      "movw $2, %%cx\n\t"
      "divw %%cx\n\t"
      "setz %0"
      : "=q"(zero)
      :
      : "eax", "ecx", "edx", "cc");
  return zero != 0;
}

// Bit 21 is the ID flag, which software can change only where the CPUID instruction exists.
bool HasCpuid() { return FlagCanChange(0x200000u); }

void ProbeWithoutCpuid(XCPUINFO& info) {
  if (!FlagCanChange(0x40000u)) {
    info.family = 768;
  } else {
    info.family = 1024;
    if (DivisionKeepsClearedFlags()) std::memcpy(info.vendor, "CyrixInstead", 13);
  }
  // An empty string here means that the Cyrix test failed or was not run. The 13 bytes include the
  // terminator.
  if (info.vendor[0] == 0 && DivisionKeepsZeroFlag()) std::memcpy(info.vendor, "NexGenDriven", 13);
}

#elif defined(__x86_64__)

bool HasCpuid() { return true; }
void ProbeWithoutCpuid(XCPUINFO&) {}

#else

bool HasCpuid() { return false; }
void ProbeWithoutCpuid(XCPUINFO& info) { info.family = 768; }

#endif

#if defined(__i386__) || defined(__x86_64__)

// The state components the operating system has turned on (XCR0), for a processor with OSXSAVE.
uint64_t EnabledStates() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return uint64_t{high} << 32 | low;
}

// Each test makes the next one valid: xgetbv faults without OSXSAVE, and leaf 7 has no meaning
// above the highest basic leaf.
bool ProbeAvx2() {
  if (!HasCpuid()) return false;
  uint32_t max_leaf = 0, leaf1_ecx = 0;
  QueryCpuid(0, &max_leaf, nullptr, nullptr, nullptr);
  if (max_leaf < 7) return false;
  QueryCpuid(1, nullptr, nullptr, &leaf1_ecx, nullptr);
  constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((leaf1_ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  // Bits 1 and 2 stand for the XMM and YMM registers; unless the system has enabled both, AVX
  // instructions fault.
  constexpr uint64_t kSseAndAvxState = 6;
  if ((EnabledStates() & kSseAndAvxState) != kSseAndAvxState) return false;
  uint32_t eax, ebx, ecx, edx;
  // Leaf 7 has sub-leaves chosen by ECX, which QueryCpuid has no way to pass.
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & (1u << 5)) != 0;
}

#else

bool ProbeAvx2() { return false; }

#endif

void ProbeOnce() { std::call_once(g_startup.probe_once, DetectCpu); }

void ChooseHooks() {
  ProbeOnce();
  // Both hooks get a value that needs no MMX first, so they are set whatever the feature word
  // says.
  IPIX_HOOKS.IPIX_HOOK_COPYBLIT = CopyRowsPlain;
  IPIX_HOOKS.IPIX_HOOK_KEYBLIT = KeyBlitPortable;
  const uint32_t feature = IPIX_CPU_INFO.feature;
  if ((feature & IPIX_CPU_MMX) != 0) {
    IPIX_HOOKS.IPIX_HOOK_COPYBLIT = CopyRowsMmx;
    // SSE counts only together with MMX: a forced word with the SSE bit alone keeps
    // KeyBlitPortable.
    IPIX_HOOKS.IPIX_HOOK_KEYBLIT = (feature & IPIX_CPU_SSE) != 0 ? KeyBlitSse : KeyBlitMmx;
  }
}

void InstallOnce() {
  InstallMmxRoutines();
  // Released last, so that a thread reading 1 in InitPixelEngine also sees the finished blend
  // table.
  g_startup.started.store(1, std::memory_order_release);
}

}  // namespace

constinit XCPUINFO IPIX_CPU_INFO = kUnprobed;

// Two strings share id 7. The row of id -1 stops the search whatever its text, so it has to stay
// last.
constinit const std::array<XCPUVENDOR, 12> IPIX_CPU_VENDORS = {{
    {0, "GenuineIntel", "Intel"},
    {1, "CyrixInstead", "Cyrix"},
    {2, "AuthenticAMD", "AMD"},
    {3, "UMC UMC UMC ", "UMC"},
    {4, "NexGenDriven", "NexGen"},
    {5, "CentaurHauls", "Centaur"},
    {6, "RiseRiseRise", "Rise"},
    {7, "GenuineTMx86", "Transmeta"},
    {7, "TransmetaCPU", "Transmeta"},
    {8, "Geode by NSC", "NSC"},
    {10, "SiS SiS SiS ", "SiS"},
    {-1, "", "Unknow"},
}};

const XCPUVENDOR* FindCpuVendor(const char* vendor) {
  const XCPUVENDOR* row = IPIX_CPU_VENDORS.data();
  while (row->id >= 0 && std::memcmp(row->vendor, vendor, 12) != 0) ++row;
  return row;
}

void QueryCpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  uint32_t a = 0, b = 0, c = 0, d = 0;
#if defined(__i386__) || defined(__x86_64__)
  __cpuid(leaf, a, b, c, d);
#else
  (void)leaf;
#endif
  if (eax != nullptr) *eax = a;
  if (ebx != nullptr) *ebx = b;
  if (ecx != nullptr) *ecx = c;
  if (edx != nullptr) *edx = d;
}

void DetectCpu() {
  XCPUINFO& info = IPIX_CPU_INFO;
  // Emptied first, because ProbeWithoutCpuid takes a zero first byte to mean that no vendor has
  // been found yet.
  info.vendor[0] = 0;
  info.max_leaf = -1;
  info.family = -1;
  if (HasCpuid()) {
    uint32_t max_leaf, ebx, ecx, edx;
    QueryCpuid(0, &max_leaf, &ebx, &ecx, &edx);
    info.max_leaf = static_cast<int32_t>(max_leaf);
    // The twelve characters come in the order EBX, EDX, ECX, for example Genu, ineI, ntel.
    std::memcpy(info.vendor, &ebx, 4);
    std::memcpy(info.vendor + 4, &edx, 4);
    std::memcpy(info.vendor + 8, &ecx, 4);
    info.vendor[12] = 0;
    uint32_t signature = 1024;
    if (info.max_leaf >= 1) QueryCpuid(1, &signature, nullptr, nullptr, nullptr);
    info.family = static_cast<int32_t>(signature);
  } else {
    ProbeWithoutCpuid(info);
  }
  FindCpuVendor(info.vendor);
  info.feature = 0;
  info.ext_feature = 0;
  // Without CPUID max_leaf is still -1, so both feature words stay 0.
  if (info.max_leaf >= 1) {
    QueryCpuid(1, nullptr, nullptr, nullptr, &info.feature);
    uint32_t highest = 0;
    QueryCpuid(0x80000000u, &highest, nullptr, nullptr, nullptr);
    if (highest != 0x80000000u) QueryCpuid(0x80000001u, nullptr, nullptr, nullptr, &info.ext_feature);
  }
  // Done last, so that the forced word replaces the reported one; ext_feature keeps what CPUID
  // gave.
  if (g_feature_forced) info.feature = g_forced_feature;
  g_probe_forced = g_feature_forced;
}

void ReadCpuidRegs(XCPUIDREGS* regs) {
  *regs = XCPUIDREGS{};
  if (!HasCpuid()) return;
  QueryCpuid(0, &regs->max_leaf, nullptr, nullptr, nullptr);
  if (regs->max_leaf >= 1) QueryCpuid(1, nullptr, nullptr, &regs->leaf1_ecx, &regs->leaf1_edx);
  uint32_t highest = 0;
  QueryCpuid(0x80000000u, &highest, nullptr, nullptr, nullptr);
  // Processors without extended leaves answer leaf 0x80000000 with a basic leaf's values.
  if (highest >= 0x80000000u) regs->max_extended_leaf = highest;
  if (highest >= 0x80000001u)
    QueryCpuid(0x80000001u, nullptr, nullptr, &regs->extended1_ecx, &regs->extended1_edx);
}

void SelectRoutines() { std::call_once(g_startup.select_once, ChooseHooks); }

int32_t InitPixelEngine() {
  if (g_startup.started.load(std::memory_order_acquire) != 0) return 0;
  ProbeOnce();
  BuildCoverageTable();
  // The 16-bit samplers read the pixel tables without building them, on any processor.
  BuildPixelTables();
  // started stays 0 on this path, so later calls come through here again.
  if ((IPIX_CPU_INFO.feature & IPIX_CPU_MMX) == 0) return -1;
  std::call_once(g_startup.install_once, InstallOnce);
  return 0;
}

void InstallMmxRoutines() {
  BuildCoverageTable();
  for (const XMMXBLENDROW& row : IPIX_MMX_BLEND_ROWS) {
    BuildPixelTables();
    IPIX_BLEND_TABLE[row.format].over = row.kernel;
  }
}

// Threads that arrive together compute the same answer from the finished probe, so storing it
// twice does no harm.
bool CpuHasSse2() {
  int32_t known = g_startup.sse2.load(std::memory_order_acquire);
  if (known < 0) {
    ProbeOnce();
    known = (IPIX_CPU_INFO.feature & IPIX_CPU_SSE2) != 0 ? 1 : 0;
    g_startup.sse2.store(known, std::memory_order_release);
  }
  return known != 0;
}

bool CpuHasAvx2() {
  int32_t known = g_startup.avx2.load(std::memory_order_acquire);
  if (known < 0) {
    ProbeOnce();
    // A forced word turns AVX2 off even when it carries the SSE2 bit. The flag is read after
    // ProbeOnce because the probe writes it.
    known = !g_probe_forced && CpuHasSse2() && ProbeAvx2() ? 1 : 0;
    g_startup.avx2.store(known, std::memory_order_release);
  }
  return known != 0;
}

// The word is copied, so the pointer need not outlive the call. Once the guarded probe has run,
// ResetPixelStartup must follow for the engine to pick the word up.
void ForceCpuFeature(const uint32_t* feature) {
  g_feature_forced = feature != nullptr;
  g_forced_feature = feature != nullptr ? *feature : 0;
}

void ResetPixelStartup() {
  // A once_flag can be neither assigned nor cleared, so the state is destroyed and built anew in
  // place.
  std::destroy_at(&g_startup);
  std::construct_at(&g_startup);
  IPIX_CPU_INFO = kUnprobed;
  IPIX_HOOKS.IPIX_HOOK_COPYBLIT = CopyRowsPortable;
  IPIX_HOOKS.IPIX_HOOK_KEYBLIT = KeyBlitPortable;
  // Undoes InstallMmxRoutines by giving every row its default compositor back.
  for (XBLENDROW& row : IPIX_BLEND_TABLE) row.over = row.over_default;
}

}  // namespace KivLib
