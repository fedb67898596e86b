/*
 * Shows a message box built from a layout and returns the result of its modal loop.
 * ShowMessageDialog stores the texts and the type, then ShowModalDialog creates the window, starts
 * the optional count-down and runs the loop. OnCreate builds the controls, DoInitDialog fills
 * those named by the bind strings, and OnResizeDialogSize enlarges the window when the message
 * needs more room. If the window cannot be created, a system message box shows the same texts. The
 * count-down runs while m_nElapseSeconds is above zero.
 */
#include "kivlib/basic/MessageDialog.h"

#include <cwchar>
#include <vector>

#include "kivlib/basic/HtmlTextUI.h"
#include "kivlib/basic/MessageDialogTexts.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/WindowLayout.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/SystemMessageBox.h"

namespace KivLib {

namespace {

// The system box's style for each message type; any other type gets MB_OK.
UINT SystemBoxStyle(UINT type) {
  // Types 4 and 9 alone offer more than an OK button: 4 adds Cancel, 9 asks Yes, No or Cancel.
  static const struct {
    UINT type;
    UINT style;
  } kStyles[] = {{1, MB_ICONERROR},
                 {2, MB_ICONINFORMATION},
                 {3, MB_ICONWARNING},
                 {4, MB_ICONQUESTION | MB_OKCANCEL},
                 {9, MB_ICONQUESTION | MB_YESNOCANCEL}};
  for (const auto& entry : kStyles)
    if (entry.type == type) return entry.style;
  return MB_OK;
}

// Lets a layout replace the bind names the constructor sets.
const tagWNDATTRIBUTE<CMessageDialog> kMessageAttributes[] = {
    {L"iconbind", [](CMessageDialog& d, const wchar_t* v) { d.SetMessageIconBind(v); }},
    {L"titlebind", [](CMessageDialog& d, const wchar_t* v) { d.SetTitleBind(v); }},
    {L"subtitlebind", [](CMessageDialog& d, const wchar_t* v) { d.SetSubTitleBind(v); }},
    {L"messagebind", [](CMessageDialog& d, const wchar_t* v) { d.SetMessageBind(v); }},
};

#ifdef KIV_MESSAGE_DIALOG_TEXTS
// The blocks of the boxes shown now (kivlib/basic/MessageDialogTexts.h), by dialog; a box shown
// from within another's loop adds a second.
struct tagTEXTSBLOCK {
  const CMessageDialog* dialog;
  // Kept open because a named mapping vanishes with its last handle and view.
  HANDLE mapping;
};
std::vector<tagTEXTSBLOCK> g_textBlocks;

// Writes the three texts one after another, each closed by a 0: "Hi", null and "OK" become H i 0 0
// O K 0, seven characters. A text that is too long is cut one character early so that its 0 still
// fits, and nothing is written after a full block.
void RecordTexts(const CMessageDialog* dialog, HWND box, const wchar_t* const (&texts)[3]) {
  wchar_t name[64];
  MessageDialogTextsName(box, name);
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        kMessageDialogTextsChars * sizeof(wchar_t), name);
  if (!mapping) return;
  if (auto* view = static_cast<wchar_t*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
    DWORD at = 0;
    for (const wchar_t* text : texts) {
      const wchar_t* from = text ? text : L"";
      while (*from && at + 1 < kMessageDialogTextsChars) view[at++] = *from++;
      if (at < kMessageDialogTextsChars) view[at++] = 0;
    }
    ::UnmapViewOfFile(view);
  }
  // Recorded even when the view failed, so that ForgetTexts closes the handle.
  g_textBlocks.push_back({dialog, mapping});
}

void ForgetTexts(const CMessageDialog* dialog) {
  // erase returns the next block, so the iterator is advanced by hand only past blocks that stay.
  for (auto block = g_textBlocks.begin(); block != g_textBlocks.end();) {
    if (block->dialog != dialog) {
      ++block;
      continue;
    }
    ::CloseHandle(block->mapping);
    block = g_textBlocks.erase(block);
  }
}
#endif

}  // namespace

