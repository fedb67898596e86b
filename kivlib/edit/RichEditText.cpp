// The rich edit's text, selection, format, undo, clipboard, line, zoom, link and stream
// operations, the one path by which messages reach the services, the caret-following scroll and
// the notifications to the application.
#include "kivlib/edit/RichEditUI.h"

#include "kivlib/edit/TxtWinHost.h"

#include <new>
#include <vector>

namespace KivLib {

namespace {

// Code page of UTF-16. The length query and the text fetch must name the same one, because the
// buffer for the second is sized from the answer to the first.
constexpr UINT kUtf16CodePage = 1200;

}  // namespace

// Returns S_FALSE without touching the result when there is no host or no services object, so
// callers set their result to 0 beforehand. Unlike Send, this path tells the application about key
// messages before the services handle them.
HRESULT CRichEditUI::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ITextServices* services = m_pHost ? m_pHost->GetTextServices() : nullptr;
  if (!services) return S_FALSE;
  LRESULT ignored = 0;
  if (!result) result = &ignored;
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && LOWORD(wParam) == VK_RETURN) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // A wanted Return raises its own notification in place of the general key one, with 0 for down
    // and 1 for up. An unwanted Return falls through, is announced like other keys and still
    // reaches the services, so this test alone does not block the line break.
    if (m_bWantReturn || (ctrl && m_bWantCtrlReturn)) {
      Notify(UINOTIFY_RICHEDIT_RETURN, message == WM_KEYDOWN ? 0 : 1, 0);
      const HRESULT hr = services->TxSendMessage(message, wParam, lParam, result);
      // The caret position has to be read after the services have handled the key, since a new
      // line may have moved it out of view.
      ScrollToCaret();
      return hr;
    }
  }
  if (message == WM_KEYDOWN)
    Notify(UINOTIFY_RICHEDIT_KEYDOWN, wParam, 0);
  else if (message == WM_KEYUP)
    Notify(UINOTIFY_RICHEDIT_KEYUP, wParam, 0);
  return services->TxSendMessage(message, wParam, lParam, result);
}

// The direct way to the services, without key notifications or caret scrolling, and usable from
// const methods. It yields 0 when there are no services, which callers read as "no" or "none".
LRESULT CRichEditUI::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  ITextServices* services = m_pHost ? m_pHost->GetTextServices() : nullptr;
  LRESULT result = 0;
  if (services) services->TxSendMessage(message, wParam, lParam, &result);
  return result;
}

// True only if the services answered with S_OK. The message's own result still has to be checked,
// because success is 1 for some messages and 0 for others, as in SetAutoUrlDetect.
bool CRichEditUI::SendOk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return TxSendMessage(message, wParam, lParam, &result) == S_OK;
}

// ---- text ----

int CRichEditUI::UpdateText() {
  if (!m_pHost) return GetTextLength();
  GETTEXTLENGTHEX query = {GTL_DEFAULT, kUtf16CodePage};
  const LRESULT length = Send(EM_GETTEXTLENGTHEX, WPARAM(&query), 0);
  if (length < 0) return 0;
  std::vector<wchar_t> text(size_t(length) + 1, L'\0');
  // The size is in bytes and includes the terminator: 5 characters need (5 + 1) * 2 = 12 bytes.
  GETTEXTEX get = {DWORD((length + 1) * 2), GT_DEFAULT, kUtf16CodePage, nullptr, nullptr};
  Send(EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()));
  SetTextBuffer(&m_pstrText, text.data());
  return int(length);
}

// Refreshes the buffer on each call, hence the cast in a const method. The pointer refers to the
// control's own buffer, which a later GetText or SetText may replace, so copy text that must last
// longer.
const wchar_t* CRichEditUI::GetText() const {
  const_cast<CRichEditUI*>(this)->UpdateText();
  return m_pstrText;
}

