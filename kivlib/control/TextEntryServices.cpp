// The text controls' shared caret, measuring through DrawTextEx and reader of text-file bytes.
#include "kivlib/control/TextEntryServices.h"

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/Utf16Bytes.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/ImeComposition.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

class CSystemMeasurer : public ITextBoxMeasurer {
 public:
  SIZE MeasureText(HDC dc, HFONT font, const wchar_t* text, int count, UINT format,
                   DRAWTEXTPARAMS* params) override {
    if (!dc || !text || count <= 0) return {0, 0};
    // A null font measures with whatever font the DC already holds. When one is selected, the
    // previous font is kept so that it can go back into the DC before returning.
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    // The rectangle starts at 0,0, so when DrawTextEx runs with DT_CALCRECT in format, the right
    // and bottom it writes back are the width and height. The wide right edge leaves long lines
    // room before word breaking could cut in.
    RECT rc = {0, 0, 999999, 9999};
    ::DrawTextExW(dc, const_cast<wchar_t*>(text), count, &rc, format, params);
    if (old) ::SelectObject(dc, old);
    return {rc.right, rc.bottom};
  }
  bool GetFontMetrics(HDC dc, CKivFont* font, TEXTMETRICW& metrics) override {
    if (!font || !dc) return false;
    const TEXTMETRICW* tm = font->GetTextMetric(dc);
    if (!tm) return false;
    metrics = *tm;
    return true;
  }
};

}  // namespace

void ShowTextCaret(CControlUI* owner, tagTEXTCARET& caret, bool layered, DWORD color,
                   void (*place)(CControlUI* owner)) {
  CPaintManager* manager = owner->GetPaintManager();
  if (!manager) return;
  if (!layered) {
    HWND window = manager->GetPaintWindow();
    ::CreateCaret(window, nullptr, caret.nWidth, caret.nHeight);
    ::ShowCaret(window);
    caret.bSystem = true;
    return;
  }
  CCaretUI* drawn = manager->GetCaretUI();
  if (!drawn) drawn = manager->CreateCaretUI();
  if (!drawn) return;
  drawn->CreateCaret(nullptr, caret.nWidth, caret.nHeight);
  drawn->SetColor(color);
  drawn->SetOwner(owner);
  // The phase is stored twice, here and in the caret object. BlinkDrawnCaret flips this copy and
  // pushes it, so both must start out equal.
  caret.bPhase = true;
  drawn->SetVisiblePhase(true);
  // The owner is set before this call, so a callback that checks HoldsDrawnCaret already finds the
  // caret held by this control.
  place(owner);
  drawn->ShowCaret(owner);
}

void HideTextCaret(CControlUI* owner, tagTEXTCARET& caret, bool layered) {
  CPaintManager* manager = owner->GetPaintManager();
  if (!manager) return;
  if (layered) {
    CCaretUI* drawn = manager->GetCaretUI();
    if (drawn && drawn->GetOwner()) {
      drawn->HideCaret();
      drawn->SetOwner(nullptr);
    }
    caret.bPhase = false;
    return;
  }
  // Clearing the flag makes the next PlaceSystemCaret create and show the caret again instead of
  // only moving a hidden one.
  caret.bSystem = false;
  caret.nHeight = 0;
  ::HideCaret(manager->GetPaintWindow());
}

bool HoldsDrawnCaret(CControlUI* owner) {
  CPaintManager* manager = owner->GetPaintManager();
  CCaretUI* drawn = manager ? manager->GetCaretUI() : nullptr;
  return drawn && drawn->GetOwner() == owner;
}

void PlaceDrawnCaret(CControlUI* owner, POINT at, int height, const RECT& clip) {
  CPaintManager* manager = owner->GetPaintManager();
  CCaretUI* drawn = manager ? manager->GetCaretUI() : nullptr;
  if (!drawn) return;
  drawn->SetCaretHeight(height);
  drawn->SetPos(at.x, at.y);
  drawn->SetClipRect(clip);
}

