/*
 * Plays a GIF through a player object, or steps through the paint entries of a resource image,
 * inside one control. SetAniFile settles the name, CreateAniImage loads what it stands for, and
 * StartAni arms one of two timers. Each tick reaches OnAniPaintFrame, which counts loops, and the
 * repaint that follows draws the picture. For resource frames the paint itself moves
 * m_uFrameIndex, so tick and paint depend on each other. m_bWindowAniTimer must hold the same
 * value when a timer is killed as when it was set.
 */
#include "kivlib/basic/AniBoxUI.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "kivlib/window/WaitCursor.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

constexpr UINT kDefaultDelay = 150;
constexpr UINT kMinDelay = 40;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr wchar_t kGifExtension[] = L".gif";
constexpr wchar_t kWebPrefix[] = L"http://";

// A leading '@' marks a resource image name; other names are treated as file paths. Null counts as
// not a resource.
bool IsResourceName(const wchar_t* name) { return name && name[0] == L'@'; }

// The comparison is case-sensitive, so the caller lowers the name first. The length test keeps the
// start pointer inside the buffer: "a.gif" has 5 characters, the extension 4, and the comparison
// begins at offset 1.
bool EndsWithGif(const CKivString& file) {
  const int length = file.GetLength();
  const int extension = int(::wcslen(kGifExtension));
  return length >= extension && ::wcscmp(file.GetData() + length - extension, kGifExtension) == 0;
}

}  // namespace

CAniBoxUI::CAniBoxUI()
    : m_pstrFile(nullptr),
      m_bAutoStart(false),
      m_bRunning(false),
      m_bWindowAniTimer(true),
      m_bCustomBkColor(false),
      m_dwCustomBkColor(kWhite),
      m_bCustomTrans(false),
      m_dwCustomTransColor(kWhite),
      m_uLoop(0),
      m_uLoopsDone(0),
      m_uFrameIndex(0),
      m_uDelay(kDefaultDelay),
      m_pGifPlayer(nullptr),
      m_pFrameImage(nullptr) {}

// The player is stopped before it is deleted, because its thread may still be playing.
// m_pFrameImage is not deleted: it is borrowed from the resource manager.
CAniBoxUI::~CAniBoxUI() {
  StopAni();
  delete m_pGifPlayer;
  ReleaseBuffer(&m_pstrFile);
}

bool CAniBoxUI::IsClassID(UINT id) const { return id == UICLASSID_ANIBOX; }
UINT CAniBoxUI::GetClassID() const { return UICLASSID_ANIBOX; }

// Level 0 names this class and higher levels walk up the bases, so level 1 asks CControlUI for its
// level 0. A negative level gives null.
const wchar_t* CAniBoxUI::GetClass(int level) const {
  return level == 0 ? L"AniBox" : level > 0 ? CControlUI::GetClass(level - 1) : nullptr;
}

// The result travels as a void pointer, so the cast to the second base must happen here; the
// caller could not adjust the address afterwards. Names not listed give null without asking the
// base class.
LPVOID CAniBoxUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"IAniFrame") == 0) return static_cast<IAniFrameUI*>(this);
  if (::wcscmp(name, L"AniBox") == 0 || ::wcscmp(name, L"Control") == 0) return this;
  return nullptr;
}

bool CAniBoxUI::IsResourceAnimation() const { return !m_pGifPlayer && IsResourceName(m_pstrFile); }

// Without an image the count is 0, which makes any frame index count as past the end in
// OnAniPaintFrame.
int CAniBoxUI::FrameCount() const { return m_pFrameImage ? m_pFrameImage->GetSubPaintDataCount() : 0; }

// ---- visibility ----

void CAniBoxUI::OnVisibilityChanged(bool visible) {
  // Hiding stops a running animation whatever the settings, while showing restarts it only with
  // auto start on. Because StartAni clears the loop count, a box that had finished its loops plays
  // them again when shown.
  if (!visible && m_bRunning)
    StopAni();
  else if (visible && m_bAutoStart && !m_bRunning)
    StartAni();
}

void CAniBoxUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  OnVisibilityChanged(visible);
}

void CAniBoxUI::SetInternalVisible(bool visible) {
  CControlUI::SetInternalVisible(visible);
  OnVisibilityChanged(visible);
}

// ---- settings ----

