// Where a control is and how big it wants to be: rectangle, size rules, zoom, float placement,
// coordinate conversions, hit masks and the requests for relayout and repaint.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/FloatPlacement.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

int CControlUI::Zoom(int value, int percent) { return ScaleByZoom(value, percent); }

// ---- rectangle ----

void CControlUI::SetRect(const RECT& rect) {
  // Cleared before the equality test, so being given the same rectangle still counts as having
  // been laid out.
  m_bUpdateNeeded = false;
  RECT rc = rect;
  // An inverted rectangle collapses to zero size instead of giving a negative one: left 10 with
  // right 5 becomes 10 to 10.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (::EqualRect(&rc, &m_rcItem)) return;
  // This mask is drawn from the control itself, so it is dropped on a changed rectangle and
  // rebuilt by the next hit test.
  if (m_byHitMaskType == UIHITMASK_OWNBITS) ReleaseHitMaskData();
  const bool resized = rc.right - rc.left != m_rcItem.right - m_rcItem.left ||
                       rc.bottom - rc.top != m_rcItem.bottom - m_rcItem.top;
  m_rcItem = rc;
  // A pure move ends here; only a change in width or height is reported.
  if (!resized) return;
  const bool handled = m_bSizeChangedNotify && Notify(UINOTIFY_SIZECHANGED, 0, 0);
  // OnSize is the fallback for when the notification is switched off or nobody handles it.
  if (!handled && OnSize) OnSize(this);
}

// The zoom is stored before the rectangle is applied, so code that runs during the resize and asks
// for this control's zoom gets the new values.
void CControlUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  m_szZoom = zoom;
  m_uZoomStyle = zoomStyle;
  SetRect(rect);
}

// Moves the rectangle without going through SetRect, so it raises no size notification and leaves
// the pending-layout flag as it was. The result tells whether anything moved.
bool CControlUI::UpdatePos(const int& dx, const int& dy) {
  if (dx == 0 && dy == 0) return false;
  ::OffsetRect(&m_rcItem, dx, dy);
  return true;
}

bool CControlUI::UpdatePos(const POINT& point) {
  if (point.x == m_rcItem.left && point.y == m_rcItem.top) return false;
  ::OffsetRect(&m_rcItem, point.x - m_rcItem.left, point.y - m_rcItem.top);
  return true;
}

// With an origin the result is relative to that point; without one it is in window client
// coordinates. With left 120 and an origin x of 100, left comes back as 20.
RECT CControlUI::GetRect(const POINT* origin) const {
  RECT rc = m_rcItem;
  if (origin) ::OffsetRect(&rc, -origin->x, -origin->y);
  return rc;
}

RECT CControlUI::GetClientRect(const POINT* origin) {
  const RECT margin = GetMargin();
  RECT rc = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
             m_rcItem.bottom - margin.bottom};
  if (origin) ::OffsetRect(&rc, -origin->x, -origin->y);
  return rc;
}

// A zero width answers 0 instead of the negative margin sum. The margins come from GetMargin and
// so include the parent's zoom.
int CControlUI::GetClientWidth() {
  if (GetWidth() == 0) return 0;
  const RECT margin = GetMargin();
  return GetWidth() - margin.left - margin.right;
}

int CControlUI::GetClientHeight() {
  if (GetHeight() == 0) return 0;
  const RECT margin = GetMargin();
  return GetHeight() - margin.top - margin.bottom;
}

RECT CControlUI::GetScreenRect() {
  RECT rc = m_rcItem;
  CKivWnd* window = GetAttachedWindow();
  // Without a window handle the rectangle is returned unconverted, still in client coordinates.
  if (window && window->GetHWND()) {
    ::ClientToScreen(window->GetHWND(), reinterpret_cast<POINT*>(&rc.left));
    ::ClientToScreen(window->GetHWND(), reinterpret_cast<POINT*>(&rc.right));
  }
  return rc;
}

void CControlUI::SetPadding(const RECT& padding) {
  m_rcPadding = padding;
  NeedUpdatePos();
}

void CControlUI::SetMargin(const RECT& margin) {
  m_rcMargin = margin;
  NeedUpdatePos();
}

void CControlUI::SetFloatMargin(const RECT& margin) {
  m_rcFloatMargin = margin;
  NeedUpdatePos();
}

