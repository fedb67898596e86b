/*
 * A playback thread decodes the animation one frame at a time into a surface that painters then
 * copy to their own DC. The two sides take turns through m_bRequest: a painter that has shown a
 * frame raises it, and the thread lowers it after one decode, so decoding stays at most one frame
 * ahead of the screen. The surface lock covers each decode and each blit, while the events merely
 * shorten the waits. Loading comes before Start, and both loads stop the thread first, because
 * they replace the decoder's data and the surface it works on.
 */
#include "kivlib/window/GifPlayer.h"

#include <new>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/WatchedLock.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

enum : BYTE { kIdle = 0, kPlaying = 1, kStopRequested = 2, kStopped = 3 };

CGifPlayer::FRAMEHOOK g_frameHook = nullptr;

class SurfaceLock {
 public:
  explicit SurfaceLock(CRITICAL_SECTION& section) : m_section(section) { EnterWatchedLock(m_section); }
  ~SurfaceLock() { ::LeaveCriticalSection(&m_section); }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  CRITICAL_SECTION& m_section;
};

// A surface object can exist without a bitmap, as when EnsureSurface meets a screen over the
// budget, so testing the pointer alone would not do.
bool HasPixels(const CMemDC* surface) { return surface && surface->GetBits(); }

}  // namespace

// The request event resets itself and wakes one wait; the ready and stopped events stay raised
// until they are reset. The stopped event starts raised because no thread runs yet.
CGifPlayer::CGifPlayer()
    : m_bFillColor(0),
      m_dwFillColor(0xFFFFFFFF),
      m_bKeyColor(0),
      m_dwKeyColor(0),
      m_nDefaultDelay(100),
      m_pstrFileName(nullptr),
      m_pSurface(nullptr),
      m_pSavedArea(nullptr),
      m_byState(kIdle),
      m_bRequest(true),
      m_dwLastShown(0),
      m_dwLastPaint(0),
      m_pTickSource(::GetTickCount),
      m_hRequestEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_hReadyEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hStoppedEvent(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_dwThreadId(0) {
  ::InitializeCriticalSection(&m_csSurface);
}

CGifPlayer::~CGifPlayer() {
  // The thread uses everything released below, so it has to be gone first.
  Stop();
  delete m_pSurface;
  delete m_pSavedArea;
  CKivBaseClass::ReleaseBuffer(&m_pstrFileName);
  ::DeleteCriticalSection(&m_csSurface);
  for (HANDLE event : {m_hRequestEvent, m_hReadyEvent, m_hStoppedEvent}) {
    if (event) ::CloseHandle(event);
  }
}

// The state changes before the event is raised, so that a thread woken from its wait finds the
// loop condition false. A frame in the making is finished first. The wait has no limit and is
// ended by the playback thread, so a call from that thread, for instance out of the frame hook,
// would wait for itself.
void CGifPlayer::Stop() {
  if (m_byState != kPlaying) return;
  m_byState = kStopRequested;
  ::SetEvent(m_hRequestEvent);
  ::WaitForSingleObject(m_hStoppedEvent, INFINITE);
}

void CGifPlayer::SetFrameHook(FRAMEHOOK hook) { g_frameHook = hook; }

bool CGifPlayer::IsPlaying() const { return m_byState == kPlaying; }

bool CGifPlayer::IsAtLastFrame() {
  SurfaceLock lock(m_csSurface);
  return m_decoder.m_bAtEnd;
}

bool CGifPlayer::LoadFromFile(const wchar_t* file) {
  Stop();
  m_decoder.Release();
  delete m_pSurface;
  // Null makes EnsureSurface build a new surface in the new animation's screen size.
  m_pSurface = nullptr;
  CKivBaseClass::ReleaseBuffer(&m_pstrFileName);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ReadFileBytes(file, data, size, 0)) return false;
  const bool loaded = m_decoder.Load(data, size);
  delete[] data;
  if (loaded) CKivBaseClass::SetTextBuffer(&m_pstrFileName, file);
  return loaded;
}