// Here n does not count the terminator: the buffer must have room for n + 1 characters. With n =
// 10 and a text of 25, count is 10 and the zero goes to buffer[10].
int CRichEditUI::GetText(wchar_t* buffer, int n) {
  if (!buffer || n < 0 || !m_pHost) return 0;
  GETTEXTLENGTHEX query = {GTL_DEFAULT, kUtf16CodePage};
  LRESULT length = Send(EM_GETTEXTLENGTHEX, WPARAM(&query), 0);
  if (length < 0) length = 0;
  const int count = length < n ? int(length) : n;
  GETTEXTEX get = {DWORD((count + 1) * 2), GT_DEFAULT, kUtf16CodePage, nullptr, nullptr};
  buffer[0] = L'\0';
  Send(EM_GETTEXTEX, WPARAM(&get), LPARAM(buffer));
  buffer[count] = L'\0';
  return count;
}

void CRichEditUI::SetText(const wchar_t* text) {
  // Before there is a host, the text is only stored, and GetText hands it back from the same
  // buffer.
  if (!m_pHost) {
    SetTextBuffer(&m_pstrText, text);
    return;
  }
  LRESULT ignored = 0;
  TxSendMessage(WM_SETTEXT, 0, LPARAM(text ? text : L""), &ignored);
  // The selection goes back to the start first, and then the visible caret is placed where
  // character 0 now lies. The position must be queried after WM_SETTEXT, as it depends on the new
  // text.
  CHARRANGE start = {0, 0};
  TxSendMessage(EM_EXSETSEL, 0, LPARAM(&start), &ignored);
  const POINTL at = PosFromChar(0);
  SetEditCaretPos(at.x, at.y);
}

long CRichEditUI::GetTextLength(DWORD flags) const {
  GETTEXTLENGTHEX query = {flags, kUtf16CodePage};
  return long(Send(EM_GETTEXTLENGTHEX, WPARAM(&query), 0));
}

bool CRichEditUI::GetModify() const { return Send(EM_GETMODIFY) == 1; }

void CRichEditUI::SetModify(bool modify) { Send(EM_SETMODIFY, modify, 0); }

void CRichEditUI::GetSel(CHARRANGE& range) const { Send(EM_EXGETSEL, 0, LPARAM(&range)); }

void CRichEditUI::GetSel(long& start, long& end) const {
  // The caller's values go in as the starting range, so they come back unchanged if no services
  // answer.
  CHARRANGE range = {start, end};
  GetSel(range);
  start = range.cpMin;
  end = range.cpMax;
}

bool CRichEditUI::HasSelection() const {
  CHARRANGE range = {0, 0};
  GetSel(range);
  return range.cpMax != range.cpMin;
}

int CRichEditUI::SetSel(CHARRANGE& range) {
  LRESULT result = 0;
  TxSendMessage(EM_EXSETSEL, 0, LPARAM(&range), &result);
  return int(result);
}

int CRichEditUI::SetSel(long start, long end) {
  CHARRANGE range = {start, end};
  return SetSel(range);
}

// In a selection range, 0 to -1 stands for the whole text.
int CRichEditUI::SetSelAll() { return SetSel(0, -1); }

int CRichEditUI::SetSelNone() { return SetSel(-1, 0); }

CKivString CRichEditUI::GetSelText() const {
  if (!m_pHost) return CKivString();
  CHARRANGE range = {0, 0};
  GetSel(range);
  const long length = range.cpMax - range.cpMin;
  if (length <= 0) return CKivString();
  // EM_GETSELTEXT takes no buffer size, so the room must come from the selection range read just
  // before: a range of 3 to 8 gives 5 characters plus the terminator.
  std::vector<wchar_t> text(size_t(length) + 1, L'\0');
  Send(EM_GETSELTEXT, 0, LPARAM(text.data()));
  text[size_t(length)] = L'\0';
  return CKivString(text.data());
}

// EM_GETSELTEXT copies the whole selection whatever room the caller has, so the selection is
// fetched into a buffer of its own length and only what fits is handed on.
int CRichEditUI::GetSelText(wchar_t*& buffer, int n) const {
  if (!buffer || n <= 0 || !m_pHost) return 0;
  const CKivString text = GetSelText();
  int count = text.GetLength();
  // Here n counts the terminator, unlike in GetText: with n = 5 and 9 characters selected, 4 are
  // copied and the zero goes to buffer[4].
  if (count > n - 1) count = n - 1;
  if (count > 0) ::memcpy(buffer, text.GetData(), size_t(count) * sizeof(wchar_t));
  buffer[count] = L'\0';
  return count;
}

