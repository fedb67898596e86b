// The seam between the engine's records and GDI: top-down 32-bit DIB sections wrapped as records,
// records copied to device contexts, msimg32's functions bound at run time, and the temporary
// surface through which every device-context entry point draws: render into a new DIB section,
// then alpha-blend it onto the caller's DC.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/PixelWindows.h"

namespace KivLib {

// A DIB header with room for the four channel masks of a 32-bit section.
struct XDIBINFO {
  BITMAPINFOHEADER header;
  DWORD masks[4];
};

// Source-over, constant alpha 255, per-pixel premultiplied alpha: the blend of every entry point.
inline constexpr uint32_t IPIX_BLEND_WORD = 0x1FF0000u;

// The one place a DIB header is filled, for the engine and the library alike: one plane, the
// height as given (negative for top-down rows), the depth, compression and image size as given, the
// rest 0.
BITMAPINFOHEADER MakeDibHeader(int32_t width, int32_t height, int32_t bits, DWORD compression,
                               DWORD image_size);

// A top-down 32-bit header. With BI_BITFIELDS (the engine's own sections) it names the channel
// masks 0xff0000, 0xff00, 0xff, 0xff000000; with BI_RGB (the library's images) it leaves them 0.
// Returns 0.
int32_t InitDibInfo(XDIBINFO* info, int32_t width, int32_t height, DWORD compression = BI_BITFIELDS);

// An A8R8G8B8 record over a new zeroed DIB section described by InitDibInfo with the compression,
// whose HBITMAP sits in `extra`; the record owns its row table, the section its pixels. Null when
// either cannot be made or the pixels would reach 2 GB.
XBITMAP* CreateDibBitmap(HDC dc, int32_t width, int32_t height, DWORD compression = BI_BITFIELDS);
// Deletes the section (no longer selected into any DC) and frees the record.
void ReleaseDibBitmap(XBITMAP* bitmap);

// Copies the top-left width x height pixels (cut to the record) to the DC's origin with
// SetDIBitsToDevice. 0 when drawn or when nothing is left to draw; -1 when GDI draws no line or
// the record has no format.
int32_t BlitToDC(HDC dc, const XBITMAP* bitmap, int32_t width, int32_t height);

using IPIX_ALPHABLEND = BOOL(WINAPI*)(HDC dest, int dest_x, int dest_y, int dest_width, int dest_height,
                                      HDC source, int source_x, int source_y, int source_width,
                                      int source_height, BLENDFUNCTION blend);
using IPIX_TRANSPARENTBLT = BOOL(WINAPI*)(HDC dest, int dest_x, int dest_y, int dest_width, int dest_height,
                                          HDC source, int source_x, int source_y, int source_width,
                                          int source_height, UINT transparent);
using IPIX_GRADIENTFILL = BOOL(WINAPI*)(HDC dc, PTRIVERTEX vertices, ULONG vertex_count, PVOID mesh,
                                        ULONG mesh_count, ULONG mode);
// msimg32's AlphaBlend when the module is loaded, else null; looked up again until found. The
// programs load msimg32 at start-up; the engine never loads it.
IPIX_ALPHABLEND BindAlphaBlend();
// The same for TransparentBlt and GradientFill, which only the library's memory DC draws with.
// Each pointer is one for the whole process, shared by the engine and the library.
IPIX_TRANSPARENTBLT BindTransparentBlt();
IPIX_GRADIENTFILL BindGradientFill();

// The temporary surface of one entry-point call: a memory DC compatible with the caller's and a
// DIB section of the given size selected into it. Everything is given back at scope end.
class CDibSurface {
 public:
  CDibSurface(HDC reference, int32_t width, int32_t height);
  ~CDibSurface();
  CDibSurface(const CDibSurface&) = delete;
  CDibSurface& operator=(const CDibSurface&) = delete;

  // False when the DC or the section could not be made; nothing may then be drawn.
  bool IsReady() const { return bitmap_ != nullptr; }
  XBITMAP* bitmap() const { return bitmap_; }
  HDC dc() const { return dc_; }

  // Alpha-blends the surface's source rectangle onto the destination rectangle of `dest`,
  // stretching when the sizes differ; does nothing without AlphaBlend.
  void BlendTo(HDC dest, const RECT& dest_rect, const RECT& source_rect) const;

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  XBITMAP* bitmap_ = nullptr;
};

}  // namespace KivLib