namespace {

RECT ZoomRect(const RECT& rc, SIZE zoom) {
  return {ScaleByZoom(rc.left, zoom.cx), ScaleByZoom(rc.top, zoom.cy), ScaleByZoom(rc.right, zoom.cx),
          ScaleByZoom(rc.bottom, zoom.cy)};
}

}  // namespace

// The parent's style bits choose which measures its zoom affects. {0, 0} means the parent does not
// scale this kind, and GetFixedSize skips scaling on it.
SIZE CControlUI::ParentZoom(UINT bit) const {
  if (!m_pParent || (m_pParent->GetControlZoomStyle() & bit) == 0) return {0, 0};
  return m_pParent->GetControlZoom();
}

RECT CControlUI::GetMargin() const { return ZoomRect(m_rcMargin, ParentZoom(UIZOOM_MARGIN)); }

RECT CControlUI::GetFloatMargin() const { return ZoomRect(m_rcFloatMargin, ParentZoom(UIZOOM_FLOATMARGIN)); }

UINT CControlUI::GetControlZoomStyle() const { return m_uZoomStyle; }

SIZE CControlUI::GetControlZoom() const { return m_szZoom; }

// ---- size rules ----

int CControlUI::GetFixedWidth() const { return GetFixedSize().cx; }

int CControlUI::GetFixedHeight() const { return GetFixedSize().cy; }

SIZE CControlUI::GetFixedSize() const {
  SIZE size = {m_nFixedWidth, m_nFixedHeight};
  const SIZE zoom = ParentZoom(UIZOOM_SIZE);
  // Zero means no fixed size and must stay zero, so only positive sizes are scaled, and only by a
  // positive zoom. Each axis is decided on its own.
  if (size.cx > 0 && zoom.cx > 0) size.cx = ScaleByZoom(size.cx, zoom.cx);
  if (size.cy > 0 && zoom.cy > 0) size.cy = ScaleByZoom(size.cy, zoom.cy);
  return size;
}

// Negative widths are ignored. Unlike the minimum and maximum limits, an unchanged value still
// requests a layout.
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_nFixedWidth = cx;
  NeedUpdatePos();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_nFixedHeight = cy;
  NeedUpdatePos();
}

// A negative value leaves that axis as it was, so one dimension can be set without touching the
// other.
void CControlUI::SetFixedSize(int cx, int cy) {
  if (cx >= 0) SetFixedWidth(cx);
  if (cy >= 0) SetFixedHeight(cy);
}

SIZE CControlUI::GetMinSize() const { return {m_nMinWidth, m_nMinHeight}; }
int CControlUI::GetMinWidth() const { return m_nMinWidth; }
int CControlUI::GetMaxWidth() const { return m_nMaxWidth; }
int CControlUI::GetMinHeight() const { return m_nMinHeight; }
int CControlUI::GetMaxHeight() const { return m_nMaxHeight; }

namespace {

// Stores a non-negative, changed size limit; returns whether it did.
bool StoreLimit(int& slot, int value) {
  if (value < 0 || value == slot) return false;
  slot = value;
  return true;
}

}  // namespace

void CControlUI::SetMinWidth(int cx) {
  if (StoreLimit(m_nMinWidth, cx)) NeedUpdatePos();
}

void CControlUI::SetMaxWidth(int cx) {
  if (StoreLimit(m_nMaxWidth, cx)) NeedUpdatePos();
}

void CControlUI::SetMinHeight(int cy) {
  if (StoreLimit(m_nMinHeight, cy)) NeedUpdatePos();
}

void CControlUI::SetMaxHeight(int cy) {
  if (StoreLimit(m_nMaxHeight, cy)) NeedUpdatePos();
}

