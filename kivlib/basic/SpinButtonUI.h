// The up-down control: two buttons in a panel that step a number inside a range, optionally
// wrapping, repeat with a growing step while one is held, and write the number as text into a
// buddy control found by name.
#pragma once

#include <vector>

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CButtonUI;

// Notifications of the spin button (wParam the position after the change).
enum UINOTIFY_SPIN : unsigned int {
  UINOTIFY_SPINUP = 701,
  UINOTIFY_SPINDOWN = 702,
  // After every change of the position: steps and repeats alike.
  UINOTIFY_SPINPOSCHANGED = 703,
};

// The repeat timer of a held button, and its period.
constexpr UINT UITIMER_SPINACCEL = 7;
constexpr UINT UITIMER_SPINACCEL_ELAPSE = 200;

class CSpinButtonUI : public CPanelUI {
 public:
  CSpinButtonUI();
  ~CSpinButtonUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void Enable(bool enable = true) override;
  void EnableMouse(bool enable = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  using CPanelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;

  long GetSpinPos() const { return m_nPos; }
  void SetSpinPos(long pos) { m_nPos = pos; }
  long GetSpinStepSize() const { return m_nStepSize; }
  void SetSpinStepSize(long step) { m_nStepSize = step; }
  SIZE GetSpinRange() const { return SIZE{m_nMin, m_nMax}; }
  void SetSpinRange(const SIZE& range) { SetSpinRange(range.cx, range.cy); }
  void SetSpinRange(const long& minimum, const long& maximum) {
    m_nMin = minimum;
    m_nMax = maximum;
  }
  BYTE GetSpinBase() const { return m_byBase; }
  void SetSpinBase(BYTE base) { m_byBase = base; }
  bool IsWrap() const { return m_bWrap; }
  void EnableWrap(bool wrap) { m_bWrap = wrap; }
  bool IsAccel() const { return m_bAccel; }
  void EnableAccel(bool accel) { m_bAccel = accel; }
  bool IsVerticalLayout() const { return m_bVertical; }
  void SetSpinArrowLayout(bool vertical) { m_bVertical = vertical; }
  // Null, empty, "vert" or "vertical" stand the buttons one above the other; any other text puts
  // them side by side. Takes effect when DoInit builds the buttons' panel.
  void SetSpinArrowLayout(const wchar_t* layout);
  const wchar_t* GetBuddyParentName() const { return m_pstrBuddyParent; }
  void SetBuddyParentName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyParent, name); }
  const wchar_t* GetBuddyControlName() const { return m_pstrBuddyName; }
  // "name" or "name:attribute"; the attribute part replaces the buddy attribute name.
  void SetBuddyControlName(const wchar_t* name);
  const wchar_t* GetBuddyAttributeName() const { return m_pstrBuddyAttribute; }
  void SetBuddyAttributeName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyAttribute, name); }
  const wchar_t* GetBuddyValueFormat() const { return m_pstrValueFormat; }
  void SetBuddyValueFormat(const wchar_t* format) { SetTextBuffer(&m_pstrValueFormat, format); }
  void SetAccel(int count, const _UDACCEL* table);
  // Copies up to count entries into table; returns how many it copied.
  int GetAccel(int count, _UDACCEL* table) const;
  CButtonUI* GetUpButton() const { return m_pUpButton; }
  CButtonUI* GetDownButton() const { return m_pDownButton; }

  // Looked up at every use, so a buddy that was deleted or replaced is never written through.
  CControlUI* GetBuddyControl() const;
  long GetBuddyValue() const;
  bool SetBuddyValue();
  // The position as the buddy shows it: the value format when it is a safe one, else the radix.
  CKivString FormatPosition() const;

 protected:
  void OnAccelTime();
  void OnSpinPosChanged();
  // Moves the position by delta in the direction of the held button.
  void StepPressed(long delta);
  void InvalidateBuddy() const;
  void StopAccelTimer();

  bool m_bVertical;
  bool m_bAccel;
  bool m_bWrap;
  // The direction of the last move, for the bound check after it.
  bool m_bLastIncrease;
  BYTE m_byBase;
  long m_nPos;
  long m_nMin;
  long m_nMax;
  long m_nStepSize;
  UINT m_uHeldTicks;
  wchar_t* m_pstrBuddyParent;
  wchar_t* m_pstrBuddyName;
  wchar_t* m_pstrBuddyAttribute;
  wchar_t* m_pstrValueFormat;
  CButtonUI* m_pUpButton;
  CButtonUI* m_pDownButton;
  CButtonUI* m_pPressedButton;
  CPanelUI* m_pInnerPanel;
  std::vector<_UDACCEL> m_aAccel;
};

}  // namespace KivLib
