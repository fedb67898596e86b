// The edit box's identity, attributes, text model, geometry, caret and painting.
#include "kivlib/edit/EditBoxUI.h"

#include <cwchar>
#include <initializer_list>
#include <utility>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TouchKeyboardUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Keeps the text and derives from it the positions that are drawn. SetText stores the text, with
// the mask in the shown buffer and the real text beside it for a password box, and puts the caret
// at the end. RefreshCaretRect then scrolls the text so that the caret shows and computes the
// caret and selection rectangles relative to the box, and SetCaretPos moves the caret to match in
// window coordinates. A layered window uses the manager's shared, drawn caret, an ordinary one the
// system caret. DoPaint sets the visible part of the box first, since the painters and SetCaretPos
// clip to it.
constexpr wchar_t kPasswordMask[] = L"\x25CF";

// The system colours are 0x00BBGGRR; the box keeps ARGB.
DWORD SystemColorArgb(int index) {
  // Red and blue change places and the alpha is set to opaque: a system colour of 0x00D77800
  // becomes 0xFF0078D7.
  const COLORREF color = ::GetSysColor(index);
  return 0xFF000000u | (DWORD(GetRValue(color)) << 16) | (DWORD(GetGValue(color)) << 8) | GetBValue(color);
}

}  // namespace

CEditBoxUI::CEditBoxUI()
    : m_bModify(false),
      m_bNumOnly(false),
      m_bHexOnly(false),
      m_bSelecting(false),
      m_bReadOnly(false),
      m_bSystemCaret(false),
      m_bHideSelect(true),
      m_bCaretShow(true),
      m_bCaretPhase(false),
      m_bRectChanged(false),
      m_bInnerToolTip(false),
      m_bInnerTipFocusClear(true),
      m_bUpdateAttribute(false),
      m_dwCaretColor(0),
      m_dwSelBkColor(SystemColorArgb(COLOR_HIGHLIGHT)),
      m_dwSelTextColor(SystemColorArgb(COLOR_HIGHLIGHTTEXT)),
      m_dwFocusedTextColor(0),
      m_dwBackColors{0, 0, 0, 0},
      m_dwInnerTipTextColor(0),
      m_nMaxChar(255),
      m_nCaret(0),
      m_nAnchor(0),
      m_rcSelection{0, 0, 0, 0},
      m_rcCaret{0, 0, 0, 0},
      m_nCaretWidth(1),
      m_nSystemCaretHeight(0),
      m_pstrPasswordChar(nullptr),
      m_pstrCaretImage(nullptr),
      m_pstrNormalImage(nullptr),
      m_pstrHotImage(nullptr),
      m_pstrFocusedImage(nullptr),
      m_pstrDisabledImage(nullptr),
      m_pstrRealText(nullptr),
      m_pstrFocusText(nullptr),
      m_pstrUpdateAttributeName(nullptr),
      m_pstrUpdateControlName(nullptr),
      m_pstrUpdateControlParent(nullptr),
      m_bTouchKeyboard(false),
      m_bTouchCapsLock(false),
      m_bTouchImeChange(false),
      m_byTouchActivate(UITOUCHACTIVATE_GETFOCUS),
      m_szTouchIcon{0, 0},
      m_pstrTouchIconImage(nullptr),
      m_pstrTouchLayoutFile(nullptr),
      m_pstrTouchTemplate(nullptr),
      m_pKeyboard(nullptr) {
  m_rcTextPadding = {4, 2, 4, 2};
  m_rcText = {0, 0, 12, 12};
  EnableMouse(true);
}

CEditBoxUI::~CEditBoxUI() {
  // An open keyboard outlives the box by a few messages; it must not reach back into it.
  CloseTouchKeyboard();
  // The window may still hold a caret that names this box as its owner, so it is given up before
  // the box goes.
  OnHideCaret();
  for (wchar_t** text : {&m_pstrCaretImage, &m_pstrNormalImage, &m_pstrHotImage, &m_pstrFocusedImage,
                         &m_pstrDisabledImage, &m_pstrRealText, &m_pstrPasswordChar, &m_pstrFocusText,
                         &m_pstrUpdateAttributeName, &m_pstrUpdateControlName, &m_pstrUpdateControlParent,
                         &m_pstrTouchIconImage, &m_pstrTouchLayoutFile, &m_pstrTouchTemplate})
    ReleaseBuffer(text);
  OnTextChanging.Clear();
}

// ---- identity ----

bool CEditBoxUI::IsClassID(UINT id) const { return id == UICLASSID_EDITBOX; }
UINT CEditBoxUI::GetClassID() const { return UICLASSID_EDITBOX; }

// Walks up the class chain: level 0 is this class, and a higher level is passed on to the base,
// one lower.
const wchar_t* CEditBoxUI::GetClass(int level) const {
  return level == 0 ? L"EditBox" : CLabelUI::GetClass(level - 1);
}

