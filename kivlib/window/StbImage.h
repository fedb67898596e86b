// The few entry points of stb_image and stb_image_write that the bitmap object uses. stb is
// compiled static in one file (StbImage.c), so that no other copy in a linked library can clash
// with it; these wrappers are its only doors. None of them touches Windows.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Red, green, blue, alpha bytes of the first picture (the first frame of a GIF), in a block freed
// with KivStbFree; null when stb rejects the data, the size does not fit its int lengths or the
// picture is over the budget of ImageBudget.h.
unsigned char* KivStbLoadRgba(const unsigned char* data, size_t size, int* width, int* height);
void KivStbFree(void* block);

// One composed frame of an animated GIF: the whole logical screen in red, green, blue, alpha
// bytes (a malloc block), and the frame's delay in hundredths of a second.
typedef struct KivGifFrame {
  unsigned char* pixels;
  int width;
  int height;
  int delay;
} KivGifFrame;

// Every frame of a GIF. Answers the frame count (0 when there is none or on any failure, with
// nothing left allocated). A logical screen over the picture budget is refused before any frame
// is decoded. Reading stops with a failure as soon as the frames together would need more than
// maxStripBytes bytes, so that the caller can stack them in one image.
int KivStbReadGifFrames(const unsigned char* data, size_t size, long long maxStripBytes,
                        KivGifFrame** frames);
void KivStbFreeGifFrames(KivGifFrame* frames, int count);

// Tests only: the watcher sees the size of every block stb's decoder asks for, so that a test can
// tell that a hostile header was refused before its memory was asked for. Null stops watching.
typedef void (*KivStbRequestWatcher)(size_t bytes);
void KivStbWatchRequests(KivStbRequestWatcher watcher);

// A PNG file image of width x height pixels of four bytes (red, green, blue, alpha), rows stride
// bytes apart, in a block freed with KivStbFree; null on failure.
unsigned char* KivStbWritePng(const unsigned char* rgba, int stride, int width, int height, int* length);

#ifdef __cplusplus
}
#endif
