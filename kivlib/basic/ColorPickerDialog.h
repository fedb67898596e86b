// The colour picker as a dialog (popup types 1 and 2), built from
// system/colorpicker/dlg_colorpicker.kiv unless the button names another layout. Besides the
// shared parts it picks screen colours while the button "BTN_COLOR_PICKER" is held and dragged,
// and OK returns whatever colour it shows. It deletes itself when its window is gone.
#pragma once

#include "kivlib/basic/ColorPickerCore.h"
#include "kivlib/control/KivDialog.h"

namespace KivLib {

class CMemDC;

class CColorPickerDialog : public CColorPickerCore<CKivDialog> {
 public:
  CColorPickerDialog(const wchar_t* layoutFile, const wchar_t* templateName, CControlUI* owner);
  ~CColorPickerDialog() override;

  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  bool DoInitDialog() override;

  // ---- added virtual operation ----
  virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

  // The shown colour and the selected colour button's id go to the owner; then it closes.
  bool OnColorSelOK() override;
  // Centres the selector's fixed size on the point through its float rectangle.
  void UpdateColorSelectorPos() override;
  // The pixel under the cursor becomes the colour, opaque.
  bool OnUpdateMousePickerColor();
  // Ends a screen pick: its memory DC goes.
  bool OnColorPickerStop();
  bool IsPickingScreenColor() const { return m_pPickDC != nullptr; }

 protected:
  // The lum bar's fixed height, at most the bitmap's 190 rows.
  int GetLumBarRows() const override;
  // Releasing the button ends a drag and keeps the colour picked while dragging.
  bool IsColorTakenOnRelease() const override { return false; }

 private:
  CControlUI* m_pPickButton;
  CMemDC* m_pPickDC;
};

}  // namespace KivLib
