/*
 * Shows a button icon that turns when the mouse enters. CreateAniMemDC loads the image and keeps a
 * rounded copy in m_pAniDC, built on first need and dropped when the image or radius changes.
 * DoEvent advances m_fCurAngle on a timer, and PaintIcon draws the copy turned by that angle, or
 * shaded by state when no turn runs. Without a usable rotation image the icon handling falls back
 * to that of the plain button.
 */
#include "kivlib/basic/AniButtonUI.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "pixel/core/RoundCornerGdi.h"
#include "pixel/core/TransformGdi.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

constexpr float kDefaultTotalAngle = 180.0f;
constexpr float kDefaultStepAngle = 30.0f;
constexpr int kDefaultStepTime = 40;
constexpr unsigned int kDefaultRoundRadius = 5;
// Radii below this draw square corners.
constexpr unsigned int kMinRoundRadius = 3;
// The shading of the rounded icon at rest.
enum RestShade : int { SHADE_NORMAL = 0, SHADE_PUSHED = 1, SHADE_HOT = 2, SHADE_FOCUSED = 3 };

// A surface of the given size made against the screen.
CMemDC* NewScreenSurface(int width, int height) {
  auto* surface = new (std::nothrow) CMemDC;
  if (!surface) return nullptr;
  HDC screen = ::GetDC(nullptr);
  // The screen DC serves only as the model for the surface and is released at once. Success is
  // judged by whether pixel bits exist, so callers need only test for null.
  surface->Create(screen, UINT(width), UINT(height));
  ::ReleaseDC(nullptr, screen);
  if (surface->GetBits()) return surface;
  delete surface;
  return nullptr;
}

}  // namespace

// The type starts as none, so the icon does not turn until an animation type is set, although the
// angles and step time already have values.
CAniButtonUI::CAniButtonUI()
    : m_pstrRotationImage(nullptr),
      m_pAniDC(nullptr),
      m_nAniType(UIANIBUTTON_NONE),
      m_bAnimating(false),
      m_fCurAngle(0.0f),
      m_fTotalAngle(kDefaultTotalAngle),
      m_fStepAngle(kDefaultStepAngle),
      m_nStepTime(kDefaultStepTime),
      m_uRoundRadius(kDefaultRoundRadius) {}

CAniButtonUI::~CAniButtonUI() {
  DeleteAniMemDC();
  ReleaseBuffer(&m_pstrRotationImage);
}

const wchar_t* CAniButtonUI::GetClass(int level) const {
  return level == 0 ? L"AniButton" : level > 0 ? CButtonUI::GetClass(level - 1) : nullptr;
}

LPVOID CAniButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"AniButton") == 0) return this;
  return CButtonUI::GetInterface(name);
}

void CAniButtonUI::DeleteAniMemDC() {
  delete m_pAniDC;
  m_pAniDC = nullptr;
}

// Radii 0, 1 and 2 give 0, while 5 stays 5.
int CAniButtonUI::RoundRadius() const { return m_uRoundRadius < kMinRoundRadius ? 0 : int(m_uRoundRadius); }

void CAniButtonUI::SetRotationBitmap(const wchar_t* name) {
  SetTextBuffer(&m_pstrRotationImage, name);
  DeleteAniMemDC();
}

void CAniButtonUI::SetImageRoundRadius(unsigned int radius) {
  m_uRoundRadius = radius;
  DeleteAniMemDC();
}

