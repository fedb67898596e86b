/*
 * Runs a layout as a window that has no Win32 handle. Create sends itself WM_CREATE to load the
 * layout, sizes the root control and registers with the parent; from then on the root's rectangle
 * is the window's geometry. Sent and posted messages alike are direct calls to HandleMessage,
 * which tries the window's own handlers and then the paint manager. Painting goes into the paint
 * manager's alpha surface, so SetWindowSize has to keep the surfaces and the root at the same
 * size.
 */
#include "kivlib/control/KivFakeWnd.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

void RemoveFromPreMessages(CKivWnd* window) {
  const int index = CKivWnd::m_aPreMessages.Find(window);
  if (index >= 0) CKivWnd::m_aPreMessages.Remove(index);
}

void ResizeSurface(CMemDC* dc, SIZE size) {
  if (dc) dc->ResizeBitmap(UINT(size.cx), UINT(size.cy));
}

}  // namespace

// Returns 1 on success and 0 when no root control was attached. The parent is set before WM_CREATE
// so that it is known while the layout loads.
int CKivFakeWnd::Create(CKivFakeWnd* parent, UINT width, UINT height) {
  m_aPreMessages.Add(this);
  if (parent) m_pParentWnd = parent;
  HandleMessage(WM_CREATE, 0, 0);
  if (!m_pClientUI) {
    // Undoes the registration above, so that a failed window is not left in the shared list.
    RemoveFromPreMessages(this);
    return 0;
  }
  // A size passed in wins over m_szInit, and if neither is given the root keeps its own fixed
  // size. Width 0 with m_szInit.cx = 300 gives 300; height is chosen separately in the same way.
  if (width != 0)
    m_pClientUI->SetFixedWidth(int(width));
  else if (m_szInit.cx > 0)
    m_pClientUI->SetFixedWidth(m_szInit.cx);
  if (height != 0)
    m_pClientUI->SetFixedHeight(int(height));
  else if (m_szInit.cy > 0)
    m_pClientUI->SetFixedHeight(m_szInit.cy);
  m_pClientUI->SetRect(RECT{0, 0, m_pClientUI->GetFixedWidth(), m_pClientUI->GetFixedHeight()});
  if (parent) parent->RegisterChildWindow(this);
  return 1;
}

LRESULT CKivFakeWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (AttachClientUI(m_pstrLayoutFile)) {
    m_PaintManager.AddNotifier(this);
    return 1;
  }
  CloseOnLayoutError();
  return 0;
}

LRESULT CKivFakeWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleMessage(message, wParam, lParam);
}

LRESULT CKivFakeWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  // There is no queue: the message has been fully handled when this returns, so callers must
  // expect its effects immediately.
  return HandleMessage(message, wParam, lParam);
}

LRESULT CKivFakeWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  BOOL handled = TRUE;
  // Composition changes concern real windows only.
  if (message != WM_DWMCOMPOSITIONCHANGED && RunOwnHandler(message, wParam, lParam, result, handled) &&
      handled)
    return result;
  if (m_PaintManager.HandleMessage(message, wParam, lParam, result)) return result;
  // Unhandled messages end here with 0, as there is no Win32 default procedure to pass them to.
  return 0;
}

bool CKivFakeWnd::IsVisible() const { return m_pClientUI && m_pClientUI->IsVisible(true); }

void CKivFakeWnd::Invalidate() {
  if (!m_pClientUI) return;
  const RECT rc = m_pClientUI->GetRect();
  m_PaintManager.InvalidateRect(nullptr, &rc, FALSE);
}

void CKivFakeWnd::SetWindowSize(UINT cx, UINT cy) {
  if (!m_pClientUI) return;
  if (m_pClientUI->GetFixedWidth() == int(cx) && m_pClientUI->GetFixedHeight() == int(cy)) return;
  m_pClientUI->SetFixedWidth(int(cx));
  m_pClientUI->SetFixedHeight(int(cy));
  // The root gets its new rectangle before GetClientSize reads it below; in the reverse order the
  // surfaces would keep the old size.
  m_pClientUI->SetRect(RECT{0, 0, int(cx), int(cy)});
  m_pClientUI->NeedUpdatePos();
  m_PaintManager.NeedUpdatePos();
  m_PaintManager.NeedPaintBack();
  const SIZE size = GetClientSize();
  ResizeSurface(m_PaintManager.GetAlphaDC(), size);
  ResizeSurface(m_PaintManager.GetAlphaForeDC(), size);
  ResizeSurface(m_PaintManager.GetAlphaBackDC(), size);
}