CMessageDialog::CMessageDialog(const wchar_t* layoutFile, const wchar_t* templateName, CKivWnd* owner)
    : CKivDialog(layoutFile, templateName, owner),
      m_bSecondsOnly(false),
      m_bSecondsFirst(false),
      m_bClickCancels(true),
      m_nElapseSeconds(0),
      m_uMessageType(0),
      m_pstrElapseBind(nullptr),
      m_pstrElapseFormat(nullptr),
      m_pstrElapseSavedText(nullptr),
      m_pstrIconBind(nullptr),
      m_pstrTitleBind(nullptr),
      m_pstrSubTitleBind(nullptr),
      m_pstrMessageBind(nullptr),
      m_lpsIcon(nullptr),
      m_lpsTitle(nullptr),
      m_lpsSubTitle(nullptr),
      m_lpsMessage(nullptr) {
  SetMessageIconBind(L"@dlgicon:bkimage");
  SetTitleBind(L"dlgtitle");
  SetSubTitleBind(L"dlgsubtitle");
  SetMessageBind(L"dlgmessage");
}

CMessageDialog::~CMessageDialog() {
  wchar_t** texts[] = {&m_pstrElapseBind, &m_pstrElapseFormat, &m_pstrElapseSavedText, &m_pstrIconBind,
                       &m_pstrTitleBind,  &m_pstrSubTitleBind, &m_pstrMessageBind};
  // Releases the strings held in the dialog's own buffers; the m_lps texts are not among them.
  for (wchar_t** text : texts) ReleaseBuffer(text);
#ifdef KIV_MESSAGE_DIALOG_TEXTS
  ForgetTexts(this);
#endif
}

bool CMessageDialog::SetAttribute(const wchar_t* name, const wchar_t* value) {
  return SetTableAttribute(*this, kMessageAttributes, name, value) || CKivDialog::SetAttribute(name, value);
}

// The flags also fix the arguments OnElapseTimeChanged passes, so the format has to match them: %d
// alone for secondsOnly, %d then %s for secondsFirst, otherwise %s then %d. With both flags set,
// secondsOnly wins.
void CMessageDialog::SetElapseTimeFormat(const wchar_t* format, bool secondsOnly, bool secondsFirst) {
  SetTextBuffer(&m_pstrElapseFormat, format);
  m_bSecondsOnly = secondsOnly;
  m_bSecondsFirst = secondsFirst;
}

// ---- creation ----

LRESULT CMessageDialog::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // A root that is already attached is used as it is. Otherwise one is built from the layout file
  // or template, with a fallback name made from the type, such as msgdlg_4.
  if (!SizeToAttachedRoot()) {
    CKivString fallback;
    fallback.SmallFormat(L"msgdlg_%u", m_uMessageType);
    CControlUI* root = nullptr;
    if (!IsBufferEmpty(m_pstrXmlFile) || !IsBufferEmpty(m_pstrTemplate))
      root = BuildWindowLayout(*this, {m_pstrXmlFile, m_pstrTemplate, true, fallback});
    if (!root) {
      // Returning -1 from WM_CREATE makes Windows destroy the window, and ShowModalDialog then
      // turns to the system box.
      m_bCreateOK = false;
      return -1;
    }
    AttachClientUI(root);
  }
  FinishCreate(true);
  return 0;
}

CControlUI* CMessageDialog::FindBound(const wchar_t* name) const {
  return IsBufferEmpty(name) ? nullptr : m_PaintManager.FindControlFromNameHash(name);
}

bool CMessageDialog::DoInitDialog() {
  if (CControlUI* title = FindBound(m_pstrTitleBind)) {
    title->SetText(m_lpsTitle);
    title->UpdateParentPos(false);
  }
  if (CControlUI* subtitle = FindBound(m_pstrSubTitleBind)) {
    // The bound control may be a container whose child "title" carries the text; without a
    // subtitle it is hidden as a whole.
    subtitle->SetVisible(!IsBufferEmpty(m_lpsSubTitle));
    CControlUI* text = subtitle->GetControlByName(L"title", 0);
    (text ? text : subtitle)->SetText(m_lpsSubTitle);
    subtitle->UpdateParentPos(false);
  }
  if (CControlUI* message = FindBound(m_pstrMessageBind)) message->SetText(m_lpsMessage);
  if (!IsBufferEmpty(m_lpsIcon) && !IsBufferEmpty(m_pstrIconBind)) {
    // The default bind "@dlgicon:bkimage" names no control; the root reads such a name as a
    // child and its attribute, which is what the shipped layouts expect.
    if (CControlUI* icon = FindBound(m_pstrIconBind))
      icon->SetControlAttribute(m_pstrIconBind, m_lpsIcon);
    else if (m_pClientUI)
      m_pClientUI->SetControlAttribute(m_pstrIconBind, m_lpsIcon);
  }
  CenterWindow(false);
  return true;
}

bool CMessageDialog::HandleNotify(tagUINOTIFY& notify) {
  // The resize reads line counts and heights that the layout produces, so it waits for this
  // notification.
  if (notify.code == UINOTIFY_LAYOUTINITED) {
    OnResizeDialogSize();
    return true;
  }
  return CKivDialog::HandleNotify(notify);
}