WORD CRichEditUI::GetSelectionType() const { return LOWORD(Send(EM_SELECTIONTYPE)); }

void CRichEditUI::HideSelection(bool hide, bool changeStyle) { Send(EM_HIDESELECTION, hide, changeStyle); }

CKivString CRichEditUI::GetTextRange(long start, long end) const {
  // The end must be a real position. An end of -1 does not mean the end of the text here; it fails
  // this test and gives an empty string.
  if (!m_pHost || end <= start) return CKivString();
  std::vector<wchar_t> text(size_t(end - start) + 1, L'\0');
  TEXTRANGEW range = {{start, end}, text.data()};
  Send(EM_GETTEXTRANGE, 0, LPARAM(&range));
  text.back() = L'\0';
  return CKivString(text.data());
}

void CRichEditUI::ReplaceSel(const wchar_t* text, bool canUndo) {
  LRESULT ignored = 0;
  // A null text is sent as an empty one, which deletes the selection.
  TxSendMessage(EM_REPLACESEL, canUndo, LPARAM(text ? text : L""), &ignored);
}

// Selects an empty range at the position, so that ReplaceSel inserts without removing anything.
// The return value is that of the selection step, not a count of inserted characters.
int CRichEditUI::InsertText(long position, const wchar_t* text, bool canUndo) {
  const int result = SetSel(position, position);
  ReplaceSel(text, canUndo);
  return result;
}

int CRichEditUI::AppendText(const wchar_t* text, bool canUndo) {
  // -1 for both ends puts the insertion point behind the last character, so nothing is replaced.
  const int result = SetSel(-1, -1);
  ReplaceSel(text, canUndo);
  return result;
}

void CRichEditUI::Clear() {
  LRESULT ignored = 0;
  TxSendMessage(WM_CLEAR, 0, 0, &ignored);
}

void CRichEditUI::ClearAll() {
  SetSel(0, -1);
  Clear();
  // Must come last: clearing the text may itself leave an undo step, which would bring the text
  // back.
  EmptyUndoBuffer();
}

void CRichEditUI::Copy() { Send(WM_COPY); }

void CRichEditUI::Cut() {
  LRESULT ignored = 0;
  TxSendMessage(WM_CUT, 0, 0, &ignored);
}

void CRichEditUI::Paste() {
  LRESULT ignored = 0;
  TxSendMessage(WM_PASTE, 0, 0, &ignored);
}

// ---- formats ----

DWORD CRichEditUI::GetDefaultCharFormat(CHARFORMAT2W& format) const {
  format.cbSize = sizeof(CHARFORMAT2W);
  return DWORD(Send(EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&format)));
}

// The getters fill in cbSize themselves, but the setters pass the structure on as it is, so the
// caller must have set cbSize and dwMask.
bool CRichEditUI::SetDefaultCharFormat(CHARFORMAT2W& format) {
  LRESULT result = 0;
  if (!SendOk(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format), result) || result != 1) return false;
  CHARFORMAT2W applied = {};
  applied.cbSize = sizeof(CHARFORMAT2W);
  Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&applied));
  // The host needs no null check here, because without one SendOk has already failed. The same
  // holds in SetParaFormat.
  m_pHost->GetDefaultCharFormat() = applied;
  return true;
}

DWORD CRichEditUI::GetSelectionCharFormat(CHARFORMAT2W& format) const {
  format.cbSize = sizeof(CHARFORMAT2W);
  return DWORD(Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format)));
}

bool CRichEditUI::SetSelectionCharFormat(CHARFORMAT2W& format) {
  LRESULT result = 0;
  return SendOk(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format), result) && result == 1;
}

bool CRichEditUI::SetWordCharFormat(CHARFORMAT2W& format) {
  LRESULT result = 0;
  return SendOk(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, LPARAM(&format), result) && result == 1;
}

