/*
 * Keeps one picture: its settings and the pixel record that GDI and the painting code share.
 * Settings come first, from SetBitmap, SetAttribute or a template; a load then turns resource
 * bytes, file bytes or plain colours into a new record. The decoders build that record completely
 * before AdoptXBitmap frees the former one, so a failed decode leaves the old picture in place. A
 * set extra field, the GDI handle, marks a loaded picture, and several methods refuse or skip work
 * depending on it. Rounding comes after the pixels, because it changes the finished picture.
 */
#include "kivlib/window/KivBitmap.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Markup.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/ImageDecode.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/StbImage.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapGdi.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/RoundCorners.h"

namespace KivLib {

namespace {

// The length is tested first, so a buffer shorter than the six signature bytes is never compared.
bool IsGifSignature(const BYTE* data, DWORD size) {
  return size >= 6 && (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0);
}

// The match is exact and case-sensitive; null and unknown words both give BMPIMAGE_NONE.
BYTE ImageTypeOf(const wchar_t* keyword) {
  if (!keyword) return BMPIMAGE_NONE;
  if (wcscmp(keyword, L"image") == 0) return BMPIMAGE_IMAGE;
  if (wcscmp(keyword, L"color") == 0) return BMPIMAGE_COLOR;
  if (wcscmp(keyword, L"mask") == 0) return BMPIMAGE_MASK;
  return BMPIMAGE_NONE;
}

// 0 means a plain fill, 1 runs left to right and 2 runs top to bottom. An unknown word gives 9,
// which is not 0 and so still counts as a gradient where callers test for one.
BYTE GradientOf(const wchar_t* keyword) {
  if (!keyword || !*keyword || wcscmp(keyword, L"none") == 0) return 0;
  if (wcscmp(keyword, L"horizontal") == 0) return 1;
  if (wcscmp(keyword, L"vertical") == 0) return 2;
  return 9;
}

// Fills a table with the start address of each row. Rows are taken as 4 bytes per pixel without
// padding: at width 10 the stride is 40, so row 3 starts at byte 120. The former table is freed
// first, and after a failed allocation rows is null rather than stale. The table comes from malloc
// because FreeXBitmap returns it with free.
bool BuildRows(XBITMAP* record) {
  if (!record->extra || record->height <= 0 || !record->pixels) return false;
  free(record->rows);
  record->rows = static_cast<uint8_t**>(malloc(size_t(record->height) * sizeof(uint8_t*)));
  if (!record->rows) return false;
  const size_t stride = size_t(record->width) * 4;
  for (int32_t i = 0; i < record->height; ++i) record->rows[i] = record->pixels + size_t(i) * stride;
  return true;
}

}  // namespace

// Both allocations may fail and leave null, which is why the accessors test the pointers. The
// colour image size starts at 0 here, so CreateColorBitmap refuses until a size is set; InitBitmap
// sets 32 by 32 instead.
CKivBitmap::CKivBitmap()
    : m_pstrName(nullptr),
      m_pstrFile(nullptr),
      m_bCached(false),
      m_bSkin(false),
      m_bLazyLoad(true),
      m_byImageType(BMPIMAGE_NONE),
      m_byResourceType(0),
      m_byDecode(0),
      m_dwDataSize(0),
      m_dwMask(0),
      m_dwMaskColor(0),
      m_byGradient(0),
      m_uColorImageWidth(0),
      m_uColorImageHeight(0),
      m_dwImageColor1(0),
      m_dwImageColor2(0),
      m_dwImageColor3(0),
      m_uRoundRadius(0),
      m_bRoundLeftTop(false),
      m_bRoundRightTop(false),
      m_bRoundLeftBottom(false),
      m_bRoundRightBottom(false),
      m_pPaintData(new (std::nothrow) tagBMPPAINT),
      m_pXBitmap(new (std::nothrow) XBITMAP()),
      m_mPaintData(63) {}

CKivBitmap::~CKivBitmap() {
  FreeXBitmap(m_pXBitmap);
  RemoveAllPaintData();
  ReleaseBuffer(&m_pstrName);
  ReleaseBuffer(&m_pstrFile);
}

// Returns the object to its defaults for reuse and drops picture, paint data and file name, but
// keeps the image's name. The image type goes back to BMPIMAGE_NONE, so the default white 32 by 32
// colour image is not drawn until the type is set to colour.
void CKivBitmap::InitBitmap() {
  m_bCached = false;
  m_bSkin = false;
  m_bLazyLoad = true;
  m_byImageType = BMPIMAGE_NONE;
  m_dwDataSize = 0;
  m_dwMask = m_dwMaskColor = 0;
  m_byResourceType = m_byDecode = 0;
  m_uColorImageWidth = m_uColorImageHeight = 32;
  m_byGradient = 0;
  m_dwImageColor1 = 0xFFFFFFFF;
  m_dwImageColor2 = m_dwImageColor3 = 0;
  m_uRoundRadius = 0;
  m_bRoundLeftTop = m_bRoundRightTop = m_bRoundLeftBottom = m_bRoundRightBottom = false;
  // The old record has to be freed before the pointer is overwritten below, or its section would
  // be lost.
  FreeXBitmap(m_pXBitmap);
  RemoveAllPaintData();
  ReleaseBuffer(&m_pstrFile);
  m_pXBitmap = new (std::nothrow) XBITMAP();
  m_pPaintData = new (std::nothrow) tagBMPPAINT;
}

// Describes the picture without loading it. A loaded picture is refused with false and nothing
// changes; call ReleaseXBitmap first to describe it anew.
bool CKivBitmap::SetBitmap(const wchar_t* name, const wchar_t* file, BYTE resourceType, bool alphaBlend,
                           BYTE alpha, DWORD mask, DWORD maskColor) {
  if (m_pXBitmap && m_pXBitmap->extra) return false;
  // ReleaseXBitmap leaves a null record, so an empty one is made again here.
  if (!m_pXBitmap) m_pXBitmap = new (std::nothrow) XBITMAP();
  if (m_pXBitmap) {
    m_pXBitmap->width = m_pXBitmap->height = m_pXBitmap->pitch = 0;
  }
  m_bCached = false;
  SetTextBuffer(&m_pstrName, name);
  SetTextBuffer(&m_pstrFile, file);
  m_byResourceType = resourceType;
  m_dwMask = mask;
  m_dwMaskColor = maskColor;
  if (m_pPaintData) {
    m_pPaintData->bAlphaBlend = alphaBlend;
    m_pPaintData->byAlpha = alpha;
  }
  return true;
}

// Names are matched exactly. A name known here returns true whatever its value, since each
// converter is given a fallback: true for cached and lazyload, false for the other flags. Other
// names go on to the paint data, whose answer is returned. Only settings change; existing pixels
// stay as they are until the next load or rounding.
bool CKivBitmap::SetAttribute(const wchar_t* key, const wchar_t* value) {
  if (!key) return false;
  auto is = [key](const wchar_t* name) { return wcscmp(key, name) == 0; };
  if (is(L"name")) {
    SetTextBuffer(&m_pstrName, value);
  } else if (is(L"file")) {
    SetTextBuffer(&m_pstrFile, value);
  } else if (is(L"cached")) {
    m_bCached = CKivString::GetBoolValue(value, true);
  } else if (is(L"skin")) {
    m_bSkin = CKivString::GetBoolValue(value, false);
  } else if (is(L"lazyload")) {
    m_bLazyLoad = CKivString::GetBoolValue(value, true);
  } else if (is(L"resourcetype")) {
    m_byResourceType = CKivString::GetByteValue(value, 0);
  } else if (is(L"imagetype")) {
    m_byImageType = ImageTypeOf(value);
  } else if (is(L"mask")) {
    m_dwMask = CKivString::GetColorValue(value, 0);
  } else if (is(L"maskcolor")) {
    m_dwMaskColor = CKivString::GetColorValue(value, 0);
  } else if (is(L"decode")) {
    m_byDecode = CKivString::GetByteValue(value, 0);
  } else if (is(L"roundradius")) {
    m_uRoundRadius = CKivString::GetUintValue(value, 0);
  } else if (is(L"roundlefttop")) {
    m_bRoundLeftTop = CKivString::GetBoolValue(value, false);
  } else if (is(L"roundrighttop")) {
    m_bRoundRightTop = CKivString::GetBoolValue(value, false);
  } else if (is(L"roundleftbottom")) {
    m_bRoundLeftBottom = CKivString::GetBoolValue(value, false);
  } else if (is(L"roundrightbottom")) {
    m_bRoundRightBottom = CKivString::GetBoolValue(value, false);
  } else if (is(L"colorimagewidth")) {
    m_uColorImageWidth = CKivString::GetUintValue(value, 32);
  } else if (is(L"colorimageheight")) {
    m_uColorImageHeight = CKivString::GetUintValue(value, 32);
  } else if (is(L"imagegradient")) {
    m_byGradient = GradientOf(value);
  } else if (is(L"imagecolor")) {
    m_dwImageColor1 = CKivString::GetColorValue(value, 0xFFFFFFFF);
  } else if (is(L"imagecolor2")) {
    m_dwImageColor2 = CKivString::GetColorValue(value, 0);
  } else if (is(L"imagecolor3")) {
    m_dwImageColor3 = CKivString::GetColorValue(value, 0);
  } else {
    return SetPaintAttribute(m_pPaintData, key, value);
  }
  return true;
}

void CKivBitmap::SetName(const wchar_t* name) { SetTextBuffer(&m_pstrName, name); }
void CKivBitmap::SetImageType(BYTE type) { m_byImageType = type; }
void CKivBitmap::SetImageType(const wchar_t* keyword) { m_byImageType = ImageTypeOf(keyword); }
void CKivBitmap::SetSkined(bool skin) { m_bSkin = skin; }
void CKivBitmap::SetCached(bool cached) { m_bCached = cached; }
void CKivBitmap::SetResourceType(BYTE type) { m_byResourceType = type; }
void CKivBitmap::SetColorImageGradient(BYTE gradient) { m_byGradient = gradient; }
void CKivBitmap::SetColorImageGradient(const wchar_t* keyword) { m_byGradient = GradientOf(keyword); }
void CKivBitmap::SetRoundRadius(UINT radius) { m_uRoundRadius = radius; }

// A negative argument leaves its corner as it is, 0 makes it square and a positive one rounds it.
// For example (1, -1, 0, -1) rounds the left top, squares the left bottom and keeps both right
// corners. Pixels do not change until a rounding runs.
void CKivBitmap::SetConerRound(int leftTop, int rightTop, int leftBottom, int rightBottom) {
  if (leftTop >= 0) m_bRoundLeftTop = leftTop != 0;
  if (rightTop >= 0) m_bRoundRightTop = rightTop != 0;
  if (leftBottom >= 0) m_bRoundLeftBottom = leftBottom != 0;
  if (rightBottom >= 0) m_bRoundRightBottom = rightBottom != 0;
}

bool CKivBitmap::IsLoaded() const { return m_pXBitmap && m_pXBitmap->extra; }
bool CKivBitmap::IsAlphaBlend() const { return m_pPaintData && m_pPaintData->bAlphaBlend; }
// Without paint data the picture counts as fully opaque.
BYTE CKivBitmap::GetAlpha() const { return m_pPaintData ? m_pPaintData->byAlpha : 255; }
HBITMAP CKivBitmap::GetHBITMAP() const {
  return m_pXBitmap ? static_cast<HBITMAP>(m_pXBitmap->extra) : nullptr;
}
BYTE* CKivBitmap::GetBits() const { return m_pXBitmap ? m_pXBitmap->pixels : nullptr; }
BYTE** CKivBitmap::GetLines() const { return m_pXBitmap ? m_pXBitmap->rows : nullptr; }
int CKivBitmap::GetWidth() const { return m_pXBitmap ? m_pXBitmap->width : 0; }
int CKivBitmap::GetHeight() const { return m_pXBitmap ? m_pXBitmap->height : 0; }

// Looks at the pixel memory and the width, where IsLoaded looks at the GDI handle.
bool CKivBitmap::HasPixels() const { return m_pXBitmap && m_pXBitmap->pixels && m_pXBitmap->width > 0; }

// ---- pixel records ----

BITMAPINFO CKivBitmap::TopDownDibInfo(int width, int height) {
  BITMAPINFO info = {};
  // GDI reads a negative height as top-down: a 100 by 50 picture gets -50, and the first row in
  // memory is the top one.
  info.bmiHeader = MakeDibHeader(width, -height, 32, BI_RGB, 0);
  return info;
}

// Makes a 32-bit section and notes the colour key in its record. Returns null on failure;
// otherwise the caller owns the record and must pass it to AdoptXBitmap or FreeXBitmap.
XBITMAP* CKivBitmap::CreateDibRecord(HDC dc, int width, int height, DWORD key) {
  XBITMAP* record = CreateDibBitmap(dc, width, height, BI_RGB);
  if (record) record->mask = key;
  return record;
}

// Accepts null, so callers need no test. The caller's pointer is dangling afterwards and has to be
// replaced or cleared.
void CKivBitmap::FreeXBitmap(XBITMAP* record) {
  if (!record) return;
  // A record over a section goes back to the bridge that made it; the empty record of a new
  // image is our own.
  if (record->flags & IPIX_FLAG_NOT_OWNED) {
    // The bridge releases the whole record, so the code must return here; going on would free the
    // parts a second time.
    ReleaseDibBitmap(record);
    return;
  }
  if (record->extra) ::DeleteObject(static_cast<HBITMAP>(record->extra));
  free(record->rows);
  delete record;
}

// Takes ownership of the record, so the caller must not free it. Do not pass the record already
// held: it would be freed and then kept.
void CKivBitmap::AdoptXBitmap(XBITMAP* record) {
  FreeXBitmap(m_pXBitmap);
  m_pXBitmap = record;
}

bool CKivBitmap::BuildRowTable() { return m_pXBitmap && BuildRows(m_pXBitmap); }

// Clearing the pointer makes the accessors report no picture, with size 0 and null bits, instead
// of reading freed memory.
void CKivBitmap::ReleaseXBitmap() {
  FreeXBitmap(m_pXBitmap);
  m_pXBitmap = nullptr;
}

// ---- templates ----

bool CKivBitmap::LoadBitmapFromTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode root = markup.GetRoot();
  // Only a root element named exactly Image is accepted; the check comes before any setting is
  // touched.
  if (!root.IsValid() || wcscmp(root.GetName(), L"Image") != 0) return false;
  return LoadBitmapFromTemplate(&root);
}

