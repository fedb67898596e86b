// Speed of the engine's innermost loops next to pixman's equivalents and to memcpy or memset as
// the upper bound, on 1920 x 1080 surfaces. Both sides get the same picture: the engine in straight
// alpha, pixman the same pixels premultiplied. Only speed is compared; the two round differently.
//
//   pixel_bench [--quick]      --quick runs each case for a few milliseconds (a smoke test)
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pixel/core/BitmapScale.h"
#include "pixel/core/Convert.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/FillKernels.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// The source picture, "ui mix": runs of 16 pixels, in every 10 runs 3 transparent, 4 opaque and 3
// translucent (alpha 16-239), colours from a fixed generator; the coverage row follows the same
// runs with 0, 255 and partial values.
const char* const kMixName = "ui mix: runs of 16 px, 30% transparent, 40% opaque, 30% translucent";

uint32_t g_seed = 12345;
uint32_t Next() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return g_seed >> 8;
}

uint32_t MixAlpha(int32_t x, int32_t y) {
  const int32_t run = (x / 16 + y * 7) % 10;
  if (run < 3) return 0;
  if (run < 7) return 255;
  return 16 + Next() % 224;
}

uint32_t Premultiply(uint32_t straight) {
  const uint32_t a = straight >> 24;
  auto channel = [&](int32_t shift) { return (((straight >> shift) & 0xFFu) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

struct Surface {
  Surface(int32_t width, int32_t height, int32_t bytes_per_pixel)
      : width(width),
        height(height),
        pitch(width * bytes_per_pixel),
        bytes(static_cast<size_t>(pitch) * height) {}
  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * pitch; }
  uint32_t* Words() { return reinterpret_cast<uint32_t*>(bytes.data()); }
  int32_t width, height, pitch;
  std::vector<uint8_t> bytes;
};

pixman_image_t* Wrap(pixman_format_code_t format, Surface& surface) {
  return pixman_image_create_bits(format, surface.width, surface.height, surface.Words(), surface.pitch);
}

// Throughput in Mpixel/s of `pixels` per call: the best of five rounds of at least `seconds` / 5
// each, after one warm-up call. A shared machine slows single rounds down at random; the best
// round is the figure both sides can reproduce.
double Measure(const std::function<void()>& work, int64_t pixels, double seconds) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 5;
  work();
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    int64_t calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      work();
      ++calls;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds / kRounds);
    best = std::max(best, static_cast<double>(calls * pixels) / elapsed / 1e6);
  }
  return best;
}

struct Row {
  std::string name;
  double engine, pixman, bound;
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const double seconds = quick ? 0.01 : 0.5;
  BuildPixelTables();