LPVOID CEditBoxUI::GetInterface(const wchar_t* name) {
  // The result is an untyped pointer, so the cast must select the matching base first; a caller
  // has to cast it back to exactly the interface it asked for.
  if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
  if (name && ::wcscmp(name, L"IEditBox") == 0) return static_cast<IEditBoxUI*>(this);
  return name && ::wcscmp(name, L"EditBox") == 0 ? this : CLabelUI::GetInterface(name);
}

// A disabled box drops out of the tab order and asks for neither the cursor nor the caret.
UINT CEditBoxUI::GetFlags() const {
  return IsEnabled() ? UINT(UIFLAG_TABSTOP | UIFLAG_SETCURSOR | UIFLAG_CARET) : UINT(UIFLAG_BASE);
}

// The tooltip text is drawn inside the box instead while the inner tooltip is on.
bool CEditBoxUI::HasToolTip() const { return !m_bInnerToolTip && CLabelUI::HasToolTip(); }

// ---- attributes ----

void CEditBoxUI::SetTouchKeyboardActivateTypeAttribute(const wchar_t* text) {
  // Stays in force for null or any other word; neither focus nor a click on the icon then opens
  // the keyboard.
  BYTE type = UITOUCHACTIVATE_CUSTOM;
  if (text && ::wcscmp(text, L"getfocus") == 0) type = UITOUCHACTIVATE_GETFOCUS;
  if (text && ::wcscmp(text, L"iconclick") == 0) type = UITOUCHACTIVATE_ICONCLICK;
  m_byTouchActivate = type;
}

bool CEditBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  using E = CEditBoxUI;
  // Built once and shared by the boxes of this class, which works because each row is handed the
  // box it has to change. A new attribute needs only a new row.
  static const tagATTRIBUTEROW<CEditBoxUI> kRows[] = {
      {L"readonly", [](E& e, const wchar_t* v) { e.m_bReadOnly = CKivString::GetBoolValue(v); }},
      {L"hideselect", [](E& e, const wchar_t* v) { e.m_bHideSelect = CKivString::GetBoolValue(v); }},
      {L"numonly", [](E& e, const wchar_t* v) { e.m_bNumOnly = CKivString::GetBoolValue(v); }},
      {L"hexonly", [](E& e, const wchar_t* v) { e.m_bHexOnly = CKivString::GetBoolValue(v); }},
      // Only turns the mask on: "false" leaves a masked box masked.
      {L"password",
       [](E& e, const wchar_t* v) {
         if (CKivString::GetBoolValue(v)) e.EnablePassword(true);
       }},
      {L"innertooltip", [](E& e, const wchar_t* v) { e.EnableInnerToolTip(CKivString::GetBoolValue(v)); }},
      {L"innertiptextclear",
       [](E& e, const wchar_t* v) { e.EnableInnerTipFocusClear(CKivString::GetBoolValue(v)); }},
      {L"innertiptextcolor", [](E& e, const wchar_t* v) { e.m_dwInnerTipTextColor = CKivString::GetColorValue(v); }},
      {L"maxchar", [](E& e, const wchar_t* v) { e.m_nMaxChar = CKivString::GetIntValue(v, 0); }},
      {L"focusedtextcolor", [](E& e, const wchar_t* v) { e.m_dwFocusedTextColor = CKivString::GetColorValue(v); }},
      {L"seltextcolor", [](E& e, const wchar_t* v) { e.m_dwSelTextColor = CKivString::GetColorValue(v); }},
      {L"selbkcolor", [](E& e, const wchar_t* v) { e.m_dwSelBkColor = CKivString::GetColorValue(v); }},
      {L"caretshow", [](E& e, const wchar_t* v) { e.m_bCaretShow = CKivString::GetBoolValue(v); }},
      {L"caretimage", [](E& e, const wchar_t* v) { e.SetCaretImage(v); }},
      {L"caretcolor", [](E& e, const wchar_t* v) { e.SetCaretColor(CKivString::GetColorValue(v)); }},
      {L"caretwidth", [](E& e, const wchar_t* v) { e.SetCaretWidth(CKivString::GetIntValue(v, 1)); }},
      {L"normalimage", [](E& e, const wchar_t* v) { e.SetNormalImage(v); }},
      {L"hotimage", [](E& e, const wchar_t* v) { e.SetHotImage(v); }},
      {L"focusedimage", [](E& e, const wchar_t* v) { e.SetFocusedImage(v); }},
      {L"disabledimage", [](E& e, const wchar_t* v) { e.SetDisabledImage(v); }},
      {L"backnormalcolor", [](E& e, const wchar_t* v) { e.m_dwBackColors[0] = CKivString::GetColorValue(v); }},
      {L"backhotcolor", [](E& e, const wchar_t* v) { e.m_dwBackColors[1] = CKivString::GetColorValue(v); }},
      {L"backfocusedcolor", [](E& e, const wchar_t* v) { e.m_dwBackColors[2] = CKivString::GetColorValue(v); }},
      {L"backdisabledcolor", [](E& e, const wchar_t* v) { e.m_dwBackColors[3] = CKivString::GetColorValue(v); }},
      {L"updateattribute", [](E& e, const wchar_t* v) { e.m_bUpdateAttribute = CKivString::GetBoolValue(v); }},
      {L"updateattributename", [](E& e, const wchar_t* v) { e.SetUpdateAttributeName(v); }},
      {L"updatecontrolname", [](E& e, const wchar_t* v) { e.SetUpdateControlName(v); }},
      {L"updatecontrolparent", [](E& e, const wchar_t* v) { e.SetUpdateControlParentName(v); }},
      {L"touchkeboard", [](E& e, const wchar_t* v) { e.m_bTouchKeyboard = CKivString::GetBoolValue(v); }},
      {L"touchactivate", [](E& e, const wchar_t* v) { e.SetTouchKeyboardActivateTypeAttribute(v); }},
      {L"touchiconimage", [](E& e, const wchar_t* v) { e.SetTouchKeyboardIconImage(v); }},
      {L"touchiconsize", [](E& e, const wchar_t* v) { e.m_szTouchIcon = CKivString::GetSizeValue(v); }},
      {L"touchkeboardcapslock", [](E& e, const wchar_t* v) { e.m_bTouchCapsLock = CKivString::GetBoolValue(v); }},
      {L"touchkeboardimechange",
       [](E& e, const wchar_t* v) { e.m_bTouchImeChange = CKivString::GetBoolValue(v); }},
      {L"touchkeyboardlayoutfile", [](E& e, const wchar_t* v) { e.SetTouchKeyboardLayoutFile(v); }},
      {L"touchkeyboardtemplate", [](E& e, const wchar_t* v) { e.SetTouchKeyboardLayoutTemplate(v); }},
  };
  // A name that the table does not settle goes on to the label.
  return ApplyAttributeRow(kRows, *this, name, value) || CLabelUI::SetAttribute(name, value);
}

