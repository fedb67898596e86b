// What the two colour-picker windows share: the HLS colour model on the 0-240 scale, a 190 by 190
// hue/saturation spectrum with a lightness bar beside it, alpha, the RGB and HLS value fields, the
// preset and custom colour buttons, and the notifications of their parts. The popup
// (CColorPickerWnd) and the dialog (CColorPickerDialog) put it over their own window base and
// differ only where the hooks at the end say. Every part is found by name in the window's layout
// and may be missing.
#pragma once

#include "kivlib/core/Platform.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

class CControlUI;
class CGroupButtonUI;
class CPanelUI;
class CSliderUI;

// The side of the spectrum and the height of the lum bitmap, in pixels.
constexpr int UICOLORSPECTRUM_SIZE = 190;

// The spectrum's pixel at (x, y), y from the top: hue across, saturation falling downwards, the
// given lightness; opaque.
DWORD GetColorSpectrumPixel(int x, int y, int lightness);
// Hue (0-239) and saturation (0-240) of a spectrum point, and the point of a hue and saturation.
// Single-precision and truncated, so that both ends agree on where a half falls.
void GetColorHueSatFromPoint(int x, int y, int& hue, int& saturation);
POINT GetColorPointFromHueSat(int hue, int saturation);
// The lightness of row `row` of a lum bar of `rows` rows, 0 in the bottom row.
int GetColorLumBarLightness(int row, int rows);

template <class Base>
class CColorPickerCore : public Base {
 public:
  using Base::Base;
  ~CColorPickerCore() override = default;

  // Selects the colour button whose id is `index` in decimal, or, for index -1, the custom slot
  // GetCustomColorButton finds for the colour; a custom slot takes the colour.
  void SetInitColor(int index, DWORD color);
  CGroupButtonUI* GetCustomColorButton(DWORD color) const;
  DWORD GetFixedColor(int index) const;
  // The background colour of the selected colour button, or 0.
  DWORD GetCurSelColor() const;
  bool OnColorSelCancel();
  bool OnAddCustomColor();
  bool InitColorSpectrum();
  bool InitColorLumBar();
  void GenColorLumBar();
  bool OnSpectrumPanelMouseEvent(void* event);
  void UpdateColorFromPoint(int x, int y);
  void UpdatePointFromRGB(DWORD color);
  void UpdatePointFromHLS(int hue, int lightness, int saturation);
  void UpdateColorView(DWORD color);
  void UpdateColorRGBValue(DWORD color);
  void UpdateColorHLSValue(int hue, int lightness, int saturation);
  void UpdateColorLumSlider(int lightness);
  void UpdateColorAlpha(DWORD color);
  bool OnColorLumChanged();
  bool OnColorAlphaChanged();
  bool OnColorHexValueTextUpdate(CControlUI* field);
  bool OnColorValueChanged(CControlUI* field);
  bool OnColorRGBChanged(CControlUI* field);
  bool OnColorHLSChanged(CControlUI* field);
  // Shows a colour everywhere: view, fields, alpha, spectrum point, lum bar and selector.
  bool OnColorChanged(DWORD color);
  // Shows the colour of a selected colour button (white for an empty custom slot).
  virtual bool OnColorItemSelected(CControlUI* button);
  // Gives the owner its colour and closes.
  virtual bool OnColorSelOK() = 0;
  virtual void UpdateColorSelectorPos() = 0;

  // The colour the view shows ("selectedcolor"'s background), 0 without it.
  DWORD GetViewColor() const;
  POINT GetCurPoint() const { return m_ptCurrent; }
  bool IsSpectrumDragging() const { return m_bDragging; }
  const CKivBitmap& GetColorLumBitmap() const { return m_LumBitmap; }
  const CKivBitmap& GetColorSpectrumBitmap() const { return m_SpectrumBitmap; }

 protected:
  // ---- hooks of the two windows ----
  // Rows of the lum bitmap that GenColorLumBar fills.
  virtual int GetLumBarRows() const { return UICOLORSPECTRUM_SIZE; }
  // Whether releasing the button on the spectrum takes the colour under it as well.
  virtual bool IsColorTakenOnRelease() const { return true; }

  // The notifications of the shared parts; false when the code or sender is none of theirs.
  bool HandlePickerNotify(tagUINOTIFY& notify, bool& result);
  // Keeps the cursor over the spectrum while dragging on it.
  void ClampDragCursor();
  // Finds the value parts, after the spectrum and lum bar.
  void InitPickerParts();
  CControlUI* FindPart(const wchar_t* name) const;
  CSliderUI* FindSlider(const wchar_t* name) const;
  // The panel whose button group holds the colour buttons: that of the first "customcolor".
  CPanelUI* GetColorGroupPanel() const;
  CGroupButtonUI* GetSelectedColorButton() const;
  // The id of the selected colour button as a number; -1 when none is selected or it has no id.
  int GetSelectedColorIndex() const;
  // The owning colour picker takes the colour and index and hears 611 with them; then the window
  // closes. True.
  bool ReturnColorToOwner(DWORD color, int index);
  int GetLumValue() const;
  int GetAlphaValue() const;
  void InvalidateCustomPanel();
  // Sets the point, taking it back into the spectrum first.
  void SetCurPoint(int x, int y);

  CKivBitmap m_LumBitmap;
  CKivBitmap m_SpectrumBitmap;
  bool m_bDragging = false;
  POINT m_ptCurrent = {0, 0};
  SIZE m_szSpectrum = {UICOLORSPECTRUM_SIZE, UICOLORSPECTRUM_SIZE};
  CControlUI* m_pSpectrum = nullptr;
  CControlUI* m_pSelector = nullptr;
  CSliderUI* m_pLumBar = nullptr;
  CSliderUI* m_pAlphaSlider = nullptr;
  CControlUI* m_pAlpha = nullptr;
  CControlUI* m_pAlphaHex = nullptr;
  CControlUI* m_pColorValue = nullptr;
};

}  // namespace KivLib