DWORD CRichEditUI::GetParaFormat(PARAFORMAT2& format) const {
  format.cbSize = sizeof(PARAFORMAT2);
  return DWORD(Send(EM_GETPARAFORMAT, 0, LPARAM(&format)));
}

bool CRichEditUI::SetParaFormat(PARAFORMAT2& format) {
  LRESULT result = 0;
  if (!SendOk(EM_SETPARAFORMAT, 0, LPARAM(&format), result) || result != 1) return false;
  m_pHost->GetDefaultParaFormat() = format;
  return true;
}

// ---- undo ----

bool CRichEditUI::Undo() {
  LRESULT result = 0;
  return SendOk(EM_UNDO, 0, 0, result) && result == 1;
}

bool CRichEditUI::Redo() {
  LRESULT result = 0;
  return SendOk(EM_REDO, 0, 0, result) && result == 1;
}

void CRichEditUI::EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }

UINT CRichEditUI::SetUndoLimit(UINT limit) { return UINT(Send(EM_SETUNDOLIMIT, limit, 0)); }

// ---- lines and positions ----

int CRichEditUI::GetLineCount() const { return int(Send(EM_GETLINECOUNT)); }

CKivString CRichEditUI::GetLine(int index, int maxLength) const {
  if (!m_pHost || maxLength <= 0) return CKivString();
  std::vector<wchar_t> text(size_t(maxLength) + 1, L'\0');
  // EM_GETLINE reads the buffer's capacity in characters from its first word, so this must be
  // written before the message is sent.
  text[0] = wchar_t(WORD(maxLength));
  const LRESULT copied = Send(EM_GETLINE, WPARAM(index), LPARAM(text.data()));
  // The copied line is not terminated by the message, so the zero is placed by the returned count.
  // A count outside 0 to maxLength gives an empty string.
  text[copied >= 0 && copied <= maxLength ? size_t(copied) : 0] = L'\0';
  return CKivString(text.data());
}

// A line of -1 asks for the line holding the caret, which the scroll methods below rely on.
int CRichEditUI::LineIndex(int line) const { return int(Send(EM_LINEINDEX, WPARAM(line), 0)); }

// The index is a character position inside the line, not a line number.
int CRichEditUI::LineLength(int index) const { return int(Send(EM_LINELENGTH, WPARAM(index), 0)); }

bool CRichEditUI::LineScroll(int lines, int chars) {
  LRESULT result = 0;
  // The message takes the horizontal amount first, the reverse of this method's parameters.
  // Negative lines scroll up.
  TxSendMessage(EM_LINESCROLL, WPARAM(chars), LPARAM(lines), &result);
  return result == 1;
}

long CRichEditUI::LineFromChar(long index) const { return long(Send(EM_EXLINEFROMCHAR, 0, index)); }

POINTL CRichEditUI::PosFromChar(UINT index) const {
  POINTL point = {0, 0};
  Send(EM_POSFROMCHAR, WPARAM(&point), LPARAM(index));
  return point;
}

int CRichEditUI::CharFromPos(POINTL& point) const { return int(Send(EM_CHARFROMPOS, 0, LPARAM(&point))); }

int CRichEditUI::GetFirstVisibleLine() const { return int(Send(EM_GETFIRSTVISIBLELINE)); }

// The y position of the line's first character. It is relative to the view, so it changes with
// scrolling and is only comparable with values read at the same scroll position.
LONG CRichEditUI::LineTop(int line) const { return PosFromChar(UINT(LineIndex(line))).y; }

// ---- zoom ----

bool CRichEditUI::GetZoom(int& numerator, int& denominator) const {
  return Send(EM_GETZOOM, WPARAM(&numerator), LPARAM(&denominator)) == 1;
}

bool CRichEditUI::SetZoom(int numerator, int denominator) {
  // The unsigned cast also rejects negative numbers: -1 becomes 4294967295, which is above 64.
  if (UINT(numerator) > 64 || UINT(denominator) > 64) return false;
  LRESULT result = 0;
  TxSendMessage(EM_SETZOOM, WPARAM(numerator), LPARAM(denominator), &result);
  return result == 1;
}