  Surface straight(kWidth, kHeight, 4), premultiplied(kWidth, kHeight, 4), coverage(kWidth, kHeight, 1);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t pixel = MixAlpha(x, y) << 24 | (Next() & 0xFFFFFFu);
      straight.Words()[y * kWidth + x] = pixel;
      premultiplied.Words()[y * kWidth + x] = Premultiply(pixel);
      const uint32_t a = MixAlpha(x + 5, y + 3);
      coverage.Row(y)[x] = static_cast<uint8_t>(a);
    }
  }
  // Destinations start as an opaque picture, as a window surface under its controls is.
  Surface background(kWidth, kHeight, 4), engine_dest(kWidth, kHeight, 4), pixman_dest(kWidth, kHeight, 4);
  for (int32_t i = 0; i < kPixels; ++i) background.Words()[i] = 0xFF000000u | (Next() & 0xFFFFFFu);
  auto reset = [&] {
    engine_dest.bytes = background.bytes;
    pixman_dest.bytes = background.bytes;
  };
  Surface r5g6b5(kWidth, kHeight, 2);
  for (int32_t i = 0; i < kPixels; ++i)
    reinterpret_cast<uint16_t*>(r5g6b5.bytes.data())[i] = static_cast<uint16_t>(Next());
  Surface half(kWidth / 2, kHeight / 2, 4), scratch(kWidth, kHeight, 4);

  pixman_image_t* pm_source = Wrap(PIXMAN_a8r8g8b8, premultiplied);
  pixman_image_t* pm_mask = Wrap(PIXMAN_a8, coverage);
  pixman_image_t* pm_dest = Wrap(PIXMAN_a8r8g8b8, pixman_dest);
  pixman_image_t* pm_r5g6b5 = Wrap(PIXMAN_r5g6b5, r5g6b5);
  pixman_image_t* pm_half = Wrap(PIXMAN_a8r8g8b8, half);
  pixman_image_t* pm_scaled_source = Wrap(PIXMAN_a8r8g8b8, premultiplied);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
  pixman_image_set_transform(pm_scaled_source, &scale);
  int n_params = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_params, pixman_int_to_fixed(2), pixman_int_to_fixed(2), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  pixman_image_set_filter(pm_scaled_source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
  free(params);
  const pixman_color_t translucent_colour = {0x1B33, 0x3666, 0x5199, 0x8080};
  pixman_image_t* pm_solid = pixman_image_create_solid_fill(&translucent_colour);

  auto copy_bound = [&] { std::memcpy(scratch.bytes.data(), background.bytes.data(), scratch.bytes.size()); };
  auto set_bound = [&] { std::memset(scratch.bytes.data(), 0x5A, scratch.bytes.size()); };
  const double copy_rate = Measure(copy_bound, kPixels, seconds);
  const double set_rate = Measure(set_bound, kPixels, seconds);

  std::vector<Row> rows;
  auto blend_rows = [&](const uint8_t* mask) {
    for (int32_t y = 0; y < kHeight; ++y)
      IPIX_BLEND_OVER_A8R8G8B8(engine_dest.Row(y), 0, kWidth,
                               reinterpret_cast<const uint32_t*>(straight.Row(y)),
                               mask != nullptr ? coverage.Row(y) : nullptr, nullptr);
  };
  reset();
  rows.push_back({"source-over", Measure([&] { blend_rows(nullptr); }, kPixels, seconds),
                  Measure(
                      [&] {
                        pixman_image_composite32(PIXMAN_OP_OVER, pm_source, nullptr, pm_dest, 0, 0, 0, 0, 0,
                                                 0, kWidth, kHeight);
                      },
                      kPixels, seconds),
                  copy_rate});
  reset();
  rows.push_back({"source-over, coverage",
                  Measure([&] { blend_rows(coverage.bytes.data()); }, kPixels, seconds),
                  Measure(
                      [&] {
                        pixman_image_composite32(PIXMAN_OP_OVER, pm_source, pm_mask, pm_dest, 0, 0, 0, 0, 0,
                                                 0, kWidth, kHeight);
                      },
                      kPixels, seconds),
                  copy_rate});
  // Destinations without alpha take the compositor that processor detection installs; the member
  // of the format's own arithmetic stands beside it.
  pixman_image_t* pm_opaque_dest = Wrap(PIXMAN_x8r8g8b8, pixman_dest);
  auto blend_opaque_rows = [&](IPIX_BLEND blend) {
    for (int32_t y = 0; y < kHeight; ++y)
      blend(engine_dest.Row(y), 0, kWidth, reinterpret_cast<const uint32_t*>(straight.Row(y)), nullptr,
            nullptr);
  };
  const double pixman_opaque_rate = Measure(
      [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, pm_source, nullptr, pm_opaque_dest, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
      },
      kPixels, seconds);
  for (const auto& [name, blend] : {std::pair{"source-over X8R8G8B8", IPIX_BLEND_OVER_X8R8G8B8},
                                    std::pair{"source-over X8R8G8B8, MMX", IPIX_BLEND_OVER_MMX_X8R8G8B8}}) {
    reset();
    rows.push_back(
        {name, Measure([&] { blend_opaque_rows(blend); }, kPixels, seconds), pixman_opaque_rate, copy_rate});
  }
  auto fill_rows = [&](uint32_t colour) {
    for (int32_t y = 0; y < kHeight; ++y)
      IPIX_FILL_OVER_A8R8G8B8(engine_dest.Row(y), 0, kWidth, colour, nullptr, nullptr);
  };
  reset();
  rows.push_back(
      {"fill, opaque", Measure([&] { fill_rows(0xFF336699); }, kPixels, seconds),
       Measure([&] { pixman_fill(pixman_dest.Words(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF336699); },
               kPixels, seconds),
       set_rate});
  reset();
  rows.push_back({"fill, translucent", Measure([&] { fill_rows(0x80336699); }, kPixels, seconds),
                  Measure(
                      [&] {
                        pixman_image_composite32(PIXMAN_OP_OVER, pm_solid, nullptr, pm_dest, 0, 0, 0, 0, 0, 0,
                                                 kWidth, kHeight);
                      },
                      kPixels, seconds),
                  set_rate});
  uint32_t span[kWidth];
  rows.push_back({"convert R5G6B5 to A8R8G8B8",
                  Measure(
                      [&] {
                        ConvertRect(IPIX_FMT_A8R8G8B8, engine_dest.Row(0), engine_dest.pitch, 0,
                                    IPIX_FMT_R5G6B5, r5g6b5.Row(0), r5g6b5.pitch, 0, kWidth, kHeight, 0,
                                    nullptr, nullptr, span);
                      },
                      kPixels, seconds),
                  Measure(
                      [&] {
                        pixman_image_composite32(PIXMAN_OP_SRC, pm_r5g6b5, nullptr, pm_dest, 0, 0, 0, 0, 0, 0,
                                                 kWidth, kHeight);
                      },
                      kPixels, seconds),
                  copy_rate});
  rows.push_back({"2x box downscale",
                  Measure(
                      [&] {
                        ResampleArgb32(half.Row(0), straight.Row(0), kWidth / 2, kWidth, kHeight / 2, kHeight,
                                       half.pitch, straight.pitch);
                      },
                      kPixels, seconds),
                  Measure(
                      [&] {
                        pixman_image_composite32(PIXMAN_OP_SRC, pm_scaled_source, nullptr, pm_half, 0, 0, 0,
                                                 0, 0, 0, kWidth / 2, kHeight / 2);
                      },
                      kPixels, seconds),
                  copy_rate});

  std::printf("Pixel engine against pixman %s, %dx%d surfaces, Mpixel/s (source pixels), higher is better\n",
              pixman_version_string(), kWidth, kHeight);
  std::printf("Source data: %s; destinations opaque. Bound: memcpy (memset for fills) of the same bytes.\n",
              kMixName);
  std::printf("%-28s %10s %10s %10s %14s %13s\n", "case", "engine", "pixman", "bound", "engine/pixman",
              "engine/bound");
  const Row* lowest = nullptr;
  for (const Row& row : rows) {
    std::printf("%-28s %10.1f %10.1f %10.1f %14.2f %13.2f\n", row.name.c_str(), row.engine, row.pixman,
                row.bound, row.engine / row.pixman, row.engine / row.bound);
    if (lowest == nullptr || row.engine / row.pixman < lowest->engine / lowest->pixman) lowest = &row;
  }
  std::printf("lowest engine/pixman ratio: %.2f (%s)\n", lowest->engine / lowest->pixman,
              lowest->name.c_str());

  for (pixman_image_t* image :
       {pm_source, pm_mask, pm_dest, pm_opaque_dest, pm_r5g6b5, pm_half, pm_scaled_source, pm_solid})
    pixman_image_unref(image);
  return 0;
}
