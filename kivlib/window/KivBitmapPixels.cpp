// Pixel operations of the bitmap (fills, grey, blur, alpha fix-ups, masks, single pixels), its
// colour conversions, its saving as PNG and BMP, and the processor probe. The SSE and MMX state
// chooses the arithmetic of the results only; the loops are plain code, so the same results come
// out on processors without those instructions.
#include <cpuid.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kivlib/core/Hash.h"
#include "kivlib/window/ImageBudget.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/StbImage.h"

namespace KivLib {

// Both flags start at -1, meaning not probed yet, and IsSupportMMX and IsSupportSSE replace it
// with 0 or 1. FillColor and the rectangle form of GrayBitmap take their shift arithmetic for
// exactly 1, while the whole-image GrayBitmap takes it for any value but 0.
int CKivBitmap::m_nMMX = -1;
int CKivBitmap::m_nSSE = -1;

namespace {

// The cast to BYTE drops everything above the wanted byte. In the stored pixels shift 0 is blue, 8
// green, 16 red and 24 alpha.
inline BYTE Channel(DWORD word, int shift) { return BYTE(word >> shift); }

// Averages the three colour bytes and keeps alpha. The fast form multiplies by 85/256 instead of
// dividing by 3, so it comes out slightly darker: white has the sum 765 and gives 765 * 85 >> 8 =
// 254, where the exact form gives 255.
inline DWORD Grey(DWORD pixel, bool fast) {
  const DWORD sum = Channel(pixel, 0) + Channel(pixel, 8) + Channel(pixel, 16);
  const DWORD v = fast ? sum * 85 >> 8 : sum / 3;
  return (pixel & 0xFF000000u) | v << 16 | v << 8 | v;
}

// Row-wise visit of the image's pixels inside a rectangle that the caller has cut to the image.
template <typename Visit>
void ForEachRow(XBITMAP* record, int x, int y, int cx, int cy, Visit visit) {
  for (int row = y; row < y + cy; ++row) {
    // Rows are exactly width * 4 bytes long with no padding. The offset x is added after the cast,
    // so it counts pixels and not bytes.
    DWORD* pixels = reinterpret_cast<DWORD*>(record->pixels + size_t(row) * size_t(record->width) * 4) + x;
    visit(pixels, cx);
  }
}

// The published Stack Blur's divisors: sums over a stack of radius r are divided by (r + 1)^2
// through a multiplier and a shift, the multiplier kept just above 256.
struct StackBlurTables {
  // Indexed by the radius itself, so 254 is the largest radius the tables serve; Blur cuts its
  // radii to that before it gets here.
  uint16_t mul[255];
  uint8_t shr[255];
  constexpr StackBlurTables() : mul(), shr() {
    for (int r = 0; r < 255; ++r) {
      const uint64_t divisor = uint64_t(r + 1) * uint64_t(r + 1);
      // Finds the first power of two above divisor * 256. That much precision keeps the error of
      // the rounded-up multiplier below one even for the largest sum, so a blurred byte can't pass
      // 255 and spill into its neighbour.
      int shift = 0;
      while ((uint64_t(1) << shift) <= divisor * 256) ++shift;
      // Rounds up so that a flat area keeps its value instead of losing one. For r = 2 the divisor
      // is 9, the shift 12 and the multiplier 456; nine times 255 is 2295, and 2295 * 456 >> 12 is
      // 255 again.
      mul[r] = uint16_t(((uint64_t(1) << shift) + divisor - 1) / divisor);
      shr[r] = uint8_t(shift);
    }
  }
};
constexpr StackBlurTables kStackBlur;

// One pass of the stack blur over `count` pixels `step` words apart, all four bytes at once.
void StackBlurLine(DWORD* line, size_t step, int count, int radius, DWORD* stack) {
  // The stack is a ring of the 2r + 1 pixels around the current one, weighted 1 up to r + 1 at the
  // centre and back down to 1. The caller provides at least div entries, a count of at least 1 and
  // a radius from 1 to 254.
  const int div = radius * 2 + 1;
  const uint64_t mul = kStackBlur.mul[radius];
  const int shr = kStackBlur.shr[radius];
  const int last = count - 1;
  // For each byte of the pixel, sum is the weighted total, sumOut the plain total of the centre
  // and the pixels before it, and sumIn the plain total of the pixels after it. Moving one pixel
  // on then takes a few additions, whatever the radius.
  uint32_t sum[4] = {}, sumIn[4] = {}, sumOut[4] = {};
  auto add = [](uint32_t* s, DWORD pixel, uint32_t weight) {
    for (int c = 0; c < 4; ++c) s[c] += Channel(pixel, c * 8) * weight;
  };
  auto sub = [](uint32_t* s, DWORD pixel) {
    for (int c = 0; c < 4; ++c) s[c] -= Channel(pixel, c * 8);
  };
  DWORD pixel = line[0];
  // The positions before the line's start repeat its first pixel. This half includes the centre,
  // which gets the highest weight, r + 1.
  for (int i = 0; i <= radius; ++i) {
    stack[i] = pixel;
    add(sum, pixel, uint32_t(i + 1));
    add(sumOut, pixel, 1);
  }
  for (int i = 1; i <= radius; ++i) {
    // On a line shorter than the radius, pixel simply keeps the last one read, so the far end is
    // repeated too.
    if (i <= last) pixel = line[size_t(i) * step];
    stack[i + radius] = pixel;
    add(sum, pixel, uint32_t(radius + 1 - i));
    add(sumIn, pixel, 1);
  }
  int stackIndex = radius;
  // Index of the last pixel already taken into the stack. It stays ahead of x, which is what
  // allows writing results into the same line: originals still needed behind x live in the stack.
  int read = radius < last ? radius : last;
  for (int x = 0; x < count; ++x) {
    DWORD out = 0;
    // With radius 1 and the values 10, 20, 30 the first sum is 10 + 2 * 10 + 20 = 50, and 50 / 4
    // gives 12. The step below then takes off sumOut (20) and adds the new sumIn (20 + 30), which
    // makes 80 and an output of 20.
    for (int c = 0; c < 4; ++c) out |= DWORD((sum[c] * mul) >> shr) << (c * 8);
    line[size_t(x) * step] = out;
    // Lowers the weight of the centre and of each pixel before it by one. This must happen while
    // sumOut still holds the oldest pixel, whose weight thereby drops from 1 to 0.
    for (int c = 0; c < 4; ++c) sum[c] -= sumOut[c];
    // Slot of the oldest pixel, radius places behind the centre in the ring. With radius 2 and the
    // centre in slot 2 this is 2 + 5 - 2 = 5, wrapped to 0. Its value has to leave sumOut before
    // the slot is reused.
    int start = stackIndex + div - radius;
    if (start >= div) start -= div;
    sub(sumOut, stack[start]);
    // Past the end of the line pixel is left alone, so the last pixel is fed in again and again.
    if (read < last) {
      ++read;
      pixel = line[size_t(read) * step];
    }
    stack[start] = pixel;
    add(sumIn, pixel, 1);
    // Raises the weight of every pixel after the old centre by one, the newcomer included, which
    // enters with weight 1.
    for (int c = 0; c < 4; ++c) sum[c] += sumIn[c];
    if (++stackIndex >= div) stackIndex = 0;
    // The new centre changes sides: it now counts among the pixels that lose weight at the next
    // step.
    add(sumOut, stack[stackIndex], 1);
    sub(sumIn, stack[stackIndex]);
  }
}

// Writes an optional head and body in one go and reports whether both arrived. With CREATE_NEW an
// existing file makes the open fail, so it is left untouched.
bool WriteWholeFile(const wchar_t* path, DWORD disposition, const void* head, DWORD headSize,
                    const void* body, DWORD bodySize) {
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // An empty part counts as written, which is how the PNG savers pass no head. A short write is a
  // failure even when WriteFile itself reports success.
  bool ok = !headSize || (::WriteFile(file, head, headSize, &written, nullptr) && written == headSize);
  ok = ok && (!bodySize || (::WriteFile(file, body, bodySize, &written, nullptr) && written == bodySize));
  ::CloseHandle(file);
  return ok;
}

#pragma pack(push, 2)
// The size field sits at offset 2, right behind the two magic bytes. Without the packing the
// compiler would align it to 4 and the header would grow from 14 to 16 bytes.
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
static_assert(sizeof(BmpFileHeader) == 14 && sizeof(BmpHead) == 54);

// The sizes come from the caller because the savers count them differently. A negative height
// marks the rows as running from top to bottom, so the pixels can be written in the order they
// have in memory.
BmpHead MakeBmpHead(int width, int height, WORD bits, DWORD imageSize, DWORD fileSize, DWORD offset) {
  BmpHead head = {};
  head.file.magic[0] = 'B';
  head.file.magic[1] = 'M';
  head.file.size = fileSize;
  head.file.offset = offset;
  head.info.biSize = sizeof(BITMAPINFOHEADER);
  head.info.biWidth = width;
  head.info.biHeight = height;
  head.info.biPlanes = 1;
  head.info.biBitCount = bits;
  head.info.biCompression = BI_RGB;
  head.info.biSizeImage = imageSize;
  return head;
}

// A bitmap's pixels as 32-bit top-down rows read through the screen DC; empty on failure.
bool ReadTopDownPixels(HBITMAP bitmap, int& width, int& height, BYTE*& pixels) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  // Keeps the byte count within an int, so the DWORD and int sizes that callers derive from width
  // and height can't overflow.
  if (int64_t(info.bmWidth) * info.bmHeight * 4 > INT_MAX) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  // On success the block belongs to the caller, who frees it with delete[].
  pixels = new (std::nothrow) BYTE[size_t(width) * size_t(height) * 4];
  if (!pixels) return false;
  BITMAPINFO request = CKivBitmap::TopDownDibInfo(width, height);
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels, &request, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Fewer rows than asked for is a failure too, since the rest of the block would be
  // uninitialised.
  if (rows != height) {
    delete[] pixels;
    pixels = nullptr;
    return false;
  }
  return true;
}

// Turns BGRA into RGBA or back, in place. The count is in pixels, not bytes.
void SwapRedBlue(BYTE* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i, bytes += 4) {
    const BYTE t = bytes[0];
    bytes[0] = bytes[2];
    bytes[2] = t;
  }
}