// The element's own attributes set up the image, and each named child becomes one paint data
// entry. Unknown attributes are ignored and do not make the call fail. No pixels are loaded here.
bool CKivBitmap::LoadBitmapFromTemplate(CMarkupNode* element) {
  if (!element) return false;
  for (int i = 0; i < element->GetAttributeCount(); ++i) {
    SetAttribute(element->GetAttributeName(i), element->GetAttributeValue(i));
  }
  for (CMarkupNode child = element->GetChild(); child.IsValid(); child = child.GetSibling()) {
    const wchar_t* name = child.GetAttributeValue(L"name");
    // Entries are stored under their name, so a child without one is skipped.
    if (IsBufferEmpty(name) || !child.HasAttributes()) continue;
    tagBMPPAINT* paint = new (std::nothrow) tagBMPPAINT;
    if (!paint) continue;
    for (int i = 0; i < child.GetAttributeCount(); ++i) {
      SetPaintAttribute(paint, child.GetAttributeName(i), child.GetAttributeValue(i));
    }
    // The entry is handed over here and not deleted by this method.
    AddPaintData(name, paint);
  }
  return true;
}

// ---- loading ----

bool CKivBitmap::DecodeSourceBytes(BYTE* data, DWORD size) {
  // The leading bytes decide, not the file extension. GIF data takes the route that keeps every
  // frame; the rest, BMP included, goes to the general decoder.
  return IsGifSignature(data, size) ? CreateBitmapFromGifBuffer(data, size)
                                    : CreateBitmapFromBuffer(data, size);
}

