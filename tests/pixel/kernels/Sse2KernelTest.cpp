#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/kernels/Avx2Kernels.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/CoverageTable.h"
#include "pixel/kernels/FillKernels.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/Sse2Kernels.h"

#if defined(KIV_SSE2_FORMS)

namespace {

using namespace KivLib;

constexpr int32_t kGuardBytes = 8;
constexpr int32_t kLongestSpan = 67;
constexpr int32_t kStarts[] = {0, 1, 3};

// Every length up to 67, both sides of the string-store span, and long runs such as a window row.
std::vector<int32_t> Lengths() {
  std::vector<int32_t> lengths;
  for (int32_t count = 0; count <= kLongestSpan; ++count) lengths.push_back(count);
  lengths.insert(lengths.end(), {511, 512, 1000, 1921});
  return lengths;
}

class Sse2Kernels : public testing::Test {
 protected:
  void SetUp() override {
    if (!CpuHasSse2()) GTEST_SKIP() << "the processor has no SSE2";
    BuildPixelTables();
    BuildCoverageTable();
  }

  uint32_t Any() { return any_(rng_); }
  uint32_t Pick(std::initializer_list<uint32_t> values) {
    return values.begin()[Any() % static_cast<uint32_t>(values.size())];
  }

  // A 32-bit row with guard bytes on both sides. Destinations are random, opaque (alphas 248-255,
  // the table's top level, which the vector forms read without the table), or runs of one pixel
  // as on a window surface.
  std::vector<uint8_t> DestinationRow(int32_t pixels, int32_t kind) {
    std::vector<uint8_t> row(2 * kGuardBytes + pixels * 4);
    for (uint8_t& b : row) b = static_cast<uint8_t>(Any());
    const uint32_t common = Any();
    for (int32_t i = 0; i < pixels; ++i) {
      uint32_t pixel;
      std::memcpy(&pixel, row.data() + kGuardBytes + i * 4, 4);
      if (kind == 1) pixel |= 0xF8000000u;
      if (kind == 2 && Any() % 8 != 0) pixel = common;
      std::memcpy(row.data() + kGuardBytes + i * 4, &pixel, 4);
    }
    return row;
  }

  // Source alphas all 0, all 255, any, or a mix of 0, 255 and any.
  std::vector<uint32_t> SourceSpan(int32_t count, int32_t alphas) {
    std::vector<uint32_t> span(count);
    for (uint32_t& s : span) {
      uint32_t alpha = Any() >> 24;
      if (alphas == 0) alpha = 0;
      if (alphas == 1) alpha = 255;
      if (alphas == 3) alpha = Pick({0, 255, alpha});
      s = alpha << 24 | (Any() & 0xFFFFFFu);
    }
    return span;
  }

  // Kind 1: coverage 0, 1, 128, 255 and random; 2: 255 throughout; 3: runs of 1-9 pixels of 0, 255
  // or one random value, as text leaves, so that whole blocks are empty or full.
  std::vector<uint8_t> CoverageRow(int32_t count, int32_t kind) {
    std::vector<uint8_t> coverage(count);
    for (int32_t i = 0; i < count;) {
      const int32_t run = kind == 3 ? 1 + static_cast<int32_t>(Any() % 9) : 1;
      const uint8_t value = static_cast<uint8_t>(kind == 2 ? 255 : Pick({0, 1, 128, 255, Any() & 0xFFu}));
      for (int32_t k = 0; k < run && i < count; ++k, ++i) coverage[i] = value;
    }
    return coverage;
  }

  std::mt19937 rng_{20260512};
  std::uniform_int_distribution<uint32_t> any_;
};

struct BlendForm {
  const char* name;
  IPIX_BLEND form;
  IPIX_BLEND twin;
  // Run as on a processor with SSE2 alone, whatever this one has.
  bool sse2_only = false;
};

// Holds the processor probe to SSE2 for its lifetime.
class Sse2Only {
 public:
  explicit Sse2Only(bool hold) : hold_(hold) {
    if (!hold_) return;
    const uint32_t feature = IPIX_CPU_MMX | IPIX_CPU_SSE | IPIX_CPU_SSE2;
    ForceCpuFeature(&feature);
    ResetPixelStartup();
  }
  ~Sse2Only() {
    if (!hold_) return;
    ForceCpuFeature(nullptr);
    ResetPixelStartup();
  }
  Sse2Only(const Sse2Only&) = delete;
  Sse2Only& operator=(const Sse2Only&) = delete;