CKivString FolderWithSeparator(const wchar_t* folder) {
  CKivString path = folder ? folder : L"";
  // Either kind of slash is accepted as the ending, so no second separator is added. The empty
  // check comes first because there is no last character to look at then.
  const wchar_t last = path.IsEmpty() ? 0 : path.GetLast();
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
  // The swap comes before the hash below, so the PNG name is the MD5 of the bytes in RGBA order
  // and generally differs from the BMP name of the same picture.
  if (png) SwapRedBlue(pixels, size_t(width) * size_t(height));
  CKivString fileName = name ? name : L"";
  // A missing name falls back to the hashed one even if hashedName is off. The hash covers the
  // pixels alone, not the width and height.
  if (hashedName || fileName.IsEmpty()) {
    fileName = HASH::MakeMD5(pixels, bytes, true) + (png ? L".png" : L".bmp");
  }
  const CKivString path = FolderWithSeparator(folder) + fileName;
  // Without overwrite, an existing file of that name makes the save fail and the result come back
  // empty.
  const DWORD disposition = overwrite ? CREATE_ALWAYS : CREATE_NEW;
  bool ok;
  if (png) {
    int length = 0;
    unsigned char* encoded = KivStbWritePng(pixels, width * 4, width, height, &length);
    ok = encoded && WriteWholeFile(path, disposition, nullptr, 0, encoded, DWORD(length));
    KivStbFree(encoded);
  } else {
    BmpHead head = MakeBmpHead(width, -height, 32, bytes, bytes + 54, 54);
    // 2834 pixels per metre is about 72 per inch.
    head.info.biXPelsPerMeter = head.info.biYPelsPerMeter = 2834;
    ok = WriteWholeFile(path, disposition, &head, sizeof(head), pixels, bytes);
  }
  delete[] pixels;
  // The result is the name without its folder, which lets the caller learn a hashed name; an empty
  // string means that nothing was saved.
  return ok ? fileName : CKivString();
}

}  // namespace

