#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "pixel/kernels/SampleKernels.h"
#include "support/BilinearReference.h"

namespace {

using namespace KivLib;

constexpr int32_t kSide = 160;
constexpr int32_t kGuardWords = 4;
constexpr uint32_t kCanary = 0xA5C3E1F7u;

// The forms of one kernel; the vector ones only where they are built and the processor has them.
struct BilinearForms {
  const char* name;
  IPIX_SCALE_BILINEAR scale;
  IPIX_AFFINE_BILINEAR affine;
};

std::vector<BilinearForms> Forms() {
  std::vector<BilinearForms> forms = {
      {"portable", &PixelKernels::BilinearScalePortable, &PixelKernels::BilinearAffinePortable},
      {"member", &BilinearScaleSpan, &BilinearAffineSpan}};
#if defined(KIV_SSE2_FORMS)
  if (CpuHasSse2()) forms.push_back({"SSE2", IPIX_BILINEAR_SCALE_SSE2, IPIX_BILINEAR_AFFINE_SSE2});
#endif
#if defined(KIV_AVX2_FORMS)
  if (CpuHasAvx2()) forms.push_back({"AVX2", IPIX_BILINEAR_SCALE_AVX2, IPIX_BILINEAR_AFFINE_AVX2});
#endif
  return forms;
}

// A square source whose alphas are all 0, all 255, random, or a mix of the three.
class BilinearKernels : public testing::Test {
 protected:
  void Fill(int32_t alphas) {
    pixels_.assign(static_cast<size_t>(kSide) * kSide, 0);
    for (uint32_t& p : pixels_) {
      uint32_t alpha = rng_() >> 24;
      if (alphas == 0) alpha = 0;
      if (alphas == 1) alpha = 255;
      if (alphas == 3) alpha = std::array<uint32_t, 3>{0, 255, alpha}[rng_() % 3];
      p = alpha << 24 | (rng_() & 0xFFFFFFu);
    }
    rows_.clear();
    for (int32_t y = 0; y < kSide; ++y)
      rows_.push_back(reinterpret_cast<const uint8_t*>(pixels_.data() + static_cast<size_t>(y) * kSide));
  }
  uint32_t At(uint32_t x, uint32_t y) const { return pixels_[static_cast<size_t>(y) * kSide + x]; }

  // The bilinear mean at each position u + i du, v + i dv, from the weights' definition.
  std::vector<uint32_t> Expected(int32_t count, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                 uint32_t opaque) const {
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t pu = u + static_cast<uint32_t>(du) * static_cast<uint32_t>(i);
      const uint32_t pv = v + static_cast<uint32_t>(dv) * static_cast<uint32_t>(i);
      const uint32_t x = pu >> 16, y = pv >> 16;
      words.push_back(kivtest::BilinearReference(At(x, y), At(x + 1, y), At(x, y + 1), At(x + 1, y + 1),
                                                 (pu >> 8) & 255, (pv >> 8) & 255) |
                      opaque);
    }
    return words;
  }

  // A start near the centre and a step that keeps every tap inside: fraction 0 or 255 throughout
  // (whole-pixel steps) or anything.
  void Line(int32_t count, int32_t fractions, uint32_t& p, int32_t& d) {
    const int32_t reach = 60 * 65536 / std::max(count, 1);
    d = static_cast<int32_t>(rng_() % (2u * static_cast<uint32_t>(reach) + 1)) - reach;
    p = static_cast<uint32_t>(kSide / 2) << 16 | (rng_() & 0xFFFFu);
    if (fractions < 2) {
      d = d / 65536 * 65536;
      p = (p & ~0xFFFFu) | (fractions == 0 ? 0u : 0xFF00u) | (rng_() & 0xFFu);
    }
  }

  std::mt19937 rng_{20261213};
  std::vector<uint32_t> pixels_;
  std::vector<const uint8_t*> rows_;
};

// Every form, every output offset, lengths 0-67 and long runs, fractions 0, 255 and random, every
// alpha mix, with and without the opaque bits: each pixel is the bilinear mean of its four taps,
// and the words around the span stay as they were.
TEST_F(BilinearKernels, EveryFormWritesTheBilinearMeanOfEachPixel) {
  std::vector<int32_t> lengths;
  for (int32_t count = 0; count <= 67; ++count) lengths.push_back(count);
  lengths.insert(lengths.end(), {1000, 1921});
  for (const BilinearForms& form : Forms()) {
    for (int32_t alphas = 0; alphas < 4; ++alphas) {
      Fill(alphas);
      for (int32_t offset : {0, 1, 3}) {
        for (int32_t count : lengths) {
          for (int32_t fractions = 0; fractions < 3; ++fractions) {
            for (uint32_t opaque : {0u, 0xFF000000u}) {
              for (bool affine : {false, true}) {
                SCOPED_TRACE(testing::Message() << form.name << " alphas " << alphas << " offset " << offset
                                                << " count " << count << " fractions " << fractions
                                                << " opaque " << opaque << " affine " << affine);
                uint32_t u, v;
                int32_t du, dv;
                Line(count, fractions, u, du);
                Line(count, fractions, v, dv);
                if (!affine) dv = 0;
                std::vector<uint32_t> out(static_cast<size_t>(offset + count + 2 * kGuardWords), kCanary);
                uint32_t* span = out.data() + kGuardWords + offset;
                if (affine)
                  form.affine(span, count, rows_.data(), u, v, du, dv, opaque);
                else
                  form.scale(span, count, rows_[v >> 16], rows_[(v >> 16) + 1], (v >> 8) & 255, u, du,
                             opaque);
                std::vector<uint32_t> expected(out.size(), kCanary);
                const std::vector<uint32_t> mixed = Expected(count, u, v, du, dv, opaque);
                std::copy(mixed.begin(), mixed.end(), expected.begin() + kGuardWords + offset);
                ASSERT_EQ(out, expected);
              }
            }
          }
        }
      }
    }
  }
}

// The vector forms' 16-bit steps against the reference on every pair of fractions, with taps at the
// extremes (0 and 255 in every channel) and random ones: column fraction f at pixel f, a step of
// 1/256 pixel from column 0, through the scale kernel (which mixes each column once on such short
// steps) and the affine one (which mixes per pixel).
TEST_F(BilinearKernels, EveryFractionPairIsExact) {
  Fill(2);
  for (int32_t x = 0; x < 4; ++x) {
    pixels_[x] = 0xFFFFFFFFu;
    pixels_[kSide + x] = 0;
  }
  for (const BilinearForms& form : Forms()) {
    for (uint32_t fy = 0; fy < 256; ++fy) {
      for (uint32_t row : {0u, 1u, 7u}) {
        const uint32_t v = row << 16 | fy << 8;
        std::vector<uint32_t> scaled(256), turned(256);
        form.scale(scaled.data(), 256, rows_[row], rows_[row + 1], fy, 0, 256, 0);
        form.affine(turned.data(), 256, rows_.data(), 0, v, 256, 0, 0);
        const std::vector<uint32_t> expected = Expected(256, 0, v, 256, 0, 0);
        ASSERT_EQ(scaled, expected) << form.name << " fy " << fy << " row " << row;
        ASSERT_EQ(turned, expected) << form.name << " fy " << fy << " row " << row;
      }
    }
  }
}

}  // namespace