bool CEditBoxUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (name && value && ::wcscmp(name, L"text") == 0) {
    // The shown text of a password box is the mask, so the real text is returned instead.
    const wchar_t* text = IsPassword() ? m_pstrRealText : m_pstrText;
    return GetXValue(value, text ? text : L"");
  }
  return CLabelUI::GetAttributeValue(name, value);
}

// ---- password ----

void CEditBoxUI::EnablePassword(bool enable) {
  if (enable) {
    SetTextBuffer(&m_pstrPasswordChar, kPasswordMask);
    ReleaseBuffer(&m_pstrText);
    return;
  }
  ReleaseBuffer(&m_pstrPasswordChar);
  // The shown buffer held the mask, so it is filled again from the real text.
  SetTextBuffer(&m_pstrText, m_pstrRealText);
}

void CEditBoxUI::SetPasswordChar(const wchar_t* text) {
  if (IsTextEqual(m_pstrPasswordChar, text)) return;
  SetTextBuffer(&m_pstrPasswordChar, text);
}

// ---- text ----

void CEditBoxUI::SetText(const wchar_t* text) {
  // Text set by the program does not count as modified; UpdateText raises the flag again after
  // this call for an edit by the user.
  m_bModify = false;
  if (IsBufferEmpty(text)) {
    // Done before the password branch, which may return early, so clearing the text resets the
    // caret in any case.
    m_nCaret = m_nAnchor = 0;
    m_rcCaret.left = m_rcCaret.right = 0;
  }
  if (IsPassword()) {
    // Compared with the real text, because two passwords of equal length have the same mask. An
    // unchanged text returns here and keeps the caret where it is.
    const bool same = (!m_pstrRealText && !text) || (m_pstrRealText && text && ::wcscmp(m_pstrRealText, text) == 0);
    if (same) return;
    if (!text) {
      ReleaseBuffer(&m_pstrRealText);
      CLabelUI::SetText(static_cast<const wchar_t*>(nullptr));
    } else {
      SetTextBuffer(&m_pstrRealText, text);
      CKivString masked;
      // One mask for each character keeps the indexes of the shown and the real text alike, so a
      // caret or selection measured on the mask also fits the real text. "abc" is shown as three
      // masks.
      for (size_t i = 0, n = ::wcslen(text); i < n; ++i) masked += m_pstrPasswordChar;
      CLabelUI::SetText(masked.GetData());
      m_nCaret = m_nAnchor = masked.GetLength();
    }
  } else {
    CLabelUI::SetText(text);
    m_nCaret = m_nAnchor = GetTextLength();
  }
  // The size has to be known before the caret, since RefreshCaretRect scrolls by the text width.
  RefreshTextSize();
  RefreshCaretRect();
  SetCaretPos();
}