// Compares the height the lines need with the height the control got. Five lines of 20 with 4
// between them need 116; in a control 80 high the window grows by 116 - 80 + 10 = 46. If the last
// line holds two characters, 24 wide and 20 high, the need drops to 96, and the window grows by 26
// in height and 24 in width.
void CMessageDialog::OnResizeDialogSize() {
  CControlUI* message = FindBound(m_pstrMessageBind);
  if (!message) return;
  const int height = message->GetHeight();
  int needed = 0;
  int extraWidth = 0;
  // GetInterface serves as the type test. A single-line message leaves needed at 0 and the window
  // as it is.
  auto* markup = static_cast<CHtmlTextUI*>(message->GetInterface(L"HtmlText"));
  auto* text = static_cast<CTextUI*>(message->GetInterface(L"Text"));
  if (markup && markup->IsMultiLine()) {
    const int lines = markup->GetLineCount();
    for (int i = 0; i < lines; ++i) needed += markup->GetLineHeight(i);
    if (lines) needed += (lines - 1) * markup->GetLinePadding();
  } else if (text && text->IsMultiLine()) {
    const int lines = text->GetLineCount();
    const int lineHeight = text->GetLineHeight();
    if (lines && lineHeight) needed = lineHeight * lines + (lines - 1) * text->GetLinePadding();
    // A last line of one or two characters looks stray: widen the box so that it moves up.
    const int lastLength = lines >= 2 ? text->GetLineLength(lines - 1) : 0;
    if (lastLength == 1 || lastLength == 2) {
      const SIZE last = text->GetLineDrawSize(lines - 1);
      extraWidth = last.cx;
      needed -= last.cy;
    }
  }
  const int extraHeight = needed > height ? needed - height + 10 : 0;
  if (extraWidth == 0 && extraHeight == 0) return;
  // The growth is added to the initial size, not to the window's present one. SWP_NOMOVE keeps the
  // top left corner in place, so the window has to be centred again.
  const SIZE initial = GetInitSize();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, initial.cx + extraWidth, initial.cy + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(false);
}

bool CMessageDialog::UpdateDialogAlignPos() {
  m_PaintManager.NeedUpdatePos();
  return true;
}

// ---- showing ----

int CMessageDialog::ShowModalDialog() {
  if (!CreateKivDialog() || !IsWindow()) return ShowFallbackBox();
#ifdef KIV_MESSAGE_DIALOG_TEXTS
  {
    // Reads the texts back from the controls, so the block holds what they show and not what was
    // passed in.
    CControlUI* title = FindBound(m_pstrTitleBind);
    CControlUI* subtitle = FindBound(m_pstrSubTitleBind);
    if (CControlUI* text = subtitle ? subtitle->GetControlByName(L"title", 0) : nullptr) subtitle = text;
    CControlUI* message = FindBound(m_pstrMessageBind);
    const wchar_t* const shown[3] = {title ? title->GetText() : nullptr,
                                     subtitle ? subtitle->GetText() : nullptr,
                                     message ? message->GetText() : nullptr};
    RecordTexts(this, m_hWnd, shown);
  }
#endif
  // Without a parent object, the window's Win32 owner is handed to the loop.
  HWND disabled = m_pParentWnd ? m_pParentWnd->GetHWND() : ::GetWindow(m_hWnd, GW_OWNER);
  if (m_bAlign && m_pOwnerControl) UpdateDialogAlignPos();
  // Started last, since the ticks arrive through the message loop that follows.
  OnElapseTimeConfig();
  return RunModalLoop(disabled);
}

// The owner is the parent, else the main window, else none. Title and subtitle become one caption
// with nothing put between them, and null texts count as empty.
int CMessageDialog::ShowFallbackBox() {
  HWND owner = m_pParentWnd ? m_pParentWnd->GetHWND() : nullptr;
  if (!owner)
    if (CKivWnd* main = CResourceManager::GetMainWindow()) owner = main->GetHWND();
  CKivString caption = m_lpsTitle ? m_lpsTitle : L"";
  caption += m_lpsSubTitle ? m_lpsSubTitle : L"";
  return KivLib::ShowSystemMessageBox(owner, m_lpsMessage ? m_lpsMessage : L"", caption,
                                      SystemBoxStyle(m_uMessageType));
}

// ---- count-down ----