// Clamped to 0 through 100, so 130 is stored as 100. Only the value is stored; no layout is
// requested here.
void CControlUI::SetPercentWidth(int percent) {
  m_nPercentWidth = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void CControlUI::SetPercentHeight(int percent) {
  m_nPercentHeight = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

// Ignores the available size it is given and answers with the fixed size, already scaled by the
// parent's zoom.
SIZE CControlUI::EstimateSize(SIZE) { return GetFixedSize(); }

// ---- relayout and repaint requests ----

void CControlUI::NeedUpdatePos() {
  m_bUpdateNeeded = true;
  if (m_pManager) m_pManager->NeedUpdatePos();
}

// Applies the current rectangle again at once instead of waiting for a layout pass. Returns false
// when the control is hidden, has no manager or has an empty rectangle; the last two leave it
// marked for a later layout.
bool CControlUI::UpdateControlPos(bool repaint) {
  if (!IsVisible(true)) return false;
  if (!m_pManager) {
    m_bUpdateNeeded = true;
    return false;
  }
  if (::IsRectEmpty(&m_rcItem)) {
    NeedUpdatePos();
    if (repaint) Invalidate();
    return false;
  }
  // Repaint requests this control makes while SetRect runs are suppressed, so the single
  // Invalidate at the end covers them.
  const bool locked = LockInvalidate();
  SetRect(m_rcItem);
  // Must be restored before the Invalidate below, which does nothing while the lock is on. Writing
  // back the saved value, not false, keeps a lock set by an outer caller.
  m_bInvalidateLock = locked;
  if (repaint) Invalidate();
  return true;
}

bool CControlUI::UpdateParentPos(bool repaint) {
  return m_pParent ? m_pParent->UpdateControlPos(repaint) : UpdateControlPos(repaint);
}

bool CControlUI::UpdateControlZoomPos(UINT zoomStyle, SIZE zoom) {
  // Stored before the early returns, so a hidden or not yet placed control still has the new zoom
  // when it is laid out later.
  m_szZoom = zoom;
  m_uZoomStyle = zoomStyle;
  if (!IsVisible(true)) return false;
  if (::IsRectEmpty(&m_rcItem)) {
    NeedUpdatePos();
    return false;
  }
  if (!m_pManager) {
    m_bUpdateNeeded = true;
    return false;
  }
  // The zoom applies to the current size and keeps the top left corner: width 200 at 150 becomes
  // 300. Division truncates, so 33 at 150 gives 49.
  const RECT rc = {m_rcItem.left, m_rcItem.top, m_rcItem.left + GetWidth() * zoom.cx / 100,
                   m_rcItem.top + GetHeight() * zoom.cy / 100};
  const bool locked = LockInvalidate();
  SetRect(rc, m_szZoom, m_uZoomStyle);
  m_bInvalidateLock = locked;
  return true;
}

bool CControlUI::UpdateControlZoomPos(UINT zoomStyle, UINT newWidth, UINT newHeight) {
  m_uZoomStyle = zoomStyle;
  // The zero tests also protect the divisions below. In these cases the stored zoom is left alone
  // and the parent is laid out again instead.
  if (zoomStyle == 0 || GetWidth() == 0 || GetHeight() == 0) return UpdateParentPos(false);
  // Derives the percentage from the requested size: 200 to 300 gives 150.
  m_szZoom = {LONG(int(newWidth) * 100 / GetWidth()), LONG(int(newHeight) * 100 / GetHeight())};
  if (!IsVisible(true)) return false;
  if (!m_pManager) {
    m_bUpdateNeeded = true;
    return false;
  }
  // Uses the requested size directly, because going back through the truncated percentage would
  // lose pixels: 300 to 100 gives 33 percent, which would come out as 99.
  const RECT rc = {m_rcItem.left, m_rcItem.top, m_rcItem.left + int(newWidth), m_rcItem.top + int(newHeight)};
  const bool locked = LockInvalidate();
  SetRect(rc, m_szZoom, m_uZoomStyle);
  m_bInvalidateLock = locked;
  return true;
}

void CControlUI::Invalidate() {
  if (m_pManager && !m_bInvalidateLock && IsVisible(true)) m_pManager->Invalidate(this);
}

// A control without a parent repaints itself instead.
void CControlUI::InvalidateParent() {
  if (m_pParent)
    m_pParent->Invalidate();
  else
    Invalidate();
}

void CControlUI::InvalidateRect(const RECT& rect) {
  RECT part;
  // The area is clipped to the control, so a rectangle entirely outside it causes no repaint.
  if (!m_pManager || m_bInvalidateLock || !IsVisible(true) || !::IntersectRect(&part, &rect, &m_rcItem))
    return;
  m_pManager->Invalidate(this, part);
}

// Returns the previous state, which the caller must write back to m_bInvalidateLock when done.
// That is what lets locked sections nest.
bool CControlUI::LockInvalidate() {
  const bool was = m_bInvalidateLock;
  m_bInvalidateLock = true;
  return was;
}

// ---- coordinates ----

namespace {

bool IsAllZero(const RECT& rc) { return !rc.left && !rc.top && !rc.right && !rc.bottom; }

}  // namespace

// Subtracts the control's top left corner, or the given origin instead: at left 100, top 50, the
// point (130, 70) becomes (30, 20). An all-zero rectangle means the control has no position yet,
// so without an origin this fails and leaves the point unchanged.
bool CControlUI::ClientToControl(POINT& point, const POINT* origin) const {
  if (!origin && IsAllZero(m_rcItem)) return false;
  const POINT by = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  point.x -= by.x;
  point.y -= by.y;
  return true;
}

bool CControlUI::ClientToControl(RECT& rect, const POINT* origin) const {
  if (!origin && IsAllZero(m_rcItem)) return false;
  const POINT by = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  ::OffsetRect(&rect, -by.x, -by.y);
  return true;
}

// The inverse of ClientToControl, with the same refusal for a control that has no position: at
// left 100, top 50, (30, 20) becomes (130, 70).
bool CControlUI::ControlToClient(POINT& point, const POINT* origin) const {
  if (!origin && IsAllZero(m_rcItem)) return false;
  const POINT by = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  point.x += by.x;
  point.y += by.y;
  return true;
}

bool CControlUI::ControlToClient(RECT& rect, const POINT* origin) const {
  if (!origin && IsAllZero(m_rcItem)) return false;
  const POINT by = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  ::OffsetRect(&rect, by.x, by.y);
  return true;
}

bool CControlUI::ControlToScreen(POINT& point, const POINT* origin) const {
  CKivWnd* window = GetAttachedWindow();
  // The shift to client coordinates comes first. If there is no window, the result is false but
  // the point has already been shifted, so callers must not use it after a failure.
  return ControlToClient(point, origin) && window && ::ClientToScreen(window->GetHWND(), &point);
}

bool CControlUI::ControlToScreen(RECT& rect, const POINT* origin) const {
  CKivWnd* window = GetAttachedWindow();
  return ControlToClient(rect, origin) && window &&
         ::ClientToScreen(window->GetHWND(), reinterpret_cast<POINT*>(&rect.left)) &&
         ::ClientToScreen(window->GetHWND(), reinterpret_cast<POINT*>(&rect.right));
}

bool CControlUI::ScreenToControl(POINT& point, const POINT* origin) const {
  CKivWnd* window = GetAttachedWindow();
  // The opposite order to ControlToScreen: screen to client first, then client to control. A
  // failure in the second step leaves the point in client coordinates.
  if (!window || !::ScreenToClient(window->GetHWND(), &point)) return false;
  return ClientToControl(point, origin);
}

bool CControlUI::ScreenToControl(RECT& rect, const POINT* origin) const {
  CKivWnd* window = GetAttachedWindow();
  if (!window || !::ScreenToClient(window->GetHWND(), reinterpret_cast<POINT*>(&rect.left)) ||
      !::ScreenToClient(window->GetHWND(), reinterpret_cast<POINT*>(&rect.right)))
    return false;
  return ClientToControl(rect, origin);
}

// ---- hit testing ----

void CControlUI::SetHitMask(BYTE type) {
  m_byHitMaskType = type;
  ReleaseHitMaskData();
}

// The null pointers are what tell IsPointInControl to load again, so they must be reset along with
// the sizes.
void CControlUI::ReleaseHitMaskData() {
  delete[] m_pBitMask;
  m_pBitMask = nullptr;
  m_nBitMaskWidth = m_nBitMaskHeight = 0;
  delete[] m_pPixelMask;
  m_pPixelMask = nullptr;
  m_nPixelMaskWidth = m_nPixelMaskHeight = 0;
}

// Returns an image that stays owned by the resource manager, so callers must neither delete it nor
// keep it. An entry added here is removed again if loading fails, while one that was already in
// the cache is left there.
CKivBitmap* CControlUI::HitMaskImage() {
  if (IsBufferEmpty(m_pstrHitMaskBitmap) || !m_pResourceManager) return nullptr;
  CKivBitmap* image = m_pResourceManager->GetImage(m_pstrHitMaskBitmap, false);
  const bool made = image == nullptr;
  if (made) image = m_pResourceManager->AddImage(m_pstrHitMaskBitmap);
  if (!image) return nullptr;
  if (!image->IsLoaded() && !image->LoadBitmapFromResource(m_pResourceManager)) {
    if (made) m_pResourceManager->RemoveImage(image);
    // Dropping the name makes later hit tests stop at the first check instead of retrying a failed
    // load each time.
    ReleaseBuffer(&m_pstrHitMaskBitmap);
    return nullptr;
  }
  return image;
}

// Builds the data for the two mask types that keep their own copy and returns true without work
// for the others. It overwrites the mask pointers without freeing them, so it may be called only
// while they are null, as IsPointInControl makes sure.
bool CControlUI::LoadHitMaskData() {
  if (m_byHitMaskType == UIHITMASK_OWNBITS) {
    const int width = GetWidth();
    const int height = GetHeight();
    if (width <= 0 || height <= 0) return false;
    CMemDC dc;
    if (!dc.Create(UINT(width), UINT(height)) || !GetControlBitmap(&dc, true)) return false;
    // One bit per pixel with no padding between rows, plus spare bytes that also cover the
    // rounding down: 10 by 3 pixels need 30 bits, or 4 bytes, and get 30 / 8 + 10 = 13. The
    // trailing parentheses zero the buffer, which the loop relies on because it only sets bits.
    const size_t bytes = size_t(width) * size_t(height) / 8 + 10;
    m_pBitMask = new BYTE[bytes]();
    const DWORD* pixels = reinterpret_cast<const DWORD*>(dc.GetBits());
    // The leftmost pixel goes into the highest bit of a byte. Pixel 10 lands in byte 1 under 0x80
    // >> 2, which is 0x20. Any nonzero pixel counts as solid.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
      if (pixels[i]) m_pBitMask[i / 8] |= BYTE(0x80 >> (i % 8));
    m_nBitMaskWidth = width;
    m_nBitMaskHeight = height;
    return true;
  }
  if (m_byHitMaskType == UIHITMASK_IMAGECOPY) {
    if (IsBufferEmpty(m_pstrHitMaskBitmap) || !m_pResourceManager) return false;
    CKivBitmap* cached = m_pResourceManager->GetImage(m_pstrHitMaskBitmap, true);
    // Only an image created here is deleted below; a cached one belongs to the resource manager.
    // Deleting made is harmless when the image was cached, since it is then null.
    CKivBitmap* made = cached ? nullptr : new CKivBitmap;
    CKivBitmap* image = cached ? cached : made;
    if (made) made->SetBitmap(m_pstrHitMaskBitmap, m_pstrHitMaskBitmap, 1, false, 255, 0, 0);
    if (!image->IsLoaded() && !image->LoadBitmapFromResource(m_pResourceManager)) {
      delete made;
      ReleaseBuffer(&m_pstrHitMaskBitmap);
      return false;
    }
    const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
    // At least one element is allocated, so even an empty image leaves a non-null pointer and
    // isn't loaded again at every test.
    m_pPixelMask = new DWORD[count ? count : 1];
    if (count) ::memcpy(m_pPixelMask, image->GetBits(), count * sizeof(DWORD));
    m_nPixelMaskWidth = image->GetWidth();
    m_nPixelMaskHeight = image->GetHeight();
    delete made;
    return true;
  }
  return true;
}

namespace {

// Points outside the image miss, so a control larger than its mask image can only be hit where the
// image covers it.
bool MaskHit(const DWORD* pixels, int width, int height, POINT at) {
  if (!pixels || at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) return false;
  return pixels[size_t(at.y) * size_t(width) + size_t(at.x)] != 0;
}

}  // namespace

bool CControlUI::IsPointInControl(POINT point) {
  // The rectangle is the cheap first test for every mask type. It also guarantees that the local
  // coordinates below are not negative.
  if (!::PtInRect(&m_rcItem, point)) return false;
  POINT local = {point.x - m_rcItem.left, point.y - m_rcItem.top};
  switch (m_byHitMaskType) {
    case UIHITMASK_RECT:
      return true;
    case UIHITMASK_WINDOWPIXEL: {
      const DWORD pixel = m_pManager ? m_pManager->GetForePixel(point) : 0;
      // With a mask colour set, only an exact match hits. Without one, a hit needs a nonzero top
      // byte: 0x01000000 hits and 0x00FFFFFF misses.
      return m_dwHitMaskColor ? pixel == m_dwHitMaskColor : pixel > 0x00FFFFFF;
    }
    case UIHITMASK_OWNBITS: {
      if (!m_pBitMask && !LoadHitMaskData()) return false;
      if (local.x >= m_nBitMaskWidth || local.y >= m_nBitMaskHeight) return false;
      // Must follow the same layout as LoadHitMaskData. In a mask 10 wide, the point (3, 2) is bit
      // 23: byte 2, mask 0x80 >> 7, which is 0x01.
      const size_t index = size_t(local.y) * size_t(m_nBitMaskWidth) + size_t(local.x);
      return (m_pBitMask[index / 8] & (0x80 >> (index % 8))) != 0;
    }
    case UIHITMASK_IMAGECOPY:
      if (!m_pPixelMask && !LoadHitMaskData()) return false;
      return MaskHit(m_pPixelMask, m_nPixelMaskWidth, m_nPixelMaskHeight, local);
    case UIHITMASK_CACHEDIMAGE: {
      // Read through the cache at every test: reloading or removing images frees their pixels.
      CKivBitmap* image = HitMaskImage();
      if (!image) return false;
      return MaskHit(reinterpret_cast<const DWORD*>(image->GetBits()), image->GetWidth(), image->GetHeight(),
                     local);
    }
    default:
      return false;
  }
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible(true)) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (flags & UIFIND_HITTEST) {
    // With the hit-test flag, data must point to a POINT and proc is not called at all.
    return m_bMouseEnabled && IsPointInControl(*static_cast<const POINT*>(data)) ? this : nullptr;
  }
  return proc ? proc(this, data) : nullptr;
}

// The position is checked whatever the flags say; the hit-test flag only adds the requirement that
// the mouse is enabled.
CControlUI* CControlUI::FindControlFromPoint(const POINT& point, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible(true)) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && !m_bMouseEnabled) return nullptr;
  return IsPointInControl(point) ? this : nullptr;
}

