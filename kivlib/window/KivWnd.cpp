#include "kivlib/window/KivWnd.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/core/SystemMessageBox.h"

namespace KivLib {

CKivPtrArray CKivWnd::m_aPreMessages;
wchar_t* CKivWnd::m_lpsMsgBoxFile = nullptr;

namespace {

const wchar_t kControlProp[] = L"KivWindowX";

// One window inside CreateWindowExW, innermost first. A window whose OnCreate fails is destroyed
// before the call returns, and one that deletes itself in OnFinalMessage is gone by then: Create
// reads these records, never the object, to learn what became of it.
struct tagCREATION {
  const CKivWnd* window;
  bool destroyed;
  bool deleted;
  tagCREATION* outer;
};

tagCREATION* g_pCreating = nullptr;

class CCreationScope {
 public:
  explicit CCreationScope(const CKivWnd* window) : m_record{window, false, false, g_pCreating} {
    g_pCreating = &m_record;
  }
  ~CCreationScope() { g_pCreating = m_record.outer; }
  CCreationScope(const CCreationScope&) = delete;
  CCreationScope& operator=(const CCreationScope&) = delete;
  bool Destroyed() const { return m_record.destroyed; }
  bool Deleted() const { return m_record.deleted; }

 private:
  tagCREATION m_record;
};

void NoteDestroyed(const CKivWnd* window) {
  for (tagCREATION* record = g_pCreating; record; record = record->outer)
    if (record->window == window) record->destroyed = true;
}

void NoteDeleted(const CKivWnd* window) {
  for (tagCREATION* record = g_pCreating; record; record = record->outer)
    if (record->window == window) record->deleted = true;
}

// Every window object that exists, made on first use and never freed, so that objects made or
// deleted while statics are set up or torn down still find it; and the next serial number.
CKivPtrArray& LiveWindows() {
  static CKivPtrArray* list = new CKivPtrArray;
  return *list;
}
unsigned g_nextSerial = 0;

}  // namespace

CKivWnd::CCallScope::CCallScope(CKivWnd* window)
    : m_pWindow(window), m_uSerial(window ? window->m_uSerial : 0) {
  if (m_pWindow) ++m_pWindow->m_nCallDepth;
}

CKivWnd::CCallScope::~CCallScope() {
  if (!m_pWindow || !IsLiveObject(m_pWindow, m_uSerial)) return;
  if (--m_pWindow->m_nCallDepth > 0 || !m_pWindow->m_hFinalPending) return;
  const HWND hwnd = m_pWindow->m_hFinalPending;
  m_pWindow->m_hFinalPending = nullptr;
  // Often the object's last act: it deletes itself here.
  m_pWindow->OnFinalMessage(hwnd);
}

bool CKivWnd::IsLiveObject(const CKivWnd* window, unsigned serial) {
  return LiveWindows().Find(const_cast<CKivWnd*>(window)) >= 0 && window->m_uSerial == serial;
}

CKivWnd::CKivWnd(const wchar_t* layoutFile)
    : m_bClosing(false),
      m_bCreateOK(true),
      m_bSizingCursor(false),
      m_bSubclassed(false),
      m_bPainting(false),
      m_bAniPaintLock(false),
      m_bAutoMaximize(false),
      m_bAutoAeroGlass(false),
      m_bLayered(true),
      m_bToolWindow(false),
      m_bTopmost(false),
      m_bEndedWithOwner(false),
      m_bDefaultReturnKey(false),
      m_byDefaultReturnCombKey(0),
      m_pstrDefaultReturnName(nullptr),
      m_pstrDefaultFocusName(nullptr),
      m_pstrCloseButtonName(nullptr),
      m_dwClassStyle(CS_DBLCLKS),
      m_nAccentState(0),
      m_dwAccentColor(0),
      m_rcAccentBorder(),
      m_szMin(),
      m_szMax(),
      m_szInit(),
      m_rcSizeBox(),
      m_rcCaption(),
      m_rcOpenedFrom(),
      m_pstrLayoutFile(nullptr),
      m_hWnd(nullptr),
      m_hOwnerWnd(nullptr),
      m_pParentWnd(nullptr),
      m_pClientUI(nullptr),
      m_pOwnerControl(nullptr),
      m_OldWndProc(::DefWindowProcW),
      m_hFinalPending(nullptr),
      m_nCallDepth(0),
      m_uSerial(++g_nextSerial) {
  LiveWindows().Add(this);
  m_PaintManager.SetOwner(this);
  m_ResourceManager.SetOwner(this);
  SetTextBuffer(&m_pstrLayoutFile, layoutFile);
}

CKivWnd::~CKivWnd() {
  NoteDeleted(this);
  const int live = LiveWindows().Find(this);
  if (live >= 0) LiveWindows().Remove(live);
  // An object deleted directly owes no final message any more, even to a call that a member's
  // clean-up below may still start on it.
  m_hFinalPending = nullptr;
  const int index = m_aPreMessages.Find(this);
  if (index >= 0) m_aPreMessages.Remove(index);
  ReleaseNativeWindow();
  // A window whose native window was destroyed has ended its owned windows then; one deleted
  // before its window (or without one) ends them here, while its controls still exist. Its own
  // window is gone by now, so that nothing the ending sends reaches this half-destroyed object.
  EndOwnedWindows(nullptr, this);
  // A window deleted without Close must not stay in a list that CloseAllChild walks later. Its
  // own children were ended above; what is left are windows the main window adopted.
  if (CKivWnd* holder = ListHolder()) holder->RemoveRegistedChildWindow(this);
  m_aChildWnds.Empty();
  if (CResourceManager::GetMainWindow() == this) CResourceManager::SetMainWindow(nullptr);
  RemoveClientUI();
  RemoveAllPlugin();
  ReleaseBuffer(&m_pstrDefaultReturnName);
  ReleaseBuffer(&m_pstrDefaultFocusName);
  ReleaseBuffer(&m_pstrCloseButtonName);
  ReleaseBuffer(&m_pstrLayoutFile);
}

CKivWnd* CKivWnd::ListHolder() const {
  if (m_pParentWnd) return m_pParentWnd;
  CKivWnd* main = CResourceManager::GetMainWindow();
  return main != this ? main : nullptr;
}

bool CKivWnd::HandleNotify(tagUINOTIFY&) { return false; }

// ---- creation ----

bool CKivWnd::RegisterWindowClass() {
  WNDCLASSW wc = {};
  wc.style = m_dwClassStyle;
  wc.lpfnWndProc = __WndProc;
  wc.hInstance = CResourceManager::GetInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClass();
  return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CKivWnd::Create(CKivWnd* parent, const wchar_t* name, DWORD style, DWORD exStyle, const RECT& rc,
                     HMENU menu) {
  return Create(parent, name, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, menu);
}

HWND CKivWnd::Create(CKivWnd* parent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y, int cx,
                     int cy, HMENU menu) {
  if (!RegisterWindowClass()) return nullptr;
  HWND parentHandle = nullptr;
  if (parent) {
    m_pParentWnd = parent;
    parentHandle = parent->m_hWnd;
  } else if (m_hOwnerWnd && ::IsWindow(m_hOwnerWnd)) {
    parentHandle = m_hOwnerWnd;
  }
  // Windows makes a pop-up's owner the top-level window of the window it is given. For a window
  // embedded in another program's (the desktop's list view) that is the other program's window,
  // whose input would then be tied to ours: such a pop-up has no owner, and is a tool window so
  // that, as an owned one, it has no taskbar button. An owner handle set on purpose is kept.
  bool ownerRefused = false;
  if (parent && parentHandle && !(style & WS_CHILD) &&
      !IsWindowOfThisProcess(::GetAncestor(parentHandle, GA_ROOT))) {
    parentHandle = nullptr;
    ownerRefused = true;
  }
  m_aPreMessages.Add(this);

  style = (style & ~DWORD(WS_BORDER)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  exStyle = m_bLayered ? (exStyle | WS_EX_LAYERED) : (exStyle & ~DWORD(WS_EX_LAYERED));
  if (m_bToolWindow || ownerRefused) exStyle |= WS_EX_TOOLWINDOW;
  if (m_bTopmost) exStyle |= WS_EX_TOPMOST;

  CCreationScope creation(this);
  const HWND hwnd = ::CreateWindowExW(exStyle, GetWindowClass(), name, style, x, y, cx, cy, parentHandle,
                                      menu, CResourceManager::GetInstance(), this);
  // A deleted window left the list in its destructor; its memory may already serve another.
  if (creation.Deleted()) return nullptr;
  if (!hwnd || creation.Destroyed()) {
    m_hWnd = nullptr;
    const int index = m_aPreMessages.Find(this);
    if (index >= 0) m_aPreMessages.Remove(index);
    return nullptr;
  }
  m_hWnd = hwnd;
  if (CKivWnd* holder = ListHolder()) holder->RegisterChildWindow(this);
  return m_hWnd;
}

HWND CKivWnd::Subclass(HWND hwnd) {
  // The foreign window keeps its own user data: the object is found through a property, and
  // __ControlProc is the procedure that reads it.
  if (!::IsWindow(hwnd) || !::SetPropW(hwnd, kControlProp, this)) return nullptr;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(__ControlProc)));
  if (!old) {
    ::RemovePropW(hwnd, kControlProp);
    return nullptr;
  }
  m_OldWndProc = old;
  m_hWnd = hwnd;
  m_bSubclassed = true;
  return hwnd;
}

void CKivWnd::Unsubclass() {
  if (!m_bSubclassed || !::IsWindow(m_hWnd)) return;
  ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
  ::RemovePropW(m_hWnd, kControlProp);
  m_OldWndProc = ::DefWindowProcW;
  m_bSubclassed = false;
}

void CKivWnd::ReleaseNativeWindow() {
  // An object that goes before its window must not be reached by the window's next message:
  // a foreign window gets its own procedure back, this object's window loses the link to it and
  // is destroyed, so that no window is left that nothing draws or answers.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  if (m_bSubclassed) {
    Unsubclass();
  } else if (::GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) ::DestroyWindow(m_hWnd);
  }
  m_hWnd = nullptr;
}