// ---- processor probe ----

void CKivBitmap::GetCpuFeatures(const tagCPUIDREGS& regs, DWORD features[2]) {
  // One row moves one processor bit: `from` is its position in the chosen CPUID register, `word`
  // and `bit` its place in the result. For example {0, 5, false, true, 19} puts bit 19 of leaf 1's
  // ECX into bit 5 of features[0].
  struct Bit {
    int word;
    int bit;
    bool extended;
    bool ecx;
    int from;
  };
  static const Bit kBits[] = {
      {0, 0, false, false, 23}, {0, 1, false, false, 25}, {0, 2, false, false, 26}, {0, 3, false, true, 0},
      {0, 4, false, true, 9},   {0, 5, false, true, 19},  {0, 6, false, true, 20},  {0, 7, false, true, 25},
      {0, 8, false, true, 28},  {1, 0, true, false, 22},  {1, 1, true, false, 31},  {1, 2, true, false, 30},
      {1, 3, true, true, 6},    {1, 4, true, true, 11},
  };
  features[0] = features[1] = 0;
  // A leaf above the reported maximum has no meaningful contents, so its rows are skipped and
  // their feature bits stay 0.
  const bool basic = regs.maxLeaf >= 1;
  const bool extended = regs.maxExtendedLeaf >= 0x80000001u;
  for (const Bit& b : kBits) {
    if (b.extended ? !extended : !basic) continue;
    const unsigned int reg = b.extended ? (b.ecx ? regs.extended1Ecx : regs.extended1Edx)
                                        : (b.ecx ? regs.leaf1Ecx : regs.leaf1Edx);
    if (reg >> b.from & 1) features[b.word] |= DWORD(1) << b.bit;
  }
}

void CKivBitmap::ProbeCpuFeatures(DWORD features[2]) {
  // The zeros stand for leaves that can't be read, and GetCpuFeatures then reports none of their
  // features. The maximum of each range has to be asked for before its first data leaf.
  tagCPUIDREGS regs = {};
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d)) regs.maxLeaf = a;
  if (regs.maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    regs.leaf1Ecx = c;
    regs.leaf1Edx = d;
  }
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d)) regs.maxExtendedLeaf = a;
  if (regs.maxExtendedLeaf >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    regs.extended1Ecx = c;
    regs.extended1Edx = d;
  }
  GetCpuFeatures(regs, features);
}

// Probes the processor on each call and stores the answer in m_nMMX, so a call can change the
// rounding of later blended fills.
int CKivBitmap::IsSupportMMX() {
  DWORD features[2];
  ProbeCpuFeatures(features);
  return m_nMMX = (features[0] & 1) ? 1 : 0;
}

// Like IsSupportMMX, but for bit 1 of the first word; the stored answer steers the arithmetic of
// the grey conversions.
int CKivBitmap::IsSupportSSE() {
  DWORD features[2];
  ProbeCpuFeatures(features);
  return m_nSSE = (features[0] & 2) ? 1 : 0;
}

// ---- clearing and filling ----

bool CKivBitmap::ClipToImage(int& x, int& y, int& cx, int& cy) const {
  if (!HasPixels()) return false;
  // The edges are worked out in 64 bits so that x + cx can't overflow. In an image 100 wide, x =
  // -10 with cx = 30 gives the edges 0 and 20, so x becomes 0 and cx 20.
  int64_t left = x, top = y, right = int64_t(x) + cx, bottom = int64_t(y) + cy;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > m_pXBitmap->width) right = m_pXBitmap->width;
  if (bottom > m_pXBitmap->height) bottom = m_pXBitmap->height;
  // Nothing left inside the image, which covers zero and negative sizes as well. The arguments are
  // still unchanged at this point, as they are written only on success.
  if (left >= right || top >= bottom) return false;
  x = int(left);
  y = int(top);
  cx = int(right - left);
  cy = int(bottom - top);
  return true;
}

bool CKivBitmap::ClearBitmap() {
  if (!HasPixels()) return false;
  memset(m_pXBitmap->pixels, 0, size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height) * 4);
  return true;
}