CControlUI* CControlUI::GetControlByName(const wchar_t* name, UINT) { return IsName(name) ? this : nullptr; }

CControlUI* CControlUI::GetControlByID(const wchar_t* id, UINT) { return IsID(id) ? this : nullptr; }

// ---- float placement ----

void CControlUI::EnableFloat(bool enable) {
  if (m_bFloat == enable) return;
  m_bFloat = enable;
  NeedUpdatePos();
  if (m_pParent) {
    // The flag has already changed, so the parent sees the new state in this call. Before
    // initialisation the rectangle isn't computed here, only the layout request above is made.
    m_pParent->FloatControl(this);
    if (m_bInited) UpdateFloatControlRect();
  }
}

RECT CControlUI::CalcFloatControlRect() {
  // Floating is measured against the parent's work area, so without a parent the result is an
  // empty rectangle.
  if (!m_pParent) return RECT();
  const SIZE zoom = m_pParent->GetControlZoom();
  // The placement scales the fixed size by the parent's zoom itself. The zoomed getter would
  // scale it once more as soon as the child holds that zoom from an earlier pass.
  const SIZE fixed = {m_nFixedWidth, m_nFixedHeight};
  return CalcFloatRect(m_rcFloat, zoom.cx, zoom.cy, m_pParent->GetWorkRect(), m_pParent->GetFloatMargin(),
                       fixed);
}

