// Paint data records and the drawing of an image through them: placement, zoom, tiles, the
// nine-grid and the five-slice layouts. Every blend goes through msimg32's AlphaBlend.
#include <new>

#include "kivlib/core/ImageReference.h"
#include "kivlib/core/KivGeometry.h"
#include "kivlib/window/ImageSourceDC.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// One row of the "painttype" table: the attribute word, the number kept in nPaintType and the flag
// word kept in dwFlags. DrawBitmap branches on the flags, not on the number.
struct PaintTypeName {
  const wchar_t* name;
  int type;
  DWORD flags;
};

// SetPaintAttribute looks words up by exact, case-sensitive comparison, so the order of rows
// carries no meaning. An axis without an alignment bit is stretched: "xcenter" centres
// horizontally and fills the height, and "stretch" fills both ways.
const PaintTypeName kPaintTypes[] = {
    {L"xleft", 1, BMPPAINT_PLACE | BMPPAINT_LEFT},
    {L"xcenter", 2, BMPPAINT_PLACE | BMPPAINT_HCENTER},
    {L"xright", 3, BMPPAINT_PLACE | BMPPAINT_RIGHT},
    {L"ytop", 4, BMPPAINT_PLACE | BMPPAINT_TOP},
    {L"ycenter", 5, BMPPAINT_PLACE | BMPPAINT_VCENTER},
    {L"ybottom", 6, BMPPAINT_PLACE | BMPPAINT_BOTTOM},
    {L"xycenter", 7, BMPPAINT_PLACE | BMPPAINT_HCENTER | BMPPAINT_VCENTER},
    {L"xyright", 8, BMPPAINT_PLACE | BMPPAINT_RIGHT | BMPPAINT_BOTTOM},
    {L"stretch", 12, BMPPAINT_PLACE},
    {L"stretch9", 13, BMPPAINT_GRID | BMPPAINT_GRID9},
    {L"stretch5v", 15, BMPPAINT_GRID | BMPPAINT_GRID5V},
    {L"stretch5h", 14, BMPPAINT_GRID | BMPPAINT_GRID5H},
    {L"xtile5", 16, BMPPAINT_GRID | BMPPAINT_TILE5H},
    {L"ytile5", 17, BMPPAINT_GRID | BMPPAINT_TILE5V},
    {L"xtile", 9, BMPPAINT_TILE | BMPPAINT_TILE_H},
    {L"ytile", 10, BMPPAINT_TILE | BMPPAINT_TILE_V},
    {L"xytile", 11, BMPPAINT_TILE | BMPPAINT_TILE_H | BMPPAINT_TILE_V},
    {L"zoom100", 18, BMPPAINT_PLACE | BMPPAINT_LEFT | BMPPAINT_TOP},
    {L"zoomxy", 19, BMPPAINT_ZOOM | BMPPAINT_ZOOM_X | BMPPAINT_ZOOM_Y},
};

// The blits report whether they drew. An empty piece has nothing to draw and is no failure; the
// system functions would refuse it.
bool Blend(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, BYTE alpha) {
  if (cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0) return true;
  return CMemDC::AlphaBlend(dest, x, y, cx, cy, src, sx, sy, scx, scy, alpha) != 0;
}

bool Copy(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy) {
  if (cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0) return true;
  // Equal sizes need no scaling, so the stretch mode of the DC matters only on the StretchBlt
  // path.
  if (cx == scx && cy == scy) return ::BitBlt(dest, x, y, cx, cy, src, sx, sy, SRCCOPY) != 0;
  return ::StretchBlt(dest, x, y, cx, cy, src, sx, sy, scx, scy, SRCCOPY) != 0;
}

bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Margins larger than the rectangle give an inverted result. Piece sees the negative width or
// height and skips it, so callers need not check.
RECT Deflate(const RECT& r, const RECT& by) {
  return RECT{r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

BYTE Scale(int value, int by) { return BYTE(value * by / 255); }

// One piece of a grid layout: drawn only when it has an area and its target meets the clip.
bool Piece(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from, bool blend, BYTE alpha,
           bool stretch = true) {
  RECT meet;
  const CKivRect target(to);
  const CKivRect source(from);
  if (target.Width() <= 0 || target.Height() <= 0 || source.Width() <= 0 || source.Height() <= 0) return true;
  // The clip only decides whether the piece is drawn at all. A piece that meets it is painted
  // whole, not cut to it, and the intersection itself is not used.
  if (!::IntersectRect(&meet, &to, &clip)) return true;
  return CKivBitmap::PaintBitmap(dest, to, src, from, blend, alpha, stretch);
}

// The five-slice layouts are one algorithm along either axis: `a` runs along the slices (y for the
// vertical forms), `b` across them.
struct Axis {
  // Selects which coordinates a and b stand for. With vertical set, Make(0, 10, 5, 25) gives left
  // 5, top 0, right 25, bottom 10; without it, left 0, top 5, right 10, bottom 25. The slice
  // functions below can therefore be written once.
  bool vertical;
  int A0(const RECT& r) const { return vertical ? r.top : r.left; }
  int A1(const RECT& r) const { return vertical ? r.bottom : r.right; }
  int B0(const RECT& r) const { return vertical ? r.left : r.top; }
  int B1(const RECT& r) const { return vertical ? r.right : r.bottom; }
  RECT Make(int a0, int a1, int b0, int b1) const {
    return vertical ? RECT{b0, a0, b1, a1} : RECT{a0, b0, a1, b1};
  }
};

// Draws the two end caps. Along the slices a cap has the same length in source and target, namely
// the outside margin, so it is not scaled in that direction. Both caps are attempted even when the
// first one fails.
bool SliceCaps(const Axis& ax, HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
               const RECT& om, bool blend, BYTE alpha) {
  const int start = ax.A0(om);
  const int end = ax.A1(om);
  if (start <= 0 && end <= 0) return true;
  const int b0 = ax.B0(to) + ax.B0(om);
  const int b1 = ax.B1(to) - ax.B1(om);
  const bool first = Piece(dest, clip, ax.Make(ax.A0(to), ax.A0(to) + start, b0, b1), src,
                           ax.Make(ax.A0(from), ax.A0(from) + start, ax.B0(from), ax.B1(from)), blend, alpha);
  const bool second = Piece(dest, clip, ax.Make(ax.A1(to) - end, ax.A1(to), b0, b1), src,
                            ax.Make(ax.A1(from) - end, ax.A1(from), ax.B0(from), ax.B1(from)), blend, alpha);
  return first && second;
}

// Draws the two stretched parts between the end caps and the centre block. inStart and inEnd are
// the distances from the middle of the rectangle to the near edge of each part, applied unchanged
// to source and target, so only the parts between them absorb a size difference.
bool SliceParts(const Axis& ax, HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                const RECT& om, int inStart, int inEnd, bool blend, BYTE alpha) {
  const int tc = (ax.A0(to) + ax.A1(to)) / 2;
  const int sc = (ax.A0(from) + ax.A1(from)) / 2;
  const int tb0 = ax.B0(to) + ax.B0(om);
  const int tb1 = ax.B1(to) - ax.B1(om);
  const int sb0 = ax.B0(from) + ax.B0(om);
  const int sb1 = ax.B1(from) - ax.B1(om);
  const int upperStart = ax.A0(to) + ax.A0(om);
  // An even target length moves the end of this part one pixel on, and PaintFiveSlice starts its
  // centre block with the same shift, so the two meet. For a target from 0 to 100 with inStart 10,
  // the part ends at 41 and the centre starts at 41; for 0 to 101 both are at 40.
  const int upperEnd = tc - inStart + ((ax.A1(to) - ax.A0(to)) % 2 == 0 ? 1 : 0);
  const int sourceStart = ax.A0(from) + ax.A0(om);
  int q = (sc - inStart) - sourceStart;
  // The source length of the first part is kept odd: 6 becomes 7, while 7 stays.
  if (q % 2 == 0) ++q;
  const bool upper = Piece(dest, clip, ax.Make(upperStart, upperEnd, tb0, tb1), src,
                           ax.Make(sourceStart, sourceStart + q, sb0, sb1), blend, alpha);
  const bool lower = Piece(dest, clip, ax.Make(tc + inEnd, ax.A1(to) - ax.A1(om), tb0, tb1), src,
                           ax.Make(sc + inEnd, ax.A1(from) - ax.A1(om), sb0, sb1), blend, alpha);
  return upper && lower;
}

// Paints caps, then the two stretched parts, then the centre block. Caps and parts use
// marginAlpha, the centre uses mainAlpha. In each return the drawing call stands to the left of
// the earlier result, so a failed piece does not stop later ones from being drawn.
bool PaintFiveSlice(const Axis& ax, HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                    const tagBMPPAINT* paint, BYTE mainAlpha, BYTE marginAlpha) {
  const RECT& om = paint->rcOutsideMargin;
  const RECT& m = paint->rcMargin;
  const bool caps = SliceCaps(ax, dest, clip, to, src, from, om, true, marginAlpha);
  const int inStart = ax.A0(m);
  const int inEnd = ax.A1(m);
  // Without inner margins along the slices there is no separate centre block, so everything inside
  // the outside margins is stretched as one piece with mainAlpha.
  if (inStart == 0 && inEnd == 0) {
    return Piece(dest, clip, Deflate(to, om), src, Deflate(from, om), true, mainAlpha) && caps;
  }
  const bool parts = SliceParts(ax, dest, clip, to, src, from, om, inStart, inEnd, true, marginAlpha) && caps;
  // A hole leaves the centre block unpainted, so what is already on the DC stays visible there.
  if (paint->bHole) return parts;
  const int tc = (ax.A0(to) + ax.A1(to)) / 2;
  const int sc = (ax.A0(from) + ax.A1(from)) / 2;
  const int tEven = (ax.A1(to) - ax.A0(to)) % 2 == 0 ? 1 : 0;
  const int sEven = (ax.A1(from) - ax.A0(from)) % 2 == 0 ? 1 : 0;
  return Piece(dest, clip,
               ax.Make(tc - inStart + tEven, tc + inEnd, ax.B0(to) + ax.B0(m), ax.B1(to) - ax.B1(m)), src,
               ax.Make(sc - inStart + sEven, sc + inEnd, ax.B0(from) + ax.B0(m), ax.B1(from) - ax.B1(m)),
               true, mainAlpha) &&
         parts;
}

// Like PaintFiveSlice, but the parts between caps and centre are tiled instead of stretched, and
// the band keeps its source breadth instead of filling the target. The tiles use alpha, the caps
// marginAlpha and the centre mainAlpha.
bool PaintTiledFiveSlice(const Axis& ax, HDC dest, const RECT& clip, const RECT& to, HDC src,
                         const RECT& from, const tagBMPPAINT* paint, BYTE alpha, BYTE mainAlpha,
                         BYTE marginAlpha) {
  const RECT& om = paint->rcOutsideMargin;
  const RECT& m = paint->rcMargin;
  // The band: the source between the outside margins across the slices, centred in the target.
  const int sb0 = ax.B0(from) + ax.B0(om);
  const int sb1 = ax.B1(from) - ax.B1(om);
  const int band = sb1 - sb0;
  // For a target breadth from 0 to 50 and a band of 20, the band lies from 15 to 35. Target space
  // on either side of it is left untouched.
  const int tb0 = (ax.B0(to) + ax.B1(to)) / 2 - band / 2;
  const int tb1 = tb0 + band;
  const int startCap = ax.A0(om);
  const int endCap = ax.A1(om);
  bool drawn = true;
  if (startCap > 0 || endCap > 0) {
    const int capEnd = tb1 + (band % 2 != 0 ? 1 : 0);
    drawn = Piece(dest, clip, ax.Make(ax.A0(to), ax.A0(to) + startCap, tb0, capEnd), src,
                  ax.Make(ax.A0(from), ax.A0(from) + startCap, sb0, sb1), true, marginAlpha) &&
            drawn;
    drawn = Piece(dest, clip, ax.Make(ax.A1(to) - endCap, ax.A1(to), tb0, capEnd), src,
                  ax.Make(ax.A1(from) - endCap, ax.A1(from), sb0, sb1), true, marginAlpha) &&
            drawn;
  }
  const int tc = (ax.A0(to) + ax.A1(to)) / 2;
  const int sc = (ax.A0(from) + ax.A1(from)) / 2;
  const int inStart = ax.A0(m);
  const int inEnd = ax.A1(m);
  // Applies the same test as Piece: an empty target or one outside the clip counts as drawn. An
  // empty source is handled by PaintTiledBitmap. The two direction flags make the tiles repeat
  // along the slices only.
  auto side = [&](const CKivRect& target, const RECT& source) {
    RECT meet;
    if (target.Width() <= 0 || target.Height() <= 0 || !::IntersectRect(&meet, &target, &clip)) return true;
    return CKivBitmap::PaintTiledBitmap(dest, target, src, source, !ax.vertical, ax.vertical, true, alpha);
  };
  // With a target from 0 to 200, caps of 10 and inner margins of 15, the tiles cover 10 to 85 and
  // 115 to 190, and the centre block takes 85 to 115.
  drawn = side(ax.Make(ax.A0(to) + startCap, tc - inStart, tb0, tb1),
               ax.Make(ax.A0(from) + startCap, sc - inStart, sb0, sb1)) &&
          drawn;
  drawn = side(ax.Make(tc + inEnd, ax.A1(to) - endCap, tb0, tb1),
               ax.Make(sc + inEnd, ax.A1(from) - endCap, sb0, sb1)) &&
          drawn;
  if (paint->bHole || (inStart == 0 && inEnd == 0)) return drawn;
  // Source and target have equal size here, inStart + inEnd by band, so the centre is drawn
  // unscaled.
  return Piece(dest, clip, ax.Make(tc - inStart, tc + inEnd, tb0, tb1), src,
               ax.Make(sc - inStart, sc + inEnd, sb0, sb1), true, mainAlpha, false) &&
         drawn;
}

}  // namespace

// ---- paint data ----

bool CKivBitmap::SetPaintAttribute(tagBMPPAINT* paint, const wchar_t* key, const wchar_t* value) {
  // Returns false only for a null record, a null key or an unknown key. A known key returns true
  // whatever its value, so the result does not tell whether the value was understood. Keys are
  // compared exactly, including case.
  if (!paint || !key) return false;
  auto is = [key](const wchar_t* name) { return wcscmp(key, name) == 0; };
  if (is(L"hole")) {
    paint->bHole = CKivString::GetBoolValue(value, false);
  } else if (is(L"useparentalpha")) {
    paint->bUseParentAlpha = CKivString::GetBoolValue(value, true);
  } else if (is(L"alphablend")) {
    paint->bAlphaBlend = CKivString::GetBoolValue(value, true);
  } else if (is(L"alpha")) {
    paint->byAlpha = CKivString::GetByteValue(value, 255);
  } else if (is(L"marginalpha")) {
    paint->byMarginAlpha = CKivString::GetByteValue(value, 255);
  } else if (is(L"mainalpha")) {
    paint->byMainAlpha = CKivString::GetByteValue(value, 255);
  } else if (is(L"painttype")) {
    // Resetting first means that a null or unknown word leaves flag word 0, which DrawBitmap
    // paints as a plain stretch, rather than keeping the previous layout.
    paint->nPaintType = 0;
    paint->dwFlags = 0;
    // A value starting with 0x is taken as the raw flag word. For instance 0x2001000 is
    // BMPPAINT_TILE with BMPPAINT_TILE_H, the flags of "xtile", although the type is stored as 12.
    // Reading value[1] is within the string, since value[0] is not the terminator.
    if (value && value[0] == L'0' && (value[1] == L'x' || value[1] == L'X')) {
      paint->nPaintType = 12;
      paint->dwFlags = DWORD(CKivString::GetDoubleWordValue(value, 0));
    } else if (value) {
      for (const PaintTypeName& entry : kPaintTypes) {
        if (wcscmp(value, entry.name) == 0) {
          paint->nPaintType = entry.type;
          paint->dwFlags = entry.flags;
          break;
        }
      }
    }
  } else if (is(L"source")) {
    paint->rcSource = CKivString::GetRectValue(value);
  } else if (is(L"dest")) {
    paint->rcDest = CKivString::GetRectValue(value);
  } else if (is(L"margin")) {
    paint->rcMargin = CKivString::GetRectValue(value);
  } else if (is(L"outsidemargin")) {
    paint->rcOutsideMargin = CKivString::GetRectValue(value);
  } else {
    return false;
  }
  return true;
}

// The bitmap owns the returned record; callers may fill it in but must not delete it. On failure
// the other overload has already deleted the new record, so null leaves nothing to free.
tagBMPPAINT* CKivBitmap::AddPaintData(const wchar_t* name) {
  tagBMPPAINT* paint = new (std::nothrow) tagBMPPAINT;
  return paint && AddPaintData(name, paint) ? paint : nullptr;
}

// Takes ownership of paint in every case: it is stored on success and deleted on failure, so the
// caller must not use the pointer after false. It has to be a record that the bitmap does not hold
// yet.
bool CKivBitmap::AddPaintData(const wchar_t* name, tagBMPPAINT* paint) {
  if (!paint) return false;
  if (IsBufferEmpty(name)) {
    delete paint;
    return false;
  }
  // A name maps to one record. The previous record of that name is deleted here, which invalidates
  // pointers obtained for it earlier.
  RemovePaintData(name, true);
  // The map comes first because it can refuse. The array then receives only records that can also
  // be found by name, and RemoveAllSubPaintData relies on the array to delete them.
  if (!m_mPaintData.Insert(name, paint)) {
    delete paint;
    return false;
  }
  m_aPaintData.Add(paint);
  return true;
}

// Takes the record out of both the array and the map, which hold the same pointer. With destroy
// false the record survives and the caller becomes its owner, so it needs the pointer beforehand.
bool CKivBitmap::RemovePaintData(const wchar_t* name, bool destroy) {
  if (IsBufferEmpty(name)) return false;
  tagBMPPAINT* paint = static_cast<tagBMPPAINT*>(m_mPaintData.Find(name));
  if (!paint) return false;
  const int index = m_aPaintData.Find(paint);
  if (index >= 0) m_aPaintData.Remove(index);
  m_mPaintData.Remove(name);
  if (destroy) delete paint;
  return true;
}

// The array is walked to delete the records, and the map is merely cleared since it holds the same
// pointers. The main record in m_pPaintData stays.
void CKivBitmap::RemoveAllSubPaintData() {
  for (int i = 0; i < m_aPaintData.GetSize(); ++i) delete static_cast<tagBMPPAINT*>(m_aPaintData.GetAt(i));
  m_aPaintData.Empty();
  m_mPaintData.RemoveAll();
}

void CKivBitmap::RemoveAllPaintData() {
  delete m_pPaintData;
  // Cleared so that lookups which fall back to the main record return null, and drawing with it
  // returns false, instead of reaching the deleted record.
  m_pPaintData = nullptr;
  RemoveAllSubPaintData();
}

// A negative index, or any index while there are no named records, gives the main record. Once
// named records exist, an index past the end gives null: with three of them, 2 is the last and 3
// is null.
tagBMPPAINT* CKivBitmap::GetPaintData(int index) const {
  if (index >= 0 && !m_aPaintData.IsEmpty()) {
    return index < m_aPaintData.GetSize() ? static_cast<tagBMPPAINT*>(m_aPaintData.GetAt(index)) : nullptr;
  }
  return m_pPaintData;
}

// An image reference falls back to the main record when it names no part or an unknown one. A name
// that is not a reference gets no such fallback and returns null when it is not in the map.
tagBMPPAINT* CKivBitmap::GetPaintData(const wchar_t* name) const {
  if (!name) return m_pPaintData;
  ImageReference reference;
  if (ParseImageReference(name, reference)) {
    if (!reference.part) return m_pPaintData;
    tagBMPPAINT* found = static_cast<tagBMPPAINT*>(m_mPaintData.Find(reference.part));
    return found ? found : m_pPaintData;
  }
  return static_cast<tagBMPPAINT*>(m_mPaintData.Find(name));
}

// Leaves source untouched when it returns false. The rectangle is passed on as stored, so it may
// be empty, which DrawBitmap reads as the whole image.
bool CKivBitmap::GetPaintSourceRect(const wchar_t* name, RECT& source) const {
  const tagBMPPAINT* paint = GetPaintData(name);
  if (!paint) return false;
  source = paint->rcSource;
  return true;
}

// ---- drawing ----

bool CKivBitmap::DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, const wchar_t* name, BYTE alpha) {
  // Here a name that is not an image reference paints with the main record, even if a record of
  // that name exists, because GetPaintData is asked only for references.
  return DrawBitmap(dc, dest, clip, IsImageReference(name) ? GetPaintData(name) : m_pPaintData, alpha);
}