void CMessageDialog::OnElapseTimeConfig() {
  if (m_nElapseSeconds <= 0) return;
  // Saved before the first OnElapseTimeChanged writes over it: each tick formats from this text,
  // and cancelling puts it back.
  if (CControlUI* bound = FindBound(m_pstrElapseBind))
    SetTextBuffer(&m_pstrElapseSavedText, bound->GetText());
  StartWindowTimer(UITIMER_ELAPSECLOSE, 1000);
  OnElapseTimeChanged();
}

// Without a bound control the count still runs, unseen. With the saved text "OK", 5 seconds, no
// flags and no format of its own, the control shows "OK(5秒)".
void CMessageDialog::OnElapseTimeChanged() {
  CControlUI* bound = FindBound(m_pstrElapseBind);
  if (!bound) return;
  const wchar_t* saved = m_pstrElapseSavedText ? m_pstrElapseSavedText : L"";
  const wchar_t* format = m_pstrElapseFormat;
  if (IsBufferEmpty(format))
    format = m_bSecondsOnly ? L"剩余%d秒后自动关闭!" : m_bSecondsFirst ? L"%d秒后关闭%s" : L"%s(%d秒)";
  CKivString text;
  if (m_bSecondsOnly)
    text.Format(format, m_nElapseSeconds);
  else if (m_bSecondsFirst)
    text.Format(format, m_nElapseSeconds, saved);
  else
    text.Format(format, saved, m_nElapseSeconds);
  bound->SetText(text);
  bound->UpdateParentPos(true);
}

void CMessageDialog::OnCancelElapseTimer() {
  StopWindowTimer(UITIMER_ELAPSECLOSE);
  // A tick already queued must not restart the count.
  m_nElapseSeconds = 0;
  if (CControlUI* bound = FindBound(m_pstrElapseBind)) {
    bound->SetText(m_pstrElapseSavedText);
    bound->UpdateParentPos(true);
  }
}

// Starting from 3, the ticks show 2, 1 and 0, and the third closes the box. Other timers, and
// ticks after a cancel, leave handled FALSE and go on to CKivDialog.
LRESULT CMessageDialog::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (wParam != UITIMER_ELAPSECLOSE || m_nElapseSeconds <= 0) return 0;
  handled = TRUE;
  --m_nElapseSeconds;
  OnElapseTimeChanged();
  if (m_nElapseSeconds <= 0) {
    StopWindowTimer(UITIMER_ELAPSECLOSE);
    Close(UICLOSE_SELF);
  }
  return 0;
}

void CMessageDialog::OnMouseClick() {
  if (m_nElapseSeconds > 0 && m_bClickCancels) OnCancelElapseTimer();
}

// Leaves handled FALSE, so the click that stops the count still goes on to CKivDialog.
LRESULT CMessageDialog::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
  OnMouseClick();
  handled = FALSE;
  return 0;
}

// Windows sends this in place of the second button-down of a double click.
LRESULT CMessageDialog::OnLButtonDBClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  return OnLButtonDown(message, wParam, lParam, handled);
}

// Clicks on the frame or caption stop the count too, then go to the base for their handling.
LRESULT CMessageDialog::OnNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  OnMouseClick();
  return CKivDialog::OnNcLButtonDown(message, wParam, lParam, handled);
}

LRESULT CMessageDialog::OnNcLButtonDBClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  OnMouseClick();
  return CKivDialog::OnNcLButtonDBClick(message, wParam, lParam, handled);
}

LRESULT CMessageDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  LRESULT result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      result = OnLButtonDown(message, wParam, lParam, handled);
      break;
    case WM_LBUTTONDBLCLK:
      result = OnLButtonDBClick(message, wParam, lParam, handled);
      break;
    case WM_TIMER:
      result = OnTimer(message, wParam, lParam, handled);
      break;
    default:
      break;
  }
  if (handled) return result;
  return CKivDialog::HandleMessage(message, wParam, lParam);
}

// ---- the library's message box ----

int ShowMessageDialog(const wchar_t* layoutFile, const wchar_t* templateName, const wchar_t* title,
                      const wchar_t* subtitle, const wchar_t* message, UINT type, CKivWnd* owner) {
  // The dialog lives on this stack frame until the loop ends, so the strings need to stay valid
  // for the whole call. They are set before ShowModalDialog because the controls, or the fallback
  // box, are filled from them.
  CMessageDialog dialog(layoutFile, templateName, owner);
  dialog.EnableTopmostWindow(true);
  dialog.SetTitle(title);
  dialog.SetSubTitle(subtitle);
  dialog.SetMessage(message);
  dialog.SetMessageType(type);
  return dialog.ShowModalDialog();
}

}  // namespace KivLib
