/*
 * Runs the colour picker as a dialog that owns itself and samples colours from the screen.
 * Start-up prepares the lum bar and the spectrum, then the shared parts. Notifications are sorted
 * next: the custom colour expander and the pick button are handled here, and the rest goes to the
 * shared picker code and then the base dialog. A screen pick spans several notifications and keeps
 * one memory DC between them, made on the first captured move and dropped on mouse up.
 */
#include "kivlib/basic/ColorPickerDialog.h"

#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/basic/SliderUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

constexpr const wchar_t* kPickButton = L"BTN_COLOR_PICKER";
constexpr const wchar_t* kExpandCustom = L"expand_customcolor";
constexpr int kPickBlock = 10;

// The screen's DC for one pick, released on every way out.
class CScreenDC {
 public:
  CScreenDC() : m_hDC(::GetDC(nullptr)) {}
  ~CScreenDC() {
    if (m_hDC) ::ReleaseDC(nullptr, m_hDC);
  }
  // A copy would release the same DC a second time, so copying is ruled out.
  CScreenDC(const CScreenDC&) = delete;
  CScreenDC& operator=(const CScreenDC&) = delete;
  HDC Get() const { return m_hDC; }

 private:
  HDC m_hDC;
};

// Notifications of the pick button that the shared parts handle like any other sender's.
bool IsSharedCode(UINT code) {
  return code == UINOTIFY_CLICK || code == UINOTIFY_SELECTCHANGED || code == UINOTIFY_VALUECHANGED ||
         code == UINOTIFY_TEXTCHANGED || code == UINOTIFY_KILLFOCUS;
}

}  // namespace

CColorPickerDialog::CColorPickerDialog(const wchar_t* layoutFile, const wchar_t* templateName,
                                       CControlUI* owner)
    : CColorPickerCore<CKivDialog>(layoutFile, templateName, owner),
      m_pPickButton(nullptr),
      m_pPickDC(nullptr) {}

// Covers a dialog that goes away in the middle of a pick, before OnColorPickerStop has run; with
// no pick under way the pointer is null and the delete does nothing.
CColorPickerDialog::~CColorPickerDialog() { delete m_pPickDC; }

const wchar_t* CColorPickerDialog::GetWindowClass() const { return L"ColorPickerDialog"; }

void CColorPickerDialog::OnFinalMessage(HWND hwnd) {
  CColorPickerCore<CKivDialog>::OnFinalMessage(hwnd);
  // Must stay the last statement, since no member may be touched afterwards.
  delete this;
}

bool CColorPickerDialog::DoInitDialog() {
  CenterWindow(false);
  InitColorLumBar();
  InitColorSpectrum();
  InitPickerParts();
  m_pPickButton = FindPart(kPickButton);
  return true;
}

LRESULT CColorPickerDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    // The flag is not read back: the move goes on to the base class after the cursor has been
    // clamped.
    BOOL handled = FALSE;
    OnMouseMove(message, wParam, lParam, handled);
  }
  return CColorPickerCore<CKivDialog>::HandleMessage(message, wParam, lParam);
}

LRESULT CColorPickerDialog::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
  ClampDragCursor();
  handled = FALSE;
  return 0;
}

bool CColorPickerDialog::HandleNotify(tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  if (sender && notify.code == UINOTIFY_SELECTCHANGED && notify.wParam == 1 &&
      sender->IsName(kExpandCustom)) {
    InitColorLumBar();
    InitColorSpectrum();
    // A colour of 0 counts as no selection, so no custom button is looked up for it.
    const DWORD color = GetCurSelColor();
    if (color != 0) OnColorItemSelected(GetCustomColorButton(color));
    return true;
  }
  // Shared codes from the pick button fall through to HandlePickerNotify below; its other codes
  // end in this block.
  if (sender && sender->IsName(kPickButton) && !IsSharedCode(notify.code)) {
    if (notify.code == UINOTIFY_MOUSEUP) return OnColorPickerStop();
    if (notify.code == UINOTIFY_MOUSEMOVE && sender->IsStatus(UISTATE_CAPTURED))
      return OnUpdateMousePickerColor();
    return false;
  }
  // The return value of HandlePickerNotify says whether it took the notification, while result
  // carries the answer to pass on.
  bool result = false;
  if (HandlePickerNotify(notify, result)) return result;
  return CColorPickerCore<CKivDialog>::HandleNotify(notify);
}

bool CColorPickerDialog::OnColorSelOK() {
  return ReturnColorToOwner(GetViewColor(), GetSelectedColorIndex());
}

void CColorPickerDialog::UpdateColorSelectorPos() {
  if (!m_pSelector || !m_pSpectrum) return;
  const SIZE size = m_pSelector->GetFixedSize();
  const RECT spectrum = m_pSpectrum->GetRect();
  // With the spectrum's left at 100, a point x of 50 and a selector 10 wide, the corner is at 145;
  // a parent starting at 20 makes it 125.
  POINT corner = {spectrum.left + m_ptCurrent.x - size.cx / 2, spectrum.top + m_ptCurrent.y - size.cy / 2};
  if (CControlUI* parent = m_pSpectrum->GetParent()) {
    const RECT outer = parent->GetRect();
    corner.x -= outer.left;
    corner.y -= outer.top;
  }
  // A float rectangle's right and bottom are its width and height.
  m_pSelector->SetFloatRect(RECT{corner.x, corner.y, size.cx, size.cy});
  m_pSelector->UpdateFloatControlRect();
}

int CColorPickerDialog::GetLumBarRows() const {
  const int height = m_pLumBar ? m_pLumBar->GetFixedHeight() : 0;
  return height > 0 && height < UICOLORSPECTRUM_SIZE ? height : UICOLORSPECTRUM_SIZE;
}

bool CColorPickerDialog::OnUpdateMousePickerColor() {
  DWORD color = 0;
  {
    // The inner block gives the screen DC back before OnColorChanged runs.
    CScreenDC screen;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    if (!m_pPickDC) {
      m_pPickDC = new CMemDC;
      m_pPickDC->Create(screen.Get(), kPickBlock, kPickBlock);
    }
    if (screen.Get() && m_pPickDC->GetHDC() &&
        ::BitBlt(m_pPickDC->GetHDC(), 0, 0, kPickBlock, kPickBlock, screen.Get(), cursor.x, cursor.y,
                 SRCCOPY | CAPTUREBLT)) {
      ::GdiFlush();
      // The pixels are read straight from memory, so the GDI batch has to be flushed first.
      if (const BYTE* bits = m_pPickDC->GetBits()) color = *reinterpret_cast<const DWORD*>(bits);
    }
  }
  // A zero alpha byte is made opaque: 0x00336699 becomes 0xFF336699.
  if (color <= 0x00FFFFFF) color |= 0xFF000000;
  return OnColorChanged(color);
}

bool CColorPickerDialog::OnColorPickerStop() {
  delete m_pPickDC;
  m_pPickDC = nullptr;
  return true;
}

}  // namespace KivLib