bool CKivBitmap::LoadBitmapFromResource(CResourceManager* manager) {
  // Tested before the manager, because drawing from colours needs no resource and so works with a
  // null manager.
  if (m_byResourceType == BMPRESOURCE_MEMORY || m_byImageType == BMPIMAGE_COLOR) return CreateColorBitmap();
  if (!manager) return false;
  m_dwDataSize = 0;
  CKivString path = m_pstrFile ? m_pstrFile : L"";
  if (m_bSkin) path = manager->GetSkinPath(false) + path;
  const auto order = m_byResourceType == BMPRESOURCE_FOLDER ? CResourceManager::ByteOrder::FolderImage
                                                            : CResourceManager::ByteOrder::Image;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!manager->LoadResourceBytes(path, order, data, size)) return false;

  // The GIF route does not touch this field, so it is set here. The other route clears it and sets
  // it again only on success, which leaves 0 after a failed decode.
  m_dwDataSize = size;
  const bool decoded = DecodeSourceBytes(data, size);
  // The bytes belong to this method once loaded. They can go now because the decoded pixels live
  // in a section of their own.
  delete[] data;
  RoundBitmap();
  return decoded;
}

// No folder is passed, so a skin picture is opened by its stored name alone.
bool CKivBitmap::CreateBitmapFromFile() { return CreateBitmapFromFile(m_pstrFile, nullptr); }

