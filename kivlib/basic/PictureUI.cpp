/*
 * Places one image inside a control and paints it, either straight onto the target or through a
 * local surface on which a mask and a rotation are added. RefreshPaintRect turns the paint type,
 * the alignment and the image size into m_rcPaintImage, and BlitImage later draws the image there.
 * Naming an image only stores the name; the next paint loads it, so the load and placement
 * notifications can be sent from inside a paint. The bitmap is either owned or borrowed from the
 * resource manager, and m_bOwnImage tells which, so it must change together with m_pBitmap.
 */
#include "kivlib/basic/PictureUI.h"

#include <cwchar>
#include <new>

#include "kivlib/basic/LabelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/ImageSourceDC.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/WaitCursor.h"
#include "pixel/core/TransformGdi.h"

namespace KivLib {

namespace {

struct Keyword {
  const wchar_t* name;
  DWORD value;
};

const Keyword kPaintTypes[] = {
    {L"normal", PICTUREPAINT_NORMAL},       {L"fit", PICTUREPAINT_FIT},
    {L"stretchx", PICTUREPAINT_STRETCHX},   {L"stretchy", PICTUREPAINT_STRETCHY},
    {L"stretchxy", PICTUREPAINT_STRETCHXY}, {L"tilex", PICTUREPAINT_TILEX},
    {L"tiley", PICTUREPAINT_TILEY},         {L"tilexy", PICTUREPAINT_TILEXY},
    {L"zoom", PICTUREPAINT_ZOOM},
};
const Keyword kAligns[] = {
    {L"left", PICTUREALIGN_LEFT},
    {L"center", PICTUREALIGN_CENTER},
    {L"right", PICTUREALIGN_RIGHT},
    {L"custom", PICTUREALIGN_CUSTOM},
};
// The word custom stands in both alignment tables with different values, so the horizontal and
// vertical lookups need a table each.
const Keyword kVAligns[] = {
    {L"top", PICTUREALIGN_TOP},
    {L"middle", PICTUREALIGN_MIDDLE},
    {L"bottom", PICTUREALIGN_BOTTOM},
    {L"custom", PICTUREALIGN_VCUSTOM},
};

// The whole text is compared case-sensitively: L"Zoom" does not match L"zoom" and gives the
// fallback, as null and unknown texts do. Taking the table by array reference lets the compiler
// supply the row count.
template <size_t N>
DWORD KeywordValue(const Keyword (&table)[N], const wchar_t* text, DWORD fallback) {
  if (!text) return fallback;
  for (const Keyword& row : table)
    if (::wcscmp(row.name, text) == 0) return row.value;
  return fallback;
}

int Smaller(int a, int b) { return a < b ? a : b; }

// A span of size placed in room: start at (room - size) / 2, truncated toward zero.
void Centre(LONG& start, LONG& end, int room, int size) {
  // With room 100 and size 31 the span runs from 34 to 65. With size 131 it runs from -15 to 116,
  // so an oversized image overhangs on both sides.
  start = (room - size) / 2;
  end = start + size;
}

// Saves the DC's clip, narrows it to a rectangle, and puts the saved clip back at the end.
class NarrowedClip {
 public:
  NarrowedClip(HDC dc, const RECT& rect)
      : m_hDC(dc), m_hSaved(::CreateRectRgn(0, 0, 0, 0)), m_bHadClip(false) {
    // GetClipRgn returns 1 only when the DC has a clip region, which it then copies into m_hSaved.
    // Without one there is nothing to intersect, so the narrow region is selected with RGN_COPY
    // instead of RGN_AND.
    m_bHadClip = m_hSaved && ::GetClipRgn(dc, m_hSaved) == 1;
    HRGN narrow = ::CreateRectRgnIndirect(&rect);
    ::ExtSelectClipRgn(dc, narrow, m_bHadClip ? RGN_AND : RGN_COPY);
    ::DeleteObject(narrow);
  }
  // Selecting null removes the clip, which is the right state for a DC that had none.
  // SelectClipRgn works on a copy of the region, so m_hSaved still has to be deleted here.
  ~NarrowedClip() {
    ::SelectClipRgn(m_hDC, m_bHadClip ? m_hSaved : nullptr);
    if (m_hSaved) ::DeleteObject(m_hSaved);
  }
  // A copy would restore the clip and delete m_hSaved a second time.
  NarrowedClip(const NarrowedClip&) = delete;
  NarrowedClip& operator=(const NarrowedClip&) = delete;

