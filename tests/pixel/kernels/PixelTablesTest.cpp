/*
 * Checks the shared lookup tables, the functions that choose a kernel, and two span kernels.
 * Tables are recomputed from their formulas and compared, with a few literal entries as a second
 * check. Tests that read the source-over or byte tables call BuildPixelTables first, whereas the
 * threaded test relies on the first lookup to build them. Hooks and kernel rows are global, so the
 * tests that replace an entry put it back for later ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/SpanKernels.h"

namespace {

using namespace KivLib;

// Truncating division, as in 5 * 255 / 31 = 41 for five bits.
int32_t ScaledLevel(int32_t v, int32_t bits) { return v * 255 / ((1 << bits) - 1); }

TEST(ExpansionTables, HoldTheLevelsOfEveryWidth) {
  const std::array<int32_t, 16> four = {0,   16,  32,  49,  65,  82,  98,  115,
                                        139, 156, 172, 189, 205, 222, 238, 255};
  EXPECT_EQ(IPIX_EXPAND_4, four);
  const int32_t five_starts[6] = {0, 8, 16, 24, 32, 41};
  for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(IPIX_EXPAND_5[v], five_starts[v]);
  // Width 4 is left out because its table does not follow the formula: entry 1 is 16, where
  // ScaledLevel gives 17. It is compared with the literal list above.
  for (int32_t bits : {1, 2, 3, 5, 6}) {
    const int32_t* table = ExpansionTable(bits);
    // Stops here on a null table, since the loop below would read through it.
    ASSERT_NE(table, nullptr);
    for (int32_t v = 0; v < (1 << bits); ++v)
      EXPECT_EQ(table[v], ScaledLevel(v, bits)) << bits << " bits, " << v;
  }
  EXPECT_EQ(ExpansionTable(4), IPIX_EXPAND_4.data());
  EXPECT_EQ(ExpansionTable(8), nullptr);
}

TEST(SaturationTable, StopsAt255) {
  ASSERT_EQ(IPIX_SATURATE.size(), 514u);
  // Two bytes add up to at most 510, so such a sum is always a valid index.
  for (int32_t i = 0; i < 514; ++i) EXPECT_EQ(IPIX_SATURATE[i], i < 255 ? i : 255) << i;
}

TEST(SourceOverTable, EveryEntryFollowsTheFormula) {
  BuildPixelTables();
  for (int32_t i = 0; i < 2048; ++i) {
    // The upper five bits of the index are the destination alpha and the lower six the source
    // alpha.
    const int32_t a = ScaledLevel(i >> 6, 5);
    const int32_t b = ScaledLevel(i & 63, 6);
    const int32_t alpha = a + (255 - a) * b / 255;
    const int32_t factor = alpha == 0 ? 0 : b * 255 / alpha;
    ASSERT_EQ(IPIX_SOURCE_OVER_TABLE[i].alpha, alpha) << i;
    ASSERT_EQ(IPIX_SOURCE_OVER_TABLE[i].factor, factor) << i;
  }
  // Index 1056 is 16 * 64 + 32: a = 131 and b = 129 give alpha 131 + 62 = 193 and factor 129 * 255
  // / 193 = 170. Index 0 has alpha 0, where the factor is set to 0 instead of dividing.
  static const struct {
    int32_t index;
    uint8_t factor, alpha;
  } kExamples[] = {{0, 0, 0}, {63, 255, 255}, {1984, 0, 255}, {1056, 170, 193}, {65, 92, 11}};
  for (const auto& e : kExamples) {
    EXPECT_EQ(IPIX_SOURCE_OVER_TABLE[e.index].factor, e.factor) << e.index;
    EXPECT_EQ(IPIX_SOURCE_OVER_TABLE[e.index].alpha, e.alpha) << e.index;
  }
}

TEST(LookupTables, ByteTablesOfTheFormats) {
  BuildPixelTables();
  const uint32_t* r5g6b5 = IPIX_LUT16_DATA[IPIX_LUT_INDEX[IPIX_FMT_R5G6B5]];
  // Entries 0 to 255 serve the low byte and 256 to 511 the high byte. Green is split between them,
  // 28 | 226 = 0xFE, so white does not come out as full green.
  EXPECT_EQ(r5g6b5[0xFF] | r5g6b5[256 + 0xFF], 0xFFFFFEFFu);
  const uint32_t* x1r5g5b5 = IPIX_LUT16_DATA[IPIX_LUT_INDEX[IPIX_FMT_X1R5G5B5]];
  // Index 0x7F leaves the unused top bit clear. Green is split three bits to two here: 57 | 197 =
  // 0xFD.
  EXPECT_EQ(x1r5g5b5[0xFF] | x1r5g5b5[256 + 0x7F], 0xFFFFFDFFu);
  EXPECT_EQ(IPIX_LUT16_DATA[IPIX_LUT_INDEX[IPIX_FMT_R5G5B5A1]][1], 0xFF000000u);
  // The 8-bit tables are a separate array, but their indices continue after the 16-bit ones, so
  // that count is subtracted.
  const uint32_t* r3g3b2 = IPIX_LUT8_DATA[IPIX_LUT_INDEX[IPIX_FMT_R3G3B2] - IPIX_LUT16_COUNT];
  EXPECT_EQ(r3g3b2[0xE0], 0xFFFF0000u);
  EXPECT_EQ(r3g3b2[0x03], 0xFF0000FFu);
}

TEST(LookupTables, BuildersLeaveTablesOfOtherSizesAlone) {
  // A recognisable fill value shows any write. The first four calls pass formats whose depth does
  // not fit the builder, and must change nothing.
  std::vector<uint32_t> table(512, 0xA5A5A5A5u);
  BuildLut16(IPIX_FMT_R3G3B2, table.data());
  BuildLut16(IPIX_FMT_A8R8G8B8, table.data());
  BuildLut8(IPIX_FMT_R5G6B5, table.data());
  BuildLut8(IPIX_FMT_C4, table.data());
  EXPECT_EQ(table, std::vector<uint32_t>(512, 0xA5A5A5A5u));
  BuildLut8(IPIX_FMT_A2R2G2B2, table.data());
  EXPECT_EQ(table[0xC0], 0xFF000000u);
  // An 8-bit table ends at entry 255, so the next entry must keep the fill.
  EXPECT_EQ(table[256], 0xA5A5A5A5u);
}

TEST(KernelLookup, FetchAndStore) {
  EXPECT_EQ(LookupFetch(IPIX_FMT_R5G6B5), IPIX_FETCH_LUT_R5G6B5);
  EXPECT_EQ(LookupFetch(IPIX_FMT_B2G2R2A2), IPIX_FETCH_LUT_B2G2R2A2);
  EXPECT_EQ(LookupFetch(IPIX_FMT_A8R8G8B8), IPIX_FETCH_A8R8G8B8);
  // X4C4 shares the fetch kernel of C8 because it reads its whole byte as the index, but it needs
  // its own store, which keeps four bits.
  EXPECT_EQ(LookupFetch(IPIX_FMT_X4C4), IPIX_FETCH_C8);
  EXPECT_EQ(LookupFetch(64), nullptr);
  EXPECT_EQ(LookupFetch(-1), nullptr);
  EXPECT_EQ(LookupStore(IPIX_FMT_R5G6B5), IPIX_STORE_R5G6B5);
  EXPECT_EQ(LookupStore(IPIX_FMT_X4C4), IPIX_STORE_X4C4);
  EXPECT_EQ(LookupStore(64), nullptr);
  EXPECT_EQ(LookupStore(-1), nullptr);
}

// Serves as a distinct address to compare with; the lookups return it and nothing here calls it.
void OtherCompositor(uint8_t*, int32_t, int32_t, const uint32_t*, const uint8_t*, const XPALETTE*) {}

TEST(KernelLookup, GenericCompositorIsTheHooksContent) {
  EXPECT_EQ(LookupBlend(-1, IPIX_OP_OVER), BlendGeneric);
  EXPECT_EQ(LookupBlend(-1, IPIX_OP_ADD), BlendGeneric);
  const IPIX_BLEND saved = IPIX_HOOKS.IPIX_HOOK_BLEND;
  IPIX_HOOKS.IPIX_HOOK_BLEND = OtherCompositor;
  EXPECT_EQ(LookupBlend(-1, IPIX_OP_OVER), OtherCompositor);
  // For id -1 the op does not take part in the choice, so even 7 returns the hook.
  EXPECT_EQ(LookupBlend(-1, 7), OtherCompositor);
  // EXPECT checks do not end the test, so this line is reached even after a mismatch and later
  // tests get the real compositor back.
  IPIX_HOOKS.IPIX_HOOK_BLEND = saved;
}

TEST(KernelLookup, CurrentPointersOfTheBlendAndFillRows) {
  const XBLENDROW saved_blend = IPIX_BLEND_TABLE[4];
  const XFILLROW saved_fill = IPIX_FILL_TABLE[63];
  // Lookups must read the row at the time of the call. Replacing over shows up at once and leaves
  // add alone.
  IPIX_BLEND_TABLE[4].over = OtherCompositor;
  EXPECT_EQ(LookupBlend(4, IPIX_OP_OVER), OtherCompositor);
  EXPECT_EQ(LookupBlend(4, IPIX_OP_ADD), saved_blend.add);
  EXPECT_EQ(LookupFill(63, 2), saved_fill.add);
  EXPECT_EQ(LookupFill(63, IPIX_OP_OVER), saved_fill.over);
  // The fill row was read but not changed, so the blend row is the one to restore.
  IPIX_BLEND_TABLE[4] = saved_blend;
}

TEST(KernelLookupDeathTest, IdsOutsideTheTablesStop) {
  EXPECT_DEATH(LookupBlend(64, IPIX_OP_OVER), "");
  // -1 is a valid blend id, the generic compositor, so the first bad negative id is -2. Fills have
  // no such id and stop at -1, whereas the fetch and store lookups return null for bad ids.
  EXPECT_DEATH(LookupBlend(-2, IPIX_OP_OVER), "");
  EXPECT_DEATH(LookupFill(-1, IPIX_OP_OVER), "");
  EXPECT_DEATH(LookupFill(64, IPIX_OP_ADD), "");
}

// Run in a fresh process: eight threads make the very first lookup at once, each uses its kernel
// at once, and the tables are built once.
void FirstLookupsRace() {
  // Exit code 2 tells a process whose tables already exist from a failed race, which exits with 1.
  if (PixelTablesBuildCount() != 0) std::exit(2);
  constexpr int32_t kThreads = 8;
  std::atomic<int32_t> ready{0}, wrong{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    // Each thread reports ready and then spins until go is set, so the lookups start as close
    // together as possible. Capturing by reference is sound because the threads are joined before
    // these locals are last used.
    threads.emplace_back([&] {
      ++ready;
      while (!go) std::this_thread::yield();
      // Little-endian 0xF800, pure red. A thread that fetched before the tables were filled would
      // read another colour and count as wrong.
      const uint8_t red[2] = {0x00, 0xF8};
      uint32_t colour = 0;
      LookupFetch(IPIX_FMT_R5G6B5)(red, 0, 1, &colour, nullptr);
      if (colour != 0xFFFF0000u) ++wrong;
    });
  }
  while (ready < kThreads) std::this_thread::yield();
  go = true;
  for (std::thread& thread : threads) thread.join();
  std::exit(wrong == 0 && PixelTablesBuildCount() == 1 ? 0 : 1);
}

TEST(PixelTablesDeathTest, FirstLookupsFromManyThreadsBuildOnce) {
  // This style runs the test program again for the child. A plain fork would inherit tables built
  // by earlier tests and end with code 2.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstLookupsRace(), testing::ExitedWithCode(0), "");
}

uint32_t BlendOne(uint32_t dest, uint32_t source, int32_t coverage) {
  // The blend starts at pixel 1, so pixel 0 acts as a guard against writes before the start.
  uint8_t row[8] = {0xEE, 0xEE, 0xEE, 0xEE};
  std::memcpy(row + 4, &dest, 4);
  const uint8_t cover = static_cast<uint8_t>(coverage);
  // A negative coverage passes a null array, which is a different path from coverage 255.
  BlendGeneric(row, 1, 1, &source, coverage < 0 ? nullptr : &cover, nullptr);
  EXPECT_EQ(row[0] & row[1] & row[2] & row[3], 0xEE);
  std::memcpy(&dest, row + 4, 4);
  return dest;
}

// Sources are premultiplied already. Half-transparent black on white keeps 255 * 127 >> 8 = 126 of
// each channel and adds alpha 128, giving 0xFE7E7E7E. In the carry case red is 255 + 126 = 381,
// which wraps to 0x7D without disturbing alpha.
TEST(BlendGeneric, PremultipliedSourceOver) {
  static const struct {
    const char* what;
    uint32_t dest, source;
    int32_t coverage;  // -1: none
    uint32_t expected;
  } kCases[] = {
      {"half-transparent black on white", 0xFFFFFFFF, 0x80000000, -1, 0xFE7E7E7E},
      {"opaque black at half coverage", 0xFFFFFFFF, 0xFF000000, 128, 0xFE7E7E7E},
      {"opaque source replaces", 0x80402010, 0xFF123456, -1, 0xFF123456},
      {"full coverage of an opaque source replaces", 0x80402010, 0xFF123456, 255, 0xFF123456},
      {"transparent source leaves", 0x80402010, 0x00FFFFFF, -1, 0x80402010},
      {"zero coverage leaves", 0x80402010, 0xFF123456, 0, 0x80402010},
      {"coverage scaling alpha to 0 leaves", 0x80402010, 0xFF123456, 1, 0x80402010},
      {"no carry between channels", 0xFFFFFFFF, 0x80FF0000, -1, 0xFE7D7E7E},
      {"translucent on transparent", 0x00000000, 0x40201008, -1, 0x40201008},
  };
  for (const auto& c : kCases) EXPECT_EQ(BlendOne(c.dest, c.source, c.coverage), c.expected) << c.what;
}

// Channels are multiplied independently: 0x00FFFFFF clears alpha and keeps the colours, so nothing
// is premultiplied. A factor of 0xFF must keep a channel exactly.
TEST(ModulateSpan, MultipliesByTheColour) {
  static const struct {
    const char* what;
    uint32_t colour, pixel, expected;
  } kCases[] = {
      {"white changes nothing", 0xFFFFFFFF, 0x80123456, 0x80123456},
      {"zero clears", 0x00000000, 0x80123456, 0},
      {"transparent white zeroes alpha only", 0x00FFFFFF, 0x80123456, 0x00123456},
      {"half-transparent white halves alpha", 0x80FFFFFF, 0xFF123456, 0x80123456},
      {"translucent red", 0x80FF0000, 0xFFFFFFFF, 0x80FF0000},
      {"grey halves the colours", 0xFF808080, 0xFFFFFFFF, 0xFF808080},
  };
  for (const auto& c : kCases) {
    // The count is 2, so the third element shows whether the kernel runs past the end.
    uint32_t span[3] = {c.pixel, c.pixel, 0xA5A5A5A5};
    ModulateSpan(span, 2, c.colour);
    EXPECT_EQ(span[0], c.expected) << c.what;
    EXPECT_EQ(span[1], c.expected) << c.what;
    EXPECT_EQ(span[2], 0xA5A5A5A5u) << c.what;
  }
}

}  // namespace