 private:
  bool hold_;
};

// Every start, every length up to 67, every alpha mix, without and with coverage, over random,
// opaque and repetitive destinations: the vector form and the twin write the same bytes and
// nothing outside the span.
TEST_F(Sse2Kernels, CompositorsWriteTheBytesOfTheirTwins) {
  std::vector<BlendForm> forms = {
      {"A8R8G8B8", IPIX_BLEND_OVER_SSE2_A8R8G8B8, &PixelKernels::BlendOverPortable<IPIX_FMT_A8R8G8B8>},
      {"X8R8G8B8", IPIX_BLEND_OVER_SSE2_X8R8G8B8, &PixelKernels::BlendOverPortable<IPIX_FMT_X8R8G8B8>},
  };
  // The installed X8R8G8B8 compositor takes its AVX2 form for spans without coverage where the
  // processor has it, and its SSE2 blocks otherwise.
  forms.push_back({"X8R8G8B8, own mix", IPIX_BLEND_OVER_MMX_X8R8G8B8, IPIX_MMX_BLEND_ROWS[0].twin});
  forms.push_back(
      {"X8R8G8B8, own mix, SSE2 only", IPIX_BLEND_OVER_MMX_X8R8G8B8, IPIX_MMX_BLEND_ROWS[0].twin, true});
  if (CpuHasAvx2()) {
    forms.push_back({"AVX2 A8R8G8B8", IPIX_BLEND_OVER_AVX2_A8R8G8B8,
                     &PixelKernels::BlendOverPortable<IPIX_FMT_A8R8G8B8>});
    forms.push_back({"AVX2 X8R8G8B8", IPIX_BLEND_OVER_AVX2_X8R8G8B8,
                     &PixelKernels::BlendOverPortable<IPIX_FMT_X8R8G8B8>});
  }
  for (const BlendForm& f : forms) {
    for (int32_t x : kStarts) {
      for (int32_t count : Lengths()) {
        for (int32_t alphas = 0; alphas < 4; ++alphas) {
          for (int32_t covered = 0; covered < 4; ++covered) {
            for (int32_t destination = 0; destination < 3; ++destination) {
              SCOPED_TRACE(testing::Message()
                           << f.name << " x " << x << " count " << count << " alphas " << alphas
                           << " coverage " << covered << " destination " << destination);
              std::vector<uint8_t> by_form = DestinationRow(x + count, destination), by_twin = by_form;
              const std::vector<uint32_t> source = SourceSpan(count, alphas);
              const std::vector<uint8_t> coverage = CoverageRow(count, covered);
              const uint8_t* cov = covered == 0 ? nullptr : coverage.data();
              {
                const Sse2Only hold(f.sse2_only);
                f.form(by_form.data() + kGuardBytes, x, count, source.data(), cov, nullptr);
              }
              f.twin(by_twin.data() + kGuardBytes, x, count, source.data(), cov, nullptr);
              ASSERT_EQ(by_form, by_twin);
            }
          }
        }
      }
    }
  }
}

// Every source alpha over every destination alpha of the table's top level, in spans of 12 and 13
// pixels (a block of eight, one of four, and one pixel for the twin): the factor the vector forms
// work out for those levels is the table's, entry by entry.
TEST_F(Sse2Kernels, OpaqueDestinationFactorsAreTheTables) {
  std::vector<IPIX_BLEND> forms = {IPIX_BLEND_OVER_SSE2_A8R8G8B8};
  if (CpuHasAvx2()) forms.push_back(IPIX_BLEND_OVER_AVX2_A8R8G8B8);
  for (IPIX_BLEND form : forms) {
    for (uint32_t dest_alpha = 248; dest_alpha <= 255; ++dest_alpha) {
      for (uint32_t alpha = 0; alpha <= 255; ++alpha) {
        const int32_t count = 12 + static_cast<int32_t>(alpha & 1);
        std::vector<uint32_t> source(count), by_form(count);
        for (int32_t i = 0; i < count; ++i) {
          source[i] = alpha << 24 | (Any() & 0xFFFFFFu);
          by_form[i] = dest_alpha << 24 | (Any() & 0xFFFFFFu);
        }
        std::vector<uint32_t> by_twin = by_form;
        form(reinterpret_cast<uint8_t*>(by_form.data()), 0, count, source.data(), nullptr, nullptr);
        PixelKernels::BlendOverPortable<IPIX_FMT_A8R8G8B8>(reinterpret_cast<uint8_t*>(by_twin.data()), 0,
                                                           count, source.data(), nullptr, nullptr);
        ASSERT_EQ(by_form, by_twin) << "destination alpha " << dest_alpha << " source alpha " << alpha;
      }
    }
  }
}

// Colour alphas 0, 1, 127, 128, 254, 255 and random, without coverage, with coverage rows and
// with coverage 255 throughout, at every start and length up to 67 and in long runs, by the SSE2
// form and, where the processor has it, the AVX2 form.
TEST_F(Sse2Kernels, FillersWriteTheBytesOfTheirTwin) {
  std::vector<std::pair<const char*, IPIX_FILL>> forms = {{"SSE2", IPIX_FILL_OVER_SSE2_A8R8G8B8}};
  if (CpuHasAvx2()) forms.emplace_back("AVX2", IPIX_FILL_OVER_AVX2_A8R8G8B8);
  for (const auto& [name, form] : forms) {
    for (int32_t x : kStarts) {
      for (int32_t count : Lengths()) {
        for (uint32_t alpha : {0u, 1u, 127u, 128u, 254u, 255u, Any() >> 24}) {
          for (int32_t covered = 0; covered < 4; ++covered) {
            for (int32_t destination = 0; destination < 3; ++destination) {
              SCOPED_TRACE(testing::Message()
                           << name << " x " << x << " count " << count << " alpha " << alpha << " coverage "
                           << covered << " destination " << destination);
              std::vector<uint8_t> by_form = DestinationRow(x + count, destination), by_twin = by_form;
              const uint32_t colour = alpha << 24 | (Any() & 0xFFFFFFu);
              const std::vector<uint8_t> coverage = CoverageRow(count, covered);
              const uint8_t* cov = covered == 0 ? nullptr : coverage.data();
              form(by_form.data() + kGuardBytes, x, count, colour, cov, nullptr);
              PixelKernels::FillOverPortable<IPIX_FMT_A8R8G8B8>(by_twin.data() + kGuardBytes, x, count,
                                                                colour, cov, nullptr);
              ASSERT_EQ(by_form, by_twin);
            }
          }
        }
      }
    }
  }
}

// The closed form of the R5G6B5 byte tables reads all 65536 values as the tables do, and spans at
// every start and length up to 67 write exactly their words.
TEST_F(Sse2Kernels, R5G6B5FetchReadsEveryValueAsTheTables) {
  std::vector<uint8_t> row(2 * 65536);
  for (uint32_t v = 0; v < 65536; ++v) PixelReference::SavePixel(row.data(), 16, static_cast<int32_t>(v), v);
  std::vector<uint32_t> out(65536);
  IPIX_FETCH_LUT_SSE2_R5G6B5(row.data(), 0, 65536, out.data(), nullptr);
  for (uint32_t v = 0; v < 65536; ++v)
    ASSERT_EQ(out[v], PixelReference::ReadByBytes(IPIX_FMT_R5G6B5, v)) << std::hex << "value 0x" << v;

  for (int32_t x : kStarts) {
    for (int32_t count = 0; count <= kLongestSpan; ++count) {
      SCOPED_TRACE(testing::Message() << "x " << x << " count " << count);
      std::vector<uint8_t> source(2 * (x + count));
      for (uint8_t& b : source) b = static_cast<uint8_t>(Any());
      std::vector<uint32_t> by_form(count + 2, 0xA5A5A5A5u), by_twin = by_form;
      IPIX_FETCH_LUT_SSE2_R5G6B5(source.data(), x, count, by_form.data() + 1, nullptr);
      PixelKernels::FetchLutPortable<IPIX_FMT_R5G6B5>(source.data(), x, count, by_twin.data() + 1, nullptr);
      ASSERT_EQ(by_form, by_twin);
    }
  }
}

}  // namespace

#endif
