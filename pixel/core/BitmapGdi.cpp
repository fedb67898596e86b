/*
 * Lends the engine's bitmap records to GDI and back. A temporary surface pairs a memory DC with a
 * DIB section whose memory a record also addresses, so pixels written through the record are what
 * AlphaBlend later reads from the DC. BlitToDC instead describes a record's own memory with a
 * header built on the stack and needs no section. The msimg32 pointers are looked up on demand and
 * shared by all threads. Teardown must deselect the section, delete it with its record, and then
 * delete the DC.
 */
#include "pixel/core/BitmapGdi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

namespace {

// A header followed by a full colour table; its first four entries double as the channel masks.
struct XDIBINFO256 {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// Process-wide; atomic because a player thread of the library may blend while the painting thread
// does. A pointer once found never changes: msimg32 is not freed.
std::atomic<IPIX_ALPHABLEND> g_alpha_blend{nullptr};
std::atomic<IPIX_TRANSPARENTBLT> g_transparent_blt{nullptr};
std::atomic<IPIX_GRADIENTFILL> g_gradient_fill{nullptr};

// Finds `name` in the loaded msimg32 and keeps it once found; a miss is not kept, so a call made
// after the module is loaded finds it.
template <typename Function>
Function BindMsimg32(std::atomic<Function>& slot, const char* name) {
  // No lock is needed: two threads that both miss look up the same export and store the same
  // address.
  Function found = slot.load(std::memory_order_acquire);
  if (found != nullptr) return found;
  // GetModuleHandleW takes no reference on the module, so a kept pointer relies on msimg32 staying
  // loaded by other means.
  HMODULE module = GetModuleHandleW(L"msimg32.dll");
  if (module == nullptr) return nullptr;
  // Through the generic function pointer type, which converts to any other without a warning.
  found = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (found != nullptr) slot.store(found, std::memory_order_release);
  return found;
}

// Splits the word from its lowest byte up. 0x1FF0000 gives BlendOp 0 (source-over), BlendFlags 0,
// SourceConstantAlpha 255 and AlphaFormat 1 (per-pixel alpha).
BLENDFUNCTION BlendOfWord(uint32_t word) {
  BLENDFUNCTION blend;
  blend.BlendOp = static_cast<BYTE>(word);
  blend.BlendFlags = static_cast<BYTE>(word >> 8);
  blend.SourceConstantAlpha = static_cast<BYTE>(word >> 16);
  blend.AlphaFormat = static_cast<BYTE>(word >> 24);
  return blend;
}

void FillColourTable(XDIBINFO256* info, const XBITMAP* bitmap) {
  const auto* palette = static_cast<const XPALETTE*>(bitmap->extra);
  for (int32_t i = 0; i < 256; ++i) {
    RGBQUAD& entry = info->colours[i];
    // Without a palette, index i becomes a grey with all three channels at i: 0x80 turns into
    // 0x808080. An alpha bitmap therefore shows as a grey picture.
    const uint32_t colour = palette != nullptr ? palette->colors[i] : static_cast<uint32_t>(i) * 0x010101u;
    entry.rgbBlue = static_cast<BYTE>(colour);
    entry.rgbGreen = static_cast<BYTE>(colour >> 8);
    entry.rgbRed = static_cast<BYTE>(colour >> 16);
    entry.rgbReserved = 0;
  }
}

// The mask is copied as bytes because the entry is declared as an RGBQUAD, not as a 32-bit word.
void PutMask(RGBQUAD* entry, uint32_t mask) { std::memcpy(entry, &mask, sizeof(mask)); }

}  // namespace

BITMAPINFOHEADER MakeDibHeader(int32_t width, int32_t height, int32_t bits, DWORD compression,
                               DWORD image_size) {
  BITMAPINFOHEADER header;
  // Zeroing also leaves biClrUsed at 0, which GDI takes as a full table of 256 colours at 8 bits.
  std::memset(&header, 0, sizeof(header));
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = compression;
  header.biSizeImage = image_size;
  return header;
}

int32_t InitDibInfo(XDIBINFO* info, int32_t width, int32_t height, DWORD compression) {
  std::memset(info, 0, sizeof(*info));
  // The 64-bit product keeps large sizes from overflowing, and the absolute value accepts a height
  // of either sign. A 10 x 5 image has a pitch of 40 and an image size of 200.
  const int64_t pitch = (int64_t{width} * 4 + 3) & ~int64_t{3};
  info->header =
      MakeDibHeader(width, -height, 32, compression, static_cast<DWORD>(std::llabs(pitch * height)));
  if (compression == BI_BITFIELDS) {
    info->masks[0] = 0xFF0000u;
    info->masks[1] = 0xFF00u;
    info->masks[2] = 0xFFu;
    info->masks[3] = 0xFF000000u;
  }
  return 0;
}

XBITMAP* CreateDibBitmap(HDC dc, int32_t width, int32_t height, DWORD compression) {
  // The test is done in 64 bits and also guarantees that width * 4 below fits an int32. 30000 x
  // 20000 would need 2400000000 bytes and is refused.
  if (width <= 0 || height <= 0 || int64_t{width} * 4 * height > INT32_MAX) return nullptr;
  XDIBINFO info;
  InitDibInfo(&info, width, height, compression);
  void* bits = nullptr;
  // The cast works because the masks directly follow the header, where a BITMAPINFO has its colour
  // table and where GDI looks for masks under BI_BITFIELDS.
  HBITMAP section =
      CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) DeleteObject(section);
    return nullptr;
  }
  XBITMAP* bitmap = CreateBitmapOver(bits, width * 4, width, height);
  if (bitmap == nullptr) {
    DeleteObject(section);
    return nullptr;
  }
  // In this record `extra` carries the section handle, while PaletteOf takes the same field for a
  // palette, so its result must not be read for such a record.
  bitmap->extra = section;
  return bitmap;
}