bool CControlUI::UpdateFloatControlRect() {
  if (!m_pParent) return false;
  RECT rc = {};
  if (m_bRelativePos) {
    // A relative placement that can't be worked out collapses the control to an empty rectangle
    // instead of leaving it at its old place.
    if (!CalcFloatControlRelativeRect(rc)) rc = RECT();
  } else {
    rc = CalcFloatControlRect();
    // These resets must come after CalcFloatControlRect, which still reads the fixed size for this
    // placement.
    if (m_rcFloat.right < 0) m_nFixedWidth = 0;
    if (m_rcFloat.bottom < 0) m_nFixedHeight = 0;
  }
  // SetRect takes the zoom and style by non-const reference, so local copies are needed. Storing
  // them here passes the parent's zoom on to this control.
  SIZE zoom = m_pParent->GetControlZoom();
  UINT style = m_pParent->GetControlZoomStyle();
  SetRect(rc, zoom, style);
  return true;
}

// Starts over with empty data; whatever was set before is freed first.
void CControlUI::InitRelativeData() {
  ReleaseRelativeData();
  m_pRelativeData = new tagRELATIVEDATA();
}

// Frees the five name buffers, which the structure owns, but not the controls found for them,
// which it only points to.
void CControlUI::ReleaseRelativeData() {
  if (!m_pRelativeData) return;
  wchar_t** names[] = {&m_pRelativeData->parentName, &m_pRelativeData->leftName, &m_pRelativeData->topName,
                       &m_pRelativeData->rightName, &m_pRelativeData->bottomName};
  for (wchar_t** name : names) ReleaseBuffer(name);
  delete m_pRelativeData;
  m_pRelativeData = nullptr;
}

