/*
 * Implements the button that holds a colour, paints it and opens a picker to change it. Setting a
 * colour refills the swatch bitmap and, if the value is shown, the text, and both paint paths read
 * that state. CreatePopupWindow settles the layout, builds a dialog or a popup by window type,
 * hands it the current colour and index, and records it once everything has worked. A selection
 * change reported by the control itself then becomes a value notification and an update of the
 * buddy control.
 */
#include "kivlib/basic/ColorPickerUI.h"

#include <cwchar>

#include "kivlib/basic/ColorPickerDialog.h"
#include "kivlib/basic/ColorPickerWnd.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// CreatePopupWindow refuses a window type outside these three.
enum PickerWindowType : BYTE { PICKER_MODALDIALOG = 1, PICKER_MODELESSDIALOG = 2, PICKER_POPUP = 3 };
// Below the control, left edges lined up.
constexpr UINT kPopupAlignBelow = 9;
constexpr const wchar_t* kPopupLayout = L"system/colorpicker/pop_colorpicker_mini.kiv";
constexpr const wchar_t* kDialogLayout = L"system/colorpicker/dlg_colorpicker.kiv";
constexpr int kSwatchSide = 8;

// The middle band is replaced because inverting 128 gives 127, which could not be told from the
// background. At the edges, 111 becomes 144 and 145 becomes 110.
BYTE ContrastChannel(DWORD color, int shift) {
  const BYTE channel = BYTE(color >> shift);
  return channel >= 112 && channel <= 144 ? 255 : BYTE(255 - channel);
}

}  // namespace

// Channel by channel, 0xFF2080F0 gives 0xFFDFFF0F: 0x20 inverts to 0xDF, 0x80 lies in the middle
// band and becomes 0xFF, and 0xF0 inverts to 0x0F.
DWORD GetColorPickerContrastColor(DWORD color) {
  return 0xFF000000 | DWORD(ContrastChannel(color, 16)) << 16 | DWORD(ContrastChannel(color, 8)) << 8 |
         ContrastChannel(color, 0);
}

CColorPickerUI::CColorPickerUI() : m_dwColor(0), m_nColorIndex(-1), m_bViewColor(false), m_bViewValue(true) {
  m_byPopupWindowType = PICKER_MODALDIALOG;
  m_uPopupWindowAlign = kPopupAlignBelow;
  m_nIconWidth = 0;
  m_nIconHeight = 0;
}

CColorPickerUI::~CColorPickerUI() {
  // The dialog deletes itself when its window goes, which the base's clean-up does not expect:
  // it is destroyed here, unhooked from this control first.
  if (auto* dialog = dynamic_cast<CColorPickerDialog*>(m_pPopupWindow)) {
    ForgetPopupWindow();
    dialog->SetOwnerControl(nullptr);
    // Destroying the window ends in OnFinalMessage, which deletes the dialog, so the pointer must
    // not be used after this.
    if (dialog->IsWindow()) ::DestroyWindow(dialog->GetHWND());
  }
}

bool CColorPickerUI::IsClassID(UINT id) const { return id == UICLASSID_COLORPICKER; }
UINT CColorPickerUI::GetClassID() const { return UICLASSID_COLORPICKER; }

const wchar_t* CColorPickerUI::GetClass(int level) const {
  // Level 0 names this class and each higher level moves one step along the base classes; a
  // negative level gives null.
  return level == 0 ? L"ColorPicker" : level > 0 ? CGroupButtonUI::GetClass(level - 1) : nullptr;
}

LPVOID CColorPickerUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ColorPicker") == 0) return this;
  return CGroupButtonUI::GetInterface(name);
}

// ---- colour ----

void CColorPickerUI::SetInitColor(DWORD color, int index) {
  m_dwColor = color;
  // Needs m_dwColor already set, because the swatch and the text are both made from it.
  OnColorValueChanged();
  m_nColorIndex = index;
}

void CColorPickerUI::EnableColorValue(bool enable) {
  m_bViewValue = enable;
  // Turning the value on also turns text display on. Turning it off leaves that setting alone, so
  // the button can still show its ordinary text.
  if (enable) EnableTextShow(true);
}

bool CColorPickerUI::OnColorValueChanged() {
  // Until DoInit has made the bitmap there are no bits to fill and just the text is updated.
  if (auto* pixels = reinterpret_cast<DWORD*>(m_Swatch.GetBits())) {
    const size_t count = size_t(m_Swatch.GetWidth()) * size_t(m_Swatch.GetHeight());
    for (size_t i = 0; i < count; ++i) pixels[i] = m_dwColor;
  }
  if (m_bViewValue) SetText(CKivString::GetColorString(m_dwColor));
  return true;
}

