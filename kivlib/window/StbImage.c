/* The single home of stb's image decoder and PNG writer: the bitmap object decodes PNG, JPEG,
   BMP and GIF from memory through it and saves PNG files with it. Both are compiled static so
   that another copy of stb in a linked library cannot clash with ours. The decoder is the
   patched copy the build makes (cmake/KivStb.cmake), with the four formats we read and no
   others, so that no skin image reaches the rest of stb's decoders. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "kivlib/window/ImageBudget.h"
#include "kivlib/window/StbImage.h"

/* stb takes its blocks through these two, so that a test can watch the sizes it asks for. */
static KivStbRequestWatcher g_requestWatcher = NULL;

static void* KivStbAllocate(size_t size) {
  if (g_requestWatcher) g_requestWatcher(size);
  return malloc(size);
}

static void* KivStbReallocate(void* block, size_t size) {
  if (g_requestWatcher) g_requestWatcher(size);
  return realloc(block, size);
}

#define STBI_MALLOC(size) KivStbAllocate(size)
#define STBI_REALLOC(block, size) KivStbReallocate(block, size)
#define STBI_FREE(block) free(block)
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
/* stb's own check of the sides; the pixel total is checked before each load below. */
#define STBI_MAX_DIMENSIONS KIV_IMAGE_MAX_SIDE
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

void KivStbWatchRequests(KivStbRequestWatcher watcher) { g_requestWatcher = watcher; }

/* The size stb's header parser reads, held against the budget before stb takes pixel memory.
   Data whose header stb cannot read is refused here as the load would refuse it. */
static int FitsPictureBudget(const unsigned char* data, int size) {
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) return 0;
  return !KivImageOverBudget(width, height);
}

unsigned char* KivStbLoadRgba(const unsigned char* data, size_t size, int* width, int* height) {
  int channels = 0;
  if (!data || size == 0 || size > INT_MAX) return NULL;
  if (!FitsPictureBudget(data, (int)size)) return NULL;
  return stbi_load_from_memory(data, (int)size, width, height, &channels, 4);
}

void KivStbFree(void* block) { free(block); }

void KivStbFreeGifFrames(KivGifFrame* frames, int count) {
  int i;
  if (!frames) return;
  for (i = 0; i < count; ++i) free(frames[i].pixels);
  free(frames);
}

/* stb's own multi-frame loader cannot be used: its restore-previous picture points before its
   buffer for the second frame and it sizes the frame block in int. This loop keeps each frame in
   a block of its own and hands stb the frame two back as the picture to restore. */
int KivStbReadGifFrames(const unsigned char* data, size_t size, long long maxStripBytes,
                        KivGifFrame** frames) {
  stbi__context context;
  stbi__gif* gif;
  KivGifFrame* list = NULL;
  int count = 0;
  int capacity = 0;
  long long stripHeight = 0;
  int failed = 0;

  *frames = NULL;
  if (!data || size == 0 || size > INT_MAX) return 0;
  stbi__start_mem(&context, data, (int)size);
  if (!stbi__gif_test(&context) || !FitsPictureBudget(data, (int)size)) return 0;

  /* The record holds an 8192-entry code table: too big for a thread's stack. */
  gif = (stbi__gif*)calloc(1, sizeof(stbi__gif));
  if (!gif) return 0;
  for (;;) {
    int components = 0;
    unsigned char* twoBack = count >= 2 ? list[count - 2].pixels : NULL;
    unsigned char* picture = stbi__gif_load_next(&context, gif, &components, 4, twoBack);
    size_t frameBytes;
    if (picture == (unsigned char*)&context || picture == NULL) {
      /* The end marker ends the stream; a frame that fails to decode ends it too, keeping the
         frames read so far, as a picture viewer shows a cut-off animation. */
      break;
    }
    stripHeight += gif->h;
    if ((long long)gif->w * stripHeight * 4 > maxStripBytes) {
      failed = 1;
      break;
    }
    if (count == capacity) {
      int grown = capacity ? capacity * 2 : 8;
      KivGifFrame* larger = (KivGifFrame*)realloc(list, (size_t)grown * sizeof(KivGifFrame));
      if (!larger) {
        failed = 1;
        break;
      }
      list = larger;
      capacity = grown;
    }
    frameBytes = (size_t)gif->w * (size_t)gif->h * 4;
    list[count].pixels = (unsigned char*)malloc(frameBytes);
    if (!list[count].pixels) {
      failed = 1;
      break;
    }
    memcpy(list[count].pixels, picture, frameBytes);
    list[count].width = gif->w;
    list[count].height = gif->h;
    /* stb keeps the delay in milliseconds; the file and the strip count hundredths. */
    list[count].delay = gif->delay / 10;
    ++count;
  }
  free(gif->out);
  free(gif->background);
  free(gif->history);
  free(gif);

  if (failed || count == 0) {
    KivStbFreeGifFrames(list, count);
    return 0;
  }
  *frames = list;
  return count;
}

unsigned char* KivStbWritePng(const unsigned char* rgba, int stride, int width, int height, int* length) {
  *length = 0;
  if (!rgba || width <= 0 || height <= 0) return NULL;
  return stbi_write_png_to_mem(rgba, stride, width, height, 4, length);
}
