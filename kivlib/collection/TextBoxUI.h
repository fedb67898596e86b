// The self-drawn multi-line plain-text box: paragraphs broken into display lines, drawn on the
// window's memory surface, with its own caret, selection, keys and clipboard.
#pragma once

#include <cstddef>

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/TextEntryServices.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

class CKivFont;
class CMemDC;

struct tagTEXTLINE {
  int count;
  int width;
};

struct tagTEXTPARAGRAPH {
  BYTE dirty;
  int length;
  wchar_t* text;
  CKivPtrArray lines;
};

// A place between characters: x from the start of its display line, then column, line and
// paragraph.
struct tagTEXTCHARPOS {
  int x;
  int column;
  int line;
  int paragraph;
};

struct tagTEXTLINEPOS {
  int line;
  int paragraph;
};

static_assert(sizeof(tagTEXTLINE) == 8, "two ints on both targets");
static_assert(sizeof(tagTEXTCHARPOS) == 16, "four ints on both targets");

class CTextBoxUI : public CPanelUI, public ITextEntryUI {
 public:
  CTextBoxUI();
  ~CTextBoxUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  void SetFontAliasName(const wchar_t* alias) override;
  const wchar_t* GetText() const override;
  using CControlUI::SetText;
  void SetText(const wchar_t* text) override;
  int GetTextLength() const override;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void SetRect(const RECT& rect) override;
  bool UpdatePos(const int& dx, const int& dy) override;
  using CPanelUI::UpdatePos;
  RECT GetClientRect(const POINT* origin = nullptr) override;
  void Enable(bool enable = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CPanelUI::DoPaint;
  void PaintText(CMemDC* dc, const RECT& rect, bool flag) override;
  using CPanelUI::PaintText;
  void LineUp() override;
  void LineDown() override;
  void LineLeft() override;
  void LineRight() override;
  void HomeLeft() override;
  void EndRight() override;
  void LineScrollUp() override;
  void LineScrollDown() override;
  void LineScrollLeft() override;
  void LineScrollRight() override;
  void SetScrollPos(long cx, long cy) override;
  using CPanelUI::SetScrollPos;

  // ---- the text box's own operations, in their slot order ----
  virtual void SetCaretColor(DWORD color);
  virtual RECT GetTextPadding() const;
  virtual void SetTextPadding(const RECT& padding);
  virtual bool OnChar(wchar_t ch);
  virtual void OnPaste();
  virtual void OnCopy();
  virtual void OnCut();
  virtual void OnSelectAll();
  virtual void SetText(const wchar_t* text, int length);

 protected:
  virtual void InsertText(tagTEXTCHARPOS* position, const wchar_t* text, int length, unsigned& paragraphOut,
                          unsigned& offsetOut);

 public:
  virtual void InsertText(const wchar_t* text, int length = -1);
  virtual int InsertParagraph(int index, const wchar_t* text, int length);
  virtual bool SetParaText(unsigned index, const wchar_t* text, int length);
  virtual bool RemoveParagraph(unsigned index);
  virtual void RemoveParagraphAll();
  virtual void OnKeyReturn();
  virtual void OnKeyBack();
  virtual void OnKeyDelete();

 protected:
  virtual void SetSelEnd(const tagTEXTCHARPOS* position);
  virtual void SetSelStart(const tagTEXTCHARPOS* position);
  virtual bool SetCaretPos();
  virtual void RefreshCaretRect(bool follow);
  virtual unsigned RefreshScrollXPos();
  virtual unsigned RefreshScrollYPos();
  virtual tagTEXTLINEPOS GetClosestLine(POINT point);
  virtual int GetClosestParagraph(POINT point);
  virtual int GetClosestCharacter(const wchar_t* text, int count, CKivFont* font, unsigned x);
  virtual bool GetClosestCharacter(POINT point, tagTEXTCHARPOS* out);
  virtual void OnLButtonDown(POINT point);
  virtual void OnMouseDoubleClick(POINT point);
  virtual void OnMouseMoved(POINT point);
  virtual void PaintScrollBar(CMemDC* dc, const RECT& rect, bool flag, POINT* origin);
  virtual SIZE MeasureLineText(const wchar_t* text, unsigned start, int count, HFONT font);
  virtual SIZE MeasureLineText(HDC dc, const wchar_t* text);
  virtual void DeleteText(tagTEXTCHARPOS* from, tagTEXTCHARPOS* to);

 public:
  // ---- flags and values ----
  void EnableCaret(bool enable);
  bool IsCaretEnabled() const { return m_bCaretShow; }
  void EnableTextSelect(bool enable) { m_bTextSelect = enable; }
  bool IsTextSelectable() const { return m_bTextSelect; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool IsReadOnly() const { return m_bReadOnly; }
  void EnableClipboard(bool enable) { m_bClipboard = enable; }
  bool IsSupportClipboard() const { return m_bClipboard; }
  void SetHideSelect(bool hide) { m_bHideSelect = hide; }
  bool IsHideSelect() const { return m_bHideSelect; }
  void EnableTabToSpace(bool enable);
  bool IsTabToSpace() const { return m_bTabToSpace; }
  void EnableWantTab(bool enable) { m_bWantTab = enable; }
  bool IsWantTab() const { return m_bWantTab; }
  void EnableWantReturn(bool enable) { m_bWantReturn = enable; }
  bool IsWantReturn() const { return m_bWantReturn; }
  void EnableAutoWrap(bool enable);
  bool IsAutoWrap() const { return m_bAutoWrap; }
  bool IsModified() const { return m_bModified; }
  void SetModify(bool modified) { m_bModified = modified; }
  void SetLimitText(unsigned limit) { m_uLimitText = limit; }
  unsigned GetLimitText() const { return m_uLimitText; }
  void SetTabWidth(unsigned width);
  unsigned GetTabWidth() const { return m_uTabWidth; }
  void SetFixedLineHeight(unsigned height);
  unsigned GetFixedLineHeight() const { return m_uFixedLineHeight; }
  void SetSelBkColor(DWORD color) { m_dwSelBkColor = color; }
  DWORD GetSelBkColor() const { return m_dwSelBkColor; }
  void SetSelTextColor(DWORD color) { m_dwSelTextColor = color; }
  DWORD GetSelTextColor() const { return m_dwSelTextColor; }
  void SetTextLinePadding(int padding);
  int GetTextLinePadding() const { return m_nLinePadding; }
  void SetTextColor(DWORD color);
  void SetRemoteTextFileEncodeType(int encoding) { m_nFileEncode = encoding; }
  int GetRemoteTextFileEncodeType() const { return m_nFileEncode; }
  void SetRemoteTextFile(const wchar_t* file) { SetTextBuffer(&m_pstrRemoteFile, file); }
  const wchar_t* GetRemoteTextFile() const { return m_pstrRemoteFile; }
  int GetContentWidth() const { return m_nTextWidth; }
  int GetContentHeight() const { return m_nTextHeight; }
  RECT GetTextViewRect() const { return m_rcTextView; }
  RECT GetCaretRect() const { return m_rcCaret; }
  const tagTEXTCHARPOS& GetSelStartPos() const { return m_selStart; }
  const tagTEXTCHARPOS& GetSelEndPos() const { return m_selEnd; }
  // Tests lay text out with their own measurer; null goes back to the system one.
  void SetMeasurer(ITextBoxMeasurer* measurer);

  // ---- text ----
  int GetText(wchar_t* buffer, int size) const;
  int GetParaCount() const { return m_aParagraphs.GetSize(); }
  int ConvertTabToSpace();
  int RefreshTextLineRect(bool onlyDirty);
  bool LoadFromTextFile(const wchar_t* path, int encoding);

  // ---- as a text entry of the paint manager and of a button's text-file target ----
  bool IsTabKept() const override { return IsWantTab(); }
  bool InsertInputText(const wchar_t* text) override {
    InsertText(text, -1);
    return true;
  }
  bool IsTextFileTarget() const override { return true; }
  bool LoadTextFile(const wchar_t* file, BYTE encode) override { return LoadFromTextFile(file, encode); }

  // ---- queries ----
  int GetLineCount(int paragraph = -1, int line = -1) const;
  int GetLineIndex(int paragraph, int line) const;
  int GetParaIndex(int displayLine) const;
  tagTEXTLINEPOS GetLinePos(int displayLine) const;
  tagTEXTPARAGRAPH* GetPara(int index) const;
  tagTEXTLINE* GetParaLine(int paragraph, int line) const;
  int GetLineLength(int displayLine) const;
  int GetLineLength(int paragraph, int line) const;
  CKivString GetLineText(int displayLine) const;
  CKivString GetLineText(int paragraph, int line) const;
  int GetCharIndexInParagraph(int paragraph, int line, int column) const;
  int GetCharIndexInParagraph(const tagTEXTCHARPOS* position) const;
  bool GetCharacterPosition(int paragraph, int offset, tagTEXTCHARPOS* out);
  bool GetCharacterPosition(tagTEXTCHARPOS* position, int offset);
  const tagTEXTCHARPOS* GetSelectionPos(bool first) const;
  bool HasSelection() const;
  int GetCurSelTextLength() const;
  CKivString GetCurSelText() const;
  int GetTextLineHeight();
  void SetSel(const tagTEXTCHARPOS& anchor, const tagTEXTCHARPOS& caret);

  // ---- display ----
  bool ClientToTextClient(POINT& point, const POINT* origin = nullptr) const;
  void UpdateTextViewRect();
  void RefreshScrollRange();
  void OnShowCaret();
  void OnHideCaret();
  void OnPaintCaret();

  // ---- editing ----
  void EraseSelText();
  void SelectAllText(bool lineOnly);
  CKivString GetClipboardText() const;
  bool SetClipboardText(const wchar_t* text) const;

 protected:
  int _InsertParagraph(int index, const wchar_t* text, int length);
  CKivString NormaliseIntake(const wchar_t* text, int length) const;
  void FreeParagraph(tagTEXTPARAGRAPH* paragraph) const;
  void BreakParagraph(tagTEXTPARAGRAPH* paragraph, int breakWidth);
  void SetParagraphText(tagTEXTPARAGRAPH* paragraph, const wchar_t* text, int length) const;
  void MarkChanged();
  void TextChanged();
  void ReMeasure();
  void PlaceCaret();
  // The tail of Return, Backspace and Delete: measure again, follow the caret, repaint.
  void FinishKeyEdit();
  void ApplyShiftRule();
  void TakeCurrentLine();
  void MoveCaretTo(const tagTEXTCHARPOS& position, bool setCurrentLine);
  void ReBreak();
  void CollapseToCaret();
  int ParagraphDisplayLines(const tagTEXTPARAGRAPH* paragraph) const;
  int LineWidth(int paragraph, int line) const;
  bool GetMetrics(TEXTMETRICW& metrics);
  HFONT GetMeasureFont();
  void EndOfParagraph(int paragraph, tagTEXTCHARPOS& out) const;
  void InsertAtCaret(const wchar_t* text, int length);
  void RemoveCharacter(tagTEXTPARAGRAPH* paragraph, int offset);
  // Appends the next paragraph to this one and removes it; false without a next paragraph.
  bool JoinWithNext(int index);
  bool IsLayered() const;
  DWORD CaretColorRule() const;
  CScrollBarUI* ScrollBarIfAny(bool horizontal) const;
  int ScrollPosOf(bool horizontal) const;
  bool KeyIsDown(int key) const;

  bool m_bCaretShow;
  bool m_bTextSelect;
  bool m_bReadOnly;
  bool m_bClipboard;
  bool m_bHideSelect;
  bool m_bTabToSpace;
  bool m_bWantTab;
  bool m_bWantReturn;
  bool m_bAutoWrap;
  bool m_bModified;
  unsigned m_uLimitText;
  unsigned m_uTabWidth;
  int m_nTextWidth;
  int m_nTextHeight;
  unsigned m_uFixedLineHeight;
  UINT m_uDrawStyle;
  UINT m_uTabStyle;
  DRAWTEXTPARAMS* m_pTabParams;
  DWORD m_dwCaretColor;
  DWORD m_dwSelBkColor;
  DWORD m_dwSelTextColor;
  int m_nLinePadding;
  RECT m_rcTextPadding;
  tagTEXTCHARPOS m_selStart;
  tagTEXTCHARPOS m_selEnd;
  tagTEXTLINEPOS m_curLine;
  tagTEXTCARET m_textCaret;
  RECT m_rcCaret;
  RECT m_rcTextView;
  int m_nFileEncode;
  wchar_t* m_pstrRemoteFile;
  CKivPtrArray m_aParagraphs;
  ITextBoxMeasurer* m_pMeasurer;
};

}  // namespace KivLib