bool CGifPlayer::LoadFromBuffer(const BYTE* data, UINT size) {
  // The test comes before Stop, so a null or too short buffer leaves the current animation loaded
  // and playing.
  if (!data || size <= 13) return false;
  Stop();
  m_decoder.Release();
  delete m_pSurface;
  m_pSurface = nullptr;
  return m_decoder.Load(data, size);
}

bool CGifPlayer::Start() {
  if (!m_decoder.HasData() || m_byState == kPlaying) return false;
  m_decoder.Rewind();
  m_decoder.m_nFramesDecoded = 0;
  // Zero means that no frame has been shown, so the first paint skips the delay test.
  m_dwLastShown = 0;
  m_bRequest = true;
  ::ResetEvent(m_hReadyEvent);
  ::ResetEvent(m_hStoppedEvent);
  // This must precede the thread: PlayLoop runs while the state is kPlaying and would leave at
  // once if it started earlier.
  m_byState = kPlaying;
  HANDLE thread = ::CreateThread(nullptr, 0, ThreadProc, this, 0, &m_dwThreadId);
  if (!thread) {
    m_byState = kIdle;
    ::SetEvent(m_hStoppedEvent);
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

DWORD WINAPI CGifPlayer::ThreadProc(LPVOID parameter) {
  static_cast<CGifPlayer*>(parameter)->PlayLoop();
  return 0;
}

// Built anew for each decode, so a setting the owner changes takes effect with the next frame.
tagGIFPIXELRULES CGifPlayer::PixelRules() const {
  tagGIFPIXELRULES rules;
  rules.fill = m_bFillColor != 0;
  rules.fillColor = m_dwFillColor;
  rules.key = m_bKeyColor != 0;
  rules.keyColor = m_dwKeyColor;
  return rules;
}

// True says that the surface object exists, not that it has pixels; callers test those with
// HasPixels. Both callers hold the surface lock.
bool CGifPlayer::EnsureSurface() {
  if (m_pSurface) return true;
  m_pSurface = new (std::nothrow) CMemDC;
  if (!m_pSurface) return false;
  if (m_decoder.ScreenFitsBudget()) {
    HDC screen = ::GetDC(nullptr);
    m_pSurface->Create(screen, UINT(m_decoder.ScreenWidth()), UINT(m_decoder.ScreenHeight()));
    ::ReleaseDC(nullptr, screen);
  }
  if (m_bFillColor && m_pSurface->GetBitmap()) m_pSurface->GetBitmap()->FillColor(m_dwFillColor, false);
  return true;
}

void CGifPlayer::PlayLoop() {
  {
    SurfaceLock lock(m_csSurface);
    EnsureSurface();
    m_decoder.m_nDisposal = 0;
  }
  while (m_byState == kPlaying) {
    if (!m_bRequest) {
      ::WaitForSingleObject(m_hRequestEvent, 10);
      continue;
    }
    {
      // A whole frame under the lock: painters never see one half decoded.
      SurfaceLock lock(m_csSurface);
      // This comes before the decode because the disposal and the rectangle still describe the
      // previous frame until the next header is read.
      ApplyDisposal();
      // If no further header can be read, the next round then has nothing to undo a second time.
      m_decoder.m_nDisposal = 0;
      if (g_frameHook) g_frameHook(this);
      DecodeNextFrame(m_pSurface);
    }
    // Lowered even after a failed decode, so that a waiting painter goes on with the surface as it
    // is.
    m_bRequest = false;
    ::SetEvent(m_hReadyEvent);
  }
  // Nothing of the player is touched after the event: the owner may delete it at once.
  m_byState = kStopped;
  ::SetEvent(m_hStoppedEvent);
}

RECT CGifPlayer::FrameOnScreen() const {
  // Only the part of a frame inside the logical screen can change, so only that part is saved
  // and restored, whatever size the descriptor claims.
  RECT frame = {m_decoder.m_nFrameLeft, m_decoder.m_nFrameTop,
                m_decoder.m_nFrameLeft + m_decoder.m_nFrameWidth,
                m_decoder.m_nFrameTop + m_decoder.m_nFrameHeight};
  const RECT screen = {0, 0, m_decoder.ScreenWidth(), m_decoder.ScreenHeight()};
  // On a 100 x 80 screen, a 20 x 20 frame at (90, 10) gives {90, 10, 100, 30}. A frame wholly
  // outside gives an empty rectangle.
  RECT visible = {0, 0, 0, 0};
  ::IntersectRect(&visible, &frame, &screen);
  return visible;
}

// Disposal 2 clears the frame's area and 3 copies back what SaveBackground kept; any other value
// leaves the pixels for the next frame to draw over.
void CGifPlayer::ApplyDisposal() {
  if (!HasPixels(m_pSurface)) return;
  CKivBitmap* bitmap = m_pSurface->GetBitmap();
  const RECT frame = FrameOnScreen();
  if (m_decoder.m_nDisposal == 2) {
    const DWORD color = m_bFillColor ? m_dwFillColor : 0;
    if (m_decoder.m_bAtEnd) {
      bitmap->FillColor(color, false);
    } else {
      bitmap->FillColor(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, color,
                        false);
    }
  } else if (m_decoder.m_nDisposal == 3 && HasPixels(m_pSavedArea)) {
    ::BitBlt(m_pSurface->GetHDC(), frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
             m_pSavedArea->GetHDC(), 0, 0, SRCCOPY);
  }
}

// Has to run between reading the header, which gives the disposal and rectangle, and decoding the
// image, which overwrites the pixels to be kept.
void CGifPlayer::SaveBackground(CMemDC* surface) {
  if (m_decoder.m_nDisposal != 3) return;
  const RECT frame = FrameOnScreen();
  const UINT width = UINT(frame.right - frame.left);
  const UINT height = UINT(frame.bottom - frame.top);
  if (!m_pSavedArea) {
    m_pSavedArea = new (std::nothrow) CMemDC;
    if (!m_pSavedArea) return;
    m_pSavedArea->Create(surface->GetHDC(), width, height);
  } else {
    m_pSavedArea->ResizeBitmap(width, height);
  }
  if (!HasPixels(m_pSavedArea)) return;
  m_pSavedArea->ClearBitmap();
  ::BitBlt(m_pSavedArea->GetHDC(), 0, 0, int(width), int(height), surface->GetHDC(), frame.left, frame.top,
           SRCCOPY);
}

bool CGifPlayer::DecodeNextFrame(CMemDC* surface) {
  // A screen too big for a surface has no pixels: nothing is decoded and nothing drawn.
  if (!m_decoder.HasData() || !HasPixels(surface)) return false;
  if (!m_decoder.ReadFrameHeader()) return false;
  SaveBackground(surface);
  CKivBitmap* bitmap = surface->GetBitmap();
  return m_decoder.DecodeFrameImage(reinterpret_cast<uint32_t*>(bitmap->GetBits()), bitmap->GetWidth(),
                                    bitmap->GetHeight(), PixelRules());
}

// Answers true when a frame counts as newly shown. Before its delay is over, the same frame is
// drawn again and the answer is false.
template <typename Draw>
bool CGifPlayer::Paint(int& cx, int& cy, bool wait, bool request, bool drawWhenIdle, Draw draw) {
  // The draw lambdas hold cx and cy by reference, so they blit the clipped size.
  if (cx > m_decoder.ScreenWidth()) cx = m_decoder.ScreenWidth();
  if (cy > m_decoder.ScreenHeight()) cy = m_decoder.ScreenHeight();
  auto drawLocked = [this, &draw]() {
    SurfaceLock lock(m_csSurface);
    if (!HasPixels(m_pSurface)) return false;
    draw(m_pSurface->GetHDC());
    return true;
  };
  if (m_dwLastShown != 0) {
    const DWORD now = m_pTickSource();
    m_dwLastPaint = now;
    int delay;
    {
      SurfaceLock lock(m_csSurface);
      delay = m_decoder.m_nFrameDelay;
    }
    // GIF delays count hundredths of a second: 7 gives 70 ms, and 0 takes the default, 100 ms
    // unless changed.
    const DWORD hold = delay > 0 ? DWORD(delay) * 10 : DWORD(m_nDefaultDelay);
    // Unsigned subtraction survives the tick count's wrap: shown at 0xFFFFFFF0 and painted at 0x10
    // makes 32 ms.
    if (now - m_dwLastShown < hold) {
      drawLocked();
      return false;
    }
  }
  if (m_byState != kPlaying) {
    if (drawWhenIdle) drawLocked();
    return false;
  }
  // A waiting painter waits for the frame asked for (the first one included) before it looks for
  // the surface, which the thread makes when it starts.
  if (m_bRequest) {
    if (!wait) return false;
    while (m_bRequest && m_byState == kPlaying) ::WaitForSingleObject(m_hReadyEvent, 50);
  }
  {
    // A screen too big for a surface has no pixels: nothing to show.
    SurfaceLock lock(m_csSurface);
    if (!HasPixels(m_pSurface)) return false;
  }
  drawLocked();
  if (request) {
    ::ResetEvent(m_hReadyEvent);
    // The ready event is reset before the request goes up. In the other order the reset could wipe
    // out the new frame's signal and cost a painter up to 50 ms.
    m_bRequest = true;
    ::SetEvent(m_hRequestEvent);
  }
  m_dwLastShown = m_pTickSource();
  return true;
}

bool CGifPlayer::PaintFrame(HDC dc, int x, int y, int cx, int cy, bool wait, bool request) {
  return Paint(cx, cy, wait, request, false,
               [&](HDC surface) { ::BitBlt(dc, x, y, cx, cy, surface, 0, 0, SRCCOPY); });
}

// Passes true for drawWhenIdle, so a player that is not playing still has its last surface blended
// in, which the HDC overload does not do once the delay is over.
bool CGifPlayer::PaintFrame(CMemDC* dc, int x, int y, int cx, int cy, bool wait, bool request) {
  if (!dc) return false;
  return Paint(cx, cy, wait, request, true, [&](HDC surface) {
    CMemDC::AlphaBlend(dc->GetHDC(), x, y, cx, cy, surface, 0, 0, cx, cy, 255);
  });
}

bool CGifPlayer::PaintStaticFrame(HDC dc, int x, int y, int cx, int cy) {
  SurfaceLock lock(m_csSurface);
  // A count of 1 means the surface already holds the first frame; otherwise that frame is decoded
  // again, under the lock throughout.
  if (m_decoder.m_nFramesDecoded != 1 && m_decoder.HasData()) {
    const size_t position = m_decoder.Position();
    m_decoder.Rewind();
    m_decoder.m_nFramesDecoded = 0;
    EnsureSurface();
    if (HasPixels(m_pSurface)) {
      // The first frame need not cover the whole screen, so what later frames left is wiped
      // beforehand.
      if (m_bFillColor) {
        m_pSurface->GetBitmap()->FillColor(m_dwFillColor, false);
      } else {
        m_pSurface->ClearBitmap();
      }
    }
    DecodeNextFrame(m_pSurface);
    // Playback goes on reading where it was.
    m_decoder.SetPosition(position);
  }
  if (cx > m_decoder.ScreenWidth()) cx = m_decoder.ScreenWidth();
  if (cy > m_decoder.ScreenHeight()) cy = m_decoder.ScreenHeight();
  if (HasPixels(m_pSurface)) ::BitBlt(dc, x, y, cx, cy, m_pSurface->GetHDC(), 0, 0, SRCCOPY);
  return true;
}

}  // namespace KivLib