 private:
  HDC m_hDC;
  HRGN m_hSaved;
  bool m_bHadClip;
};

}  // namespace

CPictureUI::CPictureUI()
    : m_pstrImageFile(nullptr),
      m_pstrMaskImage(nullptr),
      m_bOwnImage(false),
      m_bLocalDC(false),
      m_bDrawFrame(false),
      m_bLocalRotation(false),
      m_bCenterRotation(true),
      m_bRotationOffset(false),
      m_bAlphaBlend(false),
      m_fRotationAngle(0.0f),
      m_byLocalAlpha(255),
      m_byAlpha(255),
      m_byPaintType(PICTUREPAINT_NORMAL),
      m_dwAlign(PICTUREALIGN_CENTER),
      m_dwVAlign(PICTUREALIGN_MIDDLE),
      m_dwMaskColor(0),
      m_dwFrameColor(0),
      m_rcPaintImage{0, 0, 0, 0},
      m_ptCustom{0, 0},
      m_ptRotationBase{0, 0},
      m_ptRotationOffset{0, 0},
      m_pLocalDC(nullptr),
      m_pRotationDC(nullptr),
      m_pBitmap(nullptr) {}

CPictureUI::~CPictureUI() {
  // A bitmap borrowed from the resource manager is left alone; only one created by LoadPicture is
  // deleted.
  if (m_bOwnImage) delete m_pBitmap;
  delete m_pLocalDC;
  delete m_pRotationDC;
  SetTextBuffer(&m_pstrImageFile, nullptr);
  SetTextBuffer(&m_pstrMaskImage, nullptr);
}

bool CPictureUI::IsClassID(UINT id) const { return id == UICLASSID_PICTURE; }
UINT CPictureUI::GetClassID() const { return UICLASSID_PICTURE; }

const wchar_t* CPictureUI::GetClass(int level) const {
  // Level 0 is the class itself and level 1 its base; other levels give null.
  return level == 0 ? L"Picture" : level == 1 ? L"Control" : nullptr;
}

LPVOID CPictureUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"Picture") == 0 || ::wcscmp(name, L"Control") == 0)) return this;
  return nullptr;
}

// ---- placement ----

void CPictureUI::SetAlign(DWORD align) {
  // An unchanged value returns early, so setting PICTUREALIGN_CUSTOM again does not place the
  // image anew.
  if (align == m_dwAlign) return;
  m_dwAlign = align;
  // Without a loaded picture there is no image size to align; LoadPicture places the image itself
  // once the size is known.
  if (IsPictureLoaded()) RefreshPaintRect();
}

void CPictureUI::SetVAlign(DWORD align) {
  if (align == m_dwVAlign) return;
  m_dwVAlign = align;
  if (IsPictureLoaded()) RefreshPaintRect();
}

void CPictureUI::SetAlign(const wchar_t* align) {
  SetAlign(KeywordValue(kAligns, align, PICTUREALIGN_CENTER));
}

void CPictureUI::SetVAlign(const wchar_t* align) {
  SetVAlign(KeywordValue(kVAligns, align, PICTUREALIGN_MIDDLE));
}

void CPictureUI::SetPaintType(BYTE type) {
  m_byPaintType = type;
  // Unlike the alignment setters, this places the image again even when the type stays the same.
  if (IsPictureLoaded()) RefreshPaintRect();
}

void CPictureUI::SetPaintType(const wchar_t* keyword) {
  SetPaintType(BYTE(KeywordValue(kPaintTypes, keyword, PICTUREPAINT_NORMAL)));
}

int CPictureUI::GetImageWidth() const { return m_pBitmap ? m_pBitmap->GetWidth() : 0; }
int CPictureUI::GetImageHeight() const { return m_pBitmap ? m_pBitmap->GetHeight() : 0; }
bool CPictureUI::IsPictureLoaded() const { return m_pBitmap && m_pBitmap->IsLoaded(); }

