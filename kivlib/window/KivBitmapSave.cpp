// Saving the bitmap as PNG and BMP files, and converting GDI bitmaps to and from BMP bytes. Every
// file goes through the checked writer, so a short write never reports success.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Hash.h"
#include "kivlib/window/ImageBudget.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/StbImage.h"
#include "pixel/core/BitmapGdi.h"

namespace KivLib {

namespace {

// The steps are joined with &&, so the first failure skips the rest, and a failure reported only
// by Close also gives false. PNG callers pass a null head of size 0, since the encoder's output is
// already a whole file.
bool WriteWholeFile(const wchar_t* path, DWORD disposition, const void* head, DWORD headSize,
                    const void* body, DWORD bodySize) {
  CFileWriter file;
  return file.Create(path, disposition, CFileWriter::KeepPartialFile, 0,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN) &&
         file.Write(head, headSize) && file.Write(body, bodySize) && file.Close();
}

#pragma pack(push, 2)
// Packing to 2 puts size at offset 2, right after the magic. With default alignment it would move
// to offset 4 and the struct would grow to 16 bytes, which no longer matches the file format.
struct BmpFileHeader {
  char magic[2];
  DWORD size;
  WORD reserved1;
  WORD reserved2;
  DWORD offset;
};
struct BmpHead {
  BmpFileHeader file;
  BITMAPINFOHEADER info;
};
#pragma pack(pop)
// The structs are written out byte for byte, and the code below uses 14, 40 and 54 as literal
// sizes and offsets.
static_assert(sizeof(BmpFileHeader) == 14 && sizeof(BmpHead) == 54);

// A negative height marks the rows as stored top-down, which is how both callers hold their
// pixels.
BmpHead MakeBmpHead(int width, int height, WORD bits, DWORD imageSize, DWORD fileSize, DWORD offset) {
  BmpHead head = {};
  head.file.magic[0] = 'B';
  head.file.magic[1] = 'M';
  head.file.size = fileSize;
  head.file.offset = offset;
  head.info = MakeDibHeader(width, height, bits, BI_RGB, imageSize);
  return head;
}

// A bitmap's pixels as 32-bit top-down rows read through the screen DC; empty on failure.
bool ReadTopDownPixels(HBITMAP bitmap, int& width, int& height, BYTE*& pixels) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  // This cap keeps later 32-bit products such as width * height * 4 from overflowing. A 23170 x
  // 23170 bitmap needs 2147395600 bytes and passes; 23171 x 23171 needs 2147580964 and is refused.
  if (int64_t(info.bmWidth) * info.bmHeight * 4 > INT_MAX) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  pixels = new (std::nothrow) BYTE[size_t(width) * size_t(height) * 4];
  if (!pixels) return false;
  BITMAPINFO request = CKivBitmap::TopDownDibInfo(width, height);
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels, &request, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // A partial read counts as failure. The block is freed here and the pointer cleared, so callers
  // free pixels only after a true result.
  if (rows != height) {
    delete[] pixels;
    pixels = nullptr;
    return false;
  }
  return true;
}

// Turns BGRA into RGBA in place, or back again; count is in pixels, not bytes. Green and alpha
// stay where they are.
void SwapRedBlue(BYTE* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i, bytes += 4) {
    const BYTE t = bytes[0];
    bytes[0] = bytes[2];
    bytes[2] = t;
  }
}

CKivString FolderWithSeparator(const wchar_t* folder) {
  CKivString path = folder ? folder : L"";
  const wchar_t last = path.IsEmpty() ? 0 : path.GetLast();
  // Either kind of slash counts as a separator: "a/" stays as it is, while "a" becomes "a\".
  if (last != L'/' && last != L'\\') path += L'\\';
  return path;
}

