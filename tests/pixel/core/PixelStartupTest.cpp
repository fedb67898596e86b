#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/SamplerTable.h"
#include "pixel/core/SimdBlit.h"
#include "pixel/core/TransformDraw.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/CoverageTable.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

// Every case starts from a process that has drawn nothing, and leaves one behind.
class PixelStartup : public testing::Test {
 protected:
  void SetUp() override { ResetPixelStartup(); }
  void TearDown() override {
    ForceCpuFeature(nullptr);
    ResetPixelStartup();
  }
  static void Force(uint32_t feature) { ForceCpuFeature(&feature); }
};

struct FeatureCase {
  const char* what;
  uint32_t feature;
  IPIX_COPYBLIT_HOOK copy;
  IPIX_KEYBLIT_HOOK key;
  int32_t init;
};

const FeatureCase kFeatureCases[] = {
    {"neither bit", 0, CopyRowsPlain, KeyBlitPortable, -1},
    {"SSE alone", IPIX_CPU_SSE, CopyRowsPlain, KeyBlitPortable, -1},
    {"MMX alone", IPIX_CPU_MMX, CopyRowsMmx, KeyBlitMmx, 0},
    {"MMX and SSE", IPIX_CPU_MMX | IPIX_CPU_SSE, CopyRowsMmx, KeyBlitSse, 0},
};

TEST_F(PixelStartup, FeatureBitsChooseTheHooksAndTheCompositors) {
  for (const FeatureCase& c : kFeatureCases) {
    SCOPED_TRACE(c.what);
    ResetPixelStartup();
    EXPECT_EQ(IPIX_HOOKS.IPIX_HOOK_COPYBLIT, CopyRowsPortable);
    Force(c.feature);
    SelectRoutines();
    EXPECT_EQ(IPIX_HOOKS.IPIX_HOOK_COPYBLIT, c.copy);
    EXPECT_EQ(IPIX_HOOKS.IPIX_HOOK_KEYBLIT, c.key);
    EXPECT_EQ(IPIX_CPU_INFO.feature, c.feature);
    EXPECT_EQ(InitPixelEngine(), c.init);
    EXPECT_EQ(InitPixelEngine(), c.init) << "the second call answers alike";
    const bool installed = c.init == 0;
    for (const XMMXBLENDROW& row : IPIX_MMX_BLEND_ROWS) {
      const XBLENDROW& slots = IPIX_BLEND_TABLE[row.format];
      EXPECT_EQ(LookupBlend(row.format, IPIX_OP_OVER), installed ? row.kernel : slots.over_default);
      EXPECT_EQ(LookupBlend(row.format, IPIX_OP_ADD), slots.add_default);
      EXPECT_NE(slots.over_default, row.kernel);
    }
  }
}

TEST_F(PixelStartup, InstallLeavesTheOtherSlotsPortable) {
  Force(IPIX_CPU_MMX);
  SelectRoutines();
  ASSERT_EQ(InitPixelEngine(), 0);
  EXPECT_EQ(LookupBlend(4, IPIX_OP_OVER), IPIX_BLEND_OVER_MMX_X8R8G8B8);
  EXPECT_EQ(LookupBlend(4, IPIX_OP_ADD), IPIX_BLEND_ADD_X8R8G8B8);
  EXPECT_EQ(IPIX_BLEND_TABLE[4].over_default, IPIX_BLEND_OVER_X8R8G8B8);
  EXPECT_EQ(IPIX_BLEND_TABLE[4].add_default, IPIX_BLEND_ADD_X8R8G8B8);
  for (int32_t format : {0, 1, 2, 3, 8, 17, 28, 31, 63})
    EXPECT_EQ(IPIX_BLEND_TABLE[format].over, IPIX_BLEND_TABLE[format].over_default) << format;
  EXPECT_EQ(CoverageTableBuildCount(), 1);
  EXPECT_EQ(PixelTablesBuildCount(), 1);
  ResetPixelStartup();
  EXPECT_EQ(LookupBlend(4, IPIX_OP_OVER), IPIX_BLEND_OVER_X8R8G8B8) << "the reset takes the install back";
}

// Selection and installation are done once: a feature word that changes afterwards changes
// nothing until the next reset.
TEST_F(PixelStartup, LaterCallsChangeNothing) {
  Force(IPIX_CPU_MMX | IPIX_CPU_SSE);
  SelectRoutines();
  ASSERT_EQ(InitPixelEngine(), 0);
  Force(0);
  SelectRoutines();
  EXPECT_EQ(InitPixelEngine(), 0);
  EXPECT_EQ(IPIX_HOOKS.IPIX_HOOK_KEYBLIT, KeyBlitSse);
  EXPECT_EQ(IPIX_CPU_INFO.feature, IPIX_CPU_MMX | IPIX_CPU_SSE);
}