bool CKivBitmap::ClearBitmap(const RECT& rect) {
  return ClearBitmap(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool CKivBitmap::ClearBitmap(int x, int y, int cx, int cy) {
  if (cx < 0 || cy < 0 || !ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [](DWORD* p, int n) { memset(p, 0, size_t(n) * 4); });
  return true;
}

bool CKivBitmap::FillColor(int x, int y, int cx, int cy, DWORD color, bool blend) {
  // The start point itself must lie inside the image, unlike in ClearBitmap, which also accepts a
  // rectangle that begins left of or above it. After this check the clipping can only shorten the
  // right and bottom sides.
  if (!HasPixels() || x < 0 || y < 0 || x >= m_pXBitmap->width || y >= m_pXBitmap->height) return false;
  if (!ClipToImage(x, y, cx, cy)) return false;
  const int a = int(color >> 24);
  // Fully transparent paint changes nothing but still counts as success.
  if (blend && a == 0) return true;
  // Without blending the colour is stored as it is, alpha included. Opaque paint gives the same
  // result when blended, so it shares this path.
  if (!blend || a == 255) {
    ForEachRow(m_pXBitmap, x, y, cx, cy, [color](DWORD* p, int n) {
      for (int i = 0; i < n; ++i) p[i] = color;
    });
    return true;
  }
  const bool shifted = m_nMMX == 1;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [color, a, shifted](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      const DWORD d = p[i];
      DWORD out = 0;
      // Only the three colour bytes are mixed here. Painting 255 over 0 with alpha 128 gives 255 *
      // 128 >> 8 = 127 in the shifted form and 128 in the exact one.
      for (int shift = 0; shift < 24; shift += 8) {
        const int dc = Channel(d, shift);
        const int cc = Channel(color, shift);
        // The four-at-once form divides by 256 with a shift instead of by 255.
        const int v = shifted ? dc + ((cc - dc) * a >> 8) : dc - a * (dc - cc) / 255;
        out |= DWORD(v) << shift;
      }
      const int da = Channel(d, 24);
      // An opaque pixel stays opaque. Otherwise alpha moves towards the paint's alpha by the same
      // fraction as the colours: 0 painted with 128 becomes 64 in either form.
      const int va = da == 255 ? 255 : shifted ? da + ((a - da) * a >> 8) : da + a * (a - da) / 255;
      p[i] = out | DWORD(va) << 24;
    }
  });
  return true;
}

bool CKivBitmap::FillColor(DWORD color, bool blend) {
  if (!HasPixels()) return false;
  if (blend) return FillColor(0, 0, m_pXBitmap->width, m_pXBitmap->height, color, true);
  const size_t count = size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height);
  // memset repeats a single byte, so it only suits colours whose four bytes are equal; these two
  // are handled that way.
  if (color == 0 || color == 0xFFFFFFFF) {
    memset(m_pXBitmap->pixels, int(color & 0xFF), count * 4);
  } else {
    DWORD* p = reinterpret_cast<DWORD*>(m_pXBitmap->pixels);
    for (size_t i = 0; i < count; ++i) p[i] = color;
  }
  return true;
}

// ---- grey, blur, masks ----

bool CKivBitmap::GrayBitmap(int x, int y, int cx, int cy) {
  if (!ClipToImage(x, y, cx, cy)) return false;
  const bool fast = m_nSSE == 1;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [fast](DWORD* p, int n) {
    // Groups of four pixels take the quick arithmetic, the columns left over the exact one.
    const int grouped = fast ? n / 4 * 4 : 0;
    // In a row of 10 pixels the first 8 take the quick form and the last 2 the exact one.
    for (int i = 0; i < n; ++i) p[i] = Grey(p[i], i < grouped);
  });
  return true;
}

bool CKivBitmap::GrayBitmap() {
  if (!HasPixels()) return false;
  const size_t count = size_t(m_pXBitmap->width) * size_t(m_pXBitmap->height);
  // Groups run across row ends here, so at most the last three pixels of the whole image are
  // exact. A 5 by 5 image has 24 quick pixels and 1 exact, whereas the rectangle form would make
  // it 20 and 5.
  const size_t grouped = m_nSSE != 0 ? count / 4 * 4 : 0;
  DWORD* p = reinterpret_cast<DWORD*>(m_pXBitmap->pixels);
  for (size_t i = 0; i < count; ++i) p[i] = Grey(p[i], i < grouped);
  return true;
}

bool CKivBitmap::Blur() { return Blur(5, 5); }

// A width and height of 0 select everything from the start point to the image's edges, here the
// whole image.
bool CKivBitmap::Blur(UINT rx, UINT ry) { return Blur(0, 0, 0, 0, rx, ry); }

bool CKivBitmap::Blur(UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry) {
  if (!HasPixels()) return false;
  const UINT width = UINT(m_pXBitmap->width);
  const UINT height = UINT(m_pXBitmap->height);
  if (x > width || y > height) return false;
  // The check above guarantees x <= width, so the unsigned subtraction can't wrap. If x equals
  // width, cx becomes 0 and the overload called below returns false.
  if (cx == 0 || cx > width - x) cx = width - x;
  if (cy == 0 || cy > height - y) cy = height - y;
  return Blur(m_pXBitmap->pixels, width * 4, x, y, cx, cy, rx, ry);
}

