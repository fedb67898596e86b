// The drawer: a float panel that slides along one axis of its parent (float move type 2 across,
// 3 down) and can be pulled out of view until only its handle strip shows at an edge. In the auto
// slide type it glides out on its own, a step per timer tick, when a drag of it ends.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

// The slide types: free stays where it is dropped, auto glides out when a drag ends.
enum UISLIDE_TYPE : BYTE {
  UISLIDE_FREE = 1,
  UISLIDE_AUTO = 2,
};

// The paint-manager timer of the automatic slide.
constexpr UINT UISLIDE_TIMERID = 2;

class CSlidePanelUI : public CPanelUI {
 public:
  CSlidePanelUI();
  ~CSlidePanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // The panel stays a float control whatever is asked.
  void EnableFloat(bool enable) override;
  bool IsPointInControl(POINT point) override;
  bool OnFloatControlMoving(POINT point) override;
  bool MoveFloatControl(int dx, int dy) override;
  using CPanelUI::UpdateFloatControlRect;
  bool UpdateFloatControlRect() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool Remove(CControlUI* control, bool destroy) override;
  void RemoveAll(bool destroy) override;
  // Starts the automatic slide when a drag ends; false when there is nowhere to slide.
  virtual bool OnAutoSlidePanel();
  // One tick of the automatic slide; stops the timer once the panel is out.
  virtual bool AutoSlidePanel();

  RECT GetSlideHandleSize() const { return m_rcHandleSize; }
  void SetSlideHandleSize(const RECT& size) { m_rcHandleSize = size; }
  BYTE GetSlideType() const { return m_bySlideType; }
  void SetSlideType(BYTE type) { m_bySlideType = type; }
  void SetSlideType(const wchar_t* type);
  UINT GetSlideSteps() const { return m_uSlideSteps; }
  void SetSlideSteps(UINT steps) { m_uSlideSteps = steps; }
  UINT GetSlideLapse() const { return m_uSlideLapse; }
  void SetSlideLapse(UINT lapse) { m_uSlideLapse = lapse; }
  int GetStepSize() const { return m_nStepSize; }
  const wchar_t* GetHitTestHandleName() const { return m_pstrHitTestHandleName; }
  void SetHitTestHandleName(const wchar_t* name);
  CControlUI* GetHitTestHandle();

 protected:
  bool IsPointInSlideHandleRect(POINT point);

  int m_nStepSize;
  BYTE m_bySlideType;
  UINT m_uSlideLapse;
  UINT m_uSlideSteps;
  RECT m_rcHandleSize;
  wchar_t* m_pstrHitTestHandleName;
  CControlUI* m_pHitTestHandle;
};

}  // namespace KivLib