// The path for edits by the user. The flag is set after SetText, which clears it, and before the
// notification, so a handler already sees the box as modified.
void CEditBoxUI::UpdateText(const wchar_t* text) {
  SetText(text);
  m_bModify = true;
  Notify(UINOTIFY_TEXTCHANGED, 0, 0);
  if (IsFocused()) OnShowCaret();
}

// Edits start from the real text; working on the shown one would store mask characters in a
// password box.
CKivString CEditBoxUI::EditedText() const {
  if (IsPassword() && m_pstrRealText) return CKivString(m_pstrRealText);
  return CKivString(m_pstrText ? m_pstrText : L"");
}

// Reads the shown text, so a password box yields mask characters.
CKivString CEditBoxUI::GetCurSelText() const {
  if (!HasSelection() || !m_pstrText) return CKivString();
  return CKivString(m_pstrText).Mid(GetSelStart(), GetSelEnd() - GetSelStart());
}

// A negative argument leaves that end of the selection alone: (-1, 5) moves the caret and keeps
// the anchor. Indexes are not checked against the text length here. The rectangles are recomputed
// only on a change, and the caller does the repainting.
void CEditBoxUI::SetSelPos(int anchor, int caret) {
  bool changed = false;
  if (anchor >= 0 && anchor != m_nAnchor) {
    m_nAnchor = anchor;
    changed = true;
  }
  if (caret >= 0 && caret != m_nCaret) {
    m_nCaret = caret;
    changed = true;
  }
  if (changed) RefreshCaretRect();
}

// Puts the anchor at the start and the caret at the end; repainting is left to the caller.
void CEditBoxUI::SelectAllText() {
  m_nAnchor = 0;
  m_nCaret = GetTextLength();
  RefreshCaretRect();
}

bool CEditBoxUI::SetClipboardText(const wchar_t* text) {
  return KivLib::SetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr, text);
}

CKivString CEditBoxUI::GetClipboardText() {
  return KivLib::GetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr);
}

// ---- geometry ----

void CEditBoxUI::DoInit() {
  CLabelUI::DoInit();
  if (GetTabIndex() != 0) SetTabIndex(GetTabIndex());
  RefreshTextPos();
  RefreshTextSize();
}

int CEditBoxUI::LineHeight() { return FontLineHeight(); }

bool CEditBoxUI::RefreshTextSize() {
  // Measuring needs the manager; without one the old size stays.
  if (!m_pManager) return false;
  const wchar_t* measured = m_pstrText;
  // With no text of its own, the box is measured by the tip it will show in its place.
  if (IsBufferEmpty(measured) && m_bInnerToolTip) measured = m_pstrToolTipText;
  if (!IsBufferEmpty(measured)) {
    const SIZE size = MeasureText(measured);
    SetTextSize(size.cx, size.cy);
  } else {
    // Nothing to measure: the width is 0, but one line of height is kept.
    SetTextSize(0, LineHeight() + m_rcTextPadding.top + m_rcTextPadding.bottom);
  }
  return true;
}

int CEditBoxUI::RightPadding() const {
  const bool icon = m_bTouchKeyboard && !IsBufferEmpty(m_pstrTouchIconImage);
  // The icon takes its set width off the text area. With a right padding of 4 and an icon 20 wide,
  // the text ends 24 before the box's right edge.
  return m_rcTextPadding.right + (icon ? m_szTouchIcon.cx : 0);
}

void CEditBoxUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  // Compared before the base call, while m_rcItem still holds the old rectangle.
  if (!::EqualRect(&rect, &m_rcItem)) m_bRectChanged = true;
  CLabelUI::SetRect(rect, zoom, zoomStyle);
  RefreshTextSize();
  RefreshTextPos();
  if (m_bRectChanged) {
    RefreshCaretRect();
    SetCaretPos();
  }
}

SIZE CEditBoxUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  // A fixed height wins over the estimate; otherwise the box is one line high plus its paddings.
  if (m_bEstimateHeight && m_nFixedHeight == 0)
    size.cy = LineHeight() + m_rcTextPadding.top + m_rcTextPadding.bottom;
  if (m_bEstimateWidth && m_nFixedWidth == 0) {
    // A width of 0 beside a text that is not empty means it has not been measured yet.
    if (!IsBufferEmpty(m_pstrText) && GetTextWidth() == 0) {
      RefreshTextPos();
      RefreshTextSize();
    }
    size.cx = m_rcTextPadding.left + GetTextWidth() + RightPadding();
  }
  return size;
}