// Works on any 32-bit pixel block. Pitch is in bytes, and the rectangle isn't checked against the
// block, so the caller must keep it inside.
bool CKivBitmap::Blur(void* bits, UINT pitch, UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry) {
  if (!bits || cx == 0 || cy == 0 || cx > INT_MAX || cy > INT_MAX) return false;
  // 254 is the last index of the divisor tables and also sets the size of the stack array below.
  if (rx > 254) rx = 254;
  if (ry > 254) ry = 254;
  DWORD stack[254 * 2 + 1];
  const size_t rowWords = pitch / 4;
  DWORD* origin = static_cast<DWORD*>(bits) + size_t(y) * rowWords + x;
  // Rows first, then columns on top of that result; the two passes together blur in both
  // directions. A radius of 0 skips its pass, and with both at 0 the pixels stay as they are.
  if (rx > 0) {
    for (UINT row = 0; row < cy; ++row)
      StackBlurLine(origin + size_t(row) * rowWords, 1, int(cx), int(rx), stack);
  }
  if (ry > 0) {
    for (UINT column = 0; column < cx; ++column)
      StackBlurLine(origin + column, rowWords, int(cy), int(ry), stack);
  }
  return true;
}

// The mask applies to alpha as well: 0x00FFFFFF clears it and leaves the colours alone.
bool CKivBitmap::DoColorAnd(DWORD mask) {
  if (!HasPixels()) return false;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [mask](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) p[i] &= mask;
  });
  return true;
}

// The counterpart of DoColorAnd; 0xFF000000 makes every pixel opaque without touching its colours.
bool CKivBitmap::DoColorOr(DWORD bits) {
  if (!HasPixels()) return false;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [bits](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) p[i] |= bits;
  });
  return true;
}

// Pixels equal to the key become the replacement; of the others only the alpha bits shared with
// `alpha` remain and the colours go to 0. With alpha 255 the pixel 0x80123456 turns into
// 0x80000000.
bool CKivBitmap::ReplacePixelColor(DWORD key, DWORD replacement, BYTE alpha) {
  if (!HasPixels()) return false;
  const DWORD keep = DWORD(alpha) << 24;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0) {
        // If key and replacement are equal and alpha is 0, every non-zero pixel takes the
        // replacement. Pixels that are 0 stay 0 unless 0 is the key of a real replacement.
        p[i] = key == replacement && alpha == 0 ? replacement : p[i] & keep;
      }
    }
  });
  return true;
}

bool CKivBitmap::OpenColorAlpha() { return OpenColorAlpha(0, 0, 255); }

bool CKivBitmap::OpenColorAlpha(DWORD key, DWORD replacement, BYTE alpha) {
  return OpenColorAlpha(RECT{0, 0, GetWidth(), GetHeight()}, key, replacement, alpha);
}

// Gives alpha to pixels that have a colour but none yet: 0x00102030 becomes 0xFF102030 with alpha
// 255. Pixels that are entirely 0 stay transparent and those with some alpha keep it. Equal key
// and replacement switch the key test off, which is what the default call does.
bool CKivBitmap::OpenColorAlpha(const RECT& rect, DWORD key, DWORD replacement, BYTE alpha) {
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (!ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0 && (p[i] >> 24) == 0) {
        p[i] |= DWORD(alpha) << 24;
      }
    }
  });
  return true;
}

bool CKivBitmap::OpenColorGrayAlpha() { return OpenColorGrayAlpha(0, 0); }

bool CKivBitmap::OpenColorGrayAlpha(DWORD key, DWORD replacement) {
  return OpenColorGrayAlpha(RECT{0, 0, GetWidth(), GetHeight()}, key, replacement);
}

// Sets alpha to the brightest colour byte, so 0x00204060 becomes 0x60204060. No colour byte then
// exceeds alpha, as premultiplied blending requires. An alpha that was there before is
// overwritten, so 0xFF000000 turns into 0.
bool CKivBitmap::OpenColorGrayAlpha(const RECT& rect, DWORD key, DWORD replacement) {
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (!ClipToImage(x, y, cx, cy)) return false;
  ForEachRow(m_pXBitmap, x, y, cx, cy, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      if (key != replacement && p[i] == key) {
        p[i] = replacement;
      } else if (p[i] != 0) {
        BYTE brightest = Channel(p[i], 0);
        if (Channel(p[i], 8) > brightest) brightest = Channel(p[i], 8);
        if (Channel(p[i], 16) > brightest) brightest = Channel(p[i], 16);
        p[i] = (p[i] & 0x00FFFFFFu) | DWORD(brightest) << 24;
      }
    }
  });
  return true;
}

// ---- single pixels ----

DWORD CKivBitmap::GetPixelColor(POINT& point) const {
  // A point outside the image reads as 0, which can't be told apart from a fully clear pixel.
  if (!HasPixels() || point.x < 0 || point.y < 0 || point.x >= m_pXBitmap->width ||
      point.y >= m_pXBitmap->height) {
    return 0;
  }
  return reinterpret_cast<const DWORD*>(
      m_pXBitmap->pixels)[size_t(point.y) * size_t(m_pXBitmap->width) + point.x];
}

BYTE CKivBitmap::GetPixelAlpha(POINT& point) const { return BYTE(GetPixelColor(point) >> 24); }

// True when the pixel's alpha is anything but 0. A point outside the image reads as alpha 0 and
// gives false.
bool CKivBitmap::IsPixelTransparent(POINT& point) const { return GetPixelAlpha(point) != 0; }

bool CKivBitmap::SetPixelColor(POINT& point, DWORD& color) { return SetPixelColor(point.x, point.y, color); }

bool CKivBitmap::SetPixelColor(int x, int y, DWORD& color) {
  if (!HasPixels() || x < 0 || y < 0 || x >= m_pXBitmap->width || y >= m_pXBitmap->height) return false;
  reinterpret_cast<DWORD*>(m_pXBitmap->pixels)[size_t(y) * size_t(m_pXBitmap->width) + x] = color;
  return true;
}