LRESULT CKivWnd::FinalMessage(CKivWnd* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::CallWindowProcW(window->m_OldWndProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CKivWnd::__WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CKivWnd* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<CKivWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->m_hWnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  } else {
    window = reinterpret_cast<CKivWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY && window) {
      const LRESULT result = FinalMessage(window, hwnd, message, wParam, lParam);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      EndWindow(window, hwnd);
      return result;
    }
  }
  if (!window) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  CCallScope call(window);
  return window->HandleMessage(message, wParam, lParam);
}

void CKivWnd::EndWindow(CKivWnd* window, HWND hwnd) {
  if (window->m_bSubclassed) window->Unsubclass();
  window->m_hWnd = nullptr;
  NoteDestroyed(window);
  // However the window ended (closed, destroyed from outside, with an ancestor of another
  // program), what it owns must not outlive it on screen.
  EndOwnedWindows(nullptr, window);
  if (window->IsInOwnCall())
    window->m_hFinalPending = hwnd;
  else
    window->OnFinalMessage(hwnd);
}

void CKivWnd::EndOwnedWindows(const CControlUI* control, const CKivWnd* window) {
  if (!control && !window) return;
  // The menus first: a chain closes from its root, and its paint manager forgets it.
  ForgetMenuOwner(control, window);
  const CPaintManager* paint = window ? &window->m_PaintManager : nullptr;
  // Each window ended may end others, and self-deleting ones leave the list: the walk starts over
  // after each. It ends, since every window ended has lost the link that matched it.
  for (;;) {
    CKivWnd* owned = nullptr;
    CKivPtrArray& live = LiveWindows();
    for (int i = 0; i < live.GetSize() && !owned; ++i) {
      CKivWnd* candidate = static_cast<CKivWnd*>(live.GetAt(i));
      if (candidate == window) continue;
      CControlUI* ownerControl = candidate->m_pOwnerControl;
      const bool byControl =
          ownerControl && (ownerControl == control || (paint && ownerControl->GetPaintManager() == paint));
      if (byControl || (window && candidate->m_pParentWnd == window)) owned = candidate;
    }
    if (!owned) return;
    owned->EndWithOwner(window != nullptr);
  }
}