bool CColorPickerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // A colour set from a layout comes with index -1, meaning that it belongs to no colour button.
  static const tagATTRIBUTEROW<CColorPickerUI> kRows[] = {
      {L"color",
       [](CColorPickerUI& c, const wchar_t* v) { c.SetInitColor(DWORD(CKivString::GetColorValue(v)), -1); }},
      {L"viewcolor",
       [](CColorPickerUI& c, const wchar_t* v) { c.EnableColorImage(CKivString::GetBoolValue(v)); }},
      {L"viewvalue",
       [](CColorPickerUI& c, const wchar_t* v) { c.EnableColorValue(CKivString::GetBoolValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CGroupButtonUI::SetAttribute(name, value);
}

void CColorPickerUI::DoInit() {
  CGroupButtonUI::DoInit();
  // An existing bitmap is kept if DoInit runs again. The refill that follows brings in a colour
  // set by attributes before the bitmap existed.
  if (!m_Swatch.GetBits()) m_Swatch.CreateMemBitmap(nullptr, kSwatchSide, kSwatchSide, true, 255);
  OnColorValueChanged();
}

// ---- the picker window ----

bool CColorPickerUI::CreatePopupWindow(const wchar_t* layoutFile, const wchar_t* templateName) {
  // One picker at a time: a request is refused while the earlier window still exists.
  if (m_pPopupWindow && m_pPopupWindow->IsWindow()) return false;
  if (!layoutFile) layoutFile = m_pstrPopupWindowFile;
  if (!templateName) templateName = m_pstrPopupWindowTemplate;
  // With a template name, a null layout is refused and an empty one is accepted if the resource
  // manager finds the template. Without a template name, a null or empty layout selects the
  // built-in one for the window type.
  if (!IsBufferEmpty(templateName)) {
    if (!layoutFile) return false;
    if (*layoutFile == 0 && (!m_pResourceManager || !m_pResourceManager->GetTemplate(templateName, true)))
      return false;
  } else if (IsBufferEmpty(layoutFile)) {
    layoutFile = m_byPopupWindowType == PICKER_POPUP ? kPopupLayout : kDialogLayout;
  }
  CKivAniWnd* window = nullptr;
  if (m_byPopupWindowType == PICKER_MODALDIALOG || m_byPopupWindowType == PICKER_MODELESSDIALOG) {
    auto* dialog = new CColorPickerDialog(layoutFile, templateName, this);
    dialog->SetPopupOwnerLink(this);
    // A dialog whose layout fails never comes up, and its object is gone with the window.
    if (!dialog->CreateKivDialog()) return false;
    if (!dialog->IsCreateOK()) {
      dialog->Close(UICLOSE_SELF);
      return false;
    }
    // The picker takes index then colour, the reverse of this class's own SetInitColor. Index -1
    // with colour 0xFF00FF00 is passed on as it is, while index -1 with colour 0 starts the picker
    // at index 1 and colour 0.
    if (m_nColorIndex > 0 || m_dwColor != 0)
      dialog->SetInitColor(m_nColorIndex, m_dwColor);
    else
      dialog->SetInitColor(1, 0);
    window = dialog;
  } else if (m_byPopupWindowType == PICKER_POPUP) {
    auto* popup = new CColorPickerWnd(this, templateName, layoutFile);
    popup->SetPopupOwnerLink(this);
    // A box shown from the layout runs a loop while the window is made, in which the window may
    // be destroyed: the object stays until this call has stopped using it.
    CKivWnd::CCallScope hold(popup);
    if (!popup->CreatePopupWindow() || !popup->IsCreateOK()) {
      // The link goes first, so that the failed popup no longer refers to this control while it
      // closes.
      popup->SetPopupOwnerLink(nullptr);
      popup->Close(UICLOSE_SELF);
      return false;
    }
    if (m_nColorIndex > 0 || m_dwColor != 0)
      popup->SetInitColor(m_nColorIndex, m_dwColor);
    else
      popup->SetInitColor(1, 0);
    window = popup;
  } else {
    return false;
  }
  // Each failure above returns before this point, so m_pPopupWindow is never set to a picker that
  // did not come up.
  m_pPopupWindow = window;
  return true;
}

bool CColorPickerUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code == UINOTIFY_SELECTCHANGED && notify.sender == this) {
    // A negative lParam is consumed without telling the owner or touching the buddy control.
    if (LPARAM(notify.lParam) >= 0) {
      Notify(UINOTIFY_VALUECHANGED, m_dwColor, m_nColorIndex);
      UpdateBuddyControlAttributeValue();
    }
    return true;
  }
  if (notify.code == UINOTIFY_WINDOWCLOSED) return ForgetClosedPopup(notify);
  return CGroupButtonUI::DoNotify(notify);
}

bool CColorPickerUI::UpdateBuddyControlAttributeValue() {
  if (IsBufferEmpty(m_pstrBuddyAttribute) || IsBufferEmpty(m_pstrBuddyControl)) return false;
  CControlUI* parent = nullptr;
  // The named parent is looked for among this control's own parents first, then through the
  // manager. If neither finds it, the buddy is searched by name through the manager.
  if (!IsBufferEmpty(m_pstrBuddyParent)) {
    parent = GetParent(m_pstrBuddyParent);
    if (!parent && m_pManager) parent = m_pManager->FindControlFromIDHash(m_pstrBuddyParent);
  }
  CControlUI* buddy = parent                  ? parent->GetControlByName(m_pstrBuddyControl)
                      : m_pManager != nullptr ? m_pManager->FindControlFromNameHash(m_pstrBuddyControl)
                                              : nullptr;
  if (!buddy || !buddy->SetAttribute(m_pstrBuddyAttribute, CKivString::GetColorString(m_dwColor)))
    return false;
  // The new value may change the buddy's size, so the layout is refreshed from the named parent,
  // or from the buddy's own parent when there is none.
  if (parent)
    parent->UpdateControlPos(true);
  else
    buddy->UpdateParentPos(true);
  return true;
}

// ---- painting ----

bool CColorPickerUI::IsHasIcon() const { return m_bViewColor; }

void CColorPickerUI::PaintIcon(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || !m_bViewColor) return;
  RECT icon = rect;
  // The icon takes the side opposite the text. In a rectangle from 0 to 100 with an icon width of
  // 20, text on the right puts the icon at 0 to 20 and text on the left puts it at 80 to 100.
  if (m_byTextModel == UITEXT_RIGHT || m_byTextModel == UITEXT_BOTTOM) {
    if (m_nIconWidth > 0) icon.right = icon.left + m_nIconWidth;
    if (m_byTextModel == UITEXT_BOTTOM && m_nIconHeight > 0) icon.bottom = icon.top + m_nIconHeight;
  } else if (m_byTextModel == UITEXT_LEFT && m_nIconWidth > 0) {
    icon.left = icon.right - m_nIconWidth;
  }
  icon = ShrinkRect(icon, m_rcIconPadding);
  // Above 0x00FFFFFF the alpha byte is not zero and there is something to draw; a fully
  // transparent colour shows as an outline, provided a border colour is set.
  if (m_dwColor > 0x00FFFFFF) {
    m_Swatch.DrawBitmap(dc->GetHDC(), icon, m_rcPaint, m_Swatch.GetPaintData(), 255);
  } else if (m_dwBorderColor) {
    dc->DrawRect(icon, m_rcPaint, 1, m_dwBorderColor, 0);
  }
}

