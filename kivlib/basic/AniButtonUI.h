// A button whose icon is a rotation image: on mouse enter the icon turns in steps through the
// pixel engine's perspective turn; at rest it is drawn with rounded corners and a state shading.
#pragma once

#include "kivlib/basic/ButtonUI.h"

namespace KivLib {

class CMemDC;

// The timer of a turn: the button's hover fade timer, which the fade uses only while no turn runs.
constexpr UINT UITIMER_ANIBUTTONTURN = UITIMER_BUTTONFADE;

// Which angle of the perspective turn moves.
enum UIANIBUTTON_TYPE : int {
  UIANIBUTTON_NONE = 0,
  UIANIBUTTON_TILTX = 1,
  UIANIBUTTON_TILTY = 2,
  UIANIBUTTON_INPLANE = 3,
};

// Keeps the button's class id: there is no IsClassID of its own.
class CAniButtonUI : public CButtonUI {
 public:
  CAniButtonUI();
  ~CAniButtonUI() override;

  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  bool IsHasIcon() const override;
  using CButtonUI::PaintIcon;
  void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) override;

  void SetRotationTotalAngle(float angle) { m_fTotalAngle = angle; }
  void SetRotationStepAngle(float angle) { m_fStepAngle = angle; }
  void SetRotationStepTime(unsigned int elapse) { m_nStepTime = int(elapse); }
  void SetAniType(unsigned int type) { m_nAniType = int(type); }
  // Both drop the animation surface; the next paint builds it again.
  void SetRotationBitmap(const wchar_t* name);
  void SetImageRoundRadius(unsigned int radius);
  bool IsAnimating() const { return m_bAnimating; }
  float GetCurrentAngle() const { return m_fCurAngle; }
  CMemDC* GetAniMemDC() const { return m_pAniDC; }

  // The rotation image rounded once at its natural size; false without one.
  bool CreateAniMemDC();

 protected:
  void DeleteAniMemDC();
  int RoundRadius() const;

  wchar_t* m_pstrRotationImage;
  CMemDC* m_pAniDC;
  int m_nAniType;
  bool m_bAnimating;
  float m_fCurAngle;
  float m_fTotalAngle;
  float m_fStepAngle;
  int m_nStepTime;
  unsigned int m_uRoundRadius;
};

}  // namespace KivLib
