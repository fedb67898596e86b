// The tool bar: as a plain bar it flows its visible items along a row or a column and wraps to a
// new line when the next one does not fit; as a dock it keeps them on one line and magnifies each
// by its distance from the mouse, between a maximum rate near it and a minimum rate far off.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CToolBarPanelUI : public CPanelUI {
 public:
  CToolBarPanelUI();
  ~CToolBarPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void Init() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  // In dock mode these keep one rate per layout child, in child order.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  void RemoveAll(bool destroy) override;
  // The dock's own line layouts: each item at its fixed size, the line aligned as a whole.
  void UpdateHorzLayoutRect() override;
  void UpdateVertLayoutRect() override;
  // Makes the control type 2 (view) with a resize handle, else 1, then compares it with type.
  virtual bool IsType(unsigned char type);

  void EnableItemDock(bool enable);
  bool IsItemDock() const { return m_bItemDock; }
  void EnableHorzArrange(bool enable);
  bool IsHorzArrange() const { return m_bHorzArrange; }
  void EnableResizeDockBar(bool enable) { m_bResizeDockBar = enable; }
  bool IsDockBarResizable() const { return m_bResizeDockBar; }
  float GetMaxRate() const { return m_fMaxRate; }
  void SetMaxRate(float rate) { m_fMaxRate = rate; }
  float GetMinRate() const { return m_fMinRate; }
  void SetMinRate(float rate) { m_fMinRate = rate; }
  float GetInitRate() const { return m_fInitRate; }
  void SetInitRate(float rate) { m_fInitRate = rate; }
  float GetMaxDistance() const { return m_fMaxDistance; }
  void SetMaxDistance(float distance) { m_fMaxDistance = distance; }
  float GetMinDistance() const { return m_fMinDistance; }
  void SetMinDistance(float distance) { m_fMinDistance = distance; }
  SIZE GetItemSize() const { return m_szItem; }
  void SetItemSize(SIZE size);
  // The rate recorded for a layout child; 0 outside the list.
  float GetItemRate(int index) const;

  void UpdateDockBarRect();
  // Every item back at its resting size and rate.
  void InitDockItemSize();
  // Rates and sizes for the mouse at point.
  void UpdateItemRateSize(POINT point);

 protected:
  void LayoutChildren() override;
  // The plain bar's flow layout.
  void UpdateToolBarRect();
  void UpdateDockLine(bool vertical);
  void RelayoutDock();
  // The item size with the default standing in for each part that is not set.
  SIZE RestingItemSize() const;
  float* RateAt(int index) const;

  bool m_bItemDock;
  bool m_bHorzArrange;
  bool m_bResizeDockBar;
  float m_fMaxRate;
  float m_fMinRate;
  float m_fInitRate;
  float m_fMaxDistance;
  float m_fMinDistance;
  BYTE m_bySavedType;
  SIZE m_szItem;
  SIZE m_szDefaultItem;
  CKivValArray* m_pRates;
};

}  // namespace KivLib