void CKivWnd::EndWithOwner(bool parentGoes) {
  m_pOwnerControl = nullptr;
  if (parentGoes && m_pParentWnd) {
    m_pParentWnd->RemoveRegistedChildWindow(this);
    m_pParentWnd = nullptr;
  }
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  m_bEndedWithOwner = true;
  m_bClosing = true;
  if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK CKivWnd::__ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CKivWnd* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<CKivWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    ::SetPropW(hwnd, kControlProp, window);
    window->m_hWnd = hwnd;
  } else {
    window = static_cast<CKivWnd*>(::GetPropW(hwnd, kControlProp));
    if (message == WM_NCDESTROY && window) {
      const LRESULT result = FinalMessage(window, hwnd, message, wParam, lParam);
      if (window->m_bSubclassed) window->Unsubclass();
      ::RemovePropW(hwnd, kControlProp);
      EndWindow(window, hwnd);
      return result;
    }
  }
  if (!window) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  CCallScope call(window);
  return window->HandleMessage(message, wParam, lParam);
}

// ---- dispatch ----

bool CKivWnd::RunOwnHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, BOOL& handled) {
  switch (message) {
    case WM_CREATE:
      result = OnCreate(message, wParam, lParam, handled);
      break;
    case WM_DESTROY:
      result = OnDestroy(message, wParam, lParam, handled);
      break;
    case WM_PAINT:
      result = OnWindowPaint(message, wParam, lParam, handled);
      break;
    case WM_SETCURSOR:
      result = OnSetCursor(message, wParam, lParam, handled);
      break;
    case WM_GETMINMAXINFO:
      result = OnGetMinMaxInfo(message, wParam, lParam, handled);
      break;
    case WM_NCHITTEST:
      result = OnNcHitTest(message, wParam, lParam, handled);
      break;
    case WM_NCPAINT:
      result = OnWindowNCPaint(message, wParam, lParam, handled);
      break;
    case WM_NCACTIVATE:
      result = OnWindowNCActivate(message, wParam, lParam, handled);
      break;
    case WM_NCLBUTTONDOWN:
      result = OnNcLButtonDown(message, wParam, lParam, handled);
      break;
    case WM_NCLBUTTONDBLCLK:
      result = OnNcLButtonDBClick(message, wParam, lParam, handled);
      break;
    case WM_KEYDOWN:
      result = OnKeyDown(message, wParam, lParam, handled);
      break;
    case WM_KEYUP:
      result = OnKeyUp(message, wParam, lParam, handled);
      break;
    case WM_DWMCOMPOSITIONCHANGED:
      result = OnDwmCompositionChanged(message, wParam, lParam, handled);
      break;
    default:
      return false;
  }
  return true;
}