void CEditBoxUI::MakeCaretVisible() {
  // The room left for text between the left padding and the right one, icon included.
  const double width = double(GetWidth() - m_rcTextPadding.left - RightPadding());
  const int left = m_rcTextPadding.left;
  const int x = GetCharacterPosition(m_nCaret).x;
  // The caret's distance from the start of the text, which does not change when the text is
  // scrolled.
  const int d = x - GetTextX();
  const int textWidth = GetTextWidth();
  // Nothing scrolls while the caret is in the middle four fifths of the room. With a width of 100
  // and a left padding of 4, that is between 14 and 94.
  if (left + 0.1 * width < x && x < left + 0.9 * width) return;
  double p;
  // The text jumps by a good part of the width, so that typing at an edge does not scroll on each
  // key. With a width of 100, both paddings 4, a text 300 wide starting at 4 and the caret 150
  // into it, the caret is at 154. The right branch gives p = 100 - 190 = -90 and n = -86, which
  // brings the caret to 64.
  if (x < left + 0.1 * width)
    p = (0.4 * width < d ? 0.4 * width : double(d)) + GetTextX();
  else
    p = width - (double(textWidth) < 0.4 * width + d ? double(textWidth) : 0.4 * width + d);
  int n = int(p) + left;
  // The right limit takes both paddings off the width a second time.
  const int limit = int(width) - left - RightPadding();
  // Scrolled too far left, the end of the text would leave empty room at the right, so the text is
  // pulled back.
  if (n + textWidth < limit) n = limit - textWidth;
  // Comes last, so it wins for a short text: the start never moves right of the left padding.
  if (n > left) n = left;
  SetTextPos(n, GetTextY());
}

void CEditBoxUI::RefreshCaretRect() {
  // Must come first: it may move the text, and the positions below are read from where the text
  // then stands.
  MakeCaretVisible();
  // An empty text has no height of its own, so the caret takes that of a line.
  const int height = !IsBufferEmpty(m_pstrText) ? GetTextHeight() : LineHeight();
  const int x = GetCharacterPosition(m_nCaret).x;
  if (m_nAnchor == m_nCaret) {
    // Without a selection the rectangle has no width.
    m_rcSelection.left = m_rcSelection.right = x - 1;
  } else {
    const int other = GetCharacterPosition(m_nAnchor).x;
    m_rcSelection.left = (x < other ? x : other) - 1;
    // The caret can be on either side of the anchor, so the larger position becomes the right
    // edge.
    m_rcSelection.right = x < other ? other : x;
  }
  m_rcSelection.top = GetTextY();
  m_rcSelection.bottom = GetTextY() + height;
  m_rcCaret.left = x - 1;
  m_rcCaret.right = x;
  // Centres the caret between the paddings. In a box 30 high with paddings of 2 and a text height
  // of 16, the top is 2 + 10 / 2 = 7 and the bottom 23.
  m_rcCaret.top = m_rcTextPadding.top + (GetHeight() - m_rcTextPadding.bottom - m_rcTextPadding.top - height) / 2;
  m_rcCaret.bottom = m_rcCaret.top + height;
}

// ---- the caret ----

bool CEditBoxUI::IsLayered() { return m_pManager && m_pManager->IsLayeredWindow(); }

// A colour of 0 means none is set: the caret then takes the text colour, and without that opaque
// black.
DWORD CEditBoxUI::CaretColorRule() const {
  if (m_dwCaretColor) return m_dwCaretColor;
  return m_dwTextColor ? m_dwTextColor : 0xFF000000;
}

void CEditBoxUI::SetCaretColor(DWORD color) {
  m_dwCaretColor = color;
  CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr;
  // The caret object may be serving another control, whose colour must not be changed.
  if (caret && caret->GetOwner() == this) caret->SetColor(CaretColorRule());
}

void CEditBoxUI::SetTextColor(DWORD color) {
  CLabelUI::SetTextColor(color);
  // A caret without its own colour follows the text, so a caret already on screen has to be given
  // the new one.
  if (!m_dwCaretColor) SetCaretColor(0);
}

// Returns false when no caret is wanted or can be had. The rectangle has to be up to date, since
// the height is taken from it.
bool CEditBoxUI::CreateCaret() {
  if (!m_bCaretShow || !m_pManager) return false;
  const int height = m_rcCaret.bottom - m_rcCaret.top;
  if (IsLayered()) {
    CCaretUI* caret = m_pManager->GetCaretUI();
    if (!caret) caret = m_pManager->CreateCaretUI();
    if (!caret) return false;
    CControlUI* other = caret->GetOwner();
    // The window has one drawn caret. Its former owner is repainted, so that the caret does not
    // stay visible there.
    if (other && other != this) {
      caret->HideCaret();
      other->Invalidate();
    }
    caret->CreateCaret(m_pstrCaretImage, m_nCaretWidth, height);
    caret->SetColor(CaretColorRule());
    caret->SetOwner(this);
    return true;
  }
  // SetCaretPos compares with this height to decide whether the system caret must be made again.
  m_nSystemCaretHeight = height;
  m_bSystemCaret = true;
  ::CreateCaret(m_pManager->GetPaintWindow(), nullptr, m_nCaretWidth, height);
  return true;
}