bool CRichEditUI::SetZoomOff() {
  LRESULT result = 0;
  TxSendMessage(EM_SETZOOM, 0, 0, &result);
  return result == 1;
}

// ---- links and events ----

void CRichEditUI::EnableUrlLink(bool enable) {
  // Setting the event mask replaces all of it, so the current mask is read first and only the link
  // bit is changed.
  DWORD mask = GetEventMask();
  mask = enable ? (mask | ENM_LINK) : (mask & ~DWORD(ENM_LINK));
  SetEventMask(mask);
}

bool CRichEditUI::GetAutoUrlDetect() const { return Send(EM_GETAUTOURLDETECT) == 1; }

bool CRichEditUI::SetAutoUrlDetect(bool detect) {
  LRESULT result = 0;
  // This message reports success with 0, unlike the format and undo messages.
  return SendOk(EM_AUTOURLDETECT, detect, 0, result) && result == 0;
}

DWORD CRichEditUI::GetEventMask() const { return DWORD(Send(EM_GETEVENTMASK)); }

DWORD CRichEditUI::SetEventMask(DWORD mask) {
  LRESULT result = 0;
  TxSendMessage(EM_SETEVENTMASK, 0, LPARAM(mask), &result);
  return DWORD(result);
}

bool CRichEditUI::SetDropAcceptFile(bool) { return SetEventMask(ENM_DROPFILES | ENM_LINK) == 0; }

// The returned interface carries a reference that the caller must release. Null means no services
// or no drop target.
IDropTarget* CRichEditUI::GetTxDropTarget() {
  ITextServices* services = m_pHost ? m_pHost->GetTextServices() : nullptr;
  IDropTarget* target = nullptr;
  if (!services || services->TxGetDropTarget(&target) != S_OK) return nullptr;
  return target;
}

long CRichEditUI::StreamIn(int format, EDITSTREAM& stream) {
  LRESULT result = 0;
  TxSendMessage(EM_STREAMIN, WPARAM(format), LPARAM(&stream), &result);
  return long(result);
}

long CRichEditUI::StreamOut(int format, EDITSTREAM& stream) {
  LRESULT result = 0;
  TxSendMessage(EM_STREAMOUT, WPARAM(format), LPARAM(&stream), &result);
  return long(result);
}

// ---- heights ----

int CRichEditUI::GetDefaultLineHeight() const {
  CHARFORMAT2W format = {};
  GetDefaultCharFormat(format);
  // yHeight is in twips, 1440 to the inch. A height of 200 at 96 pixels per inch gives 200 * 96 /
  // 1440 = 13, and 2 pixels of spacing make 15.
  return int(format.yHeight * TextPixelsPerInch(nullptr, LOGPIXELSY) / 1440) + 2;
}

int CRichEditUI::GetLineHeight(int line) {
  const LONG top = LineTop(line);
  const int last = m_pHost ? GetLineCount() - 1 : -1;
  if (line == last) {
    SIZE size = {GetWidth(), 0};
    HDC dc = m_pManager ? m_pManager->GetPaintDC() : nullptr;
    if (m_pHost && dc) m_pHost->MeasureNaturalHeight(dc, size);
    return int(m_rcTextView.top + size.cy - top);
  }
  // The distance to the next line's top: tops at 40 and 56 give 16.
  return int(LineTop(line + 1) - top);
}

int CRichEditUI::GetTotalLineHeight() {
  HDC dc = m_pManager ? m_pManager->GetPaintDC() : nullptr;
  if (!m_pHost || !dc) return 0;
  // Measured at the control's width, since wrapping decides how many lines there are. Without a
  // host or a paint DC the result is 0.
  SIZE size = {GetWidth(), 0};
  m_pHost->MeasureNaturalHeight(dc, size);
  return int(size.cy);
}

// ---- following the caret ----