namespace {

// Creates the data on first use, so the setters work in any order and without a call to
// InitRelativeData.
tagRELATIVEDATA& Data(tagRELATIVEDATA*& data) {
  if (!data) data = new tagRELATIVEDATA();
  return *data;
}

// A new reference name drops the control found for the old one.
void SetSideName(tagRELATIVEDATA& data, wchar_t* tagRELATIVEDATA::*name,
                 CControlUI* tagRELATIVEDATA::*control, const wchar_t* text) {
  CKivBaseClass::SetTextBuffer(&(data.*name), text);
  data.*control = nullptr;
}

}  // namespace

void CControlUI::SetRelativeFindType(BYTE type) { Data(m_pRelativeData).findType = type; }
// Reading doesn't create the data; without it the answer is 0, the search through the parent.
BYTE CControlUI::GetRelativeFindType() const { return m_pRelativeData ? m_pRelativeData->findType : 0; }
void CControlUI::SetRelativeParentName(const wchar_t* name) {
  SetTextBuffer(&Data(m_pRelativeData).parentName, name);
}

void CControlUI::SetRelativeLeftName(const wchar_t* name) {
  SetSideName(Data(m_pRelativeData), &tagRELATIVEDATA::leftName, &tagRELATIVEDATA::left, name);
}