void CEditBoxUI::OnShowCaret() {
  if (!m_bCaretShow || !m_pManager) return;
  if (IsLayered()) {
    CCaretUI* caret = m_pManager->GetCaretUI();
    if (!caret) {
      if (!CreateCaret()) return;
      caret = m_pManager->GetCaretUI();
    }
    // Already on show for this box: marking the phase is enough.
    if (caret->GetOwner() == this && caret->IsVisiblePhase()) {
      m_bCaretPhase = true;
      return;
    }
    caret->SetOwner(this);
    m_bCaretPhase = true;
    caret->ShowCaret(this);
    return;
  }
  // Windows counts hide calls, and a new caret starts hidden; making it anew lets the one show
  // call below suffice.
  CreateCaret();
  ::ShowCaret(m_pManager->GetPaintWindow());
}

void CEditBoxUI::OnHideCaret() {
  if (!m_pManager) return;
  if (IsLayered()) {
    CCaretUI* caret = m_pManager->GetCaretUI();
    // Whichever control owns the caret gives it up.
    if (caret && caret->GetOwner()) {
      caret->HideCaret();
      caret->SetOwner(nullptr);
    }
    m_bCaretPhase = false;
    return;
  }
  // Without these marks SetCaretPos would take the hidden caret for a usable one and just move it;
  // cleared, they make it create and show a new one.
  m_nSystemCaretHeight = 0;
  m_bSystemCaret = false;
  ::HideCaret(m_pManager->GetPaintWindow());
}

// Hands the blink phase to the drawn caret and has its area repainted; the timer event calls it
// after each flip.
void CEditBoxUI::OnPaintCaret() {
  if (!m_pManager) return;
  CCaretUI* caret = m_pManager->GetCaretUI();
  if (!caret) caret = m_pManager->CreateCaretUI();
  if (!caret) return;
  caret->SetVisiblePhase(m_bCaretPhase);
  m_pManager->InvalidateCaret(this);
}

bool CEditBoxUI::SetCaretPos() {
  if (!m_bCaretShow || !m_pManager) return false;
  POINT at = {m_rcCaret.left, m_rcCaret.top};
  // The caret rectangle is relative to the box, the caret position to the window.
  if (m_rcItem.left || m_rcItem.top || m_rcItem.right || m_rcItem.bottom) {
    at.x += m_rcItem.left;
    at.y += m_rcItem.top;
  }
  const int height = m_rcCaret.bottom - m_rcCaret.top;
  if (IsLayered()) {
    CCaretUI* caret = m_pManager->GetCaretUI();
    // Leaves the caret alone while it serves another control.
    if (!caret || caret->GetOwner() != this) return false;
    caret->SetCaretHeight(height);
    // Keeps the drawn caret inside the visible part of the box, for instance when a parent is
    // scrolled.
    caret->SetClipRect(m_rcPaint);
    caret->SetPos(at.x, at.y);
    return true;
  }
  HWND hwnd = m_pManager->GetPaintWindow();
  const RECT full = {at.x, at.y, at.x + m_nCaretWidth, at.y + height};
  RECT visible;
  // The caret is entirely outside the visible part. The marks are cleared so that it is created
  // again once it comes back.
  if (!::IntersectRect(&visible, &full, &m_rcPaint)) {
    m_nSystemCaretHeight = 0;
    m_bSystemCaret = false;
    ::HideCaret(hwnd);
    return true;
  }
  const int shown = visible.bottom - visible.top;
  // Windows cannot clip its caret to the box, so a partly covered one is made shorter. If 10 of 16
  // pixels are visible, a caret 10 high is created; once all 16 show again, the stored 10 differs
  // from 16 and a full one replaces it. A caret already at full height is merely moved.
  if (!m_bSystemCaret || m_nSystemCaretHeight != height || shown != height) {
    m_nSystemCaretHeight = shown;
    m_bSystemCaret = true;
    ::CreateCaret(hwnd, nullptr, m_nCaretWidth, shown);
    ::ShowCaret(hwnd);
  }
  ::SetCaretPos(visible.left, visible.top);
  return true;
}

void CEditBoxUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  // The system caret belongs to the window and not to the box, so it would go on blinking over the
  // empty place.
  if (!visible) OnHideCaret();
}

void CEditBoxUI::SetInternalVisible(bool visible) {
  CLabelUI::SetInternalVisible(visible);
  if (!visible) OnHideCaret();
}

void CEditBoxUI::Enable(bool enable) {
  CLabelUI::Enable(enable);
  Invalidate();
}

// ---- painting ----

void CEditBoxUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT item = m_rcItem;
  // With an origin the box is painted at another place than m_rcItem, and the painters below get
  // this moved rectangle.
  if (origin) ClientToControl(item, origin);
  // Sets the clip that the painters and SetCaretPos use, so it has to come before both.
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  HDC hdc = dc->GetHDC();
  HRGN old = ::CreateRectRgn(0, 0, 0, 0);
  // The former clip is copied so that it can be put back at the end. If there was none, null is
  // selected instead, which removes the box's clip again.
  const bool hadClip = ::GetClipRgn(hdc, old) == 1;
  ::IntersectClipRect(hdc, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right, m_rcPaint.bottom);
  // The order is from back to front: the text comes last and lies over the state image and the
  // icon.
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  PaintStatus(dc, item, flag);
  PaintTouchIcon(dc, item, flag);
  PaintText(dc, item, flag);
  ::SelectClipRgn(hdc, hadClip ? old : nullptr);
  ::DeleteObject(old);
}