void CAniBoxUI::SetAniFile(const wchar_t* name) {
  StopAni();
  // Only the borrowed pointer is dropped. The early returns for an unchanged name leave it null,
  // and PaintBitmap then fetches the image again by name.
  m_pFrameImage = nullptr;
  if (IsResourceName(name)) {
    CKivBitmap* image = m_pResourceManager ? m_pResourceManager->GetImage(name, true) : nullptr;
    if (!image) {
      ReleaseBuffer(&m_pstrFile);
      return;
    }
    CKivString file(image->GetFile() ? image->GetFile() : L"");
    // Lowering the name lets EndsWithGif match: "A.GIF" becomes "a.gif". From here on a GIF
    // resource is kept under its file name, so it no longer counts as a resource name.
    file.MakeLower();
    if (EndsWithGif(file)) {
      // A GIF image is played by the GIF player from its file, not as stacked frames.
      if (m_pstrFile && ::_wcsicmp(file.GetData(), m_pstrFile) == 0) return;
      SetTextBuffer(&m_pstrFile, file.GetData());
    } else {
      if (IsTextEqual(name, m_pstrFile)) return;
      SetTextBuffer(&m_pstrFile, name);
    }
  } else {
    if (IsTextEqual(name, m_pstrFile)) return;
    SetTextBuffer(&m_pstrFile, name);
  }
  // Before initialisation the animation is only loaded; DoInit or a later paint has to get it
  // going. After it, a successful load starts at once when auto start is on.
  if (CreateAniImage() && m_bInited && m_bAutoStart) StartAni();
}

void CAniBoxUI::SetAniDelayTime(UINT elapse) {
  // Shorter delays are raised to the minimum: 10 becomes 40, while 150 stays 150.
  m_uDelay = std::max(elapse, kMinDelay);
  // A running timer keeps the period it was set with, so it is stopped and set again. StartAni
  // also zeroes the loop count, so the loops begin afresh.
  if (m_bRunning && m_pManager) {
    StopAni();
    StartAni();
  }
}

void CAniBoxUI::EnableWindowAniTimer(bool enable) {
  if (enable == m_bWindowAniTimer) return;
  // StopAni picks the timer to kill by m_bWindowAniTimer, so it must run before the flag changes;
  // otherwise the old timer would go on ticking.
  const bool restart = m_bRunning && m_pManager;
  if (restart) StopAni();
  m_bWindowAniTimer = enable;
  if (restart) StartAni();
}

// Turning auto start off does not stop an animation that is already running; it only prevents
// later automatic starts.
void CAniBoxUI::EnableAutoStart(bool enable) {
  m_bAutoStart = enable;
  if (m_bInited && enable) StartAni();
}

// The box keeps the colour settings itself because CreateAniImage makes a new player for each
// file. Setters called while there is no player just store their value, and the load hands it over
// later.
void CAniBoxUI::PassColorsToPlayer() {
  if (!m_pGifPlayer) return;
  m_pGifPlayer->m_bFillColor = m_bCustomBkColor;
  m_pGifPlayer->m_dwFillColor = m_dwCustomBkColor;
  m_pGifPlayer->m_bKeyColor = m_bCustomTrans;
  m_pGifPlayer->m_dwKeyColor = m_dwCustomTransColor;
}

void CAniBoxUI::EnableCustomBkColor(bool enable) {
  m_bCustomBkColor = enable;
  PassColorsToPlayer();
}

void CAniBoxUI::SetCustomBkColor(DWORD color) {
  m_dwCustomBkColor = color;
  PassColorsToPlayer();
}

void CAniBoxUI::EnableCustomTrans(bool enable) {
  m_bCustomTrans = enable;
  PassColorsToPlayer();
}

void CAniBoxUI::SetCustomTransColor(DWORD color) {
  m_dwCustomTransColor = color;
  PassColorsToPlayer();
}