void PlaceSystemCaret(HWND window, tagTEXTCARET& caret, const RECT& box, const RECT& paint,
                      bool remakeAtBoxHeight) {
  RECT clipped;
  if (!::IntersectRect(&clipped, &box, &paint)) {
    caret.nHeight = 0;
    caret.bSystem = false;
    ::HideCaret(window);
    return;
  }
  const int visible = clipped.bottom - clipped.top;
  // Suppose a box 20 high is cut to 12 by paint. The first call creates the caret at 12 and stores
  // 12, so later calls only move it. With remakeAtBoxHeight, 12 still differs from 20, so the
  // caret is made anew on each call while it stays cut.
  if (!caret.bSystem || caret.nHeight != visible || (remakeAtBoxHeight && caret.nHeight != box.bottom - box.top)) {
    caret.nHeight = visible;
    caret.bSystem = true;
    ::CreateCaret(window, nullptr, caret.nWidth, visible);
    ::ShowCaret(window);
  }
  ::SetCaretPos(clipped.left, clipped.top);
}

void FollowCaretWithIme(CControlUI* owner) {
  CPaintManager* manager = owner->GetPaintManager();
  CCaretUI* drawn = manager ? manager->GetCaretUI() : nullptr;
  HWND window = manager ? manager->GetPaintWindow() : nullptr;
  if (drawn && drawn->GetOwner() == owner && window) PlaceCompositionWindowAt(window, drawn->GetPos());
}

bool BlinkDrawnCaret(CControlUI* owner, tagTEXTCARET& caret) {
  CPaintManager* manager = owner->GetPaintManager();
  CCaretUI* drawn = manager ? manager->GetCaretUI() : nullptr;
  if (!drawn) return false;
  caret.bPhase = !caret.bPhase;
  drawn->SetVisiblePhase(caret.bPhase);
  return true;
}

// With bars 10 thick, overhangs of -5 and 30 give wide 5 and tall 40. The vertical bar takes the
// room that was spare across, so the ranges become 5 and 40. With -20 and 30, wide is -10: the
// content still fits beside the bar, and the result is 0 and 30. With -5 and -5 neither direction
// overflows by itself, so no bar is needed and both become 0.
void BalanceScrollRanges(int& horizontal, int& vertical, int verticalBarWidth, int horizontalBarHeight) {
  const int wide = horizontal + verticalBarWidth;
  const int tall = vertical + horizontalBarHeight;
  if (wide <= 0) {
    horizontal = 0;
    if (tall < 0) vertical = 0;
  } else if (tall <= 0) {
    vertical = 0;
  } else if (horizontal > 0 || vertical > 0) {
    horizontal = wide;
    vertical = tall;
  } else {
    horizontal = vertical = 0;
  }
  // The first two branches can leave the other range negative: -20 and -5 with bars of 10 give
  // tall 5, which keeps vertical at -5 until here.
  if (horizontal < 0) horizontal = 0;
  if (vertical < 0) vertical = 0;
}

// One instance serves all callers and lives until the program ends. Callers don't own it, and the
// interface's protected destructor keeps them from deleting it.
ITextBoxMeasurer* GetSystemTextBoxMeasurer() {
  static CSystemMeasurer measurer;
  return &measurer;
}

bool DecodeTextFileBytes(BYTE* bytes, size_t size, int encoding, CKivString& text) {
  // Emptied first, so a failed call leaves no earlier text behind.
  text.Empty();
  if (!bytes) return false;
  const char* chars = reinterpret_cast<const char*>(bytes);
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    wchar_t* wide = CKivString::U8toW(chars + 3, static_cast<int>(size - 3));
    if (wide) text.Assign(wide);
    // The converted buffer belongs to this function and is freed after the text is assigned. A
    // null result leaves the text empty, yet the call still returns true.
    delete[] wide;
    return true;
  }
  Utf16Mark mark = GetUtf16Mark(bytes, size);
  if (mark != UTF16_UNMARKED || encoding == 1) {
    size_t units = 0;
    const auto* start = reinterpret_cast<const wchar_t*>(PrepareUtf16Text(bytes, size, units));
    // The text ends at its first NUL, as the zero bytes behind a loaded file would end it.
    size_t length = 0;
    while (length < units && start[length]) ++length;
    text.Assign(start, static_cast<int>(length));
    return true;
  }
  // Codes are checked only after both kinds of mark, so marked bytes decode even when the caller's
  // encoding is unknown.
  if (encoding != 0 && encoding != 2 && encoding != 3) return false;
  wchar_t* wide = encoding == 0 ? CKivString::U8toW(chars, static_cast<int>(size))
                                : CKivString::AtoW(chars, static_cast<int>(size));
  if (wide) text.Assign(wide);
  delete[] wide;
  return true;
}

}  // namespace KivLib
