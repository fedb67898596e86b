// The markup text: a label whose text carries bold, italic, underline, colour, font, highlight,
// link, image and indent tags, written with angle brackets or braces so that a layout attribute
// holds them without XML escaping. The text is parsed into a tree of tags, measured on one line or
// wrapped to the width, painted into the memory DC, and a click on a link is reported.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "kivlib/basic/LabelUI.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/KivStringPtrMap.h"

namespace KivLib {

class CKivBitmap;
class CKivFont;

// Sent when the button is released over a link: wParam is the link's target text (the receiver
// copies it), lParam 0.
constexpr UINT UINOTIFY_LINKCLICK = 602;

// The kind of one tag of the tree.
enum HTMLTAG_TYPE : BYTE {
  HTMLTAG_CONTAINER = 0,
  HTMLTAG_BOLD = 1,
  HTMLTAG_ITALIC = 2,
  HTMLTAG_UNDERLINE = 3,
  HTMLTAG_COLOR = 4,
  HTMLTAG_LINK = 5,
  HTMLTAG_FONT = 6,
  HTMLTAG_HIGHLIGHT = 7,
  HTMLTAG_IMAGE = 8,
  HTMLTAG_INDENT = 9,
};

// One measured part of a text run: the characters [start, end), drawn width pixels wide.
struct tagHTMLPIECE {
  bool newLine;
  int start;
  int end;
  int width;
};

struct tagHTMLTEXT {
  int lineHeight = 0;
  CKivString text;
  std::vector<tagHTMLPIECE> pieces;
};

struct tagHTMLIMAGE {
  int width = 0;
  int height = 0;
  CKivString name;
};

struct tagHTMLTAG {
  // Set by the measure when the image or indent part must start a new line.
  bool newLine = false;
  BYTE type = HTMLTAG_CONTAINER;
  int indent = 0;
  // Not owned: the control's markup fonts or the resource manager's.
  CKivFont* font = nullptr;
  std::unique_ptr<tagHTMLTEXT> text;
  std::unique_ptr<tagHTMLIMAGE> image;
  DWORD color = 0;
  DWORD highlightText = 0;
  DWORD highlightBack = 0;
  CKivString link;
  std::vector<std::unique_ptr<tagHTMLTAG>> children;
};

// A link of the last paint: its target and the boxes of its pieces and images, in the
// coordinates of the window the control paints into.
struct tagHTMLLINK {
  CKivString target;
  std::vector<RECT> rects;
};

struct tagHTMLLINE {
  int height;
  int descent;
};

class CHtmlTextUI : public CLabelUI {
 public:
  CHtmlTextUI();
  ~CHtmlTextUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  using CLabelUI::SetText;
  void SetText(const wchar_t* text) override;
  using CLabelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  bool RefreshTextSize() override;
  bool RefreshTextPos() override;

  // ---- added virtual operations, in slot order ----
  virtual void SetMultiLine(bool multiLine);
  virtual void SetLinePadding(int padding);

  bool IsMultiLine() const { return m_bMultiLine; }
  int GetLinePadding() const { return m_nLinePadding; }
  int GetLineCount() const { return int(m_aLines.size()); }
  void SetRemoteTextFile(const wchar_t* file) { m_strRemoteFile = file; }
  const wchar_t* GetRemoteTextFile() const {
    return m_strRemoteFile.IsEmpty() ? nullptr : m_strRemoteFile.GetData();
  }
  void SetRemoteTextFileEncodeType(int encoding) { m_nFileEncode = encoding; }
  int GetRemoteTextFileEncodeType() const { return m_nFileEncode; }

  int GetLineHeight(int index) const;
  int GetLineDescent(int index) const;
  // At index = count a new line is appended with the other value 0; false beyond that.
  bool SetLineHeight(int index, int height);
  bool SetLineDescent(int index, int descent);
  // As the setters, but only a larger value is stored.
  bool SetLineMaxHeight(int index, int height);
  bool SetLineMaxDescent(int index, int descent);

  bool LoadFromTextFile(const wchar_t* file, int encoding);
  bool SkipTag(const wchar_t*) { return false; }

  // The parsed tree (null before the first text), the links of the last paint and the fonts the
  // markup made.
  const tagHTMLTAG* GetTagTree() const { return m_pTagTree.get(); }
  const std::deque<tagHTMLLINK>& GetLinks() const { return m_aLinks; }
  int GetHtmlFontCount() const { return int(m_aFonts.size()); }

  // The markup font with these values, made on first use and kept until the control goes; a null
  // or empty face takes the control's font's face.
  CKivFont* GetHtmlFont(const wchar_t* face, int size, bool bold, bool italic, bool underline);

  CEventManager OnHtmlEvent;

 protected:
  struct MeasureState;
  struct DrawState;

  std::unique_ptr<tagHTMLTAG> ParseHtmlText(const wchar_t* text);
  // Reads the tag whose letter is at text; at returns past its closing character.
  std::unique_ptr<tagHTMLTAG> ParseTag(const wchar_t* text, const wchar_t*& at);
  void SaveHtmlImage(const wchar_t* name);
  CKivBitmap* GetHtmlImage(const wchar_t* name);
  // The font a node draws and measures its subtree with.
  CKivFont* NodeFont(const tagHTMLTAG& node, CKivFont* inherited);

  void MeasureHtmlText(tagHTMLTAG& node, CKivFont* font, MeasureState& state);
  void MeasureTextTag(tagHTMLTAG& node, CKivFont* font, MeasureState& state);
  void MeasureMultlineTagText(tagHTMLTEXT& text, CKivFont* font, MeasureState& state);
  void MeasureImageTag(tagHTMLTAG& node, MeasureState& state);
  void MeasureXIndentTag(tagHTMLTAG& node, MeasureState& state);

  void DrawHtmlText(CMemDC* dc, const RECT& area, const RECT& clip, DWORD color, DWORD background);
  void DrawHtmlText(tagHTMLTAG& node, CKivFont* font, DWORD color, DWORD background, tagHTMLLINK* link,
                    DrawState& state);
  void StartDrawLine(DrawState& state, int left);

 private:
  bool m_bMultiLine;
  int m_nLinePadding;
  int m_nFileEncode;
  CKivString m_strRemoteFile;
  std::unique_ptr<tagHTMLTAG> m_pTagTree;
  std::vector<tagHTMLLINE> m_aLines;
  // A deque: an open link is written through while later links are added.
  std::deque<tagHTMLLINK> m_aLinks;
  std::vector<std::unique_ptr<CKivFont>> m_aFonts;
  CKivStringPtrMap m_mapImages;
  SIZE m_szLastAvailable;
};

}  // namespace KivLib
