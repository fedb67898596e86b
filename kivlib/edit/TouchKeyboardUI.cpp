// The on-screen keyboard window of the edit box.
#include "kivlib/edit/TouchKeyboardUI.h"

#include <cwchar>

#include "kivlib/control/WindowPlacement.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/window/ImeComposition.h"
#include "kivlib/window/TypedCharacter.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Holds every keyboard object from its constructor to its destructor; IsAlive searches it by
// address alone, without reading a member of the object asked about.
CKivPtrArray g_liveKeyboards;
CEditBoxUI::CTouchKeyboardUI::DEADCALLHOOK g_deadCallHook = nullptr;
// Null stands for the system's own ImmGetCompositionStringW; ReadComposition makes that choice on
// each call.
CEditBoxUI::CTouchKeyboardUI::COMPOSITIONREADER g_compositionReader = nullptr;

// Without activation on a click, the focus stays where it was, so the strokes PressKey injects go
// to the focused edit box and not to this popup.
constexpr DWORD kKeyboardExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;

// The match ignores case; a null control or one without a name matches nothing.
bool IsNamed(CControlUI* control, const wchar_t* name) {
  const wchar_t* own = control ? control->GetName() : nullptr;
  return own && ::_wcsicmp(own, name) == 0;
}

// The stroke goes into the system's input queue and arrives later as ordinary messages for the
// focused window; nothing has changed in the box yet when this returns.
void PressKey(BYTE code) {
  ::keybd_event(code, 0, 0, 0);
  ::keybd_event(code, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace

// The order matters because Create sends WM_CREATE before it returns, and that already builds the
// layout and shows the window. By then the object must be in the live list and hold its box, and
// its resource manager must be ready for a template lookup.
CEditBoxUI::CTouchKeyboardUI::CTouchKeyboardUI(CEditBoxUI* editBox)
    : CKivWnd(nullptr),
      m_hSavedLayout(nullptr),
      m_bPreviousCapsLock(false),
      m_pKeyboardRoot(nullptr),
      m_pEditBox(editBox),
      m_bMakingWindow(false) {
  g_liveKeyboards.Add(this);
  AdoptParentResources(m_ResourceManager, editBox ? editBox->GetResourceManager() : nullptr);
  CPaintManager* boxManager = editBox ? editBox->GetPaintManager() : nullptr;
  // While this is set, OnFinalMessage leaves the object alone; otherwise a window destroyed inside
  // Create would delete the object under its running constructor.
  m_bMakingWindow = true;
  Create(boxManager ? boxManager->GetOwner() : nullptr, nullptr, WS_POPUP, kKeyboardExStyle);
  m_bMakingWindow = false;
  // The application keeps its active caption while the keyboard shows.
  HWND top = GetHWND();
  // For a popup GetParent returns the owner, so the loop climbs to the outermost window. With no
  // owner, top is still the keyboard itself and nothing is sent.
  for (HWND up = top ? ::GetParent(top) : nullptr; up; up = ::GetParent(up)) top = up;
  if (top && top != GetHWND()) ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
  // WM_CLOSE activates this layout again, which undoes a switch made with VKEY_IMEINPUT.
  m_hSavedLayout = ::GetKeyboardLayout(0);
}

CEditBoxUI::CTouchKeyboardUI::~CTouchKeyboardUI() {
  const int index = g_liveKeyboards.Find(this);
  if (index >= 0) g_liveKeyboards.Remove(index);
}

int CEditBoxUI::CTouchKeyboardUI::GetLiveCount() { return g_liveKeyboards.GetSize(); }
void CEditBoxUI::CTouchKeyboardUI::SetDeadCallHook(DEADCALLHOOK hook) { g_deadCallHook = hook; }
void CEditBoxUI::CTouchKeyboardUI::SetCompositionReader(COMPOSITIONREADER reader) {
  g_compositionReader = reader;
}

// Callers test this before they touch any member and give up on false, after the hook has been
// told which member was called.
bool CEditBoxUI::CTouchKeyboardUI::IsAlive(const char* member) const {
  if (g_liveKeyboards.Find(const_cast<CTouchKeyboardUI*>(this)) >= 0) return true;
  if (g_deadCallHook) g_deadCallHook(member);
  return false;
}

const wchar_t* CEditBoxUI::CTouchKeyboardUI::GetWindowClass() const { return L"TouchKeyboard"; }

// ---- content and placement ----

void CEditBoxUI::CTouchKeyboardUI::CreateKeyboardLayout() {
  // The box may name a file, a template or both. With both, the template is looked up after the
  // file's resources are loaded; a file alone is parsed as a whole layout; a template alone comes
  // from the resources already held.
  const wchar_t* file = m_pEditBox ? m_pEditBox->GetTouchKeyboardLayoutFile() : nullptr;
  const wchar_t* name = m_pEditBox ? m_pEditBox->GetTouchKeyboardLayoutTemplate() : nullptr;
  CControlUI* root = nullptr;
  if (!IsBufferEmpty(file) && !IsBufferEmpty(name)) {
    CUIParser parser(&m_PaintManager, &m_ResourceManager);
    CKivTemplate* found = nullptr;
    if (parser.LoadXmlFromFile(file) && parser.ParseResources())
      found = m_ResourceManager.GetTemplate(name, true);
    root = found ? found->CreateWindowLayout(&m_PaintManager, &m_ResourceManager, nullptr) : nullptr;
    // Leaving here skips the notifier, the Caps Lock change and ShowKeyboardAt, so the window is
    // not shown from this path.
    if (!root) {
      m_bCreateOK = false;
      return;
    }
  } else if (!IsBufferEmpty(file)) {
    CUIParser parser(&m_PaintManager, &m_ResourceManager);
    if (parser.LoadXmlFromFile(file)) root = parser.ParseAppLayout();
  } else if (!IsBufferEmpty(name)) {
    if (CKivTemplate* found = m_ResourceManager.GetTemplate(name, true))
      root = found->CreateWindowLayout(&m_PaintManager, &m_ResourceManager, nullptr);
  }
  m_pKeyboardRoot = root;
  AttachClientUI(root);
  m_PaintManager.AddNotifier(this);
  RECT caption = {0, 0, 0, -1};
  SetCaptionRect(caption);
  // The state found before the change is kept for OnFinalMessage to restore. Without a box the
  // wanted state is off.
  m_bPreviousCapsLock = SetCapsLockState(m_pEditBox && m_pEditBox->IsTouchKeyboardCapsLock());
  ShowKeyboardAt();
}

// Works in client coordinates of the box's window (placed) and maps them to the screen (rect) for
// the comparison with the work area. A box at 10,10 to 210,40 and a 400 by 150 keyboard give 10,40
// to 410,190. Past the bottom edge it moves above the box, top -140 and bottom 10; past the right
// edge it aligns with the box's right side, left -190 and right 210. Both shifts can apply
// together.
bool CEditBoxUI::CTouchKeyboardUI::CalcKeyboardPos(RECT& rect) {
  CPaintManager* boxManager = m_pEditBox ? m_pEditBox->GetPaintManager() : nullptr;
  const HWND boxWindow = boxManager ? boxManager->GetPaintWindow() : nullptr;
  const RECT box = m_pEditBox ? m_pEditBox->GetRect() : RECT{0, 0, 0, 0};
  const SIZE size = GetClientSize();
  RECT placed = {box.left, box.bottom, box.left + size.cx, box.bottom + size.cy};
  rect = placed;
  ::MapWindowPoints(boxWindow, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  // The keyboard opens on the monitor of its edit box.
  RECT opener = box;
  ::MapWindowPoints(boxWindow, nullptr, reinterpret_cast<POINT*>(&opener), 2);
  const RECT work = GetWorkAreaOfRect(opener);
  bool moved = false;
  if (rect.bottom > work.bottom) {
    placed.bottom = box.top;
    placed.top = box.top - size.cy;
    moved = true;
  }
  if (rect.right > work.right) {
    placed.right = box.right;
    placed.left = box.right - size.cx;
    moved = true;
  }
  // rect already holds screen coordinates, so the shifted position is copied from placed and
  // mapped afresh.
  if (moved) {
    rect = placed;
    ::MapWindowPoints(boxWindow, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  }
  return true;
}

void CEditBoxUI::CTouchKeyboardUI::ShowKeyboardAt() {
  RECT rect;
  CalcKeyboardPos(rect);
  ::SetWindowPos(GetHWND(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pKeyboardRoot) m_pKeyboardRoot->Invalidate();
}

// The low bit of the key state is the toggle; the high bit would only tell that the key is held
// down. With Caps Lock off and wanted true, the key is pressed once and false is returned; passing
// that false back later switches it off again.
bool CEditBoxUI::CTouchKeyboardUI::SetCapsLockState(bool wanted) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  if (((keys[VK_CAPITAL] & 1) != 0) == wanted) return wanted;
  ::keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
  ::keybd_event(VK_CAPITAL, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  return !wanted;
}

// ---- keys ----

CKivString CEditBoxUI::CTouchKeyboardUI::ReadComposition(DWORD index) {
  // The first call, without a buffer, asks for the size in bytes, and zero or a negative error
  // code yields an empty text. The reader writes no terminator, so the buffer has one extra zeroed
  // element: 6 bytes make 3 characters in a buffer of 4.
  const COMPOSITIONREADER read = g_compositionReader ? g_compositionReader : ::ImmGetCompositionStringW;
  CKivString text;
  HIMC context = ::ImmGetContext(GetHWND());
  const LONG bytes = read(context, index, nullptr, 0);
  if (bytes > 0) {
    const int chars = int(bytes / sizeof(wchar_t));
    wchar_t* buffer = new wchar_t[chars + 1]();
    read(context, index, buffer, DWORD(chars * sizeof(wchar_t)));
    text = buffer;
    delete[] buffer;
  }
  if (context) ::ImmReleaseContext(GetHWND(), context);
  return text;
}

void CEditBoxUI::CTouchKeyboardUI::InsertIntoBox(const wchar_t* text) {
  if (!m_pEditBox) return;
  m_pEditBox->InsertText(text);
  m_pEditBox->SetFocus();
  m_pEditBox->Invalidate();
}

// The key's control name selects the action; true means the click was one of the keyboard's own
// keys.
bool CEditBoxUI::CTouchKeyboardUI::HandleNotify(tagUINOTIFY& notify) {
  if (!IsAlive("HandleNotify") || notify.code != UINOTIFY_CLICK || !notify.sender) return false;
  CControlUI* key = notify.sender;
  if (IsNamed(key, L"VKT_ASCII") || IsNamed(key, L"VKT_CONTROL")) {
    // The low byte of the control's user value is the virtual-key code, so 0x141 presses 0x41, the
    // A key.
    PressKey(BYTE(key->GetUserValue() & 0xFF));
  } else if (IsNamed(key, L"VKEY_IMEINPUT")) {
    // The switch applies to the whole process, not just this window. When the box does not allow
    // it, the click still counts as handled.
    if (m_pEditBox && m_pEditBox->IsTouchKeyboardIMEChange())
      ::ActivateKeyboardLayout(reinterpret_cast<HKL>(static_cast<INT_PTR>(HKL_NEXT)), KLF_SETFORPROCESS);
  } else if (IsNamed(key, L"VK_CLEAR")) {
    if (m_pEditBox) {
      m_pEditBox->SetText(static_cast<const wchar_t*>(nullptr));
      m_pEditBox->SetFocus();
      m_pEditBox->Invalidate();
    }
  } else if (IsNamed(key, L"VK_SPACE")) {
    // A pending composition wants the real Space, so the input method can convert it.
    if (!ReadComposition(GCS_COMPSTR).IsEmpty())
      PressKey(VK_SPACE);
    else
      InsertIntoBox(L" ");
  } else if (IsNamed(key, L"VK_RETURN")) {
    // Text still being composed would be lost with the window, so it goes into the box first.
    // Apostrophes, which some input methods put between syllables, are dropped: "ni'hao" is
    // inserted as "nihao".
    CKivString pending = ReadComposition(GCS_COMPSTR);
    if (!pending.IsEmpty()) {
      pending.Replace(L"'", L"");
      InsertIntoBox(pending.GetData());
    }
    Close(UICLOSE_SELF);
  } else {
    return false;
  }
  return true;
}

// ---- messages ----

LRESULT CEditBoxUI::CTouchKeyboardUI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE and WM_CLOSE end here and do not reach CKivWnd::HandleMessage, while WM_CHAR is
  // passed to the box and then on to the base class.
  switch (message) {
    case WM_CREATE:
      CreateKeyboardLayout();
      return 0;
    case WM_CLOSE:
      ::ActivateKeyboardLayout(m_hSavedLayout, KLF_SUBSTITUTE_OK);
      return ::CallWindowProcW(m_OldWndProc, GetHWND(), message, wParam, lParam);
    case WM_CHAR:
      if (m_pEditBox) {
        if (IsTypedCharacter(wParam)) {
          m_pEditBox->OnChar(static_cast<wchar_t>(wParam));
        } else {
          // A synthesised Backspace and the like reach the box as the keys they are.
          tagUIEVENT event = {};
          // The character code serves as the key code, which works for keys such as Backspace,
          // where both are 8.
          event.type = UIEVENT_KEYDOWN;
          event.key = static_cast<wchar_t>(wParam);
          event.time = ::GetTickCount();
          m_pEditBox->Event(event);
        }
      }
      break;
    default:
      break;
  }
  return CKivWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CEditBoxUI::CTouchKeyboardUI::HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_IME_COMPOSITION || !m_pEditBox) return CKivWnd::HandlePreMessage(message, wParam, lParam);
  // Finished text goes straight into the box. Any other composition change only moves the
  // composition window to the box's lower left corner.
  if (lParam & GCS_RESULTSTR) {
    const CKivString result = ReadComposition(GCS_RESULTSTR);
    m_pEditBox->InsertText(result.GetData());
    m_pEditBox->Invalidate();
    return 1;
  }
  HWND hwnd = GetHWND();
  const RECT box = m_pEditBox->GetRect();
  POINT corner = {box.left, box.bottom};
  CPaintManager* boxManager = m_pEditBox->GetPaintManager();
  // The corner goes from the box's window to the screen and then into this window's client
  // coordinates, because the composition belongs to this window.
  if (boxManager) ::ClientToScreen(boxManager->GetPaintWindow(), &corner);
  ::ScreenToClient(hwnd, &corner);
  PlaceCompositionWindowAt(hwnd, corner);
  return 1;
}

void CEditBoxUI::CTouchKeyboardUI::OnFinalMessage(HWND) {
  // During construction the maker still owns the object, so neither the box nor Caps Lock is
  // touched.
  if (!IsAlive("OnFinalMessage") || m_bMakingWindow) return;
  // The link is cut on both sides before SetFocus, so code run by the focus change finds no
  // keyboard that is about to go. The box's pointer is cleared only while it still names this
  // object.
  if (CEditBoxUI* box = m_pEditBox) {
    m_pEditBox = nullptr;
    if (box->m_pKeyboard == this) box->m_pKeyboard = nullptr;
    box->SetFocus();
  }
  SetCapsLockState(m_bPreviousCapsLock);
  // Nothing may use a member after this.
  delete this;
}

}  // namespace KivLib