// ---- colour conversion ----

DWORD CKivBitmap::RGBToHSL(DWORD color) {
  const int r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int l = (max + min) >> 1;
  int s = 0;
  int h = 0;
  if (max != min) {
    // Saturation is scaled to 256 and capped at 255 further down: for pure red it is 255 * 256 /
    // 255 = 256 at first.
    if (l != 0) s = l <= 128 ? (max - min) * 256 / (max + min) : (max - min) * 256 / (512 - max - min);
    if (r == max) {
      h = 60 * (g - b) / (max - min);
    } else if (g == max) {
      h = 120 + 60 * (b - r) / (max - min);
    } else {
      h = 240 + 60 * (r - g) / (max - min);
    }
    // Hue turns negative when red is the largest and blue exceeds green; adding a full turn brings
    // it back into range.
    if (h < 0) h += 360;
    if (h > 360) h = 360;
  }
  if (s > 255) s = 255;
  return DWORD(h) << 16 | DWORD(s) << 8 | DWORD(l);
}

DWORD CKivBitmap::HSLToRGB(WORD hue, WORD saturation, WORD lightness) {
  const int L = lightness;
  const int S = saturation;
  auto clamp = [](int v) { return DWORD(v < 0 ? 0 : v > 255 ? 255 : v); };
  if (S == 0) return clamp(L) | clamp(L) << 8 | clamp(L) << 16;
  // Half the distance between the darkest and brightest channel, which therefore lie at L - k and
  // L + k. It shrinks towards both black and white.
  const int k = L >= 128 ? S - (S * L >> 8) : S * L >> 8;
  // Follows one channel round the colour circle: rising up to 60 degrees, high until 180, falling
  // until 240, then low. The three channels are the same curve shifted by 120 degrees.
  auto channel = [&](int v) {
    if (v < 0) v += 360;
    if (v > 360) v -= 360;
    if (v < 60) return clamp(L - k + k * 2 * v * 6 / 360);
    if (v < 180) return clamp(L + k);
    if (v < 240) return clamp(L - k + k * 2 * (240 - v) * 6 / 360);
    return clamp(L - k);
  };
  // Red goes into the low byte, as RGBToHSL expects it. The integer steps lose a little: hue 0,
  // saturation 255 and lightness 127 give 253, 1, 1 and not the pure red they came from.
  return channel(hue + 120) | channel(hue) << 8 | channel(hue - 120) << 16;
}

DWORD CKivBitmap::HSLToRGB(DWORD hsl) {
  return HSLToRGB(WORD(hsl >> 16), WORD((hsl >> 8) & 0xFF), WORD(hsl & 0xFF));
}

// A negative hue, saturation or lightness leaves that part alone. Hue replaces the pixel's own,
// while the other two are factors in 256ths: 256 keeps the value and 512 doubles it up to the cap
// of 255.
bool CKivBitmap::UpdateBitmapHSL(int hue, int saturation, int lightness, DWORD key) {
  if (!HasPixels()) return false;
  if (hue > 360) hue %= 361;
  ForEachRow(m_pXBitmap, 0, 0, m_pXBitmap->width, m_pXBitmap->height, [=](DWORD* p, int n) {
    for (int i = 0; i < n; ++i) {
      // The key is compared with the whole pixel, alpha included, so the same colour with another
      // alpha is still changed.
      if (p[i] == key) continue;
      const DWORD hsl = RGBToHSL(p[i]);
      int h = int(hsl >> 16), s = int((hsl >> 8) & 0xFF), l = int(hsl & 0xFF);
      if (hue >= 0) h = hue;
      if (saturation >= 0) s = saturation * s >> 8 > 255 ? 255 : saturation * s >> 8;
      if (lightness >= 0) l = lightness * l >> 8 > 255 ? 255 : lightness * l >> 8;
      // The conversion carries no alpha, so the pixel's own is put back.
      p[i] = (HSLToRGB(WORD(h), WORD(s), WORD(l)) & 0x00FFFFFFu) | (p[i] & 0xFF000000u);
    }
  });
  return true;
}

// Uses the 0 to 240 scales for all three results and takes red from bits 16 to 23, unlike
// RGBToHSL. Pure red, 0xFF0000, gives hue 0, lightness 120 and saturation 240. Each output pointer
// may be null.
void CKivBitmap::RGBToHLS(DWORD color, BYTE* hue, BYTE* lightness, BYTE* saturation) {
  const int r = Channel(color, 16), g = Channel(color, 8), b = Channel(color, 0);
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int l = ((max + min) * 16 + 17) / 34;
  int s = 0;
  // Greys have no hue; 160 is the fixed value returned for them.
  int h = 160;
  if (max != min) {
    s = l <= 120 ? ((max - min) * 240 + (max + min) / 2) / (max + min)
                 : ((max - min) * 240 + (510 - max - min) / 2) / (510 - max - min);
    // How far a channel lies below the brightest one, rounded to 0 to 40, since a sixth of the
    // 240-step circle is 40. The brightest channel picks the base (0, 80 or 160) and the other two
    // shift the hue around it.
    auto distance = [max, min](int x) { return ((max - x) * 40 + (max - min) / 2) / (max - min); };
    if (r == max) {
      h = distance(b) - distance(g);
    } else if (g == max) {
      h = 80 + distance(r) - distance(b);
    } else {
      h = 160 + distance(g) - distance(r);
    }
    if (h < 0) h += 240;
    if (h > 240) h -= 240;
  }
  if (hue) *hue = BYTE(h);
  if (lightness) *lightness = BYTE(l);
  if (saturation) *saturation = BYTE(s);
}