bool CAniBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The rows are tried before the base class, so these names are taken here first. The "image" row
  // loads at once, unlike SaveAttribute, which puts that name aside. A loop value of 0 means
  // endless play.
  static const tagATTRIBUTEROW<CAniBoxUI> kRows[] = {
      {L"image", [](CAniBoxUI& c, const wchar_t* v) { c.SetAniFile(v); }},
      {L"loop", [](CAniBoxUI& c, const wchar_t* v) { c.m_uLoop = CKivString::GetUintValue(v, 0, 10); }},
      {L"timertype",
       [](CAniBoxUI& c, const wchar_t* v) { c.EnableWindowAniTimer(CKivString::GetBoolValue(v)); }},
      {L"delaytime", [](CAniBoxUI& c, const wchar_t* v) { c.SetAniDelayTime(CKivString::GetUintValue(v)); }},
      {L"autostart", [](CAniBoxUI& c, const wchar_t* v) { c.EnableAutoStart(CKivString::GetBoolValue(v)); }},
      {L"enablecustombkcolor",
       [](CAniBoxUI& c, const wchar_t* v) { c.EnableCustomBkColor(CKivString::GetBoolValue(v)); }},
      {L"custombkcolor",
       [](CAniBoxUI& c, const wchar_t* v) { c.SetCustomBkColor(CKivString::GetColorValue(v)); }},
      {L"enabletranscolor",
       [](CAniBoxUI& c, const wchar_t* v) { c.EnableCustomTrans(CKivString::GetBoolValue(v)); }},
      {L"transcolor",
       [](CAniBoxUI& c, const wchar_t* v) { c.SetCustomTransColor(CKivString::GetColorValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

bool CAniBoxUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // The file is opened in DoInit, once every other attribute (the timer, the loop, the colours)
  // is in place.
  if (IsTextEqual(name, L"image")) return SaveAttributeToArray(name, value);
  return CControlUI::SaveAttribute(name, value);
}

// ---- the animation ----

bool CAniBoxUI::CreateAniImage() {
  // The old player must have left its thread before it is deleted, hence the stop first. From here
  // until a GIF loads, m_pGifPlayer is null, which is what makes the box treat its name as a
  // possible resource image.
  StopAni();
  delete m_pGifPlayer;
  m_pGifPlayer = nullptr;
  if (IsBufferEmpty(m_pstrFile) || !m_pResourceManager) return false;
  // With resources in a DLL nothing is loaded and the name is dropped, so later calls to StartAni
  // return false.
  if (m_pResourceManager->GetResourceDll()) {
    ReleaseBuffer(&m_pstrFile);
    return false;
  }
  // Files inside a resource ZIP cannot be handed to the player, so a ZIP skin never animates.
  if (m_pResourceManager->GetResourceType() == CResourceManager::RESOURCE_TYPE_ZIP ||
      m_pResourceManager->GetResourceZipHandle())
    return false;
  CWaitCursor wait;
  if (IsResourceName(m_pstrFile)) {
    CKivBitmap* image = m_pResourceManager->GetImage(m_pstrFile, true);
    // The image may be known to the manager without its pixels being loaded, so they are loaded
    // now if absent.
    if (image && (image->GetBits() || image->LoadBitmapFromResource(m_pResourceManager))) {
      m_pFrameImage = image;
      return true;
    }
    ReleaseBuffer(&m_pstrFile);
    return false;
  }
  // A failed allocation gives null instead of throwing and ends in the same failure branch as a
  // file that would not load.
  m_pGifPlayer = new (std::nothrow) CGifPlayer;
  bool loaded = false;
  if (m_pGifPlayer) {
    const CKivString path = m_pResourceManager->GetResourceFilePath(m_pstrFile);
    // Web paths are case-sensitive: only the prefix test ignores case.
    if (::_wcsnicmp(path.GetData(), kWebPrefix, ::wcslen(kWebPrefix)) == 0) {
      BYTE* data = nullptr;
      DWORD size = 0;
      if (m_pResourceManager->LoadFileFromWeb(path.GetData(), data, size)) {
        loaded = m_pGifPlayer->LoadFromBuffer(data, size);
        // A memory buffer carries no file name, so the player is given the box's name by hand.
        if (loaded) SetTextBuffer(&m_pGifPlayer->m_pstrFileName, m_pstrFile);
      }
      // The downloaded bytes belong to this method and go whether or not the player accepted them;
      // delete[] on null does nothing.
      delete[] data;
    } else {
      loaded = m_pGifPlayer->LoadFromFile(path.GetData());
    }
  }
  // Dropping the name along with the player keeps StartAni from starting something that could not
  // be loaded.
  if (!loaded) {
    delete m_pGifPlayer;
    m_pGifPlayer = nullptr;
    ReleaseBuffer(&m_pstrFile);
    return false;
  }
  PassColorsToPlayer();
  return true;
}

bool CAniBoxUI::StartAni() {
  if (!m_pManager || IsBufferEmpty(m_pstrFile)) return false;
  // With a player, its own playing state decides. Without one, the name must be a resource name
  // and the box must not be running yet, so a second call neither sets the timer again nor clears
  // the loop count.
  if (m_pGifPlayer ? m_pGifPlayer->IsPlaying() : !IsResourceName(m_pstrFile) || m_bRunning) return false;
  m_uLoopsDone = 0;
  if (m_bWindowAniTimer)
    m_pManager->SetAniTimer(this, m_uDelay);
  else
    m_pManager->SetTimer(this, UITIMER_ANIBOX, m_uDelay);
  if (m_pGifPlayer) m_pGifPlayer->Start();
  m_bRunning = true;
  return true;
}

void CAniBoxUI::StopAni() {
  // One handshake: the request, then a wait on the signal the thread gives as it leaves its loop.
  if (m_pGifPlayer && m_pGifPlayer->IsPlaying()) m_pGifPlayer->Stop();
  // The timer is killed even if the box was idle. m_uLoopsDone is left as it is, so HasLoopsLeft
  // stays false after the last loop and the paint methods do not start the box again.
  if (m_pManager) {
    if (m_bWindowAniTimer)
      m_pManager->KillAniTimer(this);
    else
      m_pManager->KillTimer(this, UITIMER_ANIBOX, false);
  }
  m_bRunning = false;
}

void CAniBoxUI::OnAniPaintFrame() {
  const bool resourceFrames = IsResourceAnimation();
  // Endless play counts nothing and only wraps the index. With 4 frames the paints draw 0 to 3 and
  // leave the index at 4; the next tick sets it back to 0.
  if (m_uLoop == 0) {
    if (resourceFrames && m_uFrameIndex >= UINT(FrameCount())) m_uFrameIndex = 0;
    return;
  }
  if (m_uLoopsDone >= m_uLoop) {
    StopAni();
    return;
  }
  bool looped = false;
  if (m_pGifPlayer) {
    looped = m_pGifPlayer->IsAtLastFrame();
  } else if (resourceFrames && m_uFrameIndex >= UINT(FrameCount())) {
    looped = true;
    m_uFrameIndex = 0;
  }
  if (!looped) return;
  ++m_uLoopsDone;
  // On the shared timer the box stops in the tick that completes the last loop. On its own timer
  // it stops one tick later, at the test near the top.
  if (m_bWindowAniTimer && m_uLoopsDone >= m_uLoop) StopAni();
}

void CAniBoxUI::DoEvent(tagUIEVENT& event) {
  // Ticks of the box's own timer arrive here. The loop is counted and the index wrapped before the
  // repaint, which then draws a valid frame.
  if (event.type == UIEVENT_TIMER && event.wParam == UITIMER_ANIBOX) {
    OnAniPaintFrame();
    Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

// ---- painting ----

void CAniBoxUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  // m_rcPaint is set as a by-product of the test and later limits what PaintBitmap draws.
  if (!dc || !::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  CRenderClip clip;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, clip, RGN_AND);
  PaintBkColor(dc, rc, flag);
  PaintBkImage(dc, rc, flag);
  if (m_pGifPlayer)
    PaintImage(dc, rc, flag);
  else
    PaintBitmap(dc, rc, flag);
}

void CAniBoxUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT rc = GetRect(origin);
  // This variant paints the background only, without the animation.
  if (!dc || !::IntersectRect(&m_rcPaint, &rc, &paintRect)) return;
  PaintBkColor(dc, rc, flag);
  PaintBkImage(dc, rc, flag);
}

void CAniBoxUI::PaintImage(CMemDC* dc, const RECT& rect, bool) {
  if (!m_pGifPlayer || !dc) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int gifWidth = m_pGifPlayer->GetScreenWidth();
  const int gifHeight = m_pGifPlayer->GetScreenHeight();
  // A smaller picture is centred; none is drawn larger than it is.
  const int x = rect.left + (gifWidth < width ? (width - gifWidth) / 2 : 0);
  const int y = rect.top + (gifHeight < height ? (height - gifHeight) / 2 : 0);
  // Example: a picture 120 wide in a box 200 wide starts 40 from the left and is drawn 120 wide;
  // one 300 wide starts at the left edge and is drawn 200 wide.
  const int cx = std::min(gifWidth, width);
  const int cy = std::min(gifHeight, height);
  // A running box shows the player's current frame. Otherwise the still frame is drawn first and
  // then auto start may begin play, so movement shows from the next paint on.
  if (m_bRunning) {
    m_pGifPlayer->PaintFrame(dc, x, y, cx, cy, false, true);
    return;
  }
  m_pGifPlayer->PaintStaticFrame(dc->GetHDC(), x, y, cx, cy);
  if (m_bAutoStart && HasLoopsLeft()) StartAni();
}

void CAniBoxUI::PaintBitmap(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || !IsResourceName(m_pstrFile)) return;
  if (m_bAutoStart && !m_bRunning && HasLoopsLeft()) StartAni();
  if (!m_pFrameImage && m_pResourceManager) m_pFrameImage = m_pResourceManager->GetImage(m_pstrFile, true);
  if (!m_pFrameImage || !m_pFrameImage->GetBits()) return;
  const RECT dest = {rect.left, rect.top, rect.left + GetWidth(), rect.top + GetHeight()};
  const int frames = FrameCount();
  tagBMPPAINT* paint = m_pFrameImage->GetPaintData();
  if (m_bRunning) {
    // The frame moves on with every paint while running; the frames' own delays are not used.
    if (m_uFrameIndex < UINT(frames)) paint = m_pFrameImage->GetPaintData(int(m_uFrameIndex));
    // The index is allowed to run past the last frame, since OnAniPaintFrame recognises a finished
    // loop by exactly that. Wrapping it here would leave a limited loop count uncounted.
    ++m_uFrameIndex;
  } else if (frames > 0) {
    paint = m_pFrameImage->GetPaintData(0);
  }
  m_pFrameImage->DrawBitmap(dc->GetHDC(), dest, m_rcPaint, paint, 255);
}

}  // namespace KivLib