bool CKivBitmap::DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, int index, BYTE alpha) {
  return DrawBitmap(dc, dest, clip, GetPaintData(index), alpha);
}

// Works out the target and source rectangles and the alpha values, then hands over to one paint
// routine. A missing record or an image that is not loaded returns false before anything is drawn.
bool CKivBitmap::DrawBitmap(HDC dc, const RECT& dest, const RECT& clip, tagBMPPAINT* paint, BYTE alpha) {
  if (!paint || !IsLoaded()) return false;
  const CImageSourceDC memory(dc, GetHBITMAP());
  if (!memory.HoldsImage()) return false;
  ::SetStretchBltMode(dc, COLORONCOLOR);

  CKivRect target;
  target.left = dest.left + paint->rcDest.left;
  target.top = dest.top + paint->rcDest.top;
  // A positive right or bottom in rcDest is a size; zero or negative is an offset from the far
  // edge of dest. With dest from 10 to 110 and rcDest.left 5, right 20 gives 15 to 35, and right
  // -5 gives 15 to 105.
  target.right =
      paint->rcDest.right > 0 ? target.left + paint->rcDest.right : dest.right + paint->rcDest.right;
  target.bottom =
      paint->rcDest.bottom > 0 ? target.top + paint->rcDest.bottom : dest.bottom + paint->rcDest.bottom;
  CKivRect source = paint->rcSource;
  // A source without width or height, as in a fresh record, means the whole image.
  if (source.Width() == 0 || source.Height() == 0) source = RECT{0, 0, GetWidth(), GetHeight()};

  const DWORD flags = paint->dwFlags;
  const int parentAlpha = m_pPaintData ? m_pPaintData->byAlpha : 255;
  int a = alpha;
  int mainAlpha = a;
  int marginAlpha = a;
  auto scaled = [](int v, int by) { return by < 255 ? v * by / 255 : v; };
  // Alphas multiply over 255, so a parent alpha of 128 with a caller alpha of 128 gives 64. A grid
  // that follows the parent uses this one value for all its pieces.
  if ((flags & BMPPAINT_GRID) && paint->bUseParentAlpha) {
    if (parentAlpha < 255) a = scaled(parentAlpha, a);
    mainAlpha = marginAlpha = a;
  } else if (flags & BMPPAINT_GRID) {
    // A stored alpha of 0 counts as not set and falls back to the caller's alpha, so it cannot be
    // used to hide the centre or the margins.
    mainAlpha = paint->byMainAlpha ? paint->byMainAlpha : a;
    if (mainAlpha < 255) mainAlpha = Scale(mainAlpha, a);
    marginAlpha = paint->byMarginAlpha ? paint->byMarginAlpha : a;
    if (marginAlpha < 255) marginAlpha = Scale(marginAlpha, a);
  } else {
    const int v = paint->bUseParentAlpha ? parentAlpha : paint->byAlpha;
    if (v < 255) a = scaled(v, a);
  }

  bool drawn = true;
  // The families are tested in a fixed order, zoom, place, tile, grid, and the first bit found
  // decides. A flag word with none of them, other than 0, draws nothing and returns true.
  if (flags == 0) {
    drawn = PaintBitmap(dc, target, memory, source, true, BYTE(a), true);
  } else if (flags & BMPPAINT_ZOOM) {
    const float W = float(target.Width());
    const float H = float(target.Height());
    const float w = float(source.Width());
    const float h = float(source.Height());
    if (W > 0 && H > 0 && w > 0 && h > 0) {
      int width;
      int height;
      // Fits the source inside the target with its proportions kept. A 50 by 50 source in a 200 by
      // 100 target compares 2 with 1, so the height limits: it becomes 100 by 100 and starts 50
      // pixels in from the left.
      if (W / H > w / h) {
        height = int(H);
        width = int(H / h * w);
      } else {
        width = int(W);
        height = int(W / w * h);
      }
      const int x = target.left + (target.Width() - width) / 2;
      const int y = target.top + (target.Height() - height) / 2;
      drawn = PaintBitmap(dc, RECT{x, y, x + width, y + height}, memory, source, true, BYTE(a), true);
    }
  } else if (flags & BMPPAINT_PLACE) {
    drawn = PaintStretchBitmap(dc, target, memory, source, flags, BYTE(a));
  } else if (flags & BMPPAINT_TILE) {
    drawn = PaintTiledBitmap(dc, target, memory, source, (flags & BMPPAINT_TILE_H) != 0,
                             (flags & BMPPAINT_TILE_V) != 0, true, BYTE(a));
  } else if (flags & BMPPAINT_GRID) {
    // Among the families this is the only one that receives clip, which lets it skip whole pieces.
    // The others draw over the full target.
    drawn =
        PaintGridBitmap(dc, clip, target, memory, source, paint, BYTE(a), BYTE(mainAlpha), BYTE(marginAlpha));
  }
  return drawn;
}

