// The panel whose children are drawn at a zoom percentage that it hands down through the zoom of
// the control base. The content pans by dragging, scrolls with the wheel and zooms with Ctrl and
// the wheel; the scroll bars exist but are never shown.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CZoomPanelUI : public CPanelUI {
 public:
  CZoomPanelUI();

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  UINT GetControlZoomStyle() const override;
  // The panel's own percentages, combined with a zoom from above as percentages too.
  SIZE GetControlZoom() const override;
  // A layout of its own, as UpdateControlPos asks for: the zoom from above is the parent's.
  void SetRect(const RECT& rect) override;
  // A parent placing the panel: the zoom it gives combines with the panel's own.
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;

  // Each setter stores, and with update on lays the panel out again once it is inited.
  void SetPanelZoom(SIZE zoom, bool update);
  SIZE GetPanelZoom() const { return m_szPanelZoom; }
  void SetMaxZoom(SIZE zoom, bool update);
  SIZE GetMaxZoom() const { return m_szMaxZoom; }
  void SetMinZoom(SIZE zoom, bool update);
  SIZE GetMinZoom() const { return m_szMinZoom; }
  void SetZoomStep(UINT step, bool update);
  UINT GetZoomStep() const { return m_uZoomStep; }
  void SetBaseRate(UINT rate, bool update);
  UINT GetBaseRate() const { return m_uBaseRate; }
  void SetZoomWidth(UINT width, bool update);
  UINT GetZoomWidth() const { return m_uZoomWidth; }
  void SetZoomHeight(UINT height, bool update);
  UINT GetZoomHeight() const { return m_uZoomHeight; }

  // Lays the children out again at the current zoom.
  void UpdateZoomPos();
  // One step smaller, not below the minimum.
  void ZoomIn();
  // One step larger, not above the maximum.
  void ZoomOut();

 protected:
  // The panel's own percentages, then combined with the zoom given from above.
  SIZE OwnPercent() const;
  SIZE CombinedZoom(SIZE above) const;
  void Applied(bool update);
  void LayOutAt(const RECT& rect, SIZE zoom);

  SIZE m_szPanelZoom;
  UINT m_uPanelZoomStyle;
  UINT m_uZoomStep;
  SIZE m_szMaxZoom;
  SIZE m_szMinZoom;
  UINT m_uBaseRate;
  UINT m_uZoomWidth;
  UINT m_uZoomHeight;
  SIZE m_szGivenZoom;
  UINT m_uGivenZoomStyle;
};

}  // namespace KivLib