LRESULT CKivWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd || ::IsWindow(m_hWnd) != TRUE) return 0;
  LRESULT result = 0;
  BOOL handled = TRUE;
  if (RunOwnHandler(message, wParam, lParam, result, handled) && handled) return result;
  if (m_PaintManager.HandleMessage(message, wParam, lParam, result)) return result;
  return ::CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
}

LRESULT CKivWnd::HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  return m_PaintManager.HandlePreMessage(message, wParam, lParam, result) ? 1 : 0;
}

bool CKivWnd::PreTranslateMessage(const MSG* msg) {
  const HWND parent = ::GetParent(msg->hwnd);
  const LONG_PTR style = ::GetWindowLongPtrW(msg->hwnd, GWL_STYLE);
  for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
    CKivWnd* window = static_cast<CKivWnd*>(m_aPreMessages.GetAt(i));
    const bool qualifies =
        window->m_hWnd == msg->hwnd || (window->m_hWnd == parent && (style & WS_CHILD) != 0);
    if (qualifies && window->HandlePreMessage(msg->message, msg->wParam, msg->lParam) != 0) return true;
  }
  return false;
}

void CKivWnd::MessageLoop() {
  MSG msg = {};
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

LRESULT CKivWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CKivWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

bool CKivWnd::SendNotify(UINT code, WPARAM wParam, LPARAM lParam) {
  return m_PaintManager.SendNotify(nullptr, code, wParam, lParam);
}

bool CKivWnd::PostNotify(UINT code, WPARAM wParam, LPARAM lParam) {
  m_PaintManager.PostNotify(nullptr, code, wParam, lParam);
  return true;
}

void CKivWnd::EnableHandleNotify(bool enable) {
  if (enable)
    m_PaintManager.AddNotifier(this);
  else
    m_PaintManager.RemoveNotifier(this);
}

bool CKivWnd::IsWindow() const { return ::IsWindow(m_hWnd) == TRUE; }

bool CKivWnd::IsVisible() const { return ::IsWindowVisible(m_hWnd) == TRUE; }

void CKivWnd::Invalidate() {
  m_PaintManager.NeedPaintBack();
  m_PaintManager.InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- showing and closing ----

void CKivWnd::ShowWindow(bool show, bool activate, bool invalidate) {
  if (!IsWindow()) return;
  if (show) m_bClosing = false;
  m_PaintManager.SendNotify(nullptr, UINOTIFY_WINDOWSHOW, WPARAM(show), 0);
  ::ShowWindow(m_hWnd, !show ? SW_HIDE : activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  if (show && invalidate) Invalidate();
}

void CKivWnd::CloseAllChild(UINT code) {
  for (int i = m_aChildWnds.GetSize() - 1; i >= 0; --i) {
    if (i >= m_aChildWnds.GetSize()) continue;
    CKivWnd* child = static_cast<CKivWnd*>(m_aChildWnds.GetAt(i));
    if (child->IsWindow()) child->Close(code);
  }
  m_aChildWnds.Empty();
}

void CKivWnd::SetParentWnd(CKivWnd* parent) {
  if (parent == m_pParentWnd) return;
  if (CKivWnd* holder = ListHolder()) holder->RemoveRegistedChildWindow(this);
  m_pParentWnd = parent;
  if (CKivWnd* holder = ListHolder()) holder->RegisterChildWindow(this);
}

void CKivWnd::RegisterChildWindow(CKivWnd* child) {
  if (child && m_aChildWnds.Find(child) < 0) m_aChildWnds.Add(child);
}

void CKivWnd::RemoveRegistedChildWindow(CKivWnd* child) {
  const int index = m_aChildWnds.Find(child);
  if (index >= 0) m_aChildWnds.Remove(index);
}

void CKivWnd::ClearRegisterWindow() {
  if (CKivWnd* holder = ListHolder()) holder->RemoveRegistedChildWindow(this);
  CloseAllChild(UICLOSE_WITHPARENT);
}

// ---- managers and creaters ----

void CKivWnd::SetParentPaintManager(CPaintManager* parent) { m_PaintManager.SetParentManager(parent); }

void CKivWnd::SetParentResourceManager(CResourceManager* parent) {
  m_ResourceManager.SetParentManager(parent);
}

void CKivWnd::EnableParentResource(bool enable) { m_ResourceManager.EnableParentResource(enable); }

void CKivWnd::EnableMouseDoubleClick(bool enable) {
  m_dwClassStyle = enable ? (m_dwClassStyle | CS_DBLCLKS) : (m_dwClassStyle & ~DWORD(CS_DBLCLKS));
}

int CKivWnd::GetUICreaterCount() { return m_aUICreaters.GetSize(); }

IUICreater* CKivWnd::GetUICreater(int index) { return static_cast<IUICreater*>(m_aUICreaters.GetAt(index)); }

bool CKivWnd::AddUICreater(IUICreater* creater) {
  if (!creater || m_aUICreaters.Find(creater) >= 0) return false;
  return m_aUICreaters.Add(creater);
}

bool CKivWnd::RemoveUICreater(IUICreater* creater) {
  const int index = creater ? m_aUICreaters.Find(creater) : -1;
  return index >= 0 && m_aUICreaters.Remove(index);
}

// ---- geometry ----

SIZE CKivWnd::GetClientSize() {
  const RECT rc = GetClientRect();
  return {rc.right - rc.left, rc.bottom - rc.top};
}

RECT CKivWnd::GetClientRect() {
  RECT rc = {};
  if (!::GetClientRect(m_hWnd, &rc)) rc = RECT();
  return rc;
}

RECT CKivWnd::GetWindowRect() {
  RECT rc = {};
  if (!::GetWindowRect(m_hWnd, &rc)) rc = RECT();
  return rc;
}

}  // namespace KivLib