// Reads, decodes and rounds a picture from disk. The stored file name is replaced only after a
// successful decode, and without the folder, so that a skin folder can be put before it again at a
// later load.
bool CKivBitmap::CreateBitmapFromFile(const wchar_t* file, const wchar_t* folder) {
  if (!file) return false;
  CKivString path = file;
  if (m_bSkin && folder) path = CKivString(folder) + file;
  m_dwDataSize = 0;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ReadFileBytes(path, data, size, 0)) return false;
  m_dwDataSize = size;
  const bool decoded = DecodeSourceBytes(data, size);
  delete[] data;
  if (!decoded) return false;
  // The file may be our own text: copy the caller's before replacing it.
  CKivString keep = file;
  SetTextBuffer(&m_pstrFile, keep);
  RoundBitmap();
  return true;
}

bool CKivBitmap::DecodeBitmap(BYTE* dest, BYTE* source, UINT count, UINT mode) {
  return ConvertDecodedPixels(dest, source, count, mode, m_dwMask, m_dwMaskColor);
}

// Decodes to RGBA, converts into a new section and only then swaps it in. The rgba buffer has to
// be released on both ways out. Rounding is left to the callers.
bool CKivBitmap::CreateBitmapFromBuffer(BYTE* data, DWORD& size) {
  m_dwDataSize = 0;
  int width = 0;
  int height = 0;
  unsigned char* rgba = KivStbLoadRgba(data, size, &width, &height);
  if (!rgba) return false;
  // Multiplied as size_t because the product can pass the int range: 50000 by 50000 is 2500000000,
  // above 2147483647.
  const size_t count = size_t(width) * size_t(height);
  // Needs the source bytes and the decoded pixels together, so it runs before the conversion
  // below.
  RestoreBmpZeroWords(data, size, rgba, count);
  XBITMAP* record = CreateDibRecord(nullptr, width, height, m_dwMask);
  if (!record) {
    KivStbFree(rgba);
    return false;
  }
  // The size test keeps the two signature bytes from being read out of a shorter buffer. BMP data
  // is converted with mode 1, other formats with mode 0.
  const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
  DecodeBitmap(record->pixels, rgba, UINT(count), bmp ? 1 : 0);
  KivStbFree(rgba);
  AdoptXBitmap(record);
  m_dwDataSize = size;
  return true;
}