// ---- showing and closing, without a Win32 window ----

void CKivFakeWnd::Close(UINT code) {
  // Stops a second close from within the handlers; showing the window again clears the flag.
  if (m_bClosing) return;
  m_bClosing = true;
  if (m_pParentWnd)
    m_pParentWnd->RemoveRegistedChildWindow(this);
  else if (CKivWnd* main = CResourceManager::GetMainWindow())
    main->RemoveRegistedChildWindow(this);
  // Children close before this window handles its own WM_CLOSE, so they go while their parent
  // still exists.
  CloseAllChild(UICLOSE_WITHPARENT);
  HandleMessage(WM_CLOSE, code, 0);
}

void CKivFakeWnd::CloseAllChild(UINT code) {
  for (int i = m_aChildWnds.GetSize() - 1; i >= 0; --i) {
    // A closing child removes itself from this list and may take others along. With three
    // children, if closing index 2 also removes another, the size is 1 and index 1 is skipped.
    if (i >= m_aChildWnds.GetSize()) continue;
    static_cast<CKivWnd*>(m_aChildWnds.GetAt(i))->Close(code);
  }
  m_aChildWnds.Empty();
}

void CKivFakeWnd::ShowWindow(bool show, bool, bool invalidate) {
  if (!m_pClientUI) return;
  if (show) m_bClosing = false;
  m_pClientUI->SetVisible(show);
  m_PaintManager.SendNotify(nullptr, UINOTIFY_WINDOWSHOW, WPARAM(show), 0);
  if (show && invalidate) Invalidate();
}

// ---- geometry: the root control's ----

SIZE CKivFakeWnd::GetClientSize() {
  if (!m_pClientUI) return SIZE{0, 0};
  const RECT rc = m_pClientUI->GetRect();
  // Only a rectangle empty in both directions falls back to the initial size; one of 0 by 20 is
  // returned as it is.
  if (rc.right == rc.left && rc.bottom == rc.top) return m_szInit;
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

RECT CKivFakeWnd::GetClientRect() { return m_pClientUI ? m_pClientUI->GetClientRect() : RECT(); }

RECT CKivFakeWnd::GetWindowRect() { return m_pClientUI ? m_pClientUI->GetRect() : RECT(); }

// ---- painting into the alpha DC only ----

LRESULT CKivFakeWnd::OnPaint() {
  const RECT rc = m_PaintManager.GetInvalidateRect();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  // Without a surface or an invalid area there is nothing to draw.
  if (alpha && !IsEmptyPaintRect(rc)) m_PaintManager.OnPaint(alpha, rc, true);
  return 0;
}

LRESULT CKivFakeWnd::OnAlphaPaint() { return OnPaint(); }

LRESULT CKivFakeWnd::OnAnimatePaint() { return 0; }

LRESULT CKivFakeWnd::OnAniUpdatePaint() {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!m_pClientUI || !alpha || alpha->GetWidth() == 0 || alpha->GetHeight() == 0) return 0;
  // Animation updates cover the whole surface, not just the invalid part as in OnPaint.
  RECT rc = alpha->GetRect();
  m_PaintManager.OnAniUpdatePaint(alpha, rc, true);
  return 0;
}

LRESULT CKivFakeWnd::OnControlUpdatePaint(CControlUI* control) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!m_pClientUI || !alpha) return 0;
  RECT rc = {};
  m_PaintManager.OnControlUpdatePaint(alpha, rc, control, true);
  return 0;
}

LRESULT CKivFakeWnd::OnCaretPaint(CControlUI* control) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  // Unlike the control update above, the caret is drawn only while the window is visible.
  if (!IsVisible() || !control || !alpha) return 0;
  m_PaintManager.OnCaretPaint(alpha, control->GetClientRect(), control, true);
  return 0;
}

}  // namespace KivLib