bool CKivBitmap::PaintStretchBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, DWORD flags,
                                    BYTE alpha) {
  // Per axis: aligned at the start, centred (cropping a larger source symmetrically), aligned at
  // the end, or stretched when no bit is set.
  auto place = [](DWORD bits, DWORD start, DWORD centre, DWORD end, int& t, int& tSize, int& s, int& sSize) {
    if (bits & start) {
      // Both sizes become the smaller one and the origins stay, so a larger source loses its far
      // end and a larger target keeps an unpainted rest.
      tSize = sSize = tSize < sSize ? tSize : sSize;
    } else if (bits & centre) {
      // Target 100 with source 60 starts 20 in and draws 60. Target 60 with source 100 reads from
      // 20 in the source, dropping 20 at each end.
      if (tSize < sSize) {
        s += (sSize - tSize) / 2;
        sSize = tSize;
      } else {
        t += (tSize - sSize) / 2;
        tSize = sSize;
      }
    } else if (bits & end) {
      if (tSize < sSize) {
        s += sSize - tSize;
        sSize = tSize;
      } else {
        t += tSize - sSize;
        tSize = sSize;
      }
    }
  };
  const CKivRect target(to);
  const CKivRect source(from);
  int tx = to.left, tw = target.Width(), sx = from.left, sw = source.Width();
  int ty = to.top, th = target.Height(), sy = from.top, sh = source.Height();
  // Each axis is settled separately with its own bits. If several bits are set for one axis, start
  // wins over centre, and centre over end.
  place(flags, BMPPAINT_LEFT, BMPPAINT_HCENTER, BMPPAINT_RIGHT, tx, tw, sx, sw);
  place(flags, BMPPAINT_TOP, BMPPAINT_VCENTER, BMPPAINT_BOTTOM, ty, th, sy, sh);
  return Blend(dest, tx, ty, tw, th, src, sx, sy, sw, sh, alpha);
}