bool CColorPickerUI::GetTextPaint(const RECT& rect, CKivString& text, RECT& textRect, DWORD& color) {
  if (!m_bShowText) return false;
  text = m_bViewValue ? CKivString::GetColorString(m_dwColor) : CKivString(m_pstrText ? m_pstrText : L"");
  if (text.IsEmpty()) return false;
  textRect = rect;
  if (m_bViewColor) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An icon size left at 0 falls back to the shorter side: a 100 by 30 rectangle reserves 30.
    const int side = width < height ? width : height;
    const int iconWidth = m_nIconWidth > 0 ? m_nIconWidth : side;
    const int iconHeight = m_nIconHeight > 0 ? m_nIconHeight : side;
    if (m_byTextModel == UITEXT_RIGHT) textRect.left += iconWidth;
    if (m_byTextModel == UITEXT_BOTTOM) textRect.top += iconHeight;
    if (m_byTextModel == UITEXT_LEFT) textRect.right -= iconWidth;
  }
  textRect = ShrinkRect(textRect, m_rcTextPadding);
  // Without a swatch the text itself wears the colour, unless that is 0. Text lying over the
  // swatch needs the contrast colour to stay readable, and text beside it uses the normal one.
  if (!m_bViewColor)
    color = m_dwColor != 0 ? m_dwColor : GetTextPaintColor();
  else if (m_byTextModel == UITEXT_OVERLAY && m_dwColor > 0x01000000)
    color = GetColorPickerContrastColor(m_dwColor);
  else
    color = GetTextPaintColor();
  return true;
}

void CColorPickerUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  CKivString text;
  // Holds no value until GetTextPaint returns true, so it must not be read on failure.
  RECT textRect;
  DWORD color = 0;
  if (GetTextPaint(rect, text, textRect, color))
    DrawLabelText(dc, textRect, text, color, m_uTextStyle, alpha);
}

void CColorPickerUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  CKivString text;
  RECT textRect;
  DWORD color = 0;
  if (GetTextPaint(rect, text, textRect, color))
    DrawLabelText(dc, textRect, text, color, m_uTextStyle, alpha);
}

}  // namespace KivLib
