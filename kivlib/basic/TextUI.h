// The multi-line text: a label that breaks its text into lines itself, character by character,
// indents paragraph starts and can load its text from a file chosen by its byte-order mark.
#pragma once

#include "kivlib/basic/LabelUI.h"

namespace KivLib {

// One measured line: the characters [start, end) of the text, drawn xOffset further right when it
// starts a paragraph.
struct tagTEXTUILINE {
  int start;
  int end;
  int xOffset;
  bool paragraph;
};

class CResourceManager;

// The text of a file among the resources, decoded by its byte-order mark or else by encoding (0
// UTF-8, 1 UTF-16 little-endian, 2 and 3 the ANSI code page). False for a file that cannot be read
// or an unknown encoding; text, which may stay null for an empty file, is freed with
// CKivString::DeleteBuffer.
bool ReadMarkedTextFile(CResourceManager* resources, const wchar_t* file, int encoding, wchar_t*& text);

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  ~CTextUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  using CLabelUI::SetText;
  void SetText(const wchar_t* text) override;
  using CLabelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  SIZE MeasureText(const wchar_t* text) override;

  // ---- added virtual operations, in slot order ----
  virtual SIZE MeasureMultilineText(const wchar_t* text);
  virtual void PaintMultilineText(CMemDC* dc, RECT rect, bool alpha);

  void SetMultiLine(bool multiLine);
  bool IsMultiLine() const { return m_bMultiLine; }
  void EnableSoftNewLine(bool enable) { m_bSoftNewLine = enable; }
  bool IsSoftNewLine() const { return m_bSoftNewLine; }
  void SetLinePadding(int padding) { m_nLinePadding = padding; }
  int GetLinePadding() const { return m_nLinePadding; }
  int GetLineHeight() const { return m_nLineHeight; }
  void SetPaddingChars(const wchar_t* chars) { SetTextBuffer(&m_pstrPaddingChars, chars); }
  const wchar_t* GetPaddingChars() const { return m_pstrPaddingChars; }
  void SetRemoteTextFile(const wchar_t* file) { SetTextBuffer(&m_pstrRemoteFile, file); }
  const wchar_t* GetRemoteTextFile() const { return m_pstrRemoteFile; }
  void SetRemoteTextFileEncodeType(int encoding) { m_nFileEncode = encoding; }
  int GetRemoteTextFileEncodeType() const { return m_nFileEncode; }
  void SetCustomNewLine(int kind) { m_nNewLineKind = kind; }
  int GetCustomNewLine() const { return m_nNewLineKind; }

  bool LoadFromTextFile(const wchar_t* file, int encoding);
  int GetLineCount() const { return m_nLineCount; }
  int GetLineLength(int index) const;
  // Copies min(length, max) characters; the copy is terminated only when fewer than max were copied.
  int GetLineText(int index, wchar_t* buffer, int max) const;
  SIZE GetLineDrawSize(int index);
  const tagTEXTUILINE* GetLine(int index) const;

 protected:
  SIZE MeasureLineText(const wchar_t* text);
  const wchar_t* GetNewLineChars() const;
  const wchar_t* GetSoftNewLineChars() const;
  void ReleaseMultilineData();

 private:
  void AddLine(const tagTEXTUILINE& line);
  // The wrap width of step 2 of the line breaker; false when nothing may be measured.
  bool GetWrapWidth(int& width);

  bool m_bMultiLine;
  bool m_bSoftNewLine;
  int m_nLinePadding;
  int m_nLineHeight;
  int m_nNewLineKind;
  int m_nFileEncode;
  wchar_t* m_pstrRemoteFile;
  wchar_t* m_pstrPaddingChars;
  tagTEXTUILINE** m_pLines;
  int m_nLineCount;
  int m_nLineCapacity;
  SIZE m_szLastAvailable;
};

}  // namespace KivLib
