/*
 * Enlarges a copy of a picture, optionally cuts it round, adds gradient colours to its visible
 * pixels and shrinks it again. Both public gloss calls end in Gloss, which picks a linear or a
 * radial overlay by style. MakeGlossyImage builds on them: it glosses the picture once or, with a
 * rim, stacks a glossed inner part on a darkened outer one, then may lay the result on a tinted,
 * blurred mask. Holders own the intermediate bitmaps, so an early null return drops them, and
 * release hands the finished one to the caller.
 */
#include "pixel/core/Gloss.h"

#include <algorithm>

#include "pixel/core/BitmapEffects.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/core/RoundCorners.h"
#include "pixel/core/SpanSource.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

namespace {

constexpr XGRADIENTSTOP kTopStops[3] = {{0, 0xFF606060u}, {0x8000, 0xFF404040u}, {0xFFFF, 0xFF101010u}};
constexpr XGRADIENTSTOP kShadeStops[3] = {{0, 0xFF404040u}, {0x8000, 0xFF101010u}, {0xFFFF, 0xFF000000u}};
constexpr XGRADIENTSTOP kRadialStops[3] = {{0, 0xFF555555u}, {0x6000, 0xFF303030u}, {0xFFFF, 0xFF101010u}};

constexpr int32_t kLargestRadius = 32767;

uint8_t* PixelIn(XBITMAP* bitmap, int32_t x, int32_t y) {
  return bitmap->rows[y] + static_cast<size_t>(x) * 4;
}

// Adds the colour, weighted by its own alpha, to the red, green and blue bytes of one pixel.
void AddWeighted(uint8_t* pixel, uint32_t colour) {
  const uint32_t alpha = colour >> 24;
  // Stretches alpha from 0-255 to 0-256 so that the shift by 8 loses nothing for an opaque colour:
  // 255 + 1 = 256 adds the channel whole, while alpha 0x80 gives 129 and turns a channel of 64
  // into 32.
  const uint32_t weight = alpha + (alpha >> 7);
  for (int32_t b = 0; b < 3; ++b)
    pixel[b] = IPIX_SATURATE[pixel[b] + ((((colour >> (8 * b)) & 0xFFu) * weight) >> 8)];
}

// Styles 1 and 2: one gradient colour per row of the highlight rows, over the masked pixels.
bool AddLinearGloss(XBITMAP* picture, int32_t style, int32_t radius, bool rounded) {
  const int32_t width = picture->width, height = picture->height;
  const int32_t highlight = style == IPIX_GLOSS_TOP ? height / 2 : height;
  BitmapHolder mask(CreateMaskBitmap(width, height));
  if (!mask) return false;
  if (rounded)
    FillRoundRectMask(mask.get(), width, highlight, radius);
  else
    FillBitmapRect(mask.get(), 0, 0, width, highlight, IPIX_MASK_INSIDE);
  const XGRADIENT gradient = {0, 0, 3, style == IPIX_GLOSS_TOP ? kTopStops : kShadeStops};
  XGRADIENTWALKER walker;
  InitGradientWalker(&walker, &gradient);
  for (int32_t y = 0; y < height && highlight > 0; ++y) {
    // The row becomes a gradient position with 0xFFFF at the end of the highlight: with 200
    // highlight rows, row 100 gives 32767, just short of the middle stop. The 64-bit product
    // matters because y * 65535 leaves int32 from row 32769 on. Below a top highlight the position
    // runs past 0xFFFF, but the mask was not filled there.
    const uint32_t colour = GradientColourAt(&walker, int64_t{y} * 65535 / highlight);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = PixelIn(picture, x, y);
      // The mask is a yes-or-no test, not a weight; soft edges come from the later shrinking.
      // Pixels with alpha 0 gain no colour.
      if (mask->rows[y][4 * x + 3] != 0 && pixel[3] != 0) AddWeighted(pixel, colour);
    }
  }
  return true;
}