// Reads one channel off the curve: it rises from lo to hi over 0 to 40, stays at hi until 120,
// falls until 160 and stays at lo after that. Adding 20 before dividing by 40 rounds to nearest.
WORD CKivBitmap::HueToRGB(WORD lo, WORD hi, WORD hue) {
  if (hue > 240) hue = WORD(hue - 240);
  const int l = lo, h = hi;
  if (hue < 40) return WORD(l + ((h - l) * hue + 20) / 40);
  if (hue < 120) return hi;
  if (hue < 160) return WORD(l + ((h - l) * (160 - hue) + 20) / 40);
  return lo;
}

DWORD CKivBitmap::HLSToRGB(WORD hue, WORD lightness, WORD saturation) {
  const int L = lightness;
  const int S = saturation;
  if (S == 0) {
    // Stretches 0 to 240 to 0 to 255: 240 * 17 >> 4 is 255.
    const DWORD grey = DWORD((L * 17) >> 4) & 0xFF;
    return grey << 16 | grey << 8 | grey;
  }
  // The brightest channel on the 240 scale; the darkest mirrors it around L. For L = 120 and S =
  // 240 they are 240 and 0.
  const int hi = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
  const int lo = 2 * L - hi;
  auto channel = [&](WORD h) { return DWORD((HueToRGB(WORD(lo), WORD(hi), h) * 17 + 8) >> 4) & 0xFF; };
  // For hues below 80, hue - 80 wraps to a large WORD and HueToRGB answers lo. That is right,
  // because the true hue would be 160 to 239, where the curve is at lo too.
  return channel(WORD(hue + 80)) << 16 | channel(hue) << 8 | channel(WORD(hue - 80));
}

// ---- saving and converting ----

bool CKivBitmap::SaveToFile(const wchar_t* file, bool dropAlpha) {
  if (!file) return false;
  // The lower-case copy serves only to compare the ending; the file is written under the name as
  // given. Any other ending fails, and dropAlpha matters for BMP only.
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
  // The red and blue swap is done on a copy because the bitmap must keep its BGRA order.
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
  // Counts each row as if its width were rounded up to 4 pixels, but the pixels are copied without
  // gaps, so the surplus lies behind the image. For 5 by 2 pixels the image has 40 bytes, d is 64,
  // the body 66 and the file 120.
  const size_t d = size_t(height) * size_t((width + 3) & ~3) * 4;
  if (d + 56 > MAXDWORD) return false;
  BmpHead head = MakeBmpHead(width, -height, 32, DWORD(d + 2), DWORD(d + 56), 54);
  head.info.biXPelsPerMeter = head.info.biYPelsPerMeter = 2834;
  // The trailing brackets zero the block, so the bytes behind the pixels are written as zeros.
  BYTE* body = new (std::nothrow) BYTE[d + 2]();
  if (!body) return false;
  memcpy(body, m_pXBitmap->pixels, pixelBytes);
  if (dropAlpha) {
    // Byte 3 of each pixel is its alpha; only the copy is changed.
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
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Reads the bitmap bottom-up in the given depth through the screen DC with the default palette
// realised; the bits go to a new[] block that the caller frees.
BYTE* ReadBitmapBits(HBITMAP bitmap, int width, int height, WORD bits, DibInfo& info, DWORD& imageSize) {
  info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = BI_RGB;
  // Rows of a DIB end on a 4-byte boundary: 5 pixels of 24 bits are 120 bits, which makes 16
  // bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (stride * uint64_t(height) > INT_MAX) return nullptr;
  imageSize = DWORD(stride * uint64_t(height));
  info.header.biSizeImage = imageSize;
  BYTE* data = new (std::nothrow) BYTE[imageSize ? imageSize : 1];
  if (!data) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HPALETTE old = ::SelectPalette(screen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(screen);
  // Besides the bits, this fills in the colour table behind the header for depths up to 8, which
  // the callers then store with the image.
  const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), data, reinterpret_cast<BITMAPINFO*>(&info),
                               DIB_RGB_COLORS);
  // The earlier palette goes back into the DC before the DC is released.
  if (old) ::SelectPalette(screen, old, FALSE);
  ::ReleaseDC(nullptr, screen);
  if (rows == 0) {
    delete[] data;
    return nullptr;
  }
  return data;
}

// Depths 1, 4 and 8 have 2, 16 and 256 colours; deeper images carry no table.
DWORD TableEntries(WORD bits) { return bits <= 8 ? DWORD(1) << bits : 0; }

}  // namespace

bool CKivBitmap::SaveBitmapToFile(HBITMAP bitmap, const wchar_t* file) {
  BITMAP object = {};
  if (!bitmap || !file || !::GetObjectW(bitmap, sizeof(object), &object) || object.bmWidth <= 0 ||
      object.bmHeight <= 0) {
    return false;
  }
  // The file keeps the bitmap's own depth, unlike SaveBitmapToBuffer, which goes by the screen's.
  const WORD bits = WORD(object.bmBitsPixel * object.bmPlanes);
  DibInfo info;
  DWORD imageSize = 0;
  BYTE* data = ReadBitmapBits(bitmap, object.bmWidth, object.bmHeight, bits, info, imageSize);
  if (!data) return false;
  const DWORD table = TableEntries(bits) * sizeof(RGBQUAD);
  // The pixels start behind the two headers (54 bytes) and the colour table, so at 1078 for an
  // 8-bit image with its 1024-byte table.
  BmpFileHeader head = {{'B', 'M'}, DWORD(14 + 40 + table + imageSize), 0, 0, 54 + table};
  HANDLE out = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD written = 0;
    ok = ::WriteFile(out, &head, sizeof(head), &written, nullptr) &&
         ::WriteFile(out, &info, DWORD(sizeof(BITMAPINFOHEADER) + table), &written, nullptr) &&
         ::WriteFile(out, data, imageSize, &written, nullptr);
    ::CloseHandle(out);
  }
  delete[] data;
  return ok;
}

