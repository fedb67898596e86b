// The progress bar: a label that shows a value between a minimum and a maximum as a filled part
// of its area, drawn with an image or with flat or gradient colours, and optionally as text
// between a prefix and a suffix. The slider builds on it.
#pragma once

#include "kivlib/basic/LabelUI.h"

namespace KivLib {

// How the value shows as text.
enum PROGRESS_VALUETYPE : BYTE {
  PROGRESS_VALUE_INT = 0,
  PROGRESS_VALUE_UINT = 1,
  PROGRESS_VALUE_FLOAT = 2,
  PROGRESS_VALUE_NONE = 3,
};

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  ~CProgressUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintBkColor(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintBkImage(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;

  // ---- added virtual operations, in slot order ----
  virtual void SetCurValue(int value);
  virtual void SetValueText(int value);
  virtual void PaintForeColor(CMemDC* dc, RECT rect, bool blend);

  void EnableTextShow(bool show);
  void SetPrefixText(const wchar_t* text);
  void SetSuffixText(const wchar_t* text);
  void SetHorizontal(bool horizontal);
  void SetForeImage(const wchar_t* image);

  bool IsHorizontal() const { return m_bHorizontal; }
  bool IsShowText() const { return m_bShowText; }
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int value) { m_nMin = value; }
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int value) { m_nMax = value; }
  int GetCurValue() const { return m_nValue; }
  BYTE GetValueType() const { return m_byValueType; }
  void SetValueType(BYTE type) { m_byValueType = type; }
  int GetBackHeight() const { return m_nBackHeight; }
  void SetBackHeight(int height) { m_nBackHeight = height; }
  int GetForeHeight() const { return m_nForeHeight; }
  void SetForeHeight(int height) { m_nForeHeight = height; }
  RECT GetForeMargin() const { return m_rcForeMargin; }
  void SetForeMargin(const RECT& margin) { m_rcForeMargin = margin; }
  DWORD GetForeColor() const { return m_dwForeColor; }
  void SetForeColor(DWORD color) { m_dwForeColor = color; }
  DWORD GetForeColor2() const { return m_dwForeColor2; }
  void SetForeColor2(DWORD color) { m_dwForeColor2 = color; }
  DWORD GetForeColor3() const { return m_dwForeColor3; }
  void SetForeColor3(DWORD color) { m_dwForeColor3 = color; }
  const wchar_t* GetForeImage() const { return m_pstrForeImage; }
  const wchar_t* GetPrefixText() const { return m_pstrPrefixText; }
  const wchar_t* GetSuffixText() const { return m_pstrSuffixText; }

 protected:
  // The maximum as every computation sees it: one above the minimum when it is not above it.
  // Only painting stores the fixed range.
  int UsableMax() const { return m_nMax > m_nMin ? m_nMax : m_nMin + 1; }
  // How far the value is along the range, 0 to 1.
  double FillFraction() const;
  // The range fix-up that runs before every status paint.
  void FixRange();
  // The filled part of area: from the left, or from the bottom up.
  RECT FilledPart(const RECT& area) const;
  // The band of the given thickness centred across the bar, when it is thinner than area.
  RECT CentredBand(const RECT& area, int thickness) const;
  // An image drawn into dest, forgotten when it cannot be drawn.
  void DrawOwnImage(HDC dc, wchar_t*& image, const RECT& dest);

  bool m_bHorizontal;
  bool m_bShowText;
  BYTE m_byValueType;
  int m_nBackHeight;
  int m_nForeHeight;
  int m_nMax;
  int m_nMin;
  int m_nValue;
  DWORD m_dwForeColor;
  DWORD m_dwForeColor2;
  DWORD m_dwForeColor3;
  RECT m_rcForeMargin;
  wchar_t* m_pstrForeImage;
  wchar_t* m_pstrPrefixText;
  wchar_t* m_pstrSuffixText;
};

}  // namespace KivLib