// Takes the address of the member, so that dropping a broken image clears the member itself and
// not a copy of the pointer.
bool CEditBoxUI::PaintStateImage(CMemDC* dc, wchar_t** image, const RECT& rect) {
  if (DrawImage(dc->GetHDC(), *image, rect, m_rcPaint, 255)) return true;
  // A broken image is not tried again on every paint.
  ReleaseBuffer(image);
  return false;
}

void CEditBoxUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  // The focused and disabled bits are worked out afresh at each paint; the hot bit is kept from
  // the mouse events.
  m_uStatus = IsFocused() ? m_uStatus | UISTATE_FOCUSED : m_uStatus & ~UISTATE_FOCUSED;
  m_uStatus = !IsEnabled() ? m_uStatus | UISTATE_DISABLED : m_uStatus & ~UISTATE_DISABLED;
  // Disabled, focused and hot, in that order, each by its image, else its colour, else normal.
  struct State {
    UINT bit;
    wchar_t** image;
    DWORD color;
  };
  const State states[] = {{UISTATE_DISABLED, &m_pstrDisabledImage, m_dwBackColors[3]},
                          {UISTATE_FOCUSED, &m_pstrFocusedImage, m_dwBackColors[2]},
                          {UISTATE_HOT, &m_pstrHotImage, m_dwBackColors[1]}};
  for (const State& state : states) {
    // The first state that applies settles the look; those after it are not asked.
    if (!(m_uStatus & state.bit)) continue;
    if (*state.image) {
      if (PaintStateImage(dc, state.image, rect)) return;
    } else if (state.color) {
      if (state.bit == UISTATE_HOT)
        dc->FillPixelColor(m_rcPaint, state.color, true);
      else if (CKivBitmap* bitmap = dc->GetBitmap())
        bitmap->FillColor(m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                          m_rcPaint.bottom - m_rcPaint.top, state.color, true);
      // A colour has been applied, so the normal look must not be painted over it.
      return;
    }
    // Reached when the state has neither image nor colour, or when its image failed. A focused box
    // without a look of its own thus gets the normal one, even under the mouse.
    break;
  }
  if (m_pstrNormalImage) {
    PaintStateImage(dc, &m_pstrNormalImage, rect);
  } else if (m_dwBackColors[0]) {
    if (CKivBitmap* bitmap = dc->GetBitmap())
      bitmap->FillColor(m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                        m_rcPaint.bottom - m_rcPaint.top, m_dwBackColors[0], true);
  }
}

// Knows images but no colours. A state without an image is passed over here, so a focused box
// under the mouse can still show its hot image.
void CEditBoxUI::PaintStatus(HDC dc, const RECT& rect, bool) {
  m_uStatus = IsFocused() ? m_uStatus | UISTATE_FOCUSED : m_uStatus & ~UISTATE_FOCUSED;
  m_uStatus = !IsEnabled() ? m_uStatus | UISTATE_DISABLED : m_uStatus & ~UISTATE_DISABLED;
  const std::pair<UINT, wchar_t**> states[] = {{UISTATE_DISABLED, &m_pstrDisabledImage},
                                               {UISTATE_FOCUSED, &m_pstrFocusedImage},
                                               {UISTATE_HOT, &m_pstrHotImage}};
  for (const auto& state : states) {
    if (!(m_uStatus & state.first) || !*state.second) continue;
    if (DrawImage(dc, *state.second, rect, m_rcPaint, 255)) return;
    ReleaseBuffer(state.second);
    break;
  }
  if (m_pstrNormalImage && !DrawImage(dc, m_pstrNormalImage, rect, m_rcPaint, 255))
    ReleaseBuffer(&m_pstrNormalImage);
}

// Used for both painting and the click test, so the two agree. The icon spans the box's full
// height. In a box 24 high that ends at 200, a set width of 30 starts it at 170, a set height of
// 20 alone at 180, and no size at 176.
RECT CEditBoxUI::TouchIconRect(const RECT& item) const {
  RECT icon = item;
  if (m_szTouchIcon.cx > 0)
    icon.left = item.right - m_szTouchIcon.cx;
  else if (m_szTouchIcon.cy > 0)
    icon.left = item.right - m_szTouchIcon.cy;
  else
    icon.left = item.right - (item.bottom - item.top);
  return icon;
}