void ReleaseDibBitmap(XBITMAP* bitmap) {
  // The handle is taken out of `extra` before the record is freed. The pixels vanish with the
  // section, and ReleaseBitmapOver frees the row table and the record without touching them.
  DeleteObject(static_cast<HBITMAP>(bitmap->extra));
  bitmap->extra = nullptr;
  ReleaseBitmapOver(bitmap);
}

int32_t BlitToDC(HDC dc, const XBITMAP* bitmap, int32_t width, int32_t height) {
  width = std::min(width, bitmap->width);
  height = std::min(height, bitmap->height);
  if (width <= 0 || height <= 0) return 0;
  const int32_t format = GetBitmapFormat(bitmap);
  // This must come before the lookup below, which indexes the format table with the id.
  if (format < 0) return -1;

  XDIBINFO256 info;
  std::memset(&info, 0, sizeof(info));
  info.header = MakeDibHeader(bitmap->width, -bitmap->height, bitmap->bpp, BI_RGB,
                              static_cast<DWORD>(bitmap->pitch) * static_cast<DWORD>(bitmap->height));
  if (format == IPIX_FMT_R8G8B8 || format == IPIX_FMT_B8G8R8) {
    // Both 24-bit layouts go out as GDI's own.
  } else if (bitmap->bpp >= 15) {
    // The masks come from the format table, so GDI unpacks whichever channel order the record has.
    // They take the place of the first colour entries, in the order red, green, blue, alpha.
    const XPIXELFORMAT& row = IPIX_FORMAT_TABLE[format];
    info.header.biCompression = BI_BITFIELDS;
    PutMask(&info.colours[0], row.rmask);
    PutMask(&info.colours[1], row.gmask);
    PutMask(&info.colours[2], row.bmask);
    PutMask(&info.colours[3], row.amask);
  } else {
    FillColourTable(&info, bitmap);
  }
  // GDI works out the row stride from the header's width and depth, rounded up to four bytes, so
  // the record's pitch has to agree: a 24-bit row 5 pixels wide takes 16 bytes. The return value
  // is the number of lines set.
  const int lines = SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                                      0, static_cast<UINT>(bitmap->height), bitmap->pixels,
                                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
  return lines > 0 ? 0 : -1;
}

IPIX_ALPHABLEND BindAlphaBlend() { return BindMsimg32(g_alpha_blend, "AlphaBlend"); }

IPIX_TRANSPARENTBLT BindTransparentBlt() { return BindMsimg32(g_transparent_blt, "TransparentBlt"); }

IPIX_GRADIENTFILL BindGradientFill() { return BindMsimg32(g_gradient_fill, "GradientFill"); }

CDibSurface::CDibSurface(HDC reference, int32_t width, int32_t height) {
  dc_ = CreateCompatibleDC(reference);
  if (dc_ == nullptr) return;
  bitmap_ = CreateDibBitmap(dc_, width, height);
  // The bitmap that was selected before is kept, because the destructor has to put it back.
  if (bitmap_ != nullptr) previous_ = SelectObject(dc_, static_cast<HBITMAP>(bitmap_->extra));
}

CDibSurface::~CDibSurface() {
  if (bitmap_ != nullptr) {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back in first. A
    // surface whose section failed skips this and just gives up its DC.
    SelectObject(dc_, previous_);
    ReleaseDibBitmap(bitmap_);
  }
  if (dc_ != nullptr) DeleteDC(dc_);
}

void CDibSurface::BlendTo(HDC dest, const RECT& dest_rect, const RECT& source_rect) const {
  const IPIX_ALPHABLEND alpha_blend = BindAlphaBlend();
  if (alpha_blend == nullptr || bitmap_ == nullptr) return;
  // GDI batches drawing calls per thread; the flush completes those still pending on the section
  // before its pixels are blended.
  GdiFlush();
  alpha_blend(dest, dest_rect.left, dest_rect.top, dest_rect.right - dest_rect.left,
              dest_rect.bottom - dest_rect.top, dc_, source_rect.left, source_rect.top,
              source_rect.right - source_rect.left, source_rect.bottom - source_rect.top,
              BlendOfWord(IPIX_BLEND_WORD));
}

}  // namespace KivLib