// Computes where the image goes, relative to the control's own corner. The start value spans the
// whole control, and each paint type narrows only the axes it cares about. The result is stored
// for BlitImage as well as returned.
RECT CPictureUI::RefreshPaintRect() {
  const int width = GetWidth();
  const int height = GetHeight();
  RECT placed = {0, 0, width, height};
  // Without an image the rectangle is the whole control, and no notification is sent.
  if (!IsPictureLoaded()) {
    m_rcPaintImage = placed;
    return m_rcPaintImage;
  }
  const int iw = GetImageWidth();
  const int ih = GetImageHeight();
  BYTE type = m_byPaintType;
  // A fitted image that is too large on either axis is scaled down like zoom; one that fits keeps
  // its natural size and is centred by the FIT case.
  if (type == PICTUREPAINT_FIT && (iw > width || ih > height)) type = PICTUREPAINT_ZOOM;
  switch (type) {
    case PICTUREPAINT_STRETCHX:
      // The width stays stretched over the control while the height is natural, held to the
      // control's: an image 40 high in a control 100 high runs from 30 to 70.
      Centre(placed.top, placed.bottom, height, Smaller(ih, height));
      break;
    case PICTUREPAINT_STRETCHY:
      Centre(placed.left, placed.right, width, Smaller(iw, width));
      break;
    case PICTUREPAINT_FIT:
      Centre(placed.left, placed.right, width, Smaller(iw, width));
      Centre(placed.top, placed.bottom, height, Smaller(ih, height));
      break;
    case PICTUREPAINT_ZOOM:
      // The wider of the two proportions decides which axis is filled. A control of 200 by 100
      // with a square 400 by 400 image compares 2.0 with 1.0, so the height is filled, the width
      // becomes 100 and the image runs from 50 to 150.
      if (float(width) / float(height) > float(iw) / float(ih))
        Centre(placed.left, placed.right, width, int(float(height) / float(ih) * float(iw)));
      else
        Centre(placed.top, placed.bottom, height, int(float(width) / float(iw) * float(ih)));
      break;
    case PICTUREPAINT_NORMAL:
      // Each branch sets only the edges that differ from the full span. An image 300 wide aligned
      // right in a control 200 wide gets left -100 and keeps right 200.
      if (m_dwAlign == PICTUREALIGN_LEFT) {
        placed.right = iw;
      } else if (m_dwAlign == PICTUREALIGN_CENTER) {
        Centre(placed.left, placed.right, width, iw);
      } else if (m_dwAlign == PICTUREALIGN_RIGHT) {
        placed.left = width - iw;
      } else if (m_dwAlign == PICTUREALIGN_CUSTOM) {
        placed.left = m_ptCustom.x;
        placed.right = placed.left + iw;
      }
      if (m_dwVAlign == PICTUREALIGN_TOP) {
        placed.bottom = ih;
      } else if (m_dwVAlign == PICTUREALIGN_MIDDLE) {
        Centre(placed.top, placed.bottom, height, ih);
      } else if (m_dwVAlign == PICTUREALIGN_BOTTOM) {
        placed.top = height - ih;
      } else if (m_dwVAlign == PICTUREALIGN_VCUSTOM) {
        placed.top = m_ptCustom.y;
        placed.bottom = placed.top + ih;
      }
      break;
    // Stretching both ways and the three tile types keep the full control rectangle; BlitImage
    // does the tiling inside it.
    default:
      break;
  }
  m_rcPaintImage = placed;
  // Sent after the rectangle is stored, so a handler that calls GetPaintRect gets the new
  // placement.
  Notify(UINOTIFY_PICTUREPLACED, 0, 0);
  return m_rcPaintImage;
}

// Works out a rectangle for an image of the given size without storing it or sending a
// notification. Only the size of area is used: an area at (100, 50) still gives coordinates
// counted from zero.
RECT CPictureUI::RefreshPaintRect(RECT& area, int width, int height, BYTE type, DWORD align, DWORD valign) {
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  RECT placed = {0, 0, w, h};
  if (type == PICTUREPAINT_STRETCHX) {
    Centre(placed.top, placed.bottom, h, Smaller(height, h));
  } else if (type == PICTUREPAINT_STRETCHY) {
    Centre(placed.left, placed.right, w, Smaller(width, w));
  } else if (m_byPaintType == PICTUREPAINT_FIT && width <= w && height <= h) {
    Centre(placed.left, placed.right, w, Smaller(width, w));
    Centre(placed.top, placed.bottom, h, Smaller(height, h));
  } else if (m_byPaintType == PICTUREPAINT_FIT || m_byPaintType == PICTUREPAINT_ZOOM) {
    if (float(w) / float(h) > float(width) / float(height))
      Centre(placed.left, placed.right, w, int(float(h) / float(height) * float(width)));
    else
      Centre(placed.top, placed.bottom, h, int(float(w) / float(width) * float(height)));
  } else if (type == PICTUREPAINT_NORMAL) {
    // An alignment that matches none of these, such as the custom ones, leaves its axis spanning
    // the whole area.
    if (align == PICTUREALIGN_LEFT)
      placed.right = width;
    else if (align == PICTUREALIGN_CENTER)
      Centre(placed.left, placed.right, w, width);
    else if (align == PICTUREALIGN_RIGHT)
      placed.left = w - width;
    if (valign == PICTUREALIGN_TOP)
      placed.bottom = height;
    else if (valign == PICTUREALIGN_MIDDLE)
      Centre(placed.top, placed.bottom, h, height);
    else if (valign == PICTUREALIGN_BOTTOM)
      placed.top = h - height;
  }
  return placed;
}

void CPictureUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CControlUI::SetRect(rect, zoom, zoomStyle);
  RefreshPaintRect();
  // From here the local surface is made to follow the control's size, because DoPaint blends it
  // one to one, with the same width and height for source and destination.
  if (!m_bLocalDC) return;
  const UINT width = UINT(GetWidth());
  const UINT height = UINT(GetHeight());
  if (m_pLocalDC)
    m_pLocalDC->ResizeBitmap(width, height);
  else if ((m_pLocalDC = new (std::nothrow) CMemDC))
    m_pLocalDC->Create(width, height);
  if (m_pLocalDC) m_pLocalDC->ClearBitmap();
}

// ---- image ----

void CPictureUI::DropImage() {
  // A borrowed bitmap is only forgotten. Clearing the flag with the pointer keeps the next
  // borrowed image from being deleted as if it were owned.
  if (m_bOwnImage) delete m_pBitmap;
  m_pBitmap = nullptr;
  m_bOwnImage = false;
}

void CPictureUI::SetImage(const wchar_t* image) {
  SetTextBuffer(&m_pstrImageFile, image);
  // With no bitmap left, BlitImage loads the new name at the next paint. Until then the picture
  // counts as not loaded and its size reads as zero.
  DropImage();
}

void CPictureUI::EnableLocalMemDC(bool enable) {
  m_bLocalDC = enable;
  // Deleting the surface also sends DoPaint back to its direct route, which tests the pointer as
  // well as the flag.
  if (!enable) {
    delete m_pLocalDC;
    m_pLocalDC = nullptr;
  } else if (!m_pLocalDC && (m_pLocalDC = new (std::nothrow) CMemDC)) {
    // Created at the control's present size; SetRect resizes the surface when the control is laid
    // out again.
    m_pLocalDC->Create(UINT(GetWidth()), UINT(GetHeight()));
  }
}

bool CPictureUI::LoadPicture() {
  // An empty name returns before the current image is dropped, so a picture loaded from memory
  // survives this call. Any later failure leaves the control without an image.
  if (IsBufferEmpty(m_pstrImageFile)) return false;
  DropImage();
  CWaitCursor wait;
  // A name starting with @ is looked up in the resource manager, which keeps the bitmap;
  // m_bOwnImage stays false as DropImage left it. Any other name gets a bitmap of its own.
  if (m_pstrImageFile[0] == L'@') {
    CKivBitmap* image = m_pResourceManager ? m_pResourceManager->GetImage(m_pstrImageFile, true) : nullptr;
    if (!image) return false;
    // A memory bitmap is taken as it is, and one already loaded is not loaded again.
    if (!image->IsMemoryBitmap() && !image->IsLoaded() && !image->LoadBitmapFromResource(m_pResourceManager))
      return false;
    m_pBitmap = image;
  } else {
    CKivBitmap* image = new (std::nothrow) CKivBitmap;
    if (!image) return false;
    // The alpha and mask colour are passed in at this moment, so the mask colour must be set
    // before the load to have an effect.
    image->SetBitmap(m_pstrImageFile, m_pstrImageFile, BMPRESOURCE_FOLDER, true, m_byAlpha, m_dwMaskColor, 0);
    if (!image->LoadBitmapFromResource(m_pResourceManager)) {
      delete image;
      return false;
    }
    m_pBitmap = image;
    m_bOwnImage = true;
  }
  Notify(UINOTIFY_PICTURELOADED, 0, 0);
  RefreshPaintRect();
  return true;
}