// The common part of the two folder savers: the pixels as the format wants them and the name.
CKivString SaveToFolder(HBITMAP bitmap, const wchar_t* folder, const wchar_t* name, bool overwrite,
                        bool hashedName, bool png) {
  int width = 0;
  int height = 0;
  BYTE* pixels = nullptr;
  if (!ReadTopDownPixels(bitmap, width, height, pixels)) return CKivString();
  const DWORD bytes = DWORD(width) * DWORD(height) * 4;
  // The swap comes before the hashing below, so a PNG's hashed name is taken from the RGBA bytes
  // and a BMP's from the BGRA bytes. Changing this order would change the names of the PNG files.
  if (png) SwapRedBlue(pixels, size_t(width) * size_t(height));
  CKivString fileName = name ? name : L"";
  // The extension is added only to a hashed name; a name passed in is used exactly as given.
  if (hashedName || fileName.IsEmpty()) {
    fileName = HASH::MakeMD5(pixels, bytes, true) + (png ? L".png" : L".bmp");
  }
  const CKivString path = FolderWithSeparator(folder) + fileName;
  // Without overwrite, CREATE_NEW fails when the file already exists, and the caller then gets an
  // empty string.
  const DWORD disposition = overwrite ? CREATE_ALWAYS : CREATE_NEW;
  bool ok;
  if (png) {
    int length = 0;
    unsigned char* encoded = KivStbWritePng(pixels, width * 4, width, height, &length);
    ok = encoded && WriteWholeFile(path, disposition, nullptr, 0, encoded, DWORD(length));
    // The encoder's block goes back through KivStbFree, while the pixel block came from new[] and
    // needs delete[].
    KivStbFree(encoded);
  } else {
    BmpHead head = MakeBmpHead(width, -height, 32, bytes, bytes + 54, 54);
    head.info.biXPelsPerMeter = head.info.biYPelsPerMeter = 2834;
    ok = WriteWholeFile(path, disposition, &head, sizeof(head), pixels, bytes);
  }
  delete[] pixels;
  // Success returns the file name without its folder, which is how a caller learns a hashed name.
  return ok ? fileName : CKivString();
}

}  // namespace

// Picks the format from the extension, ignoring case; any other extension returns false before a
// file is touched. dropAlpha affects only BMP files.
bool CKivBitmap::SaveToFile(const wchar_t* file, bool dropAlpha) {
  if (!file) return false;
  CKivString lower = file;
  lower.MakeLower();
  if (lower.IsEndWith(L".bmp")) return SaveToBmpFile(file, dropAlpha);
  if (lower.IsEndWith(L".png")) return SaveToPngFile(file);
  return false;
}

bool CKivBitmap::SaveToPngFile(const wchar_t* file) {
  if (!HasPixels() || !file) return false;
  const int width = m_pXBitmap->width;
  const int height = m_pXBitmap->height;
  const size_t count = size_t(width) * size_t(height);
  // The channels are swapped in a copy, because swapping in place would change the bitmap being
  // saved.
  BYTE* rgba = new (std::nothrow) BYTE[count * 4];
  if (!rgba) return false;
  memcpy(rgba, m_pXBitmap->pixels, count * 4);
  SwapRedBlue(rgba, count);
  int length = 0;
  unsigned char* encoded = KivStbWritePng(rgba, width * 4, width, height, &length);
  delete[] rgba;
  const bool ok = encoded && WriteWholeFile(file, CREATE_ALWAYS, nullptr, 0, encoded, DWORD(length));
  KivStbFree(encoded);
  return ok;
}

bool CKivBitmap::SaveToBmpFile(const wchar_t* file, bool dropAlpha) {
  if (!HasPixels() || !file || m_pXBitmap->height < 1) return false;
  const int width = m_pXBitmap->width;
  const int height = m_pXBitmap->height;
  const size_t pixelBytes = size_t(width) * size_t(height) * 4;
  // The body takes d + 2 bytes, with the width rounded up to a multiple of 4 pixels. For 5 x 2
  // pixels, d is 2 * 8 * 4 = 64, so the body is 66 bytes and the file 54 + 66 = 120, which is d +
  // 56.
  const size_t d = size_t(height) * size_t((width + 3) & ~3) * 4;
  if (d + 56 > MAXDWORD) return false;
  BmpHead head = MakeBmpHead(width, -height, 32, DWORD(d + 2), DWORD(d + 56), 54);
  head.info.biXPelsPerMeter = head.info.biYPelsPerMeter = 2834;
  // The trailing parentheses zero the block. The copy below fills only pixelBytes, so the rest of
  // the body reaches the file as zeros rather than as stray heap contents.
  BYTE* body = new (std::nothrow) BYTE[d + 2]();
  if (!body) return false;
  memcpy(body, m_pXBitmap->pixels, pixelBytes);
  if (dropAlpha) {
    // Alpha is the fourth byte of each pixel, so the loop visits offsets 3, 7, 11 and so on, in
    // the copy only.
    for (size_t i = 3; i < pixelBytes; i += 4) body[i] = 0;
  }
  const bool ok = WriteWholeFile(file, CREATE_ALWAYS, &head, sizeof(head), body, DWORD(d + 2));
  delete[] body;
  return ok;
}

CKivString CKivBitmap::SaveToPngFile(HBITMAP bitmap, const wchar_t* folder, const wchar_t* name,
                                     bool overwrite, bool hashedName) {
  return SaveToFolder(bitmap, folder, name, overwrite, hashedName, true);
}

