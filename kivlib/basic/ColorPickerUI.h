// The colour-picker button: a group button that shows its colour as a swatch and/or as the text
// #AARRGGBB. A click opens a picker built from a layout, the dialog (popup types 1 and 2) or the
// mini popup (type 3); an accepted colour comes back here, goes out as UINOTIFY_VALUECHANGED
// (wParam the colour, lParam the colour index) and is written into a buddy control's attribute.
#pragma once

#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/KivBitmap.h"

namespace KivLib {

class CColorPickerUI : public CGroupButtonUI {
 public:
  CColorPickerUI();
  ~CColorPickerUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool CreatePopupWindow(const wchar_t* layoutFile = nullptr, const wchar_t* templateName = nullptr) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  bool IsHasIcon() const override;
  using CGroupButtonUI::PaintIcon;
  void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) override;
  bool UpdateBuddyControlAttributeValue() override;
  // The swatch replaces every selected-state icon.
  void SetSelNormalIcon(const wchar_t*) override {}
  void SetSelHotIcon(const wchar_t*) override {}
  void SetSelPushedIcon(const wchar_t*) override {}
  void SetSelFocusedIcon(const wchar_t*) override {}
  void SetSelDisabledIcon(const wchar_t*) override {}

  // ---- added virtual operation ----
  // Refills the swatch and, when the value is shown, the text; true.
  virtual bool OnColorValueChanged();

  void SetInitColor(DWORD color, int index);
  DWORD GetCurSelColor() const { return m_dwColor; }
  int GetColorIndex() const { return m_nColorIndex; }
  void EnableColorImage(bool enable) { m_bViewColor = enable; }
  bool IsColorImage() const { return m_bViewColor; }
  void EnableColorValue(bool enable);
  bool IsColorValue() const { return m_bViewValue; }

 private:
  // The text, its rectangle and its colour for both paint paths.
  bool GetTextPaint(const RECT& rect, CKivString& text, RECT& textRect, DWORD& color);

  DWORD m_dwColor;
  int m_nColorIndex;
  bool m_bViewColor;
  bool m_bViewValue;
  CKivBitmap m_Swatch;
};

// The text colour drawn over a swatch: each channel inverted, except that a channel near the
// middle (112-144), whose inverse would be as dark, becomes 255; opaque.
DWORD GetColorPickerContrastColor(DWORD color);

}  // namespace KivLib
