// The label: one measured, aligned text inside the control. It is the base of the button family
// and of the text controls, which override the measuring and painting steps it adds.
#pragma once

#include <cwchar>

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  ~CLabelUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetFontAliasName(const wchar_t* alias) override;
  using CControlUI::SetText;
  void SetText(const wchar_t* text) override;
  using CControlUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;

  // ---- added virtual operations, in slot order ----
  virtual void SetTextStyle(unsigned style);
  virtual void SetTextStyle(unsigned add, unsigned remove);
  virtual unsigned GetTextStyle() const;
  virtual void SetTextColor(DWORD color);
  virtual DWORD GetTextColor() const;
  virtual void SetDisabledTextColor(DWORD color);
  virtual DWORD GetDisabledTextColor() const;
  virtual RECT GetTextPadding() const;
  virtual void SetTextPadding(long left, long top, long right, long bottom);
  virtual void SetTextPadding(RECT padding);
  virtual POINT GetCharacterPosition(int index);
  virtual int GetClosestCharacter(POINT point);
  virtual SIZE MeasureText(const wchar_t* text);
  virtual bool RefreshTextSize();
  virtual bool RefreshTextPos();

  void SetTextAlign(const wchar_t* align);
  void SetTextVAlign(const wchar_t* align);
  bool IsTextEndEllipsis() const { return (m_uTextStyle & DT_END_ELLIPSIS) != 0; }
  void EnableTextEndEllipsis(bool enable);
  bool IsTextPathEllipsis() const { return (m_uTextStyle & DT_PATH_ELLIPSIS) != 0; }
  void EnableTextPathEllipsis(bool enable);

 protected:
  // The measured height of one line of the label's font, for empty texts and caret positions.
  int FontLineHeight();
  // The label's text drawn in rect by one of the two paths, with its font and the given colour.
  void DrawLabelText(CMemDC* dc, RECT rect, const wchar_t* text, DWORD color, UINT style, bool alpha);
  void DrawLabelText(HDC dc, RECT rect, const wchar_t* text, DWORD color, UINT style, bool alpha);

  unsigned m_uTextStyle;
  RECT m_rcTextPadding;
};

// The rectangle with each side moved inward by the matching side of by.
inline RECT ShrinkRect(const RECT& rect, const RECT& by) {
  return {rect.left + by.left, rect.top + by.top, rect.right - by.right, rect.bottom - by.bottom};
}

// Half of a span, in single precision and cut toward zero: the way text positions are centred.
inline int HalfToward0(int span) { return int(float(span) * 0.5f); }

}  // namespace KivLib
