// The panel that acts on a schedule: once painted it runs a paint-manager timer, and each tick
// moves the selection of a button group on, or moves the scroll position of a panel. The target
// is the panel itself or a control named in the layout; a loop count can end the action.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

// What a tick does to the target.
enum UITIMERACTION : unsigned char {
  UITIMERACTION_GROUPINDEX = 0,
  UITIMERACTION_SCROLLPOS = 1,
};

// How the scroll action uses its value.
enum UITIMERPROPVALUE : unsigned char {
  UITIMERPROPVALUE_ABSOLUTE = 0,
  UITIMERPROPVALUE_ADD = 1,
  UITIMERPROPVALUE_SUBTRACT = 2,
};

class CTimerPanelUI : public CPanelUI {
 public:
  CTimerPanelUI();
  ~CTimerPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  // With start type 0 every paint keeps the timer in line with the interval first.
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CPanelUI::DoPaint;

  // Starts the timer when an interval is set and it is not running, stops it without one.
  bool CheckTimerRuning();
  // The test and action of one tick; false when the loops are spent or nothing was done.
  bool OnActionTimer();

  UINT GetTimerElapse() const { return m_uElapse; }
  // Changing the interval of a running timer stops it; the next check starts one with a new id.
  void SetTimerElapse(UINT elapse);
  UINT GetTimerLoop() const { return m_uLoopCount; }
  void SetTimerLoop(UINT loops) { m_uLoopCount = m_uRemainLoops = loops; }
  UINT GetRemainLoops() const { return m_uRemainLoops; }
  BYTE GetStartType() const { return m_byStartType; }
  void SetStartType(BYTE type) { m_byStartType = type; }
  BYTE GetTimerActionType() const { return m_byActionType; }
  void SetTimerActionType(BYTE type) { m_byActionType = type; }
  // "groupindex" or "scrollpos", in any case and with blanks around it; forgets the target.
  void SetTimerActionType(const wchar_t* type);
  BYTE GetPropValueType() const { return m_byPropValueType; }
  void SetPropValueType(BYTE type) { m_byPropValueType = type; }
  const wchar_t* GetActionName() const { return m_pstrActionName; }
  void SetAcionName(const wchar_t* name);
  const wchar_t* GetActionPropName() const { return m_pstrPropName; }
  void SetActionPropName(const wchar_t* name);
  const wchar_t* GetActionPropValue() const { return m_pstrPropValue; }
  void SetActionPropValue(const wchar_t* value);
  UINT GetTimerID() const { return m_uTimerID; }
  CControlUI* GetActionTarget() const { return m_pTarget; }

 protected:
  virtual bool OnGroupIndexAction();
  virtual bool OnScrollPosAction();
  // The target's panel view; null (and no action this tick) while it is being found.
  CPanelUI* FindTargetPanel();
  void HoldTarget(CControlUI* target);
  void ForgetTarget();
  bool OnTargetDestroy(void* control);
  // One axis step of the scroll action on the bar's position and range.
  long StepScrollAxis(long position, long range, long value);
  // A tick may count several loops; the count stops at 0 so that a finite loop ends.
  void CountLoop();

  static UINT m_nLastPanelTimerID;

  BYTE m_byStartType;
  BYTE m_byPropValueType;
  BYTE m_byActionType;
  UINT m_uRemainLoops;
  UINT m_uLoopCount;
  UINT m_uElapse;
  UINT m_uTimerID;
  wchar_t* m_pstrActionName;
  wchar_t* m_pstrPropName;
  wchar_t* m_pstrPropValue;
  CControlUI* m_pTarget;
};

}  // namespace KivLib
