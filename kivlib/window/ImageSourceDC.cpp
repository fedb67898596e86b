#include "kivlib/window/ImageSourceDC.h"

#include "kivlib/core/WatchedLock.h"

namespace KivLib {

namespace {

// One lock per image would cost a critical section for every image a skin loads; a small table
// picked by the bitmap's handle serialises each image just as well, and two images that happen to
// share a lock only wait for each other a little. The table is made once and never deleted: a
// thread may still draw while the process ends.
class CImageLocks {
 public:
  static CRITICAL_SECTION& For(HBITMAP bitmap) {
    static CImageLocks* const locks = new CImageLocks;
    const UINT_PTR key = reinterpret_cast<UINT_PTR>(bitmap);
    return locks->m_locks[((key >> 2) ^ (key >> 11)) % kCount];
  }

 private:
  static constexpr int kCount = 31;
  CImageLocks() {
    for (CRITICAL_SECTION& lock : m_locks) ::InitializeCriticalSection(&lock);
  }
  CRITICAL_SECTION m_locks[kCount];
};

// Making and deleting a DC costs several times the blend of a small image part, and a window draws
// dozens of parts a paint, so the first thread that draws keeps one DC for good and lends it to
// one draw at a time. Another thread, or a draw while the kept one is lent, makes a DC of its own.
LONG g_keptOwner = 0;
HDC g_keptDC = nullptr;  // touched only by the owner thread, as is g_keptLent
bool g_keptLent = false;

CImageSourceDC::LENDHOOK g_lendHook = nullptr;

}  // namespace

void CImageSourceDC::SetLendHook(LENDHOOK hook) { g_lendHook = hook; }

CImageSourceDC::CImageSourceDC(HDC like, HBITMAP bitmap)
    : m_lock(CImageLocks::For(bitmap)), m_hDC(nullptr), m_hOld(nullptr), m_bKept(false) {
  EnterWatchedLock(m_lock);
  const LONG thread = static_cast<LONG>(::GetCurrentThreadId());
  const LONG owner = ::InterlockedCompareExchange(&g_keptOwner, thread, 0);
  if ((owner == 0 || owner == thread) && !g_keptLent) {
    if (!g_keptDC) g_keptDC = ::CreateCompatibleDC(nullptr);
    m_bKept = g_keptLent = g_keptDC != nullptr;
    m_hDC = g_keptDC;
  }
  if (!m_hDC) m_hDC = ::CreateCompatibleDC(like);
  if (m_hDC && bitmap) m_hOld = ::SelectObject(m_hDC, bitmap);
  if (m_hOld && g_lendHook) g_lendHook(bitmap);
}

CImageSourceDC::~CImageSourceDC() {
  if (m_hDC) {
    if (m_hOld) ::SelectObject(m_hDC, m_hOld);
    if (m_bKept)
      g_keptLent = false;
    else
      ::DeleteDC(m_hDC);
  }
  ::LeaveCriticalSection(&m_lock);
}

}  // namespace KivLib