// Style 3: a radial gradient from above the picture; its alpha is added too.
bool AddRadialGloss(XBITMAP* picture) {
  const int32_t width = picture->width, height = picture->height;
  uint32_t stack_span[IPIX_STACK_SPAN];
  const ScratchBuffer buffer(stack_span, sizeof(stack_span), static_cast<size_t>(width) * 4);
  uint32_t* span = buffer.As<uint32_t>();
  if (span == nullptr) return false;
  XSOURCE source;
  // The centre lies half a height above the top edge, in 16.16. For a 400 x 400 enlarged picture
  // it is (200, -200) with radii 200 and 400, so the inner circle just touches the top edge and
  // the outer one reaches down to the middle.
  const XPOINT centre = {width / 2 * 65536, -(height / 2) * 65536};
  SetRadialSource(&source, centre, centre, (width + height) / 4 * 65536, (width + height) / 2 * 65536,
                  kRadialStops);
  PrepareSource(&source);
  for (int32_t y = 0; y < height; ++y) {
    GenerateSourceSpan(&source, 0, y, width, span, nullptr);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = PixelIn(picture, x, y);
      // Has to precede the alpha addition below, which would otherwise make fully transparent
      // pixels visible.
      if (pixel[3] == 0) continue;
      AddWeighted(pixel, span[x]);
      pixel[3] = IPIX_SATURATE[pixel[3] + (span[x] >> 24)];
    }
  }
  return true;
}

XBITMAP* Gloss(const XBITMAP* bitmap, int32_t radius, int32_t style, bool rounded) {
  if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  // Widened before multiplying, so that an oversized picture is refused below instead of
  // overflowing.
  const int64_t big_width = int64_t{bitmap->width} * IPIX_SUPERSAMPLE;
  const int64_t big_height = int64_t{bitmap->height} * IPIX_SUPERSAMPLE;
  if (big_width > INT32_MAX || big_height > INT32_MAX) return nullptr;
  const int32_t width = static_cast<int32_t>(big_width), height = static_cast<int32_t>(big_height);
  // No picture the engine can hold needs a larger radius; the bound keeps the product in range.
  const int32_t big_radius = std::clamp(radius, -kLargestRadius, kLargestRadius) * IPIX_SUPERSAMPLE;
  BitmapHolder picture(ResizeArgb(bitmap, width, height, 1));
  if (!picture) return nullptr;
  // The cut comes before the overlay because the radial style has no mask of its own and goes by
  // pixel alpha alone.
  if (rounded) {
    BitmapHolder mask(CreateMaskBitmap(width, height));
    if (!mask) return nullptr;
    FillRoundRectMask(mask.get(), width, height, big_radius);
    CutToMask(picture.get(), mask.get());
  }
  // Stays true for a style without an overlay, which therefore yields just the resized, possibly
  // rounded copy.
  bool drawn = true;
  if (style == IPIX_GLOSS_TOP || style == IPIX_GLOSS_SHADE)
    drawn = AddLinearGloss(picture.get(), style, big_radius, rounded);
  else if (style == IPIX_GLOSS_RADIAL)
    drawn = AddRadialGloss(picture.get());
  if (!drawn) return nullptr;
  return ResizeArgb(picture.get(), bitmap->width, bitmap->height, 0);
}

// Only the upper end needs a bound: the caller has already raised blur to at least 0, so the sum
// cannot fall below the int32 range. Offset -5 with blur 8 gives 3.
int32_t ShiftedBy(int32_t offset, int32_t blur) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{offset} + blur, INT32_MAX));
}

IPIX_ROW_CALLBACK ShadowCallback(int32_t colour_mode) {
  if (colour_mode == IPIX_SHADOW_ADD) return RowAddColor;
  if (colour_mode == IPIX_SHADOW_SUBTRACT) return RowSubtractColor;
  return RowInvertColor;
}