void CEditBoxUI::PaintTouchIcon(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || !m_bTouchKeyboard || IsBufferEmpty(m_pstrTouchIconImage)) return;
  const RECT icon = TouchIconRect(rect);
  RECT clip;
  // The icon may lie outside the part being painted; that is no image failure, so the image is
  // kept.
  if (!::IntersectRect(&clip, &icon, &m_rcPaint)) return;
  if (!DrawImage(dc->GetHDC(), m_pstrTouchIconImage, icon, clip, 255)) ReleaseBuffer(&m_pstrTouchIconImage);
}

void CEditBoxUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  // The visible part has just been set anew, and the caret may have to be moved or clipped to it.
  if (IsFocused()) SetCaretPos();
  const wchar_t* text = m_pstrText;
  bool tip = false;
  if (IsBufferEmpty(text)) {
    if (!m_bInnerToolTip || IsBufferEmpty(m_pstrToolTipText)) return;
    if (m_bInnerTipFocusClear && (m_uStatus & UISTATE_FOCUSED)) return;
    text = m_pstrToolTipText;
    tip = true;
    // The tip is not the box's text and must not appear selected.
    m_nCaret = m_nAnchor;
  }
  DWORD color;
  if (tip) {
    // A disabled box prefers the disabled colour, an enabled one the tip's own. Without a tip
    // colour the disabled one serves again, which sets the tip apart from typed text.
    if (!IsEnabled() && m_dwDisabledTextColor)
      color = m_dwDisabledTextColor;
    else if (m_dwInnerTipTextColor)
      color = m_dwInnerTipTextColor;
    else if (m_dwDisabledTextColor)
      color = m_dwDisabledTextColor;
    else
      color = GetTextPaintColor();
  } else {
    color = (m_uStatus & UISTATE_FOCUSED) && m_dwFocusedTextColor ? m_dwFocusedTextColor : GetTextPaintColor();
  }
  RECT area = rect;
  area.left += m_rcTextPadding.left;
  area.top += m_rcTextPadding.top;
  area.bottom -= m_rcTextPadding.bottom;
  // The text stops short of the icon, so a long one does not run under it.
  area.right -= RightPadding();
  RECT clip;
  if (!::IntersectRect(&clip, &area, &m_rcPaint)) return;
  RECT place = m_rcText;
  ControlToClient(place);
  // m_rcText belongs to the box's own place; when the box is painted elsewhere, the text moves by
  // the same distance.
  if (!::EqualRect(&m_rcItem, &rect)) ::OffsetRect(&place, rect.left - m_rcItem.left, rect.top - m_rcItem.top);
  // The tip gets the full width of the text area, so that it is laid out across the box.
  if (tip) place.right = place.left + (area.right - area.left);
  const UINT style = m_uTextStyle | DT_SINGLELINE;
  CKivFont* font = GetFont(nullptr);
  // An unfocused box shows its selection only if hiding it is switched off; the selection itself
  // is kept either way.
  const bool selection =
      IsEnabled() && m_nCaret != m_nAnchor && !tip && (IsFocused() || !m_bHideSelect);
  if (selection) {
    // The bounds are passed relative to the start of the text, so scrolling drops out: with the
    // text at -86, a selection from 9 to 64 becomes 95 to 150.
    dc->DrawAlphaSelText(place, clip, text, -1, color, m_dwSelTextColor, m_dwSelBkColor,
                         m_rcSelection.left - GetTextX(), m_rcSelection.right - GetTextX(), font, style);
  } else if (alpha) {
    dc->DrawAlphaText(place, clip, text, -1, color, font, style);
  } else {
    DrawLabelText(dc, place, text, color, style, false);
  }
}

void CEditBoxUI::PaintText(HDC dc, const RECT&, bool alpha) {
  if (IsBufferEmpty(m_pstrText)) return;
  RECT place = m_rcText;
  ControlToClient(place);
  const UINT style = m_uTextStyle | DT_SINGLELINE;
  // The whole text is drawn first; the selection is then painted over it as a filled rectangle
  // with its part of the text on top.
  DrawLabelText(dc, place, m_pstrText, GetTextPaintColor(), style, alpha);
  if (!IsEnabled() || m_nCaret == m_nAnchor || (!IsFocused() && m_bHideSelect)) return;
  RECT selected = m_rcSelection;
  ControlToClient(selected);
  // The box keeps ARGB while a brush wants red in the low byte, so the channels are taken apart;
  // the alpha is dropped.
  const HBRUSH brush = ::CreateSolidBrush(RGB((m_dwSelBkColor >> 16) & 0xFF, (m_dwSelBkColor >> 8) & 0xFF,
                                              m_dwSelBkColor & 0xFF));
  ::FillRect(dc, &selected, brush);
  ::DeleteObject(brush);
  // Drawn into the selection's rectangle, so this part covers the same characters in the selection
  // colour.
  const CKivString part = CKivString(m_pstrText).Mid(GetSelStart(), GetSelEnd() - GetSelStart());
  DrawLabelText(dc, selected, part.GetData(), m_dwSelTextColor, style, alpha);
}

}  // namespace KivLib