// Stacks the frames from top to bottom in one picture and adds a paint data entry per frame, named
// by its index, with its source rectangle and delay. Three frames 10 pixels high get the vertical
// ranges 0 to 10, 10 to 20 and 20 to 30.
bool CKivBitmap::CreateBitmapFromGifBuffer(BYTE* data, DWORD& size) {
  KivGifFrame* frames = nullptr;
  const int count = KivStbReadGifFrames(data, size, kGifStripBudgetBytes, &frames);
  int width = 0;
  int height = 0;
  XBITMAP* record = nullptr;
  if (count > 0 && MeasureGifStrip(frames, count, width, height)) {
    record = CreateDibRecord(nullptr, width, height, m_dwMask);
  }
  // One exit for three failures: no frames, a strip that cannot be measured, or no section.
  if (!record) {
    KivStbFreeGifFrames(frames, count);
    return false;
  }
  // Former entries are removed only once the new section exists, so a failed load keeps them along
  // with the old picture.
  RemoveAllSubPaintData();
  ComposeGifStrip(frames, count, record->pixels, width);
  int y = 0;
  for (int i = 0; i < count; ++i) {
    tagBMPPAINT* paint = new (std::nothrow) tagBMPPAINT;
    if (paint) {
      paint->rcSource = RECT{0, y, frames[i].width, y + frames[i].height};
      paint->nFrameDelay = frames[i].delay;
      AddPaintData(CKivString::GetString(i), paint);
    }
    // Advances even when an entry could not be allocated, so the rectangles of later frames still
    // match the strip.
    y += frames[i].height;
  }
  KivStbFreeGifFrames(frames, count);
  AdoptXBitmap(record);
  return true;
}