bool CAniButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // These rows come before the button's own attributes, so "image" sets the rotation image here.
  // The image and radius rows go through setters because the cached surface has to be dropped with
  // them.
  static const tagATTRIBUTEROW<CAniButtonUI> kRows[] = {
      {L"image", [](CAniButtonUI& c, const wchar_t* v) { c.SetRotationBitmap(v); }},
      {L"anitype", [](CAniButtonUI& c, const wchar_t* v) { c.m_nAniType = CKivString::GetIntValue(v); }},
      {L"totalangle",
       [](CAniButtonUI& c, const wchar_t* v) { c.m_fTotalAngle = CKivString::GetFloatValue(v); }},
      {L"stepangle",
       [](CAniButtonUI& c, const wchar_t* v) { c.m_fStepAngle = CKivString::GetFloatValue(v); }},
      {L"steptime", [](CAniButtonUI& c, const wchar_t* v) { c.m_nStepTime = CKivString::GetIntValue(v); }},
      {L"roundradius",
       [](CAniButtonUI& c, const wchar_t* v) { c.SetImageRoundRadius(CKivString::GetUintValue(v, 0, 10)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CButtonUI::SetAttribute(name, value);
}

void CAniButtonUI::DoEvent(tagUIEVENT& event) {
  // The range test relies on the mouse event codes lying between these two constants. With the
  // mouse disabled such events go to the parent.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  if (event.type == UIEVENT_MOUSEENTER) {
    if (!IsEnabled()) return;
    // Entering again during a turn starts it over from angle 0. The event does not reach
    // CButtonUI, so the hot bit, the repaint and the notification are handled here.
    if (m_nAniType != UIANIBUTTON_NONE) {
      m_bAnimating = true;
      m_fCurAngle = 0.0f;
      SetTimer(UITIMER_ANIBUTTONTURN, UINT(m_nStepTime));
    }
    m_uStatus |= UISTATE_HOT;
    Invalidate();
    if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEENTER, 0, 0);
    return;
  }
  // The timer id is shared with the button's hover fade, so m_bAnimating decides whose tick it is;
  // outside a turn the tick goes on to CButtonUI.
  if (event.type == UIEVENT_TIMER && event.wParam == UITIMER_ANIBUTTONTURN && m_bAnimating) {
    // A leave does not stop a turn: it runs to its total angle.
    if (m_fCurAngle >= m_fTotalAngle) {
      KillTimer(UITIMER_ANIBUTTONTURN);
      m_fCurAngle = 0.0f;
      m_bAnimating = false;
    } else {
      // With a total of 180 and a step of 30, six ticks bring the angle to 180 and the seventh
      // ends the turn and resets it to 0. At 40 ms a step that is about 280 ms.
      m_fCurAngle += m_fStepAngle;
    }
    Invalidate();
    return;
  }
  CButtonUI::DoEvent(event);
}

bool CAniButtonUI::CreateAniMemDC() {
  if (IsBufferEmpty(m_pstrRotationImage) || !m_pResourceManager) return false;
  DeleteAniMemDC();
  // A resource image belongs to the manager and is only read here. Its pixels are loaded first if
  // they are not there yet.
  if (m_pstrRotationImage[0] == L'@') {
    CKivBitmap* image = m_pResourceManager->GetImage(m_pstrRotationImage, true);
    if (!image || (!image->GetBits() && !image->LoadBitmapFromResource(m_pResourceManager))) return false;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    m_pAniDC = NewScreenSurface(width, height);
    if (!m_pAniDC) return false;
    RoundCornerHBitmapToDC(m_pAniDC->GetHDC(), RECT{0, 0, width, height}, image->GetHBITMAP(), width, height,
                           RoundRadius());
    return true;
  }
  // A file image is needed just long enough to be copied onto the surface, so the smart pointer
  // frees it on every way out.
  std::unique_ptr<CKivBitmap> image(new (std::nothrow) CKivBitmap);
  if (!image) return false;
  image->SetBitmap(m_pstrRotationImage, m_pstrRotationImage, BMPRESOURCE_FOLDER, true, 255, 0, 0);
  image->SetPaintAttribute(image->GetPaintData(), L"painttype", L"xycenter");
  if (!image->LoadBitmapFromResource(m_pResourceManager) || !image->GetBits()) return false;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  m_pAniDC = NewScreenSurface(width, height);
  if (!m_pAniDC) return false;
  // The copy is made in the normal shade because PaintIcon adds the state shade when drawing.
  RoundCornerBitmapToDC(m_pAniDC->GetHDC(), RECT{0, 0, width, height}, image->GetXBITMAP(), RoundRadius(),
                        SHADE_NORMAL);
  return true;
}

bool CAniButtonUI::IsHasIcon() const {
  // Asking for an icon may load the image, which is why the const is cast away. After a failure
  // m_pAniDC stays null, so the next call tries again.
  if (m_pAniDC || const_cast<CAniButtonUI*>(this)->CreateAniMemDC()) return true;
  return CButtonUI::IsHasIcon();
}

void CAniButtonUI::PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  if (!m_pAniDC && !CreateAniMemDC()) {
    CButtonUI::PaintIcon(dc, rect, alpha);
    return;
  }
  const SIZE area = RefreshIconSize();
  RECT icon = rect;
  // Beside text the icon gets only its own strip: with text on the right and an area 30 wide, a
  // rectangle from 0 to 100 is cut to 0 to 30. Padding is taken off afterwards.
  if (!IsBufferEmpty(m_pstrText)) {
    if (m_byTextModel == UITEXT_RIGHT) icon.right = icon.left + area.cx;
    if (m_byTextModel == UITEXT_BOTTOM) icon.bottom = icon.top + area.cy;
    if (m_byTextModel == UITEXT_LEFT) icon.left = icon.right - area.cx;
  }
  icon = ShrinkRect(icon, m_rcIconPadding);
  HDC hdc = dc->GetHDC();
  const int width = int(m_pAniDC->GetWidth());
  const int height = int(m_pAniDC->GetHeight());
  // The disabled look comes before a running turn. The copy is cut to the icon rectangle, not
  // scaled.
  if (IsStatus(UISTATE_DISABLED)) {
    m_pAniDC->GrayBlt(hdc, icon.left, icon.top, std::min(width, int(icon.right - icon.left)),
                      std::min(height, int(icon.bottom - icon.top)), 0, 0);
    return;
  }
  if (m_bAnimating) {
    // The turn is about the centre of the surface, and the type lets one of the three angles
    // through. A type outside the known ones leaves all three at 0.
    const double angle = m_fCurAngle;
    Rotate3DBitmapToDC(hdc, icon, m_pAniDC->GetXBITMAP(), width * 0.5, height * 0.5,
                       m_nAniType == UIANIBUTTON_TILTX ? angle : 0.0,
                       m_nAniType == UIANIBUTTON_TILTY ? angle : 0.0,
                       m_nAniType == UIANIBUTTON_INPLANE ? angle : 0.0);
    return;
  }
  // When several state bits are set, pushed wins over hot and hot over focused.
  const int shade = IsStatus(UISTATE_PUSHED)    ? SHADE_PUSHED
                    : IsStatus(UISTATE_HOT)     ? SHADE_HOT
                    : IsStatus(UISTATE_FOCUSED) ? SHADE_FOCUSED
                                                : SHADE_NORMAL;
  RoundCornerBitmapToDC(hdc, icon, m_pAniDC->GetXBITMAP(), RoundRadius(), shade);
}

}  // namespace KivLib
