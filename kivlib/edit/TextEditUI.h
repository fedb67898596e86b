// The self-drawn multi-line plain-text editor: an array of lines measured with DrawTextEx under
// the editor's tab settings, drawn with a caret and a selection into the window's memory surface,
// and edited from keys, characters, mouse and clipboard. It is a panel only for the two scroll bars.
#pragma once

#include "kivlib/control/TextEntryServices.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

// Declares an editor that keeps its text as an array of line records and its selection as two
// character positions, an anchor and a caret. Text handed over through the text-entry interface
// goes straight to InsertLineText, and a text file goes to LoadFromTextFile. After an edit,
// Refresh measures the lines, refits the scroll bars and follows the caret, so positions and
// rectangles read before it may be stale. Painting, hit testing and scrolling share the same line
// array, view rectangle and scroll offset. The inline setters store a value and do nothing more,
// while the setters without a body here are defined outside the class.
class CKivFont;
class CMemDC;

// One line of the editor; text holds no line-break character and is null for an empty line.
struct tagTEXTEDITLINE {
  // The one-byte flag is followed by padding, and the pointer at the end makes the record's size
  // depend on the target: 32 bytes in a 32-bit build and 40 in a 64-bit one under default packing.
  BYTE dirty;
  int top;
  int length;
  RECT rcText;
  // A plain pointer, so copying the record copies the address and leaves two records on one
  // buffer. Test for null before reading, since an empty line has no buffer at all.
  wchar_t* text;
};

// A place between characters: character index, line index, content x and y.
struct tagTEXTEDITCHARPOS {
  int character;
  int line;
  int x;
  int y;
};

// Four ints of 4 bytes give 16 with no padding. Adding a field or a pointer breaks the build here,
// before any code relying on the size can go wrong.
static_assert(sizeof(tagTEXTEDITCHARPOS) == 16, "four ints on both targets");

// An override hides every base overload of the same name, which is why using-declarations stand
// beside SetText, SetRect, UpdatePos and DoPaint. Overriding another overloaded base method needs
// the same care, or calls through this type lose the remaining forms.
class CTextEditUI : public CPanelUI, public ITextEntryUI {
 public:
  CTextEditUI();
  ~CTextEditUI() override;

