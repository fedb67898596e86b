/*
 * Hosts the Shockwave Flash ActiveX object as a control and draws its movie with transparency over
 * the control's own background. DoInit fixes the class id and creates the object unless creation
 * is delayed. The created notification then loads the movie stored from the url attribute, so the
 * url must be set before that point to be picked up there. Painting has the object draw into the
 * offscreen bitmap and blends that onto the window with the control's alpha.
 */
#include "kivlib/edit/FlashUI.h"

#include <algorithm>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

const IID IID_IShockwaveFlash = {
    0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID CLSID_ShockwaveFlash = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

constexpr wchar_t kFlashClsid[] = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// Limits the value before narrowing it to a byte: 300 becomes 255, where a bare cast would wrap it
// to 44.
BYTE ClampedByte(const wchar_t* text, unsigned int fallback) {
  return BYTE(std::min(CKivString::GetUintValue(text, fallback), 255u));
}

}  // namespace

CFlashUI::CFlashUI() : m_byAlpha(255), m_pstrMovie(nullptr) { m_byRefreshRate = 40; }

CFlashUI::~CFlashUI() { ReleaseBuffer(&m_pstrMovie); }

const wchar_t* CFlashUI::GetClass(int level) const {
  return level == 0 ? L"Flash" : CActiveXUI::GetClass(level - 1);
}

LPVOID CFlashUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Flash") == 0) return this;
  return CActiveXUI::GetInterface(name);
}

bool CFlashUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The empty clsid row swallows that attribute, so markup cannot replace the fixed class id.
  static const tagATTRIBUTEROW<CFlashUI> kRows[] = {
      {L"clsid", [](CFlashUI&, const wchar_t*) {}},
      {L"url", [](CFlashUI& f, const wchar_t* v) { f.SetFlashURL(v); }},
      {L"alpha", [](CFlashUI& f, const wchar_t* v) { f.SetAlpha(ClampedByte(v, 255)); }},
      {L"refresh", [](CFlashUI& f, const wchar_t* v) { f.SetRefreshRate(ClampedByte(v, 0)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CActiveXUI::SetAttribute(name, value);
}

// The argument is ignored: whatever id is passed, the Flash one is stored.
bool CFlashUI::SaveCLSID(const wchar_t*) { return CActiveXUI::SaveCLSID(kFlashClsid); }

void CFlashUI::DoInit() {
  SaveCLSID(nullptr);
  if (!m_bCreated && !m_bDelayCreate) DoCreateControl(m_clsidRequested);
  // Marked now rather than after this call, so that the repaint timer starts here.
  m_bInited = true;
  if (m_byRefreshRate != 0) SetRefreshRate(m_byRefreshRate);
}

// Gives null on failure. A returned pointer carries a reference that the caller must release.
IUnknown* CFlashUI::GetFlashControl() {
  IUnknown* control = nullptr;
  return SUCCEEDED(GetControl(IID_IUnknown, reinterpret_cast<LPVOID*>(&control))) ? control : nullptr;
}

bool CFlashUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_ACTIVEXCREATED || IsBufferEmpty(m_pstrMovie))
    return CControlUI::DoNotify(notify);
  // Asked for by its own id: an object whose IUnknown is some other interface is left alone.
  IShockwaveFlash* flash = nullptr;
  // Returning true without loading anything still ends the notification here.
  if (FAILED(GetControl(IID_IShockwaveFlash, reinterpret_cast<LPVOID*>(&flash))) || !flash) return true;
  const CKivString path =
      m_pResourceManager ? m_pResourceManager->GetResourceFilePath(m_pstrMovie) : CKivString(m_pstrMovie);
  BSTR mode = ::SysAllocString(L"Transparent");
  // The window mode is set before the movie, so that loading starts in transparent mode. The
  // strings stay the caller's and are freed after each call.
  flash->put_WMode(mode);
  ::SysFreeString(mode);
  BSTR movie = ::SysAllocString(path.GetData());
  flash->put_Movie(movie);
  ::SysFreeString(movie);
  flash->Release();
  return true;
}

void CFlashUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  CRenderClip clip;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, clip, RGN_AND);
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  // The player's transparent mode supplies per-pixel alpha, so the drawing is used as it is.
  if (!m_pOffscreenDC || !m_pOffscreenDC->GetHDC() || IsBufferEmpty(m_pstrMovie)) return;
  // The bitmap is reused between paints, so it is cleared first; otherwise earlier frames would
  // show through the transparent parts.
  m_pOffscreenDC->ClearBitmap();
  const SIZE size = m_pOffscreenDC->GetSize();
  // The object draws at the bitmap's origin; the blend below moves the result to the control's
  // position.
  DrawControlX(m_pOffscreenDC, RECT{0, 0, size.cx, size.cy});
  m_pOffscreenDC->AlphaBlend(dc->GetHDC(), item.left, item.top, size.cx, size.cy, 0, 0, size.cx, size.cy,
                             m_byAlpha);
}

}  // namespace KivLib