// The picture with its rim: the rounded, darkened shade of the whole picture under the glossed
// inner part.
XBITMAP* MakeRimmedImage(const XBITMAP* bitmap, int32_t corner_radius, int32_t rim_width, int32_t style) {
  // The outer corner is rounder than the inner by a third of the rim: corner radius 10 and rim 6
  // give 12.
  BitmapHolder rim(RoundAndGlossBitmap(bitmap, rim_width / 3 + corner_radius, IPIX_GLOSS_SHADE));
  if (!rim) return nullptr;
  BitmapHolder inner;
  {
    // The caller holds the rim to a third of the smaller side, so at least a third is left here: a
    // side of 30 with rim 10 leaves 10. The inner scope drops this copy before the blend.
    BitmapHolder middle(CopySubBitmap(bitmap, rim_width, rim_width, bitmap->width - 2 * rim_width,
                                      bitmap->height - 2 * rim_width));
    if (!middle) return nullptr;
    inner.reset(RoundAndGlossBitmap(middle.get(), corner_radius, style));
  }
  if (!inner) return nullptr;
  SetFormatA8R8G8B8(rim.get());
  uint32_t darker = 0x101010u;
  ProcessRows(rim.get(), RowSubtractColor, &darker, 0);
  BlendBitmap(rim.get(), rim_width, rim_width, inner.get(), inner->width, inner->height);
  return rim.release();
}

}  // namespace

// The radius of 0 is never read, since each use of it depends on the rounded flag.
XBITMAP* GlossBitmap(const XBITMAP* bitmap, int32_t style) { return Gloss(bitmap, 0, style, false); }

XBITMAP* RoundAndGlossBitmap(const XBITMAP* bitmap, int32_t radius, int32_t style) {
  return Gloss(bitmap, radius, style, true);
}

XBITMAP* MakeGlossyImage(const XBITMAP* bitmap, int32_t corner_radius, int32_t rim_width, int32_t style,
                         int32_t offset_x, int32_t offset_y, int32_t blur_x, int32_t blur_y, int32_t grey,
                         uint32_t shadow_colour, int32_t colour_mode) {
  if (bitmap == nullptr) return nullptr;
  // For a 48 x 30 picture both values are held to 10. A side below 3 gives 0, which also turns the
  // rim off.
  const int32_t limit = std::min(bitmap->width, bitmap->height) / 3;
  corner_radius = std::min(corner_radius, limit);
  rim_width = std::min(rim_width, limit);
  BitmapHolder image(rim_width > 0 ? MakeRimmedImage(bitmap, corner_radius, rim_width, style)
                                   : RoundAndGlossBitmap(bitmap, corner_radius, style));
  if (!image) return nullptr;
  // The glossy text passes its signed shadow offset here; a negative blur would make the mask
  // smaller than the picture laid on it.
  blur_x = std::max(blur_x, 0);
  blur_y = std::max(blur_y, 0);
  // Without blur there is no shadow at all, so the offsets, grey flag and shadow colour have no
  // effect.
  if (blur_x == 0 && blur_y == 0) return image.release();

  BitmapHolder mask(MakeShadowMask(image.get(), blur_x, blur_y));
  if (!mask) return nullptr;
  BitmapHolder result(CreateBitmap(mask->width, mask->height, 32));
  if (!result) return nullptr;
  SetFormatA8R8G8B8(result.get());
  FillBitmapRect(result.get(), 0, 0, result->width, result->height, 0);
  SetBitmapFormat(mask.get(), grey != 0 ? IPIX_FMT_G8 : IPIX_FMT_A8);
  ConvertBlit(result.get(), 0, 0, mask.get(), 0, 0, mask->width, mask->height);
  // Tinting must happen before the image is blended in, so that the colour reaches the shadow
  // alone.
  if (shadow_colour != 0) ProcessRows(result.get(), ShadowCallback(colour_mode), &shadow_colour, 1);
  mask.reset();
  BlendBitmap(result.get(), ShiftedBy(offset_x, blur_x), ShiftedBy(offset_y, blur_y), image.get(),
              image->width, image->height);
  return result.release();
}

}  // namespace KivLib
