// The three panels that choose a layout: children side by side (HorizPanel), one under the
// other (VertiPanel), or either or the plain box by an arrangement type (DynamicPanel).
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CHorizPanelUI : public CPanelUI {
 public:
  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  SIZE CalcFixedSize(SIZE available, bool width, bool height) override;
  // The stored padding, scaled by the parent's horizontal zoom.
  int GetChildPadding() const override;
  void EnabelItemAverageWidth(bool enable) { m_bItemAverageWidth = enable; }

 protected:
  void LayoutChildren() override;
};

class CVertiPanelUI : public CPanelUI {
 public:
  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  SIZE CalcFixedSize(SIZE available, bool width, bool height) override;
  // The stored padding, scaled by the parent's vertical zoom.
  int GetChildPadding() const override;
  void EnabelItemAverageHeight(bool enable) { m_bItemAverageHeight = enable; }

 protected:
  void LayoutChildren() override;
};

// Arrangement types of the dynamic panel; any other value lays out as the plain panel.
enum UIDYNAPANEL_TYPE : BYTE {
  UIDYNAPANEL_PLAIN = 1,
  UIDYNAPANEL_HORZ = 2,
  UIDYNAPANEL_VERT = 3,
};

class CDynamicPanelUI : public CPanelUI {
 public:
  CDynamicPanelUI();

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  SIZE CalcFixedSize(SIZE available, bool width, bool height) override;
  virtual void SetDynaPanelType(const wchar_t* type);
  virtual void SetDynaPanelType(BYTE type) { m_byArrangeType = type; }
  BYTE GetDynaPanelType() const { return m_byArrangeType; }

 protected:
  void LayoutChildren() override;

  BYTE m_byArrangeType;
};

}  // namespace KivLib
