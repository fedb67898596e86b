// Speed of the engine's innermost loops next to pixman's equivalents and to memcpy or memset as
// the upper bound, on 1920 x 1080 surfaces. Both sides get the same picture: the engine in straight
// alpha, pixman the same pixels premultiplied. Only speed is compared; the two round differently.
//
//   pixel_bench [--quick]      --quick runs each case for a few milliseconds (a smoke test)
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pixel/core/Bitmap.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapScale.h"
#include "pixel/core/Convert.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/TransformDraw.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/FillKernels.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// 2,073,600 pixels. The 64-bit type carries over into the products of call count and pixel count
// in Measure, which pass 32 bits after about a thousand calls.
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// The source picture, "ui mix": runs of 16 pixels, in every 10 runs 3 transparent, 4 opaque and 3
// translucent (alpha 16-239), colours from a fixed generator; the coverage row follows the same
// runs with 0, 255 and partial values.
const char* const kMixName = "ui mix: runs of 16 px, 30% transparent, 40% opaque, 30% translucent";

// State of the generator behind the test pictures. Every Next() call advances it, so adding or
// moving a call changes the data drawn after it.
uint32_t g_seed = 12345;
// A linear congruential step modulo 2^32. The low eight bits of such a generator repeat after
// short periods, so they are shifted out and the result has 24 bits.
uint32_t Next() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return g_seed >> 8;
}

// Each row shifts the pattern by 7 runs, so the runs do not form vertical stripes. For x = 40, y =
// 1 the run is (2 + 7) % 10 = 9, which is translucent. Only translucent pixels draw from the
// generator.
uint32_t MixAlpha(int32_t x, int32_t y) {
  const int32_t run = (x / 16 + y * 7) % 10;
  if (run < 3) return 0;
  if (run < 7) return 255;
  return 16 + Next() % 224;
}

// Adding 127 before dividing by 255 rounds to nearest: a channel of 200 under alpha 128 gives
// (25600 + 127) / 255 = 100. With alpha 0 every channel becomes 0, whatever colour the straight
// pixel carries.
uint32_t Premultiply(uint32_t straight) {
  const uint32_t a = straight >> 24;
  // The shift binds more loosely than the division, so it moves the finished quotient back into
  // its byte.
  auto channel = [&](int32_t shift) { return (((straight >> shift) & 0xFFu) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

// A pixel block with no padding between rows, which lets callers index Words() as y * width + x
// for 32-bit pixels. Pixman images made by Wrap point into `bytes`, so a wrapped surface must
// neither be resized nor go away before its image is last used.
struct Surface {
  Surface(int32_t width, int32_t height, int32_t bytes_per_pixel)
      : width(width),
        height(height),
        pitch(width * bytes_per_pixel),
        bytes(static_cast<size_t>(pitch) * height) {}
  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * pitch; }
  uint32_t* Words() { return reinterpret_cast<uint32_t*>(bytes.data()); }
  // Members are initialised in declaration order, and the size of `bytes` is computed from
  // `pitch`, so `pitch` has to stay ahead of it.
  int32_t width, height, pitch;
  std::vector<uint8_t> bytes;
};

// Pixman draws straight into the surface's memory and does not take ownership of it; the caller
// releases the image with pixman_image_unref. Pixman wants a stride that is a multiple of 4 bytes,
// which the widths used here give even at one byte per pixel.
pixman_image_t* Wrap(pixman_format_code_t format, Surface& surface) {
  return pixman_image_create_bits(format, surface.width, surface.height, surface.Words(), surface.pitch);
}

// Throughput in Mpixel/s of `pixels` per call for each of the works: the best of five rounds of at
// least `seconds` / 5 each, after one warm-up call. The works take their rounds in turn, so that a
// stretch in which the machine runs slower falls on both alike; a shared machine slows single
// rounds down at random, and the best round is the figure each side can reproduce.
std::vector<double> Measure(const std::vector<std::function<void()>>& works, int64_t pixels, double seconds) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 5;
  // The warm-up touches the memory and fills the caches before any clock is read.
  for (const auto& work : works) work();
  std::vector<double> best(works.size(), 0.0);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t w = 0; w < works.size(); ++w) {
      int64_t calls = 0;
      const auto start = Clock::now();
      double elapsed = 0;
      // The body runs before the time is tested, so even work longer than a round is counted once.
      // The full run asks for 0.1 s a round, the quick one for 2 ms.
      do {
        works[w]();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      } while (elapsed < seconds / kRounds);
      // The last call may overrun the round, so the rate uses the measured time, not the requested
      // one. 100 calls of 2,073,600 pixels in 0.1 s come to 2073.6 Mpixel/s.
      best[w] = std::max(best[w], static_cast<double>(calls * pixels) / elapsed / 1e6);
    }
  }
  return best;
}
double Measure(const std::function<void()>& work, int64_t pixels, double seconds) {
  return Measure(std::vector<std::function<void()>>{work}, pixels, seconds)[0];
}