void CControlUI::SetRelativeTopName(const wchar_t* name) {
  SetSideName(Data(m_pRelativeData), &tagRELATIVEDATA::topName, &tagRELATIVEDATA::top, name);
}

void CControlUI::SetRelativeRightName(const wchar_t* name) {
  SetSideName(Data(m_pRelativeData), &tagRELATIVEDATA::rightName, &tagRELATIVEDATA::right, name);
}

void CControlUI::SetRelativeBottomName(const wchar_t* name) {
  SetSideName(Data(m_pRelativeData), &tagRELATIVEDATA::bottomName, &tagRELATIVEDATA::bottom, name);
}

void CControlUI::SetRelativeLeftType(BYTE type) { Data(m_pRelativeData).leftType = type; }
void CControlUI::SetRelativeTopType(BYTE type) { Data(m_pRelativeData).topType = type; }
void CControlUI::SetRelativeRightType(BYTE type) { Data(m_pRelativeData).rightType = type; }
void CControlUI::SetRelativeBottomType(BYTE type) { Data(m_pRelativeData).bottomType = type; }

// Reads the relative data and the manager without checking them, so it must be called only after
// CalcFloatControlRelativeRect has verified both.
CControlUI* CControlUI::FindRelativeControl(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return nullptr;
  switch (m_pRelativeData->findType) {
    case 0:
      return m_pParent ? m_pParent->GetControlByName(name) : nullptr;
    case 1: {
      if (CPanelUI* panel = GetParent(m_pRelativeData->parentName)) {
        // With no panel name given, or no such panel found, the search falls through to the whole
        // tree from the root control.
        if (!IsBufferEmpty(m_pRelativeData->parentName)) return panel->GetControlByName(name);
      }
      CControlUI* root = m_pManager->GetRootControl();
      return root ? root->FindControl(CPaintManager::__FindControlFromName, const_cast<wchar_t*>(name), 0)
                  : nullptr;
    }
    case 2:
      return m_pManager->GetRootControl() ? m_pManager->FindControlFromNameHash(name) : nullptr;
    default:
      return nullptr;
  }
}

