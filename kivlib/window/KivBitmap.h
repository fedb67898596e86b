// The library's image: a 32-bit, top-down, premultiplied DIB section described to the pixel engine
// by an XBITMAP, with its image attributes and named paint data (how parts of the picture are
// painted). Loading and decoding live in KivBitmap.cpp, painting in KivBitmapPaint.cpp, pixel
// operations, colour conversion and saving in KivBitmapPixels.cpp.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/KivStringPtrMap.h"
#include "kivlib/core/UpperClasses.h"
#include "pixel/core/Bitmap.h"
#include "pixel/core/PixelStartup.h"

namespace KivLib {

class CMarkupNode;
class CResourceManager;

// How an image, or one named part of it, is painted into a destination rectangle.
struct tagBMPPAINT {
  bool bHole = false;
  bool bUseParentAlpha = true;
  bool bAlphaBlend = true;
  BYTE byAlpha = 255;
  BYTE byMarginAlpha = 255;
  BYTE byMainAlpha = 255;
  RECT rcSource = {0, 0, 0, 0};
  RECT rcDest = {0, 0, 0, 0};
  RECT rcMargin = {0, 0, 0, 0};
  RECT rcOutsideMargin = {0, 0, 0, 0};
  int nPaintType = 12;
  DWORD dwFlags = 0;
  int nFrameDelay = 0;
};

// Image kinds: the "imagetype" attribute.
enum : BYTE {
  BMPIMAGE_NONE = 0,
  BMPIMAGE_IMAGE = 1,
  BMPIMAGE_COLOR = 2,
  BMPIMAGE_MASK = 3,
};

// Where an image's pixels come from: the "resourcetype" attribute. Other values take the normal
// search of the resource manager.
enum : BYTE {
  BMPRESOURCE_FOLDER = 1,
  BMPRESOURCE_MEMORY = 4,
};

// Paint flag word: one family bit chooses the routine, the low bits refine it.
enum : DWORD {
  BMPPAINT_PLACE = 0x8000000,
  BMPPAINT_ZOOM = 0x4000000,
  BMPPAINT_TILE = 0x2000000,
  BMPPAINT_GRID = 0x1000000,
  BMPPAINT_LEFT = 0x100,
  BMPPAINT_HCENTER = 0x200,
  BMPPAINT_RIGHT = 0x400,
  BMPPAINT_TOP = 0x1,
  BMPPAINT_VCENTER = 0x2,
  BMPPAINT_BOTTOM = 0x4,
  BMPPAINT_TILE_H = 0x1000,
  BMPPAINT_TILE_V = 0x10,
  BMPPAINT_GRID9 = 0x1,
  BMPPAINT_GRID5V = 0x200,
  BMPPAINT_GRID5H = 0x100,
  BMPPAINT_TILE5H = 0x400,
  BMPPAINT_TILE5V = 0x800,
  // Carried by the "zoomxy" flag word beside BMPPAINT_ZOOM; drawing reads only the family bit.
  BMPPAINT_ZOOM_X = 0x2000,
  BMPPAINT_ZOOM_Y = 0x20,
};

// The CPUID register values the feature words are made from, as the pixel engine's probe reads them.
using tagCPUIDREGS = XCPUIDREGS;

// Bits of word 0 of the feature record that the bitmap and the memory DC answer about.
enum : DWORD {
  CPUFEATURE_MMX = 0x1,
  CPUFEATURE_SSE = 0x2,
};

class CKivBitmap : public CKivBaseClass, public IResourceImage {
 public:
  CKivBitmap();
  CKivBitmap(const CKivBitmap&) = delete;
  CKivBitmap& operator=(const CKivBitmap&) = delete;
  // Virtual, so that owners may delete an image through the pointer they keep.
  virtual ~CKivBitmap();