// Draws the picture from one to three colours. It serves only the colour image type and needs both
// sizes above 0. A first colour of 0 leaves the section just cleared.
bool CKivBitmap::CreateColorBitmap() {
  if (m_byImageType != BMPIMAGE_COLOR || m_uColorImageWidth == 0 || m_uColorImageHeight == 0) return false;
  // The old picture is gone from here on, so a failure below leaves no record at all.
  ReleaseXBitmap();
  if (m_uColorImageWidth > INT_MAX || m_uColorImageHeight > INT_MAX) return false;
  const int width = int(m_uColorImageWidth);
  const int height = int(m_uColorImageHeight);
  m_pXBitmap = CreateDibRecord(nullptr, width, height, 0);
  if (!m_pXBitmap) return false;
  ClearBitmap();
  if (m_dwImageColor1 != 0) {
    // A gradient needs both a direction and a second colour; without either, the first colour
    // fills the whole picture.
    if (m_dwImageColor2 != 0 && m_byGradient != 0) {
      HDC dc = ::CreateCompatibleDC(nullptr);
      {
        // The inner block ends the selection before the DC is deleted.
        CGdiSelection selection(dc, GetHBITMAP());
        const RECT all = {0, 0, width, height};
        if (m_dwImageColor3 == 0) {
          CMemDC::FillGradient(dc, all, m_dwImageColor1, m_dwImageColor2, m_byGradient, 8);
        } else if (m_byGradient == 1) {
          // Three colours become two gradients that meet in the second colour. Both use the same
          // middle, so odd sizes leave no gap: width 33 splits into 0 to 16 and 16 to 33.
          CMemDC::FillGradient(dc, RECT{0, 0, width / 2, height}, m_dwImageColor1, m_dwImageColor2, 1, 8);
          CMemDC::FillGradient(dc, RECT{width / 2, 0, width, height}, m_dwImageColor2, m_dwImageColor3, 1, 8);
        } else if (m_byGradient == 2) {
          CMemDC::FillGradient(dc, RECT{0, 0, width, height / 2}, m_dwImageColor1, m_dwImageColor2, 2, 8);
          CMemDC::FillGradient(dc, RECT{0, height / 2, width, height}, m_dwImageColor2, m_dwImageColor3, 2,
                               8);
        }
      }
      ::DeleteDC(dc);
    } else {
      FillColor(m_dwImageColor1, false);
    }
  }
  RoundBitmap();
  return true;
}

// Makes a section to draw into and refuses if the image already has one, unlike CreateColorBitmap,
// which replaces it.
bool CKivBitmap::CreateMemBitmap(HDC dc, UINT cx, UINT cy, bool alphaBlend, BYTE alpha) {
  if (m_pXBitmap && (m_pXBitmap->pixels || m_pXBitmap->extra)) return false;
  if (cx > INT_MAX || cy > INT_MAX) return false;
  XBITMAP* record = CreateDibRecord(dc, int(cx), int(cy), 0);
  if (!record) return false;
  if (m_pPaintData) {
    m_pPaintData->bAlphaBlend = alphaBlend;
    m_pPaintData->byAlpha = alpha;
  }
  m_dwMask = m_dwMaskColor = 0;
  // Marks the picture as made in memory, so a later LoadBitmapFromResource goes to
  // CreateColorBitmap and reads no file.
  m_byResourceType = BMPRESOURCE_MEMORY;
  AdoptXBitmap(record);
  return true;
}