CKivString CKivBitmap::SaveToBmpFile(HBITMAP bitmap, const wchar_t* folder, const wchar_t* name,
                                     bool overwrite, bool hashedName) {
  if (!folder) return CKivString();
  return SaveToFolder(bitmap, folder, name, overwrite, hashedName, false);
}

namespace {

// Room for the header and a full 256-entry colour table (or three bit-field masks).
struct DibInfo {
  // The colours follow the header directly, so the struct can be passed as a BITMAPINFO, and
  // header and table can be written as one run of 40 + table bytes.
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Reads the bitmap bottom-up in the given depth through the screen DC with the default palette
// realised; the bits go to a new[] block that the caller frees.
BYTE* ReadBitmapBits(HBITMAP bitmap, int width, int height, WORD bits, DibInfo& info, DWORD& imageSize) {
  info = {};
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 *
  // 4 gives 16 bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (stride * uint64_t(height) > INT_MAX) return nullptr;
  imageSize = DWORD(stride * uint64_t(height));
  info.header = MakeDibHeader(width, height, bits, BI_RGB, imageSize);
  BYTE* data = new (std::nothrow) BYTE[imageSize ? imageSize : 1];
  if (!data) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HPALETTE old = ::SelectPalette(screen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(screen);
  const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), data, reinterpret_cast<BITMAPINFO*>(&info),
                               DIB_RGB_COLORS);
  // The DC's previous palette goes back before the DC is released.
  if (old) ::SelectPalette(screen, old, FALSE);
  ::ReleaseDC(nullptr, screen);
  if (rows == 0) {
    delete[] data;
    return nullptr;
  }
  return data;
}

// Depths up to 8 bits have a full table, such as 2 entries for 1 bit and 256 for 8 bits; deeper
// pixels hold their colours directly and have none.
DWORD TableEntries(WORD bits) { return bits <= 8 ? DWORD(1) << bits : 0; }

}  // namespace

bool CKivBitmap::SaveBitmapToFile(HBITMAP bitmap, const wchar_t* file) {
  BITMAP object = {};
  if (!bitmap || !file || !::GetObjectW(bitmap, sizeof(object), &object) || object.bmWidth <= 0 ||
      object.bmHeight <= 0) {
    return false;
  }
  // The file keeps the bitmap's own depth, unlike SaveBitmapToBuffer, which uses the display's.
  const WORD bits = WORD(object.bmBitsPixel * object.bmPlanes);
  DibInfo info;
  DWORD imageSize = 0;
  BYTE* data = ReadBitmapBits(bitmap, object.bmWidth, object.bmHeight, bits, info, imageSize);
  if (!data) return false;
  const DWORD table = TableEntries(bits) * sizeof(RGBQUAD);
  // The pixels start after both headers and the table: at 54 for 24 bits, and at 54 + 256 * 4 =
  // 1078 for 8 bits.
  BmpFileHeader head = {{'B', 'M'}, DWORD(14 + 40 + table + imageSize), 0, 0, 54 + table};
  CFileWriter out;
  const bool ok =
      out.Create(file, CREATE_ALWAYS, CFileWriter::KeepPartialFile) && out.Write(&head, sizeof(head)) &&
      out.Write(&info, DWORD(sizeof(BITMAPINFOHEADER) + table)) && out.Write(data, imageSize) && out.Close();
  delete[] data;
  return ok;
}

// Returns the size of a complete BMP image and hands the caller a new[] block to free with
// delete[]. On failure it returns 0 and leaves *out untouched.
DWORD CKivBitmap::SaveBitmapToBuffer(HBITMAP bitmap, BYTE** out) {
  BITMAP object = {};
  if (!out || !bitmap || !::GetObjectW(bitmap, sizeof(object), &object) || object.bmWidth <= 0 ||
      object.bmHeight <= 0) {
    return 0;
  }
  HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  const int depth = display ? ::GetDeviceCaps(display, PLANES) * ::GetDeviceCaps(display, BITSPIXEL) : 32;
  if (display) ::DeleteDC(display);
  // The display depth is rounded up to the next depth a DIB can have, so 15 becomes 16 and 30
  // becomes 32; anything above 24 becomes 32.
  const WORD bits = depth <= 1    ? 1
                    : depth <= 4  ? 4
                    : depth <= 8  ? 8
                    : depth <= 16 ? 16
                    : depth <= 24 ? 24
                                  : 32;
  DibInfo info;
  DWORD imageSize = 0;
  BYTE* data = ReadBitmapBits(bitmap, object.bmWidth, object.bmHeight, bits, info, imageSize);
  if (!data) return 0;
  // Zero is allowed here for uncompressed BI_RGB data; the size follows from width, height and
  // depth. The local imageSize still holds the real count for the copying below.
  info.header.biSizeImage = 0;
  const DWORD table = TableEntries(bits) * sizeof(RGBQUAD);
  const DWORD total = 54 + table + imageSize;
  BYTE* buffer = new (std::nothrow) BYTE[total];
  if (!buffer) {
    delete[] data;
    return 0;
  }
  const BmpFileHeader head = {{'B', 'M'}, total, 0, 0, 54 + table};
  memcpy(buffer, &head, 14);
  memcpy(buffer + 14, &info, 40 + table);
  memcpy(buffer + 54 + table, data, imageSize);
  delete[] data;
  *out = buffer;
  return total;
}