  // ---- construction and attributes ----
  void InitBitmap();
  bool SetBitmap(const wchar_t* name, const wchar_t* file, BYTE resourceType, bool alphaBlend, BYTE alpha,
                 DWORD mask, DWORD maskColor);
  virtual bool SetAttribute(const wchar_t* key, const wchar_t* value);

  void SetName(const wchar_t* name);
  void SetImageType(BYTE type);
  void SetImageType(const wchar_t* keyword);
  void SetSkined(bool skin);
  void SetCached(bool cached);
  void SetResourceType(BYTE type);
  void SetColorImageGradient(BYTE gradient);
  void SetColorImageGradient(const wchar_t* keyword);
  void SetRoundRadius(UINT radius);
  // A negative argument leaves its corner as it is.
  void SetConerRound(int leftTop, int rightTop, int leftBottom, int rightBottom);

  const wchar_t* GetName() const { return m_pstrName; }
  const wchar_t* GetFile() const { return m_pstrFile; }
  bool IsCached() const { return m_bCached; }
  bool IsSkined() const { return m_bSkin; }
  bool IsLazyLoad() const { return m_bLazyLoad; }
  DWORD GetMask() const { return m_dwMask; }
  DWORD GetMaskColor() const { return m_dwMaskColor; }
  DWORD GetFileSize() const { return m_dwDataSize; }
  bool IsMemoryBitmap() const { return m_byResourceType == BMPRESOURCE_MEMORY; }
  bool IsColorBitmap() const { return m_byImageType == BMPIMAGE_COLOR; }
  bool IsMaskBitmap() const { return m_byImageType == BMPIMAGE_MASK; }
  bool IsLoaded() const;
  bool IsAlphaBlend() const;
  BYTE GetAlpha() const;
  XBITMAP* GetXBITMAP() const { return m_pXBitmap; }
  HBITMAP GetHBITMAP() const;
  operator HBITMAP() const { return GetHBITMAP(); }
  BYTE* GetBits() const;
  BYTE** GetLines() const;
  int GetWidth() const;
  int GetHeight() const;

  // ---- loading ----
  bool LoadBitmapFromTemplate(const wchar_t* xml);
  bool LoadBitmapFromTemplate(CMarkupNode* element);
  bool LoadBitmapFromResource(CResourceManager* manager);
  bool CreateBitmapFromFile();
  bool CreateBitmapFromFile(const wchar_t* file, const wchar_t* folder);
  bool CreateBitmapFromBuffer(BYTE* data, DWORD& size);
  bool CreateBitmapFromGifBuffer(BYTE* data, DWORD& size);
  bool CreateColorBitmap();
  bool CreateMemBitmap(HDC dc, UINT cx, UINT cy, bool alphaBlend, BYTE alpha);
  bool CreateMemBitmap(HDC dc, UINT cx, UINT cy, HBITMAP source, RECT& part);
  bool CreateMemBitmap(HDC dc, UINT cx, UINT cy, DWORD color1, DWORD color2, DWORD color3, int gradient,
                       bool blend);
  void ReleaseXBitmap();
  bool RoundBitmap(UINT radius, bool leftTop, bool rightTop, bool leftBottom, bool rightBottom);
  bool RoundBitmap();

  // ---- paint data ----
  bool SetPaintAttribute(tagBMPPAINT* paint, const wchar_t* key, const wchar_t* value);
  tagBMPPAINT* AddPaintData(const wchar_t* name);
  bool AddPaintData(const wchar_t* name, tagBMPPAINT* paint);
  bool RemovePaintData(const wchar_t* name, bool destroy);
  void RemoveAllPaintData();
  void RemoveAllSubPaintData();
  tagBMPPAINT* GetPaintData() const { return m_pPaintData; }
  int GetSubPaintDataCount() const { return m_aPaintData.GetSize(); }
  tagBMPPAINT* GetPaintData(int index) const;
  tagBMPPAINT* GetPaintData(const wchar_t* name) const;
  bool GetPaintSourceRect(const wchar_t* name, RECT& source) const;