// Makes a section of cx by cy and stretches the given part of the source over it. The source stays
// the caller's.
bool CKivBitmap::CreateMemBitmap(HDC dc, UINT cx, UINT cy, HBITMAP source, RECT& part) {
  if (!source || !CreateMemBitmap(dc, cx, cy, true, 255)) return false;
  HDC from = ::CreateCompatibleDC(dc);
  HDC to = ::CreateCompatibleDC(dc);
  {
    // GDI allows a bitmap in only one DC at a time, so the source must not be selected elsewhere
    // during the call.
    CGdiSelection fromSelection(from, source);
    CGdiSelection toSelection(to, GetHBITMAP());
    ::SetStretchBltMode(to, COLORONCOLOR);
    ::StretchBlt(to, 0, 0, int(cx), int(cy), from, part.left, part.top, part.right - part.left,
                 part.bottom - part.top, SRCCOPY);
  }
  ::DeleteDC(from);
  ::DeleteDC(to);
  return true;
}

bool CKivBitmap::CreateMemBitmap(HDC dc, UINT cx, UINT cy, DWORD color1, DWORD color2, DWORD color3,
                                 int gradient, bool blend) {
  if (!CreateMemBitmap(dc, cx, cy, true, 255)) return false;
  ClearBitmap();
  // A first colour of 0 is a success too: the section exists and stays cleared.
  if (color1 == 0) return true;
  if (gradient == 0 || color2 == 0) {
    FillColor(color1, blend);
    return true;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  {
    CGdiSelection selection(memory, GetHBITMAP());
    const int width = int(cx);
    const int height = int(cy);
    if (color3 != 0) {
      RECT first = {0, 0, width, height};
      RECT second = first;
      // Direction 2 splits top and bottom; other directions split left and right. The shared edge
      // keeps the halves free of a gap.
      if (gradient == 2) {
        first.bottom = second.top = height / 2;
      } else {
        first.right = second.left = width / 2;
      }
      CMemDC::FillGradient(memory, first, color1, color2, gradient, 8);
      CMemDC::FillGradient(memory, second, color2, color3, gradient, 8);
    } else {
      CMemDC::FillGradient(memory, RECT{0, 0, width, height}, color1, color2, gradient, 16);
    }
  }
  ::DeleteDC(memory);
  return true;
}

// ---- rounding ----

bool CKivBitmap::RoundBitmap(UINT radius, bool leftTop, bool rightTop, bool leftBottom, bool rightBottom) {
  // Stores the rounding and applies it at once when a picture is loaded. With no picture it still
  // returns true, and the settings wait for a later load. A radius of 0 or no chosen corner
  // returns false and keeps the former settings.
  if (radius == 0 || !(leftTop || rightTop || leftBottom || rightBottom)) return false;
  m_uRoundRadius = radius;
  m_bRoundLeftTop = leftTop;
  m_bRoundRightTop = rightTop;
  m_bRoundLeftBottom = leftBottom;
  m_bRoundRightBottom = rightBottom;
  // An empty record has no depth yet: the engine takes only 32-bit records.
  if (!IsLoaded()) return true;
  SetFormatA8R8G8B8(m_pXBitmap);
  // A radius larger than either side changes no pixels, yet the call returns true: radius 24 on a
  // 20 by 40 picture is only stored.
  if (UINT(m_pXBitmap->width) >= radius && UINT(m_pXBitmap->height) >= radius) {
    // The routines are selected and the engine is initialised before the corners are drawn.
    SelectRoutines();
    InitPixelEngine();
    ApplyRoundCorners(m_pXBitmap, int32_t(radius), leftTop, rightTop, leftBottom, rightBottom);
  }
  return true;
}

// Applies the stored rounding; the loaders call it once their pixels are in place. Returns false
// when no radius or no corner is set.
bool CKivBitmap::RoundBitmap() {
  if (m_uRoundRadius == 0 ||
      !(m_bRoundLeftTop || m_bRoundRightTop || m_bRoundLeftBottom || m_bRoundRightBottom)) {
    return false;
  }
  if (m_uRoundRadius > m_uColorImageWidth || m_uRoundRadius > m_uColorImageHeight) return false;
  // An empty record has no depth yet: the engine takes only 32-bit records.
  RoundBitmapCorners(IsLoaded() ? m_pXBitmap : nullptr, m_uRoundRadius, m_bRoundLeftTop, m_bRoundRightTop,
                     m_bRoundLeftBottom, m_bRoundRightBottom);
  return true;
}

}  // namespace KivLib
