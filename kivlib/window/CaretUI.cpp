/*
 * Keeps the state of a self-drawn caret: its size, place, colour, owner control and blink flags,
 * and optionally a bitmap stretched from a named image. CreateCaret sets the size, ShowCaret then
 * binds the caret to a control and starts that control's blink timer, and HideCaret stops it.
 * Painting reads this state and records its time through the replaceable clock, which all carets
 * share.
 */
#include "kivlib/window/CaretUI.h"

#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

CCaretUI::TICKFUNC g_pfnTick = ::GetTickCount;

// The caret image, fetched through the resource manager and loaded when it has no pixels yet.
CKivBitmap* LoadedImage(CResourceManager* resources, const wchar_t* name) {
  // The bitmap stays with the resource manager: callers only read its handle and size and never
  // delete it.
  CKivBitmap* image = resources ? resources->AddImage(name) : nullptr;
  if (!image) return nullptr;
  if (!image->GetBits() && !image->LoadBitmapFromResource(resources)) return nullptr;
  return image;
}

}  // namespace

void CCaretUI::SetTickFunction(TICKFUNC function) { g_pfnTick = function ? function : ::GetTickCount; }

DWORD CCaretUI::Now() { return g_pfnTick(); }

CCaretUI::CCaretUI(CPaintManager* paintManager, CResourceManager* resourceManager)
    : m_bShown(false),
      m_bVisible(false),
      m_bPaintedState(false),
      m_dwLastPaintTime(0),
      m_uBlinkTime(0),
      m_nWidth(0),
      m_nHeight(0),
      m_rcClip(),
      m_nX(0),
      m_nY(-1),
      m_dwColor(0xFF000000),
      m_hImage(nullptr),
      m_pstrImageName(nullptr),
      m_pOwner(nullptr),
      m_pManager(paintManager),
      m_pResourceManager(resourceManager) {}

CCaretUI::~CCaretUI() {
  CKivBaseClass::ReleaseBuffer(&m_pstrImageName);
  if (m_hImage) ::DeleteObject(m_hImage);
}

// Zero means not read yet. The system's blink time is taken once and then kept, so a later change
// of the system setting does not reach this caret.
void CCaretUI::TakeBlinkTime() {
  if (m_uBlinkTime == 0) m_uBlinkTime = ::GetCaretBlinkTime();
}

bool CCaretUI::CreateCaret(const wchar_t* imageName, int width, int height) {
  if (CKivBaseClass::IsBufferEmpty(imageName)) {
    m_nWidth = width;
    m_nHeight = height;
    TakeBlinkTime();
    return true;
  }
  if (!m_pManager) return false;
  if (CKivBaseClass::IsTextEqual(imageName, m_pstrImageName) && width == m_nWidth && height == m_nHeight)
    return true;
  // Fetched before the old bitmap is deleted, so a failed load leaves the present image, name and
  // size in place.
  CKivBitmap* image = LoadedImage(m_pResourceManager, imageName);
  if (!image) return false;
  if (m_hImage) ::DeleteObject(m_hImage);
  m_hImage = CreateCaretBitmap(width, height, image->GetHBITMAP(), image->GetWidth(), image->GetHeight());
  if (!m_hImage) return false;
  if (!CKivBaseClass::IsTextEqual(imageName, m_pstrImageName))
    CKivBaseClass::SetTextBuffer(&m_pstrImageName, imageName);
  m_nWidth = width;
  m_nHeight = height;
  TakeBlinkTime();
  return true;
}

void CCaretUI::SetCaretHeight(int height) {
  if (!m_hImage) {
    m_nHeight = height;
    return;
  }
  if (height == m_nHeight) return;
  m_nHeight = height;
  CKivBitmap* image = LoadedImage(m_pResourceManager, m_pstrImageName);
  if (!image) return;
  ::DeleteObject(m_hImage);
  m_hImage = CreateCaretBitmap(m_nWidth, height, image->GetHBITMAP(), image->GetWidth(), image->GetHeight());
}

bool CCaretUI::ShowCaret(CControlUI* control) {
  if (!m_pManager || !control) return false;
  // A caret already showing for this control keeps its running timer, so repeated calls do not
  // restart the blink.
  if (m_pOwner == control && m_bShown && m_bVisible) return true;
  m_bShown = true;
  m_bVisible = true;
  m_pOwner = control;
  TakeBlinkTime();
  m_pManager->SetTimer(control, UICARET_TIMERID, m_uBlinkTime);
  return true;
}

// The owner is kept, and with the shown flag cleared the next ShowCaret for the same control gets
// past its early return and sets the timer again.
void CCaretUI::HideCaret() {
  m_bShown = false;
  m_bVisible = false;
  if (m_pManager && m_pOwner) m_pManager->KillTimer(m_pOwner, UICARET_TIMERID, false);
}

// A control that no longer owns the caret changes nothing here, so its going away cannot hide a
// caret that has moved on.
void CCaretUI::ForgetOwner(CControlUI* control) {
  if (!control || control != m_pOwner) return;
  m_pOwner = nullptr;
  m_bShown = false;
  m_bVisible = false;
}

// The caller owns the returned bitmap and must delete it; null comes back for an empty size or a
// failed creation.
HBITMAP CCaretUI::CreateCaretBitmap(int width, int height, HBITMAP source, int sourceWidth,
                                    int sourceHeight) {
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Pixels of 4 bytes need no row padding: a 2 x 16 caret takes 128 bytes.
  info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
  void* bits = nullptr;
  const HDC screen = ::GetDC(nullptr);
  const HBITMAP section = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section) {
    const HDC target = ::CreateCompatibleDC(screen);
    const HDC from = ::CreateCompatibleDC(screen);
    {
      // The inner block ends both selections before the DCs are deleted, so the returned bitmap is
      // selected nowhere.
      CGdiSelection intoTarget(target, section);
      CGdiSelection intoFrom(from, source);
      ::StretchBlt(target, 0, 0, width, height, from, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    }
    ::DeleteDC(from);
    ::DeleteDC(target);
  }
  ::ReleaseDC(nullptr, screen);
  return section;
}

}  // namespace KivLib