  // ---- drawing ----
  bool DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, const wchar_t* name, BYTE alpha);
  bool DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, int index, BYTE alpha);
  bool DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, tagBMPPAINT* paint, BYTE alpha);

  static bool PaintBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, bool alphaBlend, BYTE alpha,
                          bool stretch);
  static bool PaintBitmap(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                          bool alphaBlend, BYTE alpha, bool stretch);
  static bool PaintTiledBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, bool horizontal,
                               bool vertical, bool alphaBlend, BYTE alpha);
  // Each returns false when a blit it made failed. The pieces of the grid layouts: the four corners and the
  // four edges of a margin ring; the end caps of the vertical and horizontal five-slice (the margin as
  // outside margin); and their two stretched parts, split around the centre by the two inner widths.
  static bool PaintBitmapCorner(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                const RECT& margin, bool alphaBlend, BYTE alpha);
  static bool PaintBitmapEdge(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                              const RECT& margin, bool alphaBlend, BYTE alpha);
  static bool PaintBitmapVerticalCorner(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                        const RECT& margin, bool alphaBlend, BYTE alpha);
  static bool PaintBitmapHorizonCorner(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                       const RECT& margin, bool alphaBlend, BYTE alpha);
  static bool PaintBitmapVerticalEdge(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                      const RECT& margin, int top, int bottom, bool alphaBlend, BYTE alpha);
  static bool PaintBitmapHorizonEdge(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                     const RECT& margin, int left, int right, bool alphaBlend, BYTE alpha);

  // ---- processor probe ----
  static int IsSupportMMX();
  static int IsSupportSSE();
  // Word 0 and word 1 of the feature record from the register values.
  static void GetCpuFeatures(const tagCPUIDREGS& regs, DWORD features[2]);
  // Words 0 and 1 of the feature record of this processor; touches neither m_nMMX nor m_nSSE.
  static void ProbeCpuFeatures(DWORD features[2]);
  // 1 when a fresh probe finds the CPUFEATURE_* bit in word 0, else 0; stores nothing.
  static int ProbeCpuFeature(DWORD bit);
  static int m_nMMX;
  static int m_nSSE;

  // ---- pixel operations ----
  bool ClearBitmap();
  bool ClearBitmap(const RECT& rect);
  bool ClearBitmap(int x, int y, int cx, int cy);
  bool FillColor(int x, int y, int cx, int cy, DWORD color, bool blend);
  bool FillColor(DWORD color, bool blend);
  bool GrayBitmap(int x, int y, int cx, int cy);
  bool GrayBitmap();
  bool Blur();
  bool Blur(UINT rx, UINT ry);
  bool Blur(UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry);
  static bool Blur(void* bits, UINT pitch, UINT x, UINT y, UINT cx, UINT cy, UINT rx, UINT ry);
  bool DoColorAnd(DWORD mask);
  bool DoColorOr(DWORD bits);
  bool ReplacePixelColor(DWORD key, DWORD replacement, BYTE alpha);
  bool OpenColorAlpha();
  bool OpenColorAlpha(DWORD key, DWORD replacement, BYTE alpha);
  bool OpenColorAlpha(const RECT& rect, DWORD key, DWORD replacement, BYTE alpha);
  bool OpenColorGrayAlpha();
  bool OpenColorGrayAlpha(DWORD key, DWORD replacement);
  bool OpenColorGrayAlpha(const RECT& rect, DWORD key, DWORD replacement);

  DWORD GetPixelColor(POINT& point) const;
  BYTE GetPixelAlpha(POINT& point) const;
  bool IsPixelTransparent(POINT& point) const;
  bool SetPixelColor(POINT& point, DWORD& color);
  bool SetPixelColor(int x, int y, DWORD& color);

  // ---- colour conversion ----
  static DWORD RGBToHSL(DWORD color);
  static DWORD HSLToRGB(WORD hue, WORD saturation, WORD lightness);
  static DWORD HSLToRGB(DWORD hsl);
  bool UpdateBitmapHSL(int hue, int saturation, int lightness, DWORD key);
  static void RGBToHLS(DWORD color, BYTE* hue, BYTE* lightness, BYTE* saturation);
  static DWORD HLSToRGB(WORD hue, WORD lightness, WORD saturation);
  static WORD HueToRGB(WORD lo, WORD hi, WORD hue);

  // ---- saving and converting ----
  bool SaveToFile(const wchar_t* file, bool dropAlpha);
  bool SaveToPngFile(const wchar_t* file);
  bool SaveToBmpFile(const wchar_t* file, bool dropAlpha);
  static CKivString SaveToPngFile(HBITMAP bitmap, const wchar_t* folder, const wchar_t* name, bool overwrite,
                                  bool hashedName);
  static CKivString SaveToBmpFile(HBITMAP bitmap, const wchar_t* folder, const wchar_t* name, bool overwrite,
                                  bool hashedName);
  static bool SaveBitmapToFile(HBITMAP bitmap, const wchar_t* file);
  static DWORD SaveBitmapToBuffer(HBITMAP bitmap, BYTE** out);
  // The buffer is a whole BMP file image of the given length; null when any part does not fit.
  static HBITMAP GetBitmapFromBuffer(const BYTE* bmp, DWORD length);
  static HBITMAP CopyBitmap(HBITMAP bitmap);
  HICON GetHICON() const;
  static HICON GetHICON(HBITMAP bitmap);
  static void MemCopy(void* dst, void* src, int bytes);
  // The header of a 32-bit top-down BI_RGB DIB of that size, as every surface here has.
  static BITMAPINFO TopDownDibInfo(int width, int height);

 private:
  friend struct KivBitmapInspector;

  bool DecodeBitmap(BYTE* dest, BYTE* source, UINT count, UINT mode);
  // A new top-down 32-bit DIB section on the DC (the screen when null) with its record filled
  // (colour key = key); null, with nothing made, when it cannot be made or is too big.
  static XBITMAP* CreateDibRecord(HDC dc, int width, int height, DWORD key);
  static void FreeXBitmap(XBITMAP* record);
  void AdoptXBitmap(XBITMAP* record);
  bool BuildRowTable();
  bool DecodeSourceBytes(BYTE* data, DWORD size);
  void ResetPaintData();
  bool PaintStretchBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, DWORD flags, BYTE alpha);
  bool PaintGridBitmap(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                       const tagBMPPAINT* paint, BYTE alpha, BYTE mainAlpha, BYTE marginAlpha);
  bool HasPixels() const;
  // The image's rectangle cut to its bounds; false when nothing is left.
  bool ClipToImage(int& x, int& y, int& cx, int& cy) const;

  wchar_t* m_pstrName;
  wchar_t* m_pstrFile;
  bool m_bCached;
  bool m_bSkin;
  bool m_bLazyLoad;
  BYTE m_byImageType;
  BYTE m_byResourceType;
  BYTE m_byDecode;
  DWORD m_dwDataSize;
  DWORD m_dwMask;
  DWORD m_dwMaskColor;
  BYTE m_byGradient;
  UINT m_uColorImageWidth;
  UINT m_uColorImageHeight;
  DWORD m_dwImageColor1;
  DWORD m_dwImageColor2;
  DWORD m_dwImageColor3;
  UINT m_uRoundRadius;
  bool m_bRoundLeftTop;
  bool m_bRoundRightTop;
  bool m_bRoundLeftBottom;
  bool m_bRoundRightBottom;
  tagBMPPAINT* m_pPaintData;
  XBITMAP* m_pXBitmap;
  CKivPtrArray m_aPaintData;
  CKivStringPtrMap m_mPaintData;
};

}  // namespace KivLib