void CRichEditUI::ScrollToCaret() {
  // First character of the caret's line, so the comparisons below concern the line's top and not
  // the caret's column.
  const int start = LineIndex(-1);
  const long line = m_pHost ? LineFromChar(start) : 0;
  const POINTL at = PosFromChar(UINT(start));
  if (m_rcTextView.top > at.y) {
    if (line == 0)
      ScrollBy(WM_VSCROLL, SB_TOP);
    else
      LineScroll(int(line) - GetFirstVisibleLine());
    return;
  }
  const int last = m_pHost ? GetLineCount() - 1 : -1;
  // The last line has no following line whose top could be measured, so the view goes straight to
  // the bottom.
  if (line == last) {
    ScrollBy(WM_VSCROLL, SB_BOTTOM);
    return;
  }
  const int next = int(line) + 1;
  if (LineTop(next) >= m_rcTextView.bottom) return;
  int k = next;
  do {
    --k;
  } while (k > 0 && LineTop(k) > m_rcTextView.bottom);
  LineScroll(next - k);
}

void CRichEditUI::OnLineScroll() {
  const int start = LineIndex(-1);
  const POINTL at = PosFromChar(UINT(start));
  if (at.y < m_rcTextView.top) {
    const long line = m_pHost ? LineFromChar(start) : 0;
    LineScroll(int(line) - GetFirstVisibleLine());
  } else if (at.y > m_rcTextView.bottom) {
    // Moves one line per call, however far below the view the caret's line starts.
    LineScroll(1);
  }
}

// ---- notifications ----

void CRichEditUI::OnTxNotify(DWORD code, void* data) {
  // Changes and updates go to the overridable handlers. The listed codes are forwarded with their
  // data pointer, and only if there is one; other codes are dropped.
  switch (code) {
    case EN_CHANGE:
      OnChange();
      return;
    case EN_UPDATE:
      OnUpdate();
      return;
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE:
      if (data) Notify(UINOTIFY_RICHEDIT_TXNOTIFY, WPARAM(code), LPARAM(data));
      return;
    default:
      return;
  }
}

bool CRichEditUI::DoNotify(tagUINOTIFY& notify) {
  // Link events are consumed here whatever OnLinkClick returns; other notifications go on to the
  // base class.
  if (notify.code == UINOTIFY_RICHEDIT_TXNOTIFY && notify.wParam == EN_LINK) {
    OnLinkClick(EN_LINK, notify.lParam);
    return true;
  }
  return CControlUI::DoNotify(notify);
}

bool CRichEditUI::OnLinkClick(DWORD, LPARAM data) {
  const ENLINK* link = reinterpret_cast<const ENLINK*>(data);
  if (!link) return false;
  // Only releasing the left button counts as a click. Other mouse messages over the link are
  // reported as handled and change nothing.
  if (link->msg != WM_LBUTTONUP) return true;
  // The link's text is fetched by selecting it, so the selection is hidden meanwhile and the
  // user's own range is saved and restored afterwards.
  HideSelection(true, false);
  CHARRANGE before = {0, 0};
  GetSel(before);
  CHARRANGE range = link->chrg;
  SetSel(range);
  const long length = range.cpMax > range.cpMin ? range.cpMax - range.cpMin : 0;
  // The parentheses zero the array, so the copy below is terminated without a further step. A link
  // range of 10 to 25 gives 15 characters in 16 places. If the allocation fails, the notification
  // carries null.
  wchar_t* text = new (std::nothrow) wchar_t[size_t(length) + 1]();
  if (text && length > 0) {
    // The selection may end past the text; the copy gets room for whatever the services write.
    std::vector<wchar_t> copy(size_t(length) + 1, L'\0');
    Send(EM_GETSELTEXT, 0, LPARAM(copy.data()));
    ::memcpy(text, copy.data(), size_t(length) * sizeof(wchar_t));
  }
  delete[] m_pstrLinkText;
  // The control owns this text until the next click replaces it, so a receiver that needs it
  // longer must copy it.
  m_pstrLinkText = text;
  SetSel(before);
  HideSelection(false, false);
  // Sent after the selection is restored and shown again, so the application finds the user's own
  // selection in place.
  Notify(UINOTIFY_RICHEDIT_LINKCLICK, WPARAM(m_pstrLinkText), 0);
  return true;
}

}  // namespace KivLib