bool CKivBitmap::PaintGridBitmap(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                 const tagBMPPAINT* paint, BYTE alpha, BYTE mainAlpha, BYTE marginAlpha) {
  const DWORD flags = paint->dwFlags;
  if (flags & BMPPAINT_GRID9) {
    // Both rectangles shrink after each ring, so rcMargin is measured from inside rcOutsideMargin.
    // With rings of 2 and 5 on every side, a target 100 wide leaves the centre 7 to 93.
    RECT target = to;
    RECT source = from;
    bool drawn = true;
    for (const RECT* ring : {&paint->rcOutsideMargin, &paint->rcMargin}) {
      // An all-zero ring is absent. A ring with only some sides set still goes through, and its
      // empty corners and edges are dropped one by one.
      if (IsZero(*ring)) continue;
      drawn = PaintBitmapCorner(dest, clip, target, src, source, *ring, true, marginAlpha) && drawn;
      drawn = PaintBitmapEdge(dest, clip, target, src, source, *ring, true, marginAlpha) && drawn;
      target = Deflate(target, *ring);
      source = Deflate(source, *ring);
    }
    if (!paint->bHole) drawn = Piece(dest, clip, target, src, source, true, mainAlpha) && drawn;
    return drawn;
  }
  if (flags & BMPPAINT_GRID5V)
    return PaintFiveSlice(Axis{true}, dest, clip, to, src, from, paint, mainAlpha, marginAlpha);
  if (flags & BMPPAINT_GRID5H)
    return PaintFiveSlice(Axis{false}, dest, clip, to, src, from, paint, mainAlpha, marginAlpha);
  if (flags & BMPPAINT_TILE5H) {
    return PaintTiledFiveSlice(Axis{false}, dest, clip, to, src, from, paint, alpha, mainAlpha, marginAlpha);
  }
  if (flags & BMPPAINT_TILE5V) {
    return PaintTiledFiveSlice(Axis{true}, dest, clip, to, src, from, paint, alpha, mainAlpha, marginAlpha);
  }
  // A grid flag word without a layout bit has nothing to draw, which is reported as success.
  return true;
}