// Finds the reference control for each side, turns it into an edge position and lets
// CalcRelativeEdges combine opposite sides with the fixed size. Found controls are kept for later
// passes, while a side that wasn't found is searched again next time.
bool CControlUI::CalcFloatControlRelativeRect(RECT& rect) {
  if (!m_pRelativeData || !m_pManager) return false;
  tagRELATIVEDATA& d = *m_pRelativeData;
  // Each side reuses an earlier side's control when it names the same one.
  if (!d.left) d.left = FindRelativeControl(d.leftName);
  // The sides must be resolved in the order left, top, right, bottom, because each comparison
  // relies on the earlier results.
  if (!d.top) d.top = IsTextEqual(d.topName, d.leftName) ? d.left : FindRelativeControl(d.topName);
  if (!d.right) {
    d.right = IsTextEqual(d.rightName, d.leftName)  ? d.left
              : IsTextEqual(d.rightName, d.topName) ? d.top
                                                    : FindRelativeControl(d.rightName);
  }
  if (!d.bottom) {
    d.bottom = IsTextEqual(d.bottomName, d.leftName)    ? d.left
               : IsTextEqual(d.bottomName, d.topName)   ? d.top
               : IsTextEqual(d.bottomName, d.rightName) ? d.right
                                                        : FindRelativeControl(d.bottomName);
  }
  RECT rc = {};
  const int leftEdge = d.left ? RectEdge(d.left->GetRect(), d.leftType) : 0;
  const int rightEdge = d.right ? RectEdge(d.right->GetRect(), d.rightType) : 0;
  const int topEdge = d.top ? RectEdge(d.top->GetRect(), d.topType) : 0;
  const int bottomEdge = d.bottom ? RectEdge(d.bottom->GetRect(), d.bottomType) : 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  // Each axis is solved on its own, and a failure on either leaves rect untouched. A side without
  // a control passes edge 0 together with a false flag, so that 0 isn't taken for a real position.
  if (!CalcRelativeEdges(d.left != nullptr, leftEdge, d.right != nullptr, rightEdge, GetFixedWidth(), left,
                         right) ||
      !CalcRelativeEdges(d.top != nullptr, topEdge, d.bottom != nullptr, bottomEdge, GetFixedHeight(), top,
                         bottom))
    return false;
  rc = {left, top, right, bottom};
  rect = rc;
  return true;
}

// Returns the step since the previous mouse position, not since the start of the drag. With
// horizontal movement only, going from (10, 10) to (15, 12) yields (5, 0).
POINT CControlUI::GetFloatMovingOffset(POINT point) {
  POINT offset = {point.x - m_ptDrag.x, point.y - m_ptDrag.y};
  switch (m_byFloatMoveType) {
    case UIFLOATMOVE_BOTH:
      break;
    case UIFLOATMOVE_HORIZONTAL:
      offset.y = 0;
      break;
    case UIFLOATMOVE_VERTICAL:
      offset.x = 0;
      break;
    default:
      offset = POINT();
      break;
  }
  // Remembered before any limit is applied, so the next step is measured from the mouse position
  // and not from where the control stopped.
  m_ptDrag = point;
  if ((offset.x == 0 && offset.y == 0) || m_byFloatRectType == UIFLOATRECT_EVERYWHERE || !m_pParent)
    return offset;
  if (m_byFloatRectType == UIFLOATRECT_VISIBLE)
    return LimitFloatMoveOffset(m_rcItem, offset, m_pParent->GetFloatClientRect());
  if (m_byFloatRectType == UIFLOATRECT_CUSTOM) {
    const RECT& custom = m_rcFloatCustomMove;
    // A custom area that is empty or inverted is ignored, and the movement then stays unlimited.
    const bool wellFormed =
        (custom.left || custom.right) && custom.right > custom.left && custom.bottom > custom.top;
    if (!wellFormed) return offset;
    RECT limit = custom;
    const RECT parent = m_pParent->GetRect();
    ::OffsetRect(&limit, parent.left, parent.top);
    return LimitFloatMoveOffset(m_rcItem, offset, limit);
  }
  return offset;
}

bool CControlUI::MoveFloatControl(int dx, int dy) {
  UpdatePos(dx, dy);
  if (!m_pParent) return true;
  const RECT area = m_pParent->GetFloatClientRect();
  // Writes the new place back relative to the parent's float area, so the next layout keeps it: an
  // item at 140 in an area starting at 100 stores 40.
  m_rcFloat.left = m_rcItem.left - area.left;
  m_rcFloat.top = m_rcItem.top - area.top;
  // Here right and bottom hold a size, not an edge. A value below 1 is replaced by the current
  // size, but only on an axis that moved, so the control keeps its extent after the drag.
  if (dx != 0 && m_rcFloat.right < 1) m_rcFloat.right = GetWidth();
  if (dy != 0 && m_rcFloat.bottom < 1) m_rcFloat.bottom = GetHeight();
  return true;
}

// One drag step: the mouse position becomes a limited offset, which then moves both the rectangle
// and the stored float position.
bool CControlUI::OnFloatControlMoving(POINT point) {
  const POINT offset = GetFloatMovingOffset(point);
  return MoveFloatControl(offset.x, offset.y);
}

}  // namespace KivLib