TEST_F(PixelStartup, ProbeReadsCpuid) {
  EXPECT_STREQ(IPIX_CPU_INFO.vendor, "unknow");
  EXPECT_EQ(IPIX_CPU_INFO.max_leaf, -1);
  SelectRoutines();
#if defined(__i386__) || defined(__x86_64__)
  uint32_t max_leaf, ebx, ecx, edx, signature, feature;
  QueryCpuid(0, &max_leaf, &ebx, &ecx, &edx);
  QueryCpuid(1, &signature, nullptr, nullptr, &feature);
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  EXPECT_STREQ(IPIX_CPU_INFO.vendor, vendor);
  EXPECT_EQ(IPIX_CPU_INFO.max_leaf, static_cast<int32_t>(max_leaf));
  EXPECT_EQ(IPIX_CPU_INFO.family, static_cast<int32_t>(signature));
  EXPECT_EQ(IPIX_CPU_INFO.feature, feature);
#endif
#if defined(__x86_64__)
  EXPECT_NE(IPIX_CPU_INFO.feature & IPIX_CPU_MMX, 0u) << "every x86_64 processor has MMX";
  EXPECT_EQ(IPIX_HOOKS.IPIX_HOOK_COPYBLIT, CopyRowsMmx);
#endif
}

// The library's feature words are built from the same CPUID reads as the engine's probe; the forced
// feature word is the engine's alone.
TEST_F(PixelStartup, RegisterReadAgreesWithTheProbe) {
  const uint32_t none = 0;
  ForceCpuFeature(&none);
  DetectCpu();
  XCPUIDREGS regs;
  std::memset(&regs, 0xCC, sizeof(regs));
  ReadCpuidRegs(&regs);
#if defined(__i386__) || defined(__x86_64__)
  uint32_t feature = 0;
  QueryCpuid(1, nullptr, nullptr, nullptr, &feature);
  EXPECT_EQ(regs.max_leaf, static_cast<uint32_t>(IPIX_CPU_INFO.max_leaf));
  EXPECT_EQ(regs.leaf1_edx, feature);
  EXPECT_EQ(IPIX_CPU_INFO.feature, 0u);
  if (regs.max_extended_leaf >= 0x80000001u) {
    EXPECT_EQ(regs.extended1_edx, IPIX_CPU_INFO.ext_feature);
  } else {
    EXPECT_EQ(regs.extended1_ecx | regs.extended1_edx, 0u);
  }
  EXPECT_TRUE(regs.max_extended_leaf == 0 || regs.max_extended_leaf >= 0x80000000u);
#else
  const XCPUIDREGS zero = {};
  EXPECT_EQ(std::memcmp(&regs, &zero, sizeof(regs)), 0);
#endif
}

// The kernels' SSE2 forms follow the SSE2 bit alone (the SSE bit promises no SSE2), probe on their
// own when nothing has drawn yet, and keep their answer until the next reset.
TEST_F(PixelStartup, Sse2BitChoosesTheVectorForms) {
  const struct {
    uint32_t feature;
    bool sse2;
  } kCases[] = {{0, false},
                {IPIX_CPU_MMX | IPIX_CPU_SSE, false},
                {IPIX_CPU_SSE2, true},
                {IPIX_CPU_MMX | IPIX_CPU_SSE | IPIX_CPU_SSE2, true}};
  for (const auto& c : kCases) {
    ResetPixelStartup();
    Force(c.feature);
    EXPECT_EQ(CpuHasSse2(), c.sse2) << std::hex << c.feature;
    EXPECT_EQ(IPIX_CPU_INFO.feature, c.feature) << "the first ask probes";
    Force(c.feature ^ IPIX_CPU_SSE2);
    SelectRoutines();
    EXPECT_EQ(CpuHasSse2(), c.sse2) << "a later feature word changes nothing";
  }
#if defined(__x86_64__)
  ForceCpuFeature(nullptr);
  ResetPixelStartup();
  EXPECT_TRUE(CpuHasSse2()) << "every x86_64 processor has SSE2";
#endif
}

