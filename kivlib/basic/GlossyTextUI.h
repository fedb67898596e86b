// The glossy text: a single-line label that, when its window paints with per-pixel alpha, draws
// its text through the memory DC's glow and shadow effect. It keeps the effect's settings, reads
// them from the layout and widens its size estimate by the effect's offsets.
#pragma once

#include "kivlib/basic/LabelUI.h"

namespace KivLib {

class CGlossyTextUI : public CLabelUI {
 public:
  CGlossyTextUI();
  ~CGlossyTextUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // The label's answer: the effect's keys are not reported.
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  using CLabelUI::PaintText;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;

  void SetGlossyLight(int light) { m_nGlossyLight = light; }
  int GetGlossyLight() const { return m_nGlossyLight; }
  void SetGlossyBorder(int border) { m_nGlossyBorder = border; }
  int GetGlossyBorder() const { return m_nGlossyBorder; }
  void SetGlossyRadius(int radius) { m_nGlossyRadius = radius; }
  int GetGlossyRadius() const { return m_nGlossyRadius; }
  void SetShadowType(int type) { m_nShadowType = type; }
  int GetShadowType() const { return m_nShadowType; }
  void SetShadowAjustType(int type) { m_nShadowAdjustType = type; }
  int GetShadowAjustType() const { return m_nShadowAdjustType; }
  void SetShadowAjustColor(DWORD color) { m_dwShadowAdjustColor = color; }
  DWORD GetShadowAjustColor() const { return m_dwShadowAdjustColor; }
  void SetGlossyPoint(POINT const& point) { m_ptGlossy = point; }
  POINT GetGlossyPoint() const { return m_ptGlossy; }
  void SetShadowPoint(POINT const& point) { m_ptShadow = point; }
  POINT GetShadowPoint() const { return m_ptShadow; }

 private:
  int m_nGlossyLight;
  int m_nGlossyBorder;
  int m_nGlossyRadius;
  int m_nShadowType;
  int m_nShadowAdjustType;
  DWORD m_dwShadowAdjustColor;
  POINT m_ptGlossy;
  POINT m_ptShadow;
};

}  // namespace KivLib