HBITMAP CKivBitmap::GetBitmapFromBuffer(const BYTE* bmp, DWORD length) {
  if (!bmp || length < 54 || bmp[0] != 'B' || bmp[1] != 'M') return nullptr;
  BITMAPINFOHEADER header;
  // The header is copied out because offset 14 in a byte buffer need not be aligned for its DWORD
  // fields.
  memcpy(&header, bmp + 14, sizeof(header));
  const WORD bits = header.biBitCount;
  if (header.biSize < 40 || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1)
    return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  DWORD colors = header.biClrUsed;
  // A count of 0 means a full table, and one too large for the depth is cut to it: at 4 bits, both
  // 0 and 500 become 16. This also keeps the palette loop within its 256 entries.
  if (bits <= 8 && (colors == 0 || colors > (DWORD(1) << bits))) colors = DWORD(1) << bits;
  uint64_t table = uint64_t(colors) * sizeof(RGBQUAD);
  // With BI_BITFIELDS, three DWORD colour masks stand between the header and the pixels.
  if (bits > 8 && header.biCompression == BI_BITFIELDS) table += 3 * sizeof(DWORD);
  // The height is widened before it is negated, since the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const uint64_t rows = uint64_t(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
  // The bitmap made from it holds every pixel at the screen's depth, whatever the file's depth.
  if (KivImageOverBudget(header.biWidth, int64_t(rows))) return nullptr;
  const uint64_t image = (uint64_t(header.biWidth) * bits + 31) / 32 * 4 * rows;
  // Headers, table and pixel rows must all fit in the buffer, since the palette loop and
  // CreateDIBitmap read from it without knowing its length.
  if (54 + table + image > length) return nullptr;
  const BYTE* pixels = bmp + 54 + table;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(bmp + 14);

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HPALETTE palette = nullptr;
  HPALETTE oldPalette = nullptr;
  if ((::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) && colors > 0 && colors <= 256 && bits <= 8) {
    // Laid out like LOGPALETTE, which declares just one entry, but with room for 256.
    struct {
      WORD version;
      WORD count;
      PALETTEENTRY entries[256];
    } logical = {0x300, WORD(colors), {}};
    for (DWORD i = 0; i < colors; ++i) {
      logical.entries[i].peRed = info->bmiColors[i].rgbRed;
      logical.entries[i].peGreen = info->bmiColors[i].rgbGreen;
      logical.entries[i].peBlue = info->bmiColors[i].rgbBlue;
    }
    palette = ::CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    if (palette) {
      oldPalette = ::SelectPalette(memory, palette, FALSE);
      ::RealizePalette(memory);
    }
  }
  HBITMAP result = ::CreateDIBitmap(memory, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS);
  // The palette is deselected before it is deleted, and both happen while the memory DC still
  // exists.
  if (palette) {
    ::SelectPalette(memory, oldPalette, FALSE);
    ::DeleteObject(palette);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return result;
}

HBITMAP CKivBitmap::CopyBitmap(HBITMAP bitmap) {
  int width = 0;
  int height = 0;
  BYTE* pixels = nullptr;
  if (!ReadTopDownPixels(bitmap, width, height, pixels)) return nullptr;
  HDC screen = ::GetDC(nullptr);
  // The copy takes the screen's format, not the source's, because the pixels travel through a
  // 32-bit buffer into a new bitmap. The caller owns the result.
  HBITMAP copy = ::CreateCompatibleBitmap(screen, width, height);
  BITMAPINFO info = CKivBitmap::TopDownDibInfo(width, height);
  // Unless every row was stored, the half-filled copy is deleted and null returned.
  if (copy && ::SetDIBits(screen, copy, 0, UINT(height), pixels, &info, DIB_RGB_COLORS) != height) {
    ::DeleteObject(copy);
    copy = nullptr;
  }
  ::ReleaseDC(nullptr, screen);
  delete[] pixels;
  return copy;
}

}  // namespace KivLib
