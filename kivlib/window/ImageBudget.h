/* The picture budget: the largest picture any decoder of the library takes on. Skins and images
   come from files anyone can replace, so a header that asks for more is refused before any pixel
   memory is taken: stb's loads (StbImage.c), the GIF frame reader and its strip, the BMP reader of
   the bitmap object and the GIF player's decoder all ask this one rule. Plain C, because stb's
   wrapper is C. */
#pragma once

enum { KIV_IMAGE_MAX_SIDE = 16384, KIV_IMAGE_MAX_PIXELS = 64 * 1024 * 1024 };

/* Nonzero when a picture of width x height pixels (neither negative) is over the budget. */
static inline int KivImageOverBudget(long long width, long long height) {
  return width > KIV_IMAGE_MAX_SIDE || height > KIV_IMAGE_MAX_SIDE || width * height > KIV_IMAGE_MAX_PIXELS;
}