// AVX2 forms need the processor's AVX2 and the operating system's saving of the wide registers,
// which the compiler's own check weighs too; a forced feature word holds the engine below them.
TEST_F(PixelStartup, Avx2FollowsTheProcessorAndTheSystemUnlessForced) {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(CpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
#else
  EXPECT_FALSE(CpuHasAvx2());
#endif
  const uint32_t real = IPIX_CPU_INFO.feature;
  ResetPixelStartup();
  Force(real);
  EXPECT_FALSE(CpuHasAvx2()) << "a forced word carries no AVX2";
  EXPECT_EQ(CpuHasSse2(), (real & IPIX_CPU_SSE2) != 0);
  ForceCpuFeature(nullptr);
  EXPECT_FALSE(CpuHasAvx2()) << "kept until the next reset";
}

TEST(CpuVendors, TableRowsAndLookup) {
  const struct {
    const char* vendor;
    int32_t id;
    const char* name;
  } kCases[] = {
      {"GenuineIntel", 0, "Intel"},         {"CyrixInstead", 1, "Cyrix"},
      {"AuthenticAMD", 2, "AMD"},           {"UMC UMC UMC ", 3, "UMC"},
      {"NexGenDriven", 4, "NexGen"},        {"CentaurHauls", 5, "Centaur"},
      {"RiseRiseRise", 6, "Rise"},          {"GenuineTMx86", 7, "Transmeta"},
      {"TransmetaCPU", 7, "Transmeta"},     {"Geode by NSC", 8, "NSC"},
      {"SiS SiS SiS ", 10, "SiS"},          {"SiS SiS SiS!", -1, "Unknow"},
      {"unknow\0\0\0\0\0\0", -1, "Unknow"},
  };
  for (const auto& c : kCases) {
    const XCPUVENDOR* row = FindCpuVendor(c.vendor);
    EXPECT_EQ(row->id, c.id) << c.vendor;
    EXPECT_STREQ(row->name, c.name) << c.vendor;
  }
  EXPECT_EQ(FindCpuVendor("TransmetaCPU") - IPIX_CPU_VENDORS.data(), 8);
  EXPECT_EQ(IPIX_CPU_VENDORS.back().id, -1);
}

// Run in a fresh process: without MMX the first call still builds the coverage and pixel tables,
// and every call answers -1.
void StartWithoutMmx() {
  if (CoverageTableBuildCount() != 0 || PixelTablesBuildCount() != 0) std::exit(2);
  const uint32_t none = 0;
  ForceCpuFeature(&none);
  SelectRoutines();
  if (InitPixelEngine() != -1 || CoverageTableBuildCount() != 1 || PixelTablesBuildCount() != 1) std::exit(3);
  if (InitPixelEngine() != -1 || InitPixelEngine() != -1) std::exit(4);
  if (IPIX_HOOKS.IPIX_HOOK_COPYBLIT != CopyRowsPlain || IPIX_BLEND_TABLE[11].over != IPIX_BLEND_OVER_R5G6B5)
    std::exit(5);
  std::exit(0);
}

TEST(PixelStartupDeathTest, WithoutMmxTheTablesAreStillBuilt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithoutMmx(), testing::ExitedWithCode(0), "");
}

// Run in a fresh process: eight threads make the first drawing call at once and at once draw with
// what it chose; all of them see one finished state, and every table is built once.
void FirstDrawingCallsRace() {
  constexpr int32_t kThreads = 8;
  const uint32_t mmx = IPIX_CPU_MMX | IPIX_CPU_SSE;
  ForceCpuFeature(&mmx);
  std::atomic<int32_t> ready{0}, wrong{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ++ready;
      while (!go) std::this_thread::yield();
      SelectRoutines();
      if (InitPixelEngine() != 0) ++wrong;
      if (IPIX_HOOKS.IPIX_HOOK_KEYBLIT != KeyBlitSse) ++wrong;
      // Half-transparent white over a black R5G6B5 pixel: the installed compositor's own rounding
      // gives 128 per channel where the portable one gives 127.
      uint8_t pixel[2] = {0, 0};
      const uint32_t source = 0x80FFFFFF;
      const uint8_t coverage = 255;
      LookupBlend(IPIX_FMT_R5G6B5, IPIX_OP_OVER)(pixel, 0, 1, &source, &coverage, nullptr);
      if (pixel[0] != 0x10 || pixel[1] != 0x84) ++wrong;
      XBITMAP bitmap = {};
      bitmap.bpp = 32;
      bitmap.flags = static_cast<uint32_t>(IPIX_FILTER_NEAREST) << IPIX_FLAG_FILTER_SHIFT;
      if (SelectSampler(&bitmap, nullptr) != SampleTranslate) ++wrong;
    });
  }
  while (ready < kThreads) std::this_thread::yield();
  go = true;
  for (std::thread& thread : threads) thread.join();
  const bool once =
      CoverageTableBuildCount() == 1 && PixelTablesBuildCount() == 1 && SamplerTableBuildCount() == 1;
  std::exit(wrong == 0 && once ? 0 : 1);
}

TEST(PixelStartupDeathTest, FirstDrawingCallsFromManyThreadsAgree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstDrawingCallsRace(), testing::ExitedWithCode(0), "");
}

}  // namespace