  // ---- inherited operations ----
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  // The result is untyped and the class has two bases whose subobjects lie at different addresses.
  // A caller has to cast back to exactly the type the pointer was made from, because a void
  // pointer carries no adjustment.
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  void SetFontAliasName(const wchar_t* alias) override;
  const wchar_t* GetText() const override;
  using CPanelUI::SetText;
  void SetText(const wchar_t* text) override;
  using CPanelUI::GetTextLength;
  using CPanelUI::SetRect;
  void SetRect(const RECT& rect) override;
  using CPanelUI::UpdatePos;
  bool UpdatePos(const int& dx, const int& dy) override;
  void Enable(bool enable = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  using CPanelUI::DoPaint;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintStatus(HDC dc, const RECT& rect, bool flag) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintText(HDC dc, const RECT& rect, bool flag) override;
  void HomeLeft() override;
  void EndRight() override;
  void LineUp() override;
  void LineDown() override;
  void LineLeft() override;
  void LineRight() override;
  void LineScrollUp() override;
  void LineScrollDown() override;
  void LineScrollLeft() override;
  void LineScrollRight() override;
  void SetScrollPos(long cx, long cy) override;
  void SetScrollPos(SIZE pos) override;

  // ---- the editor's own operations, in their slot order ----
  virtual void EnableMultiLine(bool on);
  // One call carries one UTF-16 unit, so a character outside the Basic Multilingual Plane takes
  // two calls.
  virtual bool OnChar(wchar_t ch);
  virtual void OnPaste();
  virtual void OnCopy();
  virtual void OnCut();
  virtual void OnSelectAll();
  // A separate virtual from the one-argument SetText above: a derived class that overrides one of
  // them does not thereby override the other.
  virtual void SetText(const wchar_t* text, int length);
  virtual int InsertTextLine(int index, const wchar_t* text, int length);
  virtual void InsertLineText(int line, int character, const wchar_t* text);
  virtual bool SetLineText(tagTEXTEDITLINE* line, const wchar_t* text, int length);
  // A literal 0 as first argument selects this index form, since int is an exact match and a null
  // line pointer would need a conversion.
  virtual bool SetLineText(int index, const wchar_t* text, int length);
  virtual bool RemoveTextLine(int index);
  virtual void RemoveAllTextLines();
  virtual RECT GetTextPadding() const;
  virtual void SetTextPadding(const RECT& padding);
  virtual DWORD GetTextAlign() const;
  virtual void SetTextAlign(const wchar_t* align);
  virtual void OnKeyReturn();
  virtual void OnKeyBack();
  virtual void OnKeyDelete();
  virtual void SetSelEnd(const tagTEXTEDITCHARPOS& pos);
  virtual void SetSelStart(const tagTEXTEDITCHARPOS& pos);
  virtual bool SetCaretPos();
  virtual void SetCaretColor(DWORD color);
  virtual void RefreshCaretRect(bool scroll);
  virtual int RefreshScrollXPos();
  virtual int RefreshScrollYPos();
  virtual bool GetCharacterPosition(int character, int line, tagTEXTEDITCHARPOS* out);
  // Takes one position counted through the text instead of a line and character pair. The two
  // forms differ just in the number of ints, so dropping an argument still compiles and means
  // something else.
  virtual bool GetCharacterPosition(int pos, tagTEXTEDITCHARPOS* out);
  virtual int GetClosestLine(POINT point);
  virtual bool GetClosestCharacter(POINT point, tagTEXTEDITCHARPOS* out);
  virtual int GetLineTextLeftOffset(const tagTEXTEDITLINE* line) const;
  virtual void OnLButtonDown(POINT point);
  virtual void OnMouseDoubleClick(POINT point);
  virtual void OnMouseMoved(POINT point);
  virtual void PaintScrollBar(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin);
  virtual SIZE MeasureLineText(const wchar_t* text, int start, int count, HFONT font);
  virtual SIZE MeasureLineText(HDC dc, const wchar_t* text);
  // Inserts at pos and reports where the inserted text ends; the outputs stay as they were when
  // nothing is inserted.
  virtual void InsertText(const tagTEXTEDITCHARPOS& pos, const wchar_t* text, int& outLine,
                          int& outCharacter);
  // from must not come after to.
  virtual void DeleteText(const tagTEXTEDITCHARPOS& from, const tagTEXTEDITCHARPOS& to);

  // ---- text as a whole ----
  // Copies at most size - 1 characters and a terminating zero; returns the count copied.
  int GetText(wchar_t* buffer, int size, bool noBreaks) const;
  // Use the same noBreaks value here and in GetText when sizing a buffer, and add one for the
  // zero: 10 characters need a size of 11, because GetText copies at most size - 1.
  int GetTextLength(bool noBreaks) const;
  int GetTextLength(int first, int last, bool noBreaks) const;
  int GetLineCount() const { return m_aLines.GetSize(); }
  // Returns a pointer to a line record, so do not hold it across calls that remove or replace
  // lines.
  tagTEXTEDITLINE* GetLine(int index) const;
  CKivString GetLineText(int index) const;
  int GetLineTextLength(int index) const;
  int GetLineFromCharPos(int pos) const;
  bool LoadFromTextFile(const wchar_t* name, int encoding);
  // Not virtual, unlike InsertTextLine, so a call to this one bypasses whatever a derived class
  // does in its override.
  int _InsertTextLine(int index, const wchar_t* text, int length);

  // ---- selection ----
  bool HasSelection() const;
  // Reports the line before the character for both ends, the opposite of the field order in
  // tagTEXTEDITCHARPOS. The anchor may lie after the caret when the selection was made backwards.
  void GetSelection(long& anchorLine, long& anchorCharacter, long& caretLine, long& caretCharacter) const;
  const tagTEXTEDITCHARPOS& GetSelCharPos(bool first) const;
  void SelectAllText(bool currentLineOnly);
  CKivString GetCurSelText(bool noBreaks) const;
  int GetSelLength(bool noBreaks) const;
  void EraseSelText();
  // A reference to the live field: its value changes when the caret moves. Copy it first if the
  // old place is needed after an edit.
  const tagTEXTEDITCHARPOS& GetCaretCharPos() const { return m_caret; }
  const tagTEXTEDITCHARPOS& GetAnchorCharPos() const { return m_anchor; }
  int GetCurrentLine() const { return m_nCurrentLine; }

  // ---- settings ----
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool IsReadOnly() const { return m_bReadOnly; }
  // Stores the number and leaves text already in the editor as it is, even when that text is
  // longer.
  void SetLimitText(DWORD limit) { m_dwLimitText = limit; }
  DWORD GetLimitText() const { return m_dwLimitText; }
  void SetTabWidth(DWORD width);
  DWORD GetTabWidth() const { return m_dwTabWidth; }
  void SetTabToSpace(bool on);
  bool IsTabToSpace() const { return m_bTabToSpace; }
  bool IsWantTab() const { return m_bWantTab; }
  bool IsMultiLine() const { return m_bMultiLine; }
  bool IsModified() const { return m_bModified; }
  void EnableClipboard(bool enable) { m_bClipboard = enable; }
  bool IsSupportClipboard() const { return m_bClipboard; }
  void EnableTextSelect(bool enable) { m_bTextSelect = enable; }
  bool IsTextSelectable() const { return m_bTextSelect; }
  void SetHideSelect(bool hide) { m_bHideSelect = hide; }
  bool IsHideSelect() const { return m_bHideSelect; }
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetSelTextColor(DWORD color) { m_dwSelTextColor = color; }
  DWORD GetSelTextColor() const { return m_dwSelTextColor; }
  void SetSelBkColor(DWORD color) { m_dwSelBkColor = color; }
  DWORD GetSelBkColor() const { return m_dwSelBkColor; }
  // Returns the stored colour as it is, without going through CaretColorRule.
  DWORD GetCaretColor() const { return m_dwCaretColor; }
  void SetTextLinePadding(int padding);
  int GetTextLinePadding() const { return m_nLinePadding; }
  void SetFixedLineHeight(DWORD height);
  DWORD GetFixedLineHeight() const { return m_dwFixedLineHeight; }
  // Records the file name without starting a load. The address of the field is passed so that the
  // helper can replace the pointer itself.
  void SetRemoteTextFile(const wchar_t* file) { SetTextBuffer(&m_pstrRemoteFile, file); }
  const wchar_t* GetRemoteTextFile() const { return m_pstrRemoteFile; }
  void SetRemoteTextFileEncodeType(int encoding) { m_nRemoteFileEncode = encoding; }
  int GetRemoteTextFileEncodeType() const { return m_nRemoteFileEncode; }
  void SetNormalImage(const wchar_t* image);
  const wchar_t* GetNormalImage() const { return m_pstrNormalImage; }
  void SetHotImage(const wchar_t* image);
  const wchar_t* GetHotImage() const { return m_pstrHotImage; }
  void SetFocusedImage(const wchar_t* image);
  const wchar_t* GetFocusedImage() const { return m_pstrFocusedImage; }
  void SetDisabledImage(const wchar_t* image);
  const wchar_t* GetDisabledImage() const { return m_pstrDisabledImage; }

  // ---- layout ----
  int GetTextLineHeight();
  int RefreshTextLineRect(bool keepClean);
  void UpdateTextViewRect();
  RECT GetTextViewRect() const { return m_rcTextView; }
  RECT GetCaretRect() const { return m_rcCaret; }
  int GetContentWidth() const { return int(m_dwContentWidth); }
  int GetContentHeight() const { return int(m_dwContentHeight); }
  // The offsets are stored unsigned and handed out as signed LONG, so callers can subtract them
  // from coordinates and get negative results for content above or left of the view.
  SIZE GetScrollOffset() const { return {LONG(m_dwScrollX), LONG(m_dwScrollY)}; }
  // The point is both input and output, so keep a copy if the original coordinates are still
  // needed. A null origin is the default.
  bool ClientToTextClient(POINT& point, const POINT* origin = nullptr) const;
  void RefreshScrollRange();
  void RefreshScrollPos(bool horizontal, bool vertical);
  // Tests lay text out with their own measurer; null goes back to the system one.
  void SetMeasurer(ITextBoxMeasurer* measurer);

  // ---- caret ----
  void OnShowCaret();
  void OnHideCaret();
  void OnPaintCaret();

  // ---- clipboard ----
  CKivString GetClipboardText() const;

  // ---- as a text entry of the paint manager and of a button's text-file target ----
  bool IsTabKept() const override { return IsWantTab(); }
  // Returns true whatever InsertLineText did, as that method reports nothing. The text goes in as
  // one string and does not pass through OnChar; -1 for line and character stands in place of a
  // real position.
  bool InsertInputText(const wchar_t* text) override {
    InsertLineText(-1, -1, text);
    return true;
  }
  bool IsTextFileTarget() const override { return true; }
  // The encoding given by the caller is used, widened from BYTE to int, and not the one stored by
  // SetRemoteTextFileEncodeType. The result of the load is passed back unchanged.
  bool LoadTextFile(const wchar_t* file, BYTE encode) override { return LoadFromTextFile(file, encode); }

 protected:
  int ConvertTabToSpace();
  // Measure, refit the bars and follow the caret: the tail of every edit.
  void Refresh();
  void TextChanged();
  // Returns a new string and leaves its argument and the editor's lines untouched.
  CKivString TabsToSpaces(const CKivString& text) const;
  void ResetSelection();
  void MoveCaretTo(const tagTEXTEDITCHARPOS& pos);
  // Takes line then character, the same order in which InsertText reports where the inserted text
  // ends.
  void PlaceAtInsertEnd(int line, int character);
  void FinishEdit();
  // The tail of the line scrolls: caret, bars, repaint.
  void FinishLineScroll();
  bool ShiftHeld() const;
  bool IsLayered() const;
  DWORD CaretColorRule() const;
  bool GetMetrics(TEXTMETRICW& metrics);
  HFONT GetMeasureFont();
  void FreeLine(tagTEXTEDITLINE* line) const;
  // Takes the address of an image field, so one routine can replace the string of whichever
  // state's image it is given.
  void SetImage(wchar_t** slot, const wchar_t* image);
  bool PaintStatusImage(HDC dc, const RECT& rect);
  void ScrollWhileDragging(POINT point);
  int ScrollRangeOf(bool horizontal) const;

  DWORD m_dwSelTextColor;
  DWORD m_dwSelBkColor;
  DWORD m_dwCaretColor;
  DWORD m_dwTextStyle;
  DWORD m_dwTabFlags;
  bool m_bTextSelect;
  bool m_bLButtonDown;
  bool m_bReadOnly;
  bool m_bClipboard;
  bool m_bHideSelect;
  bool m_bTabToSpace;
  bool m_bWantTab;
  bool m_bMultiLine;
  bool m_bModified;
  // GetCurrentLine reads this field and not m_caret.line, so the two are separate state: code that
  // moves the caret or removes lines has to consider both.
  int m_nCurrentLine;
  DWORD m_dwLimitText;
  DWORD m_dwTabWidth;
  DWORD m_dwContentWidth;
  DWORD m_dwContentHeight;
  DWORD m_dwFixedLineHeight;
  int m_nLinePadding;
  tagTEXTEDITCHARPOS m_caret;
  tagTEXTEDITCHARPOS m_anchor;
  DRAWTEXTPARAMS* m_pTabParams;
  // Unsigned, so arithmetic that would go below zero wraps: 5 - 8 gives 4294967293. Compare or
  // convert to a signed type before subtracting.
  DWORD m_dwScrollX;
  DWORD m_dwScrollY;
  tagTEXTCARET m_textCaret;
  RECT m_rcCaret;
  RECT m_rcTextView;
  RECT m_rcTextPadding;
  wchar_t* m_pstrNormalImage;
  wchar_t* m_pstrHotImage;
  wchar_t* m_pstrFocusedImage;
  wchar_t* m_pstrDisabledImage;
  int m_nRemoteFileEncode;
  wchar_t* m_pstrRemoteFile;
  // GetLineCount reads the size of this array, so there is no second line counter to keep in step.
  CKivPtrArray m_aLines;
  // A raw pointer, so a measurer supplied by a test has to stay alive until it is replaced through
  // SetMeasurer or the editor is gone.
  ITextBoxMeasurer* m_pMeasurer;
};

}  // namespace KivLib