// One case: the engine's work and pixman's equivalent on the same pixels, `pixels` per call.
struct Case {
  std::string name;
  std::function<void()> engine, pixman;
  // Counted in source pixels, also where the destination has another size, so that scaled cases
  // share one unit.
  int64_t pixels;
  // The memcpy or memset rate in Mpixel/s, measured once before the cases run and carried
  // unchanged into the Row.
  double bound;
};

struct Row {
  std::string name;
  double engine, pixman, bound;
};

// Each case's engine and pixman rounds taken in turn, so both see the same load. The two draw into
// destinations of their own.
std::vector<Row> RunCases(const std::vector<Case>& cases, const std::function<void()>& reset,
                          double seconds) {
  std::vector<Row> rows;
  for (const Case& c : cases) {
    // Blending changes its own destination, so each case starts from the same background. The
    // reset lies outside the timed rounds; within a case, successive calls draw over their own
    // results.
    reset();
    // The order of this list fixes the meaning of the result: rates[0] is the engine, rates[1]
    // pixman.
    const std::vector<double> rates = Measure({c.engine, c.pixman}, c.pixels, seconds);
    rows.push_back({c.name, rates[0], rates[1], c.bound});
  }
  return rows;
}

// The result refers to an element of `rows`, so the vector must be non-empty and must outlive it.
// On equal ratios the earlier case wins.
const Row& Lowest(const std::vector<Row>& rows) {
  return *std::min_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.engine / a.pixman < b.engine / b.pixman;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const double seconds = quick ? 0.01 : 0.5;
  BuildPixelTables();

  // `straight` and `premultiplied` hold the same picture for the two sides and must be filled
  // together, pixel by pixel.
  Surface straight(kWidth, kHeight, 4), premultiplied(kWidth, kHeight, 4), coverage(kWidth, kHeight, 1);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t pixel = MixAlpha(x, y) << 24 | (Next() & 0xFFFFFFu);
      straight.Words()[y * kWidth + x] = pixel;
      premultiplied.Words()[y * kWidth + x] = Premultiply(pixel);
      // The offsets keep coverage out of step with alpha: x + 5 moves the run edges by 5 pixels,
      // and y + 3 adds 21 runs, which is one run modulo 10. Opaque pixels thus also meet empty and
      // partial coverage.
      const uint32_t a = MixAlpha(x + 5, y + 3);
      coverage.Row(y)[x] = static_cast<uint8_t>(a);
    }
  }
  // Destinations start as an opaque picture, as a window surface under its controls is.
  Surface background(kWidth, kHeight, 4), engine_dest(kWidth, kHeight, 4), pixman_dest(kWidth, kHeight, 4);
  for (int32_t i = 0; i < kPixels; ++i) background.Words()[i] = 0xFF000000u | (Next() & 0xFFFFFFu);
  auto reset = [&] {
    // The sizes are equal, so the copy goes into the existing storage and the addresses held by
    // the pixman images stay valid.
    engine_dest.bytes = background.bytes;
    pixman_dest.bytes = background.bytes;
  };
  Surface r5g6b5(kWidth, kHeight, 2);
  for (int32_t i = 0; i < kPixels; ++i)
    reinterpret_cast<uint16_t*>(r5g6b5.bytes.data())[i] = static_cast<uint16_t>(Next());
  // Both sides of the downscale case write to `half`, while `scratch` takes the memcpy and memset
  // of the bounds.
  Surface half(kWidth / 2, kHeight / 2, 4), scratch(kWidth, kHeight, 4);

  pixman_image_t* pm_source = Wrap(PIXMAN_a8r8g8b8, premultiplied);
  pixman_image_t* pm_mask = Wrap(PIXMAN_a8, coverage);
  pixman_image_t* pm_dest = Wrap(PIXMAN_a8r8g8b8, pixman_dest);
  pixman_image_t* pm_r5g6b5 = Wrap(PIXMAN_r5g6b5, r5g6b5);
  pixman_image_t* pm_half = Wrap(PIXMAN_a8r8g8b8, half);
  // A transform and a filter belong to the image, not to the pixels. A second image over the same
  // memory keeps pm_source unscaled for the plain cases.
  pixman_image_t* pm_scaled_source = Wrap(PIXMAN_a8r8g8b8, premultiplied);
  pixman_transform_t scale;
  // Pixman's transform maps destination to source, so a factor of 2 halves the picture:
  // destination x = 10 reads around source x = 20.
  pixman_transform_init_scale(&scale, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
  pixman_image_set_transform(pm_scaled_source, &scale);
  int n_params = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_params, pixman_int_to_fixed(2), pixman_int_to_fixed(2), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  // Pixman copies the parameters into the image, which is why the block can be freed right after
  // this call.
  pixman_image_set_filter(pm_scaled_source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
  free(params);
  const pixman_color_t translucent_colour = {0x1B33, 0x3666, 0x5199, 0x8080};
  pixman_image_t* pm_solid = pixman_image_create_solid_fill(&translucent_colour);

  auto copy_bound = [&] { std::memcpy(scratch.bytes.data(), background.bytes.data(), scratch.bytes.size()); };
  auto set_bound = [&] { std::memset(scratch.bytes.data(), 0x5A, scratch.bytes.size()); };
  // One call copies 8,294,400 bytes but is counted as 2,073,600 pixels, so the bound is in the
  // same unit as the cases.
  const double copy_rate = Measure(copy_bound, kPixels, seconds);
  const double set_rate = Measure(set_bound, kPixels, seconds);

  // Text: lines of glyph-sized runs of coverage (gaps, full stems, anti-aliased edges) under an
  // opaque text colour.
  Surface glyphs(kWidth, kHeight, 1);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = glyphs.Row(y);
    // The step is at least 1 because x is below kWidth here, and the clip to kWidth - x keeps the
    // last run inside the row.
    for (int32_t x = 0; x < kWidth;) {
      const int32_t run = std::min<int32_t>(1 + static_cast<int32_t>(Next() % 4), kWidth - x);
      const uint32_t kind = Next() % 20;
      // The condition covers both tests: rows 14 to 19 of each 20 are the gap between text lines,
      // and elsewhere kinds 0-8 of 20 are empty, 9-14 full and 15-19 partial. Partial values run
      // from 1 to 254, so they never coincide with the other two.
      const uint8_t value = y % 20 >= 14 || kind < 9 ? 0
                            : kind < 15              ? 255
                                                     : static_cast<uint8_t>(1 + Next() % 254);
      std::memset(row + x, value, static_cast<size_t>(run));
      x += run;
    }
  }
  constexpr uint32_t kTextColour = 0xFF1A2B3C;
  // Each byte of kTextColour is repeated to fill 16 bits, 0x1A becoming 0x1A1A. The colour is
  // opaque, so its premultiplied form is the same.
  const pixman_color_t text_colour = {0x1A1A, 0x2B2B, 0x3C3C, 0xFFFF};
  pixman_image_t* pm_text = pixman_image_create_solid_fill(&text_colour);
  pixman_image_t* pm_glyphs = Wrap(PIXMAN_a8, glyphs);

  // Transformed drawing: the engine draws into records of its own, pixman composites the same
  // pixels premultiplied.
  auto record = [](Surface& surface) {
    XBITMAP* bitmap = SetFormatA8R8G8B8(CreateBitmap(surface.width, surface.height, 32));
    for (int32_t y = 0; y < surface.height; ++y)
      std::memcpy(bitmap->rows[y], surface.Row(y), static_cast<size_t>(surface.pitch));
    return BitmapHolder(bitmap);
  };
  // Cuts out the top left corner of a 32-bit surface; width and height must not exceed those of
  // `from`.
  auto part = [&](Surface& from, int32_t width, int32_t height) {
    Surface to(width, height, 4);
    for (int32_t y = 0; y < height; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(to.pitch));
    return to;
  };
  // Each straight picture needs its premultiplied twin cut to the same size, since the engine
  // reads one and pixman the other.
  Surface picture = part(straight, 1280, 720), picture_pm = part(premultiplied, 1280, 720);
  Surface small = part(straight, 960, 540), small_pm = part(premultiplied, 960, 540);
  BitmapHolder full_record = record(straight), picture_record = record(picture), small_record = record(small);
  BitmapHolder transform_dest = record(background);
  // Elements of max_align_t give the scratch block the strictest fundamental alignment. The + 1
  // makes up for the division rounding down: 100 bytes in 16-byte elements would be 6, and becomes
  // 7. The transformed cases share the block, as they run one after another.
  std::vector<std::max_align_t> work(
      static_cast<size_t>(TransformWorkSize(kWidth)) / sizeof(std::max_align_t) + 1);
  // Keeps the images made by transform_case until the end of main, because the cases hold bare
  // pointers to them.
  std::vector<pixman_image_t*> transformed;
  // Turns pixels into 16.16 fixed point, rounded to nearest: 1.5 becomes 98304.
  auto corner = [](double x, double y) {
    return XPOINT{static_cast<int32_t>(std::lround(x * 65536)), static_cast<int32_t>(std::lround(y * 65536))};
  };
  // A source drawn with its corners at `quad`; pixman samples it through the inverse matrix over
  // the quad's box, (x, y) from dest mapped to (m[0] . (x, y, 1), m[1] . (x, y, 1)).
  auto transform_case = [&](const std::string& name, XBITMAP* source, Surface& source_pm, int32_t filter,
                            const std::array<XPOINT, 4>& quad, const double(&inverse)[2][3]) {
    // Every case gets an image of its own, so its matrix and filter cannot disturb another case
    // over the same pixels.
    pixman_image_t* image = Wrap(PIXMAN_a8r8g8b8, source_pm);
    pixman_f_transform_t matrix = {{{inverse[0][0], inverse[0][1], inverse[0][2]},
                                    {inverse[1][0], inverse[1][1], inverse[1][2]},
                                    {0, 0, 1}}};
    pixman_transform_t fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &matrix);
    pixman_image_set_transform(image, &fixed);
    pixman_image_set_filter(
        image, filter == IPIX_FILTER_NEAREST ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    transformed.push_back(image);
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const XPOINT& p : quad) {
      // The shift rounds down and adding 65535 first rounds up, so the box covers every pixel the
      // quad touches. An edge at 10.25 gives 10 on the left and 11 on the right; one at exactly 10
      // gives 10 for both.
      left = std::min(left, p.x >> 16), top = std::min(top, p.y >> 16);
      right = std::max(right, (p.x + 65535) >> 16), bottom = std::max(bottom, (p.y + 65535) >> 16);
    }
    XBITMAP* target = transform_dest.get();
    // `quad` and the pointers are captured by value because the case runs after this call has
    // returned. `work` stays a reference to the block in main, and the target record must live
    // until the last run.
    return Case{name,
                [=, &work] {
                  // The filter is stored in the record, and both rotation cases share
                  // small_record. Setting it on every call keeps the case built last from deciding
                  // for both.
                  source->flags = (source->flags & ~IPIX_FLAG_FILTER_MASK) | static_cast<uint32_t>(filter)
                                                                                 << IPIX_FLAG_FILTER_SHIFT;
                  DrawTransformedBitmapEx(target, quad.data(), source, nullptr, 0xFFFFFFFF, 0, work.data());
                },
                [=] {
                  // The box's corner is passed as the source origin as well as the destination
                  // origin, so the matrix receives true destination coordinates. Box pixels that
                  // map outside the picture read as transparent and leave the destination as it
                  // was.
                  pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, pm_dest, left, top, 0, 0, left,
                                           top, right - left, bottom - top);
                },
                int64_t{source->width} * source->height, copy_rate};
  };
  // Corners go top left, bottom left, bottom right, top right, and the other quads keep that
  // order. The 1280 x 720 picture fills this one at a factor of 1.5.
  const std::array<XPOINT, 4> whole = {corner(0, 0), corner(0, kHeight), corner(kWidth, kHeight),
                                       corner(kWidth, 0)};
  const std::array<XPOINT, 4> three_quarters = {corner(0, 0), corner(0, 810), corner(1440, 810),
                                                corner(1440, 0)};
  // These map destination to source, hence the reciprocals: at 0.75x, destination x = 1440 reads
  // source x = 1920.
  const double up[2][3] = {{1 / 1.5, 0, 0}, {0, 1 / 1.5, 0}};
  const double down[2][3] = {{1 / 0.75, 0, 0}, {0, 1 / 0.75, 0}};
  // 30 degrees counter-clockwise on screen about the picture's centre, which lands on the
  // destination's centre.
  const double angle = 30 * 3.14159265358979323846 / 180, c = std::cos(angle), s = std::sin(angle);
  // Screen y grows downwards, so the counter-clockwise turn has the minus sign in the y term. The
  // source corner (0, 0) lands at about (409.3, 546.2).
  auto turned = [&](double x, double y) {
    const double dx = x - 480, dy = y - 270;
    return corner(960 + dx * c + dy * s, 540 - dx * s + dy * c);
  };
  // At 30 degrees the turned picture spans about x 409 to 1511 and y 66 to 1014, so it lies wholly
  // within the 1920 x 1080 destination.
  const std::array<XPOINT, 4> rotated = {turned(0, 0), turned(0, 540), turned(960, 540), turned(960, 0)};
  // The inverse of `turned`; the two must change together or the sides draw different pictures.
  // The constant terms bring destination (960, 540) back to source (480, 270).
  const double back[2][3] = {{c, -s, 480 - c * 960 + s * 540}, {s, c, 270 - s * 960 - c * 540}};

  std::vector<Case> cases;
  // `mask` serves as a yes or no: any non-null pointer selects the rows of `coverage`. fill_rows
  // treats its mask the same way, with the rows of `glyphs`.
  auto blend_rows = [&](const uint8_t* mask) {
    for (int32_t y = 0; y < kHeight; ++y)
      IPIX_BLEND_OVER_A8R8G8B8(engine_dest.Row(y), 0, kWidth,
                               reinterpret_cast<const uint32_t*>(straight.Row(y)),
                               mask != nullptr ? coverage.Row(y) : nullptr, nullptr);
  };
  auto composite = [&](pixman_op_t op, pixman_image_t* source, pixman_image_t* mask, pixman_image_t* dest,
                       int32_t width, int32_t height) {
    // Captures by value, since the parameters are gone by the time the case runs.
    return [=] { pixman_image_composite32(op, source, mask, dest, 0, 0, 0, 0, 0, 0, width, height); };
  };
  cases.push_back({"source-over", [&] { blend_rows(nullptr); },
                   composite(PIXMAN_OP_OVER, pm_source, nullptr, pm_dest, kWidth, kHeight), kPixels,
                   copy_rate});
  cases.push_back({"source-over, coverage", [&] { blend_rows(coverage.bytes.data()); },
                   composite(PIXMAN_OP_OVER, pm_source, pm_mask, pm_dest, kWidth, kHeight), kPixels,
                   copy_rate});
  // Destinations without alpha take the compositor that processor detection installs; the member
  // of the format's own arithmetic stands beside it.
  pixman_image_t* pm_opaque_dest = Wrap(PIXMAN_x8r8g8b8, pixman_dest);
  for (const auto& [name, blend] : {std::pair{"source-over X8R8G8B8", IPIX_BLEND_OVER_X8R8G8B8},
                                    std::pair{"source-over X8R8G8B8, MMX", IPIX_BLEND_OVER_MMX_X8R8G8B8}}) {
    // `blend` is copied into the closure because the loop's binding ends with each iteration,
    // while the case runs later. The surfaces are captured by reference and belong to main.
    cases.push_back({name,
                     [&, blend = blend] {
                       for (int32_t y = 0; y < kHeight; ++y)
                         blend(engine_dest.Row(y), 0, kWidth,
                               reinterpret_cast<const uint32_t*>(straight.Row(y)), nullptr, nullptr);
                     },
                     composite(PIXMAN_OP_OVER, pm_source, nullptr, pm_opaque_dest, kWidth, kHeight), kPixels,
                     copy_rate});
  }
  auto fill_rows = [&](uint32_t colour, const Surface* mask) {
    for (int32_t y = 0; y < kHeight; ++y)
      IPIX_FILL_OVER_A8R8G8B8(engine_dest.Row(y), 0, kWidth, colour,
                              mask != nullptr ? glyphs.Row(y) : nullptr, nullptr);
  };
  // pixman_fill takes its stride in 32-bit words, so it gets kWidth here and not the pitch in
  // bytes.
  cases.push_back({"fill, opaque", [&] { fill_rows(0xFF336699, nullptr); },
                   [&] { pixman_fill(pixman_dest.Words(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF336699); },
                   kPixels, set_rate});
  cases.push_back({"fill, translucent", [&] { fill_rows(0x80336699, nullptr); },
                   composite(PIXMAN_OP_OVER, pm_solid, nullptr, pm_dest, kWidth, kHeight), kPixels,
                   set_rate});
  cases.push_back({"text: colour through A8 mask", [&] { fill_rows(kTextColour, &glyphs); },
                   composite(PIXMAN_OP_OVER, pm_text, pm_glyphs, pm_dest, kWidth, kHeight), kPixels,
                   set_rate});
  // Scratch for one row of 32-bit pixels, used by the conversion below. The case refers to it, so
  // it must stay in main's scope.
  uint32_t span[kWidth];
  cases.push_back({"convert R5G6B5 to A8R8G8B8",
                   [&] {
                     ConvertRect(IPIX_FMT_A8R8G8B8, engine_dest.Row(0), engine_dest.pitch, 0, IPIX_FMT_R5G6B5,
                                 r5g6b5.Row(0), r5g6b5.pitch, 0, kWidth, kHeight, 0, nullptr, nullptr, span);
                   },
                   composite(PIXMAN_OP_SRC, pm_r5g6b5, nullptr, pm_dest, kWidth, kHeight), kPixels,
                   copy_rate});
  // Counted by the 1920 x 1080 source, four source pixels to each one written. The bound is still
  // a full-size copy.
  cases.push_back({"2x box downscale",
                   [&] {
                     ResampleArgb32(half.Row(0), straight.Row(0), kWidth / 2, kWidth, kHeight / 2, kHeight,
                                    half.pitch, straight.pitch);
                   },
                   composite(PIXMAN_OP_SRC, pm_scaled_source, nullptr, pm_half, kWidth / 2, kHeight / 2),
                   kPixels, copy_rate});
  cases.push_back(transform_case("scale 1.5x bilinear", picture_record.get(), picture_pm,
                                 IPIX_FILTER_BILINEAR, whole, up));
  // Uses the full-size pair, whose premultiplied surface pm_source also wraps; the new image made
  // for the case leaves that one untransformed.
  cases.push_back(transform_case("scale 0.75x bilinear", full_record.get(), premultiplied,
                                 IPIX_FILTER_BILINEAR, three_quarters, down));
  cases.push_back(transform_case("rotate 30 deg, nearest", small_record.get(), small_pm, IPIX_FILTER_NEAREST,
                                 rotated, back));
  cases.push_back(transform_case("rotate 30 deg, bilinear", small_record.get(), small_pm,
                                 IPIX_FILTER_BILINEAR, rotated, back));

  // The engine's transformed cases draw into a record outside `reset`, so it is refreshed here.
  // Copying into the existing rows keeps the target pointer held by those cases valid.
  auto reset_all = [&] {
    reset();
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(transform_dest->rows[y], background.Row(y), static_cast<size_t>(background.pitch));
  };
  const std::vector<Row> rows = RunCases(cases, reset_all, seconds);
  // The same with the engine held to its SSE2 forms, as on a processor without AVX2.
  uint32_t feature = IPIX_CPU_INFO.feature;
  ForceCpuFeature(&feature);
  ResetPixelStartup();
  // Pixman is timed again as well, so the SSE2 ratio compares two rates taken in the same pass.
  const std::vector<Row> sse2_rows = RunCases(cases, reset_all, seconds);
  ForceCpuFeature(nullptr);
  ResetPixelStartup();

  std::printf("Pixel engine against pixman %s, %dx%d surfaces, Mpixel/s (source pixels), higher is better\n",
              pixman_version_string(), kWidth, kHeight);
  std::printf("Source data: %s; destinations opaque. Bound: memcpy (memset for fills) of the same bytes.\n",
              kMixName);
  std::printf(
      "Text: lines of runs of 1-4 px, 45%% empty, 30%% full, 25%% partial coverage. Transformed: 1280x720 "
      "to 1920x1080, 1920x1080 to 1440x810, 960x540 turned; the samplers weigh their taps differently "
      "from pixman's, so only speed compares.\n");
  std::printf("%-30s %9s %9s %9s %14s %13s %9s %12s\n", "case", "engine", "pixman", "bound", "engine/pixman",
              "engine/bound", "SSE2", "SSE2/pixman");
  // Both lists come from the same `cases` in the same order, so one index names the same case in
  // each.
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Row& sse2 = sse2_rows[i];
    std::printf("%-30s %9.1f %9.1f %9.1f %14.2f %13.2f %9.1f %12.2f\n", row.name.c_str(), row.engine,
                row.pixman, row.bound, row.engine / row.pixman, row.engine / row.bound, sse2.engine,
                sse2.engine / sse2.pixman);
  }
  const Row& lowest_sse2 = Lowest(sse2_rows);
  std::printf("lowest engine/pixman ratio, SSE2 forms: %.2f (%s)\n", lowest_sse2.engine / lowest_sse2.pixman,
              lowest_sse2.name.c_str());
  const Row& lowest = Lowest(rows);
  std::printf("lowest engine/pixman ratio: %.2f (%s)\n", lowest.engine / lowest.pixman, lowest.name.c_str());

  // The images are released after the last run that uses them; the pixels they point to belong to
  // the surfaces.
  for (pixman_image_t* image : transformed) pixman_image_unref(image);
  for (pixman_image_t* image : {pm_source, pm_mask, pm_dest, pm_opaque_dest, pm_r5g6b5, pm_half,
                                pm_scaled_source, pm_solid, pm_text, pm_glyphs})
    pixman_image_unref(image);
  return 0;
}