// Returns the length of a complete BMP in memory, which the caller frees with delete[]. On failure
// it returns 0 and leaves *out untouched.
DWORD CKivBitmap::SaveBitmapToBuffer(HBITMAP bitmap, BYTE** out) {
  BITMAP object = {};
  if (!out || !bitmap || !::GetObjectW(bitmap, sizeof(object), &object) || object.bmWidth <= 0 ||
      object.bmHeight <= 0) {
    return 0;
  }
  HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  // If the display can't be opened, 32 bits are assumed.
  const int depth = display ? ::GetDeviceCaps(display, PLANES) * ::GetDeviceCaps(display, BITSPIXEL) : 32;
  if (display) ::DeleteDC(display);
  // Rounds the screen's depth up to the next one a BMP can have, for example 15 to 16.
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
  // Zero is a valid image size for uncompressed bitmaps; imageSize still holds the real one for
  // the arithmetic below.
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
  // 54 bytes are the two headers, so the header copy below stays inside the buffer.
  if (!bmp || length < 54 || bmp[0] != 'B' || bmp[1] != 'M') return nullptr;
  BITMAPINFOHEADER header;
  memcpy(&header, bmp + 14, sizeof(header));
  const WORD bits = header.biBitCount;
  if (header.biSize < 40 || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1)
    return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  DWORD colors = header.biClrUsed;
  // Zero means a full table by the format's rule, and a count too large for the depth is treated
  // the same way. This also keeps the palette loop below within its 256 entries.
  if (bits <= 8 && (colors == 0 || colors > (DWORD(1) << bits))) colors = DWORD(1) << bits;
  uint64_t table = uint64_t(colors) * sizeof(RGBQUAD);
  // With this compression three colour masks stand between the header and the pixels.
  if (bits > 8 && header.biCompression == BI_BITFIELDS) table += 3 * sizeof(DWORD);
  // Widened before the sign change, because the smallest int has no positive counterpart. A
  // negative height means top-down rows and is accepted.
  const uint64_t rows = uint64_t(header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight);
  // The bitmap made from it holds every pixel at the screen's depth, whatever the file's depth.
  if (KivImageOverBudget(header.biWidth, int64_t(rows))) return nullptr;
  const uint64_t image = (uint64_t(header.biWidth) * bits + 31) / 32 * 4 * rows;
  // Headers, table and pixels must all lie within the given length before anything behind the
  // header is read.
  if (54 + table + image > length) return nullptr;
  // The pixels are taken to follow the table directly, which is how SaveBitmapToBuffer lays them
  // out.
  const BYTE* pixels = bmp + 54 + table;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(bmp + 14);

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HPALETTE palette = nullptr;
  HPALETTE oldPalette = nullptr;
  // Only a palette-based screen needs a logical palette built from the file's colours.
  if ((::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) && colors > 0 && colors <= 256 && bits <= 8) {
    // Has the layout of a LOGPALETTE, whose own definition has room for just one entry; 0x300 is
    // the version Windows demands.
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
  // The palette has to be out of the DC before it can be deleted.
  if (palette) {
    ::SelectPalette(memory, oldPalette, FALSE);
    ::DeleteObject(palette);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return result;
}

// Copies by way of 32-bit pixels into a new bitmap in the screen's format. The caller owns the
// result and deletes it with DeleteObject.
HBITMAP CKivBitmap::CopyBitmap(HBITMAP bitmap) {
  int width = 0;
  int height = 0;
  BYTE* pixels = nullptr;
  if (!ReadTopDownPixels(bitmap, width, height, pixels)) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP copy = ::CreateCompatibleBitmap(screen, width, height);
  BITMAPINFO info = CKivBitmap::TopDownDibInfo(width, height);
  // A copy that didn't receive all its rows is deleted rather than returned half filled.
  if (copy && ::SetDIBits(screen, copy, 0, UINT(height), pixels, &info, DIB_RGB_COLORS) != height) {
    ::DeleteObject(copy);
    copy = nullptr;
  }
  ::ReleaseDC(nullptr, screen);
  delete[] pixels;
  return copy;
}

HICON CKivBitmap::GetHICON() const { return GetHICON(GetHBITMAP()); }

// CreateIconIndirect makes its own copies of both bitmaps, so the mask is deleted here and the
// colour bitmap stays with the caller, who must also destroy the icon.
HICON CKivBitmap::GetHICON(HBITMAP bitmap) {
  BITMAP object = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(object), &object)) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP mask = ::CreateCompatibleBitmap(screen, object.bmWidth, object.bmHeight);
  ::ReleaseDC(nullptr, screen);
  ICONINFO info = {TRUE, 0, 0, mask, bitmap};
  HICON icon = ::CreateIconIndirect(&info);
  if (mask) ::DeleteObject(mask);
  return icon;
}

void CKivBitmap::MemCopy(void* dst, void* src, int bytes) {
  // Null pointers and sizes of 0 or less are ignored. The two ranges must not overlap, as memcpy
  // requires.
  if (dst && src && bytes > 0) memcpy(dst, src, size_t(bytes));
}

}  // namespace KivLib