// ---- static painting helpers ----
// Each returns false when a blit it made failed, true when everything it had to draw was drawn.

bool CKivBitmap::PaintBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, bool alphaBlend, BYTE alpha,
                             bool stretch) {
  const CKivRect target(to);
  const CKivRect source(from);
  if (stretch) {
    if (alphaBlend) {
      return Blend(dest, to.left, to.top, target.Width(), target.Height(), src, from.left, from.top,
                   source.Width(), source.Height(), alpha);
    }
    // HALFTONE needs the brush origin set after the mode. The DC belongs to the caller, so both
    // the old origin and the old mode are put back, on failure too.
    const int oldMode = ::SetStretchBltMode(dest, HALFTONE);
    POINT oldOrigin;
    ::SetBrushOrgEx(dest, to.left, to.top, &oldOrigin);
    // The size tests sit inside the expression, rather than returning early, so that an empty
    // rectangle also reaches the restoring calls below.
    const bool drawn = target.Width() <= 0 || target.Height() <= 0 || source.Width() <= 0 ||
                       source.Height() <= 0 ||
                       ::StretchBlt(dest, to.left, to.top, target.Width(), target.Height(), src, from.left,
                                    from.top, source.Width(), source.Height(), SRCCOPY) != 0;
    ::SetBrushOrgEx(dest, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(dest, oldMode);
    return drawn;
  }
  // Unstretched painting takes the smaller size on each axis and centres it in the target: a
  // source 60 wide in a target of 100 starts at 20. A larger source is cut at its right and
  // bottom, as reading begins at its top left.
  const int width = target.Width() < source.Width() ? target.Width() : source.Width();
  const int height = target.Height() < source.Height() ? target.Height() : source.Height();
  const int x = to.left + (target.Width() - width) / 2;
  const int y = to.top + (target.Height() - height) / 2;
  if (alphaBlend) return Blend(dest, x, y, width, height, src, from.left, from.top, width, height, alpha);
  return Copy(dest, x, y, width, height, src, from.left, from.top, width, height);
}

// Differs from the rectangle overload in its opaque stretch, which uses the mode already set on
// the DC instead of switching to HALFTONE.
bool CKivBitmap::PaintBitmap(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx,
                             int scy, bool alphaBlend, BYTE alpha, bool stretch) {
  if (stretch) {
    if (alphaBlend) return Blend(dest, x, y, cx, cy, src, sx, sy, scx, scy, alpha);
    if (cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0) return true;
    return ::StretchBlt(dest, x, y, cx, cy, src, sx, sy, scx, scy, SRCCOPY) != 0;
  }
  const int width = cx < scx ? cx : scx;
  const int height = cy < scy ? cy : scy;
  // The sizes are now equal, so passing stretch as true scales nothing and the call does not come
  // back to this branch.
  return PaintBitmap(dest, x + (cx - width) / 2, y + (cy - height) / 2, width, height, src, sx, sy, width,
                     height, alphaBlend, alpha, true);
}

bool CKivBitmap::PaintTiledBitmap(HDC dest, const RECT& to, HDC src, const RECT& from, bool horizontal,
                                  bool vertical, bool alphaBlend, BYTE alpha) {
  const int w = CKivRect(from).Width();
  const int h = CKivRect(from).Height();
  // The tile size is the loop step below; a step of zero or less would keep the loops from ending.
  if (w <= 0 || h <= 0) return true;
  const int W = CKivRect(to).Width();
  const int H = CKivRect(to).Height();
  bool drawn = true;
  auto blit = [&](int x, int y, int cx, int cy, int scx, int scy) {
    const bool one = alphaBlend ? Blend(dest, x, y, cx, cy, src, from.left, from.top, scx, scy, alpha)
                                : Copy(dest, x, y, cx, cy, src, from.left, from.top, scx, scy);
    drawn = one && drawn;
  };
  // Tiling in one direction stretches the tile across the other one. When neither direction is
  // asked for, the vertical branch below runs.
  if (horizontal && !vertical) {
    for (int x = to.left; x < to.right; x += w) {
      // The last tile is cut, not squeezed, because target and source shrink together: tiles of 30
      // over a length of 100 start at 0, 30, 60 and 90, and the last shows 10.
      const int visible = to.right - x < w ? to.right - x : w;
      blit(x, to.top, visible, H, visible, h);
    }
  } else if (!horizontal) {
    for (int y = to.top; y < to.bottom; y += h) {
      const int visible = to.bottom - y < h ? to.bottom - y : h;
      blit(to.left, y, W, visible, w, visible);
    }
  } else {
    for (int y = to.top; y < to.bottom; y += h) {
      const int rows = to.bottom - y < h ? to.bottom - y : h;
      for (int x = to.left; x < to.right; x += w) {
        const int columns = to.right - x < w ? to.right - x : w;
        blit(x, y, columns, rows, columns, rows);
      }
    }
  }
  return drawn;
}

// Corners have the same size in source and target, so they are not scaled. A corner with a zero
// side is left out, and the others are still drawn when one fails.
bool CKivBitmap::PaintBitmapCorner(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                   const RECT& m, bool alphaBlend, BYTE alpha) {
  bool drawn = true;
  auto corner = [&](int tx, int ty, int sx, int sy, int cx, int cy) {
    if (cx > 0 && cy > 0) {
      drawn = Piece(dest, clip, RECT{tx, ty, tx + cx, ty + cy}, src, RECT{sx, sy, sx + cx, sy + cy},
                    alphaBlend, alpha) &&
              drawn;
    }
  };
  corner(to.left, to.top, from.left, from.top, m.left, m.top);
  corner(to.right - m.right, to.top, from.right - m.right, from.top, m.right, m.top);
  corner(to.left, to.bottom - m.bottom, from.left, from.bottom - m.bottom, m.left, m.bottom);
  corner(to.right - m.right, to.bottom - m.bottom, from.right - m.right, from.bottom - m.bottom, m.right,
         m.bottom);
  return drawn;
}

bool CKivBitmap::PaintBitmapEdge(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                 const RECT& m, bool alphaBlend, BYTE alpha) {
  // Pairs of target and source in the order left, right, top, bottom. Each edge keeps its margin
  // thickness and is stretched only along its length. The corner squares are excluded, so with
  // PaintBitmapCorner nothing is blended twice.
  const RECT pieces[][2] = {
      {{to.left, to.top + m.top, to.left + m.left, to.bottom - m.bottom},
       {from.left, from.top + m.top, from.left + m.left, from.bottom - m.bottom}},
      {{to.right - m.right, to.top + m.top, to.right, to.bottom - m.bottom},
       {from.right - m.right, from.top + m.top, from.right, from.bottom - m.bottom}},
      {{to.left + m.left, to.top, to.right - m.right, to.top + m.top},
       {from.left + m.left, from.top, from.right - m.right, from.top + m.top}},
      {{to.left + m.left, to.bottom - m.bottom, to.right - m.right, to.bottom},
       {from.left + m.left, from.bottom - m.bottom, from.right - m.right, from.bottom}},
  };
  bool drawn = true;
  for (const auto& piece : pieces)
    drawn = Piece(dest, clip, piece[0], src, piece[1], alphaBlend, alpha) && drawn;
  return drawn;
}

bool CKivBitmap::PaintBitmapVerticalCorner(HDC dest, const RECT& clip, const RECT& to, HDC src,
                                           const RECT& from, const RECT& margin, bool alphaBlend,
                                           BYTE alpha) {
  return SliceCaps(Axis{true}, dest, clip, to, src, from, margin, alphaBlend, alpha);
}

bool CKivBitmap::PaintBitmapHorizonCorner(HDC dest, const RECT& clip, const RECT& to, HDC src,
                                          const RECT& from, const RECT& margin, bool alphaBlend, BYTE alpha) {
  return SliceCaps(Axis{false}, dest, clip, to, src, from, margin, alphaBlend, alpha);
}

bool CKivBitmap::PaintBitmapVerticalEdge(HDC dest, const RECT& clip, const RECT& to, HDC src,
                                         const RECT& from, const RECT& margin, int top, int bottom,
                                         bool alphaBlend, BYTE alpha) {
  // The given top and bottom are the inner distances from the middle, while margin serves as the
  // outside margin.
  return SliceParts(Axis{true}, dest, clip, to, src, from, margin, top, bottom, alphaBlend, alpha);
}

bool CKivBitmap::PaintBitmapHorizonEdge(HDC dest, const RECT& clip, const RECT& to, HDC src, const RECT& from,
                                        const RECT& margin, int left, int right, bool alphaBlend,
                                        BYTE alpha) {
  return SliceParts(Axis{false}, dest, clip, to, src, from, margin, left, right, alphaBlend, alpha);
}

}  // namespace KivLib
