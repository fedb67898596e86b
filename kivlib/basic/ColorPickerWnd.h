// The mini colour picker: a popup beside the colour-picker button (popup type 3), built from
// system/colorpicker/pop_colorpicker_mini.kiv unless the button names another layout. Releasing
// the mouse on a colour button accepts that button's colour at once.
#pragma once

#include "kivlib/basic/ColorPickerCore.h"
#include "kivlib/control/KivPopupWnd.h"

namespace KivLib {

class CColorPickerWnd : public CColorPickerCore<CKivPopupWnd> {
 public:
  CColorPickerWnd(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile);

  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool DoInitPopupWindow() override;

  // ---- added virtual operations, in slot order ----
  virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

  // The selected colour button's colour and id go to the owner; then the popup closes.
  bool OnColorSelOK() override;
  // Keeps the selector's current size and centres it on the point.
  void UpdateColorSelectorPos() override;
};

}  // namespace KivLib