bool CPictureUI::LoadPicture(BYTE* data, DWORD size) {
  // The old image goes first, even when the data turns out to be null, empty or unreadable. After
  // such a failure the next paint tries the stored file name, if there is one.
  DropImage();
  if (!data || size == 0) return false;
  CKivBitmap* image = new (std::nothrow) CKivBitmap;
  if (!image) return false;
  if (!image->CreateBitmapFromBuffer(data, size)) {
    delete image;
    return false;
  }
  m_pBitmap = image;
  m_bOwnImage = true;
  // Sent before the placement, so a handler sees the new bitmap but still the earlier paint
  // rectangle.
  Notify(UINOTIFY_PICTURELOADED, 0, 0);
  RefreshPaintRect();
  return true;
}

// ---- attributes ----

bool CPictureUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The table is built once and shared by every picture: the lambdas capture nothing and get the
  // control as an argument. Names without a row go on to CControlUI.
  static const tagATTRIBUTEROW<CPictureUI> kRows[] = {
      {L"image", [](CPictureUI& c, const wchar_t* v) { c.SetImage(v); }},
      {L"alpha",
       [](CPictureUI& c, const wchar_t* v) {
         const unsigned alpha = CKivString::GetUintValue(v, 0, 10);
         // Larger numbers are held at 255 before the cast, which would otherwise wrap 256 to 0 and
         // make the image vanish.
         c.SetAlpha(BYTE(alpha > 255 ? 255 : alpha));
       }},
      {L"alphablend",
       [](CPictureUI& c, const wchar_t* v) { c.EnableAlphaBlend(CKivString::GetBoolValue(v)); }},
      {L"align", [](CPictureUI& c, const wchar_t* v) { c.SetAlign(v); }},
      {L"valign", [](CPictureUI& c, const wchar_t* v) { c.SetVAlign(v); }},
      {L"paint", [](CPictureUI& c, const wchar_t* v) { c.SetPaintType(v); }},
      {L"maskimage", [](CPictureUI& c, const wchar_t* v) { c.SetMaskImage(v); }},
      {L"maskcolor", [](CPictureUI& c, const wchar_t* v) { c.SetMaskColor(CKivString::GetColorValue(v)); }},
      {L"localdc", [](CPictureUI& c, const wchar_t* v) { c.EnableLocalMemDC(CKivString::GetBoolValue(v)); }},
      {L"localalpha",
       [](CPictureUI& c, const wchar_t* v) { c.SetLocalPaintAlpha(CKivString::GetByteValue(v, 0, 10)); }},
      {L"imageframe",
       [](CPictureUI& c, const wchar_t* v) { c.EnableImageFrame(CKivString::GetBoolValue(v)); }},
      {L"framecolor",
       [](CPictureUI& c, const wchar_t* v) { c.SetImageFrameColor(CKivString::GetColorValue(v)); }},
      {L"custompoint",
       [](CPictureUI& c, const wchar_t* v) { c.SetCustomAlignPoint(CKivString::GetPointValue(v)); }},
      {L"localrotation",
       [](CPictureUI& c, const wchar_t* v) { c.EnableLocalRotation(CKivString::GetBoolValue(v)); }},
      {L"rotationangle",
       [](CPictureUI& c, const wchar_t* v) { c.SetLocalRotationAngle(CKivString::GetFloatValue(v)); }},
      {L"imagecenterrotation",
       [](CPictureUI& c, const wchar_t* v) { c.EnableImageCenterRotation(CKivString::GetBoolValue(v)); }},
      {L"rotationbasepoint",
       [](CPictureUI& c, const wchar_t* v) { c.SetRotationBasePoint(CKivString::GetPointValue(v)); }},
      {L"rotationoffset",
       [](CPictureUI& c, const wchar_t* v) { c.EnableRotationOffset(CKivString::GetBoolValue(v)); }},
      {L"offsetpoint",
       [](CPictureUI& c, const wchar_t* v) {
         const POINT point = CKivString::GetPointValue(v);
         c.SetRotationOffsetPoint(point);
       }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

bool CPictureUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  // Paint type and alignments are read back as numbers and not as the keywords that set them: a
  // paint of zoom gives 9 and an align of center gives 2.
  if (::wcscmp(name, L"image") == 0) return GetXValue(value, m_pstrImageFile ? m_pstrImageFile : L"");
  if (::wcscmp(name, L"alpha") == 0) return GetXValue(value, int(m_byAlpha));
  if (::wcscmp(name, L"paint") == 0) return GetXValue(value, int(m_byPaintType));
  if (::wcscmp(name, L"align") == 0) return GetXValue(value, m_dwAlign, false);
  if (::wcscmp(name, L"valign") == 0) return GetXValue(value, m_dwVAlign, false);
  if (::wcscmp(name, L"alphablend") == 0) return GetXValue(value, m_bAlphaBlend);
  return CControlUI::GetAttributeValue(name, value);
}

// ---- painting ----

void CPictureUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  // m_rcPaint is the visible part in target coordinates. PaintImage relies on it later, so it has
  // to be set before anything is drawn.
  if (!dc || !::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  NarrowedClip clip(dc->GetHDC(), m_rcPaint);
  PaintBkColor(dc, rc, flag);
  PaintBkImage(dc, rc, flag);
  // The direct route also serves when the local surface could not be allocated. It draws neither
  // the mask nor the rotation.
  if (!m_bLocalDC || !m_pLocalDC) {
    PaintImage(dc, rc, flag);
    return;
  }
  // The surface keeps its pixels between paints, so the previous picture must be wiped before the
  // new one is blended in.
  m_pLocalDC->ClearBitmap();
  const RECT local = {0, 0, LONG(m_pLocalDC->GetWidth()), LONG(m_pLocalDC->GetHeight())};
  // For a rotation, image and mask are first laid together on a second surface and then turned as
  // one onto the local surface.
  if (m_bLocalRotation) {
    if (!m_pRotationDC) m_pRotationDC = new (std::nothrow) CMemDC;
    if (!m_pRotationDC) return;
    if (!m_pRotationDC->GetHDC())
      m_pRotationDC->Create(m_pLocalDC->GetHDC(), UINT(local.right), UINT(local.bottom));
    else
      m_pRotationDC->ResizeBitmap(UINT(local.right), UINT(local.bottom));
    m_pRotationDC->ClearBitmap();
    PaintImage(m_pRotationDC, local, flag);
    PaintMaskImage(m_pRotationDC, local, flag);
    RotationLocalDC(m_pLocalDC, local);
  } else {
    PaintImage(m_pLocalDC, local, flag);
    PaintMaskImage(m_pLocalDC, local, flag);
  }
  CMemDC::AlphaBlend(dc->GetHDC(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     m_pLocalDC->GetHDC(), 0, 0, rc.right - rc.left, rc.bottom - rc.top, m_byLocalAlpha);
}

void CPictureUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  // The plain DC route leaves out the local surface, and with it the mask, the rotation and the
  // local alpha.
  if (!::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  PaintBkColor(dc, rc, flag);
  PaintBkImage(dc, rc, flag);
  PaintImage(dc, rc, flag);
}

bool CPictureUI::BlitImage(HDC dc, const RECT& rc, RECT& dest) {
  // The second test is needed because LoadPicture sends notifications, and a handler that calls
  // SetImage drops the bitmap again before it returns true.
  if ((!m_pBitmap && !LoadPicture()) || !m_pBitmap) return false;
  const RECT source = {0, 0, GetImageWidth(), GetImageHeight()};
  // Read only after the load, which sets the rectangle for the new image; it is then moved from
  // control to target coordinates.
  dest = m_rcPaintImage;
  ::OffsetRect(&dest, rc.left, rc.top);
  const CImageSourceDC image(dc, m_pBitmap->GetHBITMAP());
  if (!image.HoldsImage()) return false;
  const BYTE type = m_byPaintType;
  if (type == PICTUREPAINT_TILEX || type == PICTUREPAINT_TILEY || type == PICTUREPAINT_TILEXY) {
    // The two flags switch tiling across and down: TILEX gives true and false, TILEY false and
    // true, TILEXY true for both.
    CKivBitmap::PaintTiledBitmap(dc, dest, image.Get(), source, type != PICTUREPAINT_TILEY,
                                 type != PICTUREPAINT_TILEX, m_bAlphaBlend, 255);
    return false;
  }
  CKivBitmap::PaintBitmap(dc, dest, image.Get(), source, m_bAlphaBlend, m_byAlpha, true);
  return true;
}

void CPictureUI::PaintImage(CMemDC* dc, RECT rc, bool) {
  RECT dest = {};
  if (!dc || !BlitImage(dc->GetHDC(), rc, dest)) return;
  if (!m_bAlphaBlend && dc->GetBitmap()) {
    // Only the pixels this picture may paint: a larger image's rectangle reaches into the
    // neighbours, whose alpha the clip region does not guard.
    RECT fixed = {};
    // m_rcPaint is in the target's coordinates, so it may limit only a foreign surface. The
    // picture's own two surfaces start at zero and use rc alone.
    RECT clip = rc;
    if (dc != m_pLocalDC && dc != m_pRotationDC) ::IntersectRect(&clip, &rc, &m_rcPaint);
    if (::IntersectRect(&fixed, &dest, &clip)) {
      if (m_byAlpha)
        dc->GetBitmap()->OpenColorAlpha(fixed, 0, 0, m_byAlpha);
      else
        dc->GetBitmap()->OpenColorGrayAlpha(fixed, 0, 0);
    }
  }
  // A frame colour of zero borrows the border colour; if that is zero too, no frame is drawn.
  const DWORD frame = m_dwFrameColor ? m_dwFrameColor : GetBorderColor();
  if (!m_bDrawFrame || !frame) return;
  const int w = dest.right - dest.left;
  const int h = dest.bottom - dest.top;
  // The sides are staggered so that each starts or stops one pixel short. For a rectangle 10 wide
  // at zero, the top runs from 0 to 9 and the bottom from 1 to 10.
  dc->DrawLine(dest.left, dest.top, dest.left + w - 1, dest.top, 1, frame, &rc);
  dc->DrawLine(dest.left + 1, dest.bottom - 1, dest.left + w, dest.bottom - 1, 1, frame, &rc);
  dc->DrawLine(dest.left, dest.top + 1, dest.left, dest.top + h, 1, frame, &rc);
  dc->DrawLine(dest.right - 1, dest.top, dest.right - 1, dest.top + h - 1, 1, frame, &rc);
}

void CPictureUI::PaintImage(HDC dc, RECT rc, bool) {
  RECT dest = {};
  BlitImage(dc, rc, dest);
}

void CPictureUI::PaintMaskImage(CMemDC* dc, RECT rc, bool) {
  // DoPaint calls this only for the local surfaces, after the image, so that the mask lies over
  // it.
  if (!dc || IsBufferEmpty(m_pstrMaskImage) || !m_pResourceManager) return;
  CKivBitmap* mask = m_pResourceManager->GetImage(m_pstrMaskImage, true);
  if (!mask || (!mask->IsLoaded() && !mask->LoadBitmapFromResource(m_pResourceManager))) return;
  tagBMPPAINT* paint =
      m_pstrMaskImage[0] == L'@' ? mask->GetPaintData(m_pstrMaskImage) : mask->GetPaintData();
  mask->DrawBitmap(dc->GetHDC(), rc, rc, paint, 255);
}

void CPictureUI::RotationLocalDC(CMemDC* target, const RECT& rect) {
  if (!target || !m_pRotationDC) return;
  const int width = int(target->GetWidth());
  const int height = int(target->GetHeight());
  const RECT source = {0, 0, width, height};
  // The pivot is in surface coordinates: the middle of a 101 by 50 surface is (50, 25) after
  // integer division.
  const POINT point = m_bCenterRotation ? POINT{width / 2, height / 2} : m_ptRotationBase;
  if (m_bRotationOffset)
    RotateBitmapToDCEx(target->GetHDC(), rect, m_ptRotationOffset.x, m_ptRotationOffset.y,
                       m_pRotationDC->GetXBITMAP(), source, double(point.x), double(point.y),
                       double(m_fRotationAngle));
  else
    RotateBitmapToDC(target->GetHDC(), rect, m_pRotationDC->GetXBITMAP(), source, double(point.x),
                     double(point.y), double(m_fRotationAngle));
}

bool CPictureUI::DrawImageDirect(CMemDC* source, RECT& sourceRect) {
  // Needs the local surface to be enabled and already allocated; otherwise nothing is drawn and
  // the caller gets false.
  if (!m_bLocalDC || !source || !m_pLocalDC) return false;
  const int w = sourceRect.right - sourceRect.left;
  const int h = sourceRect.bottom - sourceRect.top;
  RECT area = m_rcItem;
  const RECT to = RefreshPaintRect(area, w, h, PICTUREPAINT_FIT, 0, 0);
  m_pLocalDC->ClearBitmap();
  CMemDC::AlphaBlend(m_pLocalDC->GetHDC(), to.left, to.top, to.right - to.left, to.bottom - to.top,
                     source->GetHDC(), sourceRect.left, sourceRect.top, w, h, 255);
  return true;
}

}  // namespace KivLib
