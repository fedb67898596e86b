/*
 * Provides the drawing target and sample pictures that the GDI tests share. CTargetDib owns a
 * memory DC with a DIB section selected into it, and reads or writes the section's memory directly
 * after flushing GDI.
 */
#include "GdiTestSupport.h"

#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapGdi.h"

namespace GdiTest {

CTargetDib::CTargetDib(int32_t width, int32_t height) : width_(width), height_(height) {
  KivLib::XDIBINFO info;
  KivLib::InitDibInfo(&info, width, height);
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  section_ =
      CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(dc_, section_);
  Fill(0);
}

// The original bitmap goes back first, since DeleteObject fails on one that is still selected.
// Deleting the section also frees the memory behind bits_.
CTargetDib::~CTargetDib() {
  SelectObject(dc_, previous_);
  DeleteObject(section_);
  DeleteDC(dc_);
}

uint32_t CTargetDib::At(int32_t x, int32_t y) const {
  GdiFlush();
  // Rows of 32-bit pixels need no padding, so the width is also the stride. Coordinates are not
  // checked.
  return bits_[static_cast<size_t>(y) * width_ + x];
}

void CTargetDib::Fill(uint32_t value) {
  // Drawing still queued would otherwise land on top of the new value.
  GdiFlush();
  for (int32_t i = 0; i < width_ * height_; ++i) bits_[i] = value;
}

// Tests the whole word, so opaque black (0xFF000000) counts as drawn.
int32_t CTargetDib::CountNonZero() const {
  GdiFlush();
  int32_t count = 0;
  for (int32_t i = 0; i < width_ * height_; ++i) count += bits_[i] != 0;
  return count;
}

void LoadMsimg32() {
  // The static initialiser runs once, so repeated calls add no further module references.
  static const HMODULE module = LoadLibraryW(L"msimg32.dll");
  (void)module;
}

KivLib::BitmapHolder MakeArgb(int32_t width, int32_t height, uint32_t value) {
  KivLib::BitmapHolder bitmap(KivLib::CreateBitmap(width, height, 32));
  KivLib::SetFormatA8R8G8B8(bitmap.get());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) PixelOf(bitmap.get(), x, y) = value;
  return bitmap;
}

KivLib::BitmapHolder MakeOpaque(int32_t width, int32_t height) {
  KivLib::BitmapHolder bitmap = MakeArgb(width, height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      PixelOf(bitmap.get(), x, y) = 0xFF000000u | static_cast<uint32_t>(x * 2 + 1) << 16 |
                                    static_cast<uint32_t>(y * 2 + 1) << 8 |
                                    static_cast<uint32_t>((x + y) & 0xFF);
  return bitmap;
}

uint32_t& PixelOf(KivLib::XBITMAP* bitmap, int32_t x, int32_t y) {
  return reinterpret_cast<uint32_t*>(bitmap->rows[y])[x];
}

}  // namespace GdiTest
