// The push button and the base of every button-like control: a state word driven by the mouse and
// the keys, per-state images, colours, icons and text colours, a hover fade, cursors, the press
// and click notifications, and the jobs a layout can give a click (target actions, button menu).
#pragma once

#include "kivlib/basic/LabelUI.h"
#include "kivlib/control/FamilyInterfaces.h"

namespace KivLib {

// The third state of a check box: everything below it selected.
constexpr UINT UISTATE_ALLSELECTED = 0x80;

// Notifications of the button family.
enum UINOTIFY_BUTTON : unsigned int {
  UINOTIFY_DBLCLICK = 100,
  // UINOTIFY_PRESS (101) and UINOTIFY_SELECTCHANGED (611) live in FamilyInterfaces.h, where the
  // property grid hears them too; UINOTIFY_CLICK (102) lives in UiEvents.h, where the popup windows
  // read it too.
  UINOTIFY_ACTIVATE = 103,
  // Before a target action (wParam the target type); true skips it.
  UINOTIFY_TARGETACTION = 130,
  // Before and after the frame, panel and text-panel targets (wParam the target control).
  UINOTIFY_TARGETFRAME = 134,
  UINOTIFY_TARGETFRAMEDONE = 135,
  UINOTIFY_TARGETPANEL = 136,
  UINOTIFY_TARGETPANELDONE = 137,
  UINOTIFY_TARGETTEXT = 138,
  UINOTIFY_TARGETTEXTDONE = 139,
  // An expand button applied its expansion (wParam 1 expanded, 0 collapsed).
  UINOTIFY_EXPANDED = 140,
  // An expand button's selected bit has just changed (wParam the new state).
  UINOTIFY_EXPANDCHANGING = 610,
};

// What a click does besides notifying.
enum UIBUTTON_TARGET : BYTE {
  UITARGET_NONE = 0,
  UITARGET_FRAME = 1,
  UITARGET_PANEL = 2,
  UITARGET_TEXTPANEL = 3,
  UITARGET_POPUPWINDOW = 4,
  UITARGET_CONTROLATTRIBUTE = 5,
};

// Where the text stands beside the icon.
enum UITEXT_MODEL : BYTE { UITEXT_OVERLAY = 0, UITEXT_RIGHT = 1, UITEXT_BOTTOM = 2, UITEXT_LEFT = 3 };

// The timer of the hover fade.
constexpr UINT UITIMER_BUTTONFADE = 2;

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  ~CButtonUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  bool Activate() override;
  void Enable(bool enable = true) override;
  using CLabelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  using CLabelUI::DoPaint;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool alpha, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  bool RefreshTextPos() override;

  // ---- added virtual operations, in slot order ----
  virtual bool IsHasIcon() const;
  virtual void OnButtonTargetFrame();
  virtual void OnButtonTargetPanel();
  virtual void OnButtonTargetTextPanel();
  virtual void OnButtonTargetPopupWindow();
  virtual void OnButtonTargetControlAttribute();
  virtual void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha);
  virtual void PaintIcon(HDC dc, const RECT& rect, bool alpha);
  virtual SIZE RefreshIconSize();

  // ---- looks ----
  bool IsShowText() const { return m_bShowText; }
  void EnableTextShow(bool show) { m_bShowText = show; }
  BYTE GetTextDisplayModel() const { return m_byTextModel; }
  void SetTextDisplayModel(BYTE model) { m_byTextModel = model; }
  void SetTextDisplayModel(const wchar_t* model);
  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
  DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
  void SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; }
  DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
  void SetFocusedTextColor(DWORD color) { m_dwFocusedTextColor = color; }
  const wchar_t* GetNormalImage() const { return m_pstrNormalImage; }
  void SetNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrNormalImage, image); }
  const wchar_t* GetHotImage() const { return m_pstrHotImage; }
  void SetHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrHotImage, image); }
  const wchar_t* GetPushedImage() const { return m_pstrPushedImage; }
  void SetPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrPushedImage, image); }
  const wchar_t* GetFocusedImage() const { return m_pstrFocusedImage; }
  void SetFocusedImage(const wchar_t* image) { SetTextBuffer(&m_pstrFocusedImage, image); }
  const wchar_t* GetDisabledImage() const { return m_pstrDisabledImage; }
  void SetDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrDisabledImage, image); }
  DWORD GetNormalColor() const { return m_dwNormalColor; }
  void SetNormalColor(DWORD color) { m_dwNormalColor = color; }
  DWORD GetHotColor() const { return m_dwHotColor; }
  void SetHotColor(DWORD color) { m_dwHotColor = color; }
  DWORD GetPushedColor() const { return m_dwPushedColor; }
  void SetPushedColor(DWORD color) { m_dwPushedColor = color; }
  DWORD GetFocusedColor() const { return m_dwFocusedColor; }
  void SetFocusedColor(DWORD color) { m_dwFocusedColor = color; }
  DWORD GetDisabledColor() const { return m_dwDisabledColor; }
  void SetDisabledColor(DWORD color) { m_dwDisabledColor = color; }
  bool IsAlphaBlendStatusColor() const { return m_bStatusColorAlphaBlend; }
  void EnableAlphaBlendStatusColor(bool enable) { m_bStatusColorAlphaBlend = enable; }
  const wchar_t* GetNormalIcon() const { return m_pstrNormalIcon; }
  void SetNormalIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrNormalIcon, icon); }
  const wchar_t* GetHotIcon() const { return m_pstrHotIcon; }
  void SetHotIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrHotIcon, icon); }
  const wchar_t* GetPushedIcon() const { return m_pstrPushedIcon; }
  void SetPushedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrPushedIcon, icon); }
  const wchar_t* GetFocusedIcon() const { return m_pstrFocusedIcon; }
  void SetFocusedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrFocusedIcon, icon); }
  const wchar_t* GetDisabledIcon() const { return m_pstrDisabledIcon; }
  void SetDisabledIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrDisabledIcon, icon); }
  RECT GetIconPadding() const { return m_rcIconPadding; }
  void SetIconPadding(const RECT& padding) { m_rcIconPadding = padding; }
  SIZE GetIconSize() const { return SIZE{m_nIconWidth, m_nIconHeight}; }
  void SetIconWidth(int width) { m_nIconWidth = width; }
  void SetIconHeight(int height) { m_nIconHeight = height; }

  // ---- hover fade ----
  bool IsAniStatus() const { return m_bAniStatus; }
  void EnableAniStatus(bool enable) { m_bAniStatus = enable; }
  BYTE GetAniStatusTotal() const { return m_byAniTotal; }
  void SetAniStatusTotal(BYTE total) { m_byAniTotal = m_byAniStep = total; }
  UINT GetAniStatusElapse() const { return m_uAniElapse; }
  void SetAniStatusElapse(UINT elapse) { m_uAniElapse = elapse; }
  BYTE GetAniImageStartAlpha() const { return m_byAniStartAlpha; }
  void SetAniImageStartAlpha(BYTE alpha) { m_byAniStartAlpha = alpha; }

  // ---- cursors ----
  const wchar_t* GetNormalCursorName() const { return m_pstrNormalCursorName; }
  const wchar_t* GetPushedCursorName() const { return m_pstrPushedCursorName; }
  void SetNormalCursorName(const wchar_t* name);
  void SetPushedCursorName(const wchar_t* name);
  HCURSOR LoadCursorFromFileW(const wchar_t* name);
  void UpdateButtonCursor();

  // ---- target actions and button menu ----
  BYTE GetTargetType() const { return m_byTargetType; }
  void SetTargetType(BYTE type) { m_byTargetType = type; }
  void SetTargetType(const wchar_t* type);
  const wchar_t* GetTargetName() const { return m_pstrTargetName; }
  void SetTargetName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetName, name); }
  const wchar_t* GetTargetSource() const { return m_pstrTargetSource; }
  void SetTargetSource(const wchar_t* source) { SetTextBuffer(&m_pstrTargetSource, source); }
  BYTE GetTargetSourceTextEncodeType() const { return m_byTargetEncode; }
  void SetTargetSourceTextEncodeType(BYTE type) { m_byTargetEncode = type; }
  const wchar_t* GetTargetSourceAttribute() const { return m_pstrTargetSourceAttribute; }
  void SetTargetSourceAttribute(const wchar_t* name) { SetTextBuffer(&m_pstrTargetSourceAttribute, name); }
  void SetTargetSourceParentName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetSourceParent, name); }
  const wchar_t* GetTargetControlAttribute() const { return m_pstrTargetControlAttribute; }
  void SetTargetControlAttribute(const wchar_t* list) { SetTextBuffer(&m_pstrTargetControlAttribute, list); }
  void SetTargetControlParentName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetControlParent, name); }
  bool HasButtonMenu() const { return m_bButtonMenu; }
  void EnableButtonMenu(bool enable) { m_bButtonMenu = enable; }
  UINT GetButtonMenuAlign() const { return m_uButtonMenuAlign; }
  void SetButtonMenuAlign(UINT align) { m_uButtonMenuAlign = align; }
  void SetButtonMenuAlign(const wchar_t* align);
  void SetButtonMenuAlignOffset(int x, int y) { m_ptButtonMenuOffset = POINT{x, y}; }
  void SetButtonMenuAlignOffset(POINT offset) { m_ptButtonMenuOffset = offset; }
  POINT GetButtonMenuAlignOffset() const { return m_ptButtonMenuOffset; }
  POINT GetButtonMenuAlignPoint() const;
  bool OnShowButtonMenu();

 protected:
  // Sets or clears the hot bit and, with the fade on, restarts it.
  void UpdateHotStatus(bool hot);
  void OnAniHotStatus();
  // The fade's alpha of an image rising to opaque after entering, and of one falling after leaving.
  BYTE RisingFadeAlpha() const;
  BYTE FallingFadeAlpha() const;
  // The fill colour between the colour painted before the hot change and target.
  DWORD FadeColor(DWORD target) const;
  // Draws an image into rect clipped to the paint clip; a failing image is released for good.
  bool DrawStatusImage(HDC dc, wchar_t** image, const RECT& rect, BYTE alpha);
  // Fills the paint clip (within area) with colour and remembers it as the last painted one.
  void FillStatusColor(CMemDC* dc, const RECT& area, DWORD color);
  // The image into rect when one is named, else a fill of the colour when it is set; false when
  // neither painted.
  bool PaintImageOrColor(CMemDC* dc, wchar_t** image, DWORD color, BYTE alpha, const RECT& rect);
  void RefreshFocusAndDisabledBits();
  // The first of the listed icons that draws; failing ones are released.
  bool DrawFirstIcon(HDC dc, const RECT& rect, wchar_t** const* icons, int count);
  // The icon rectangle cut by the text model (when cut is set) and shrunk by the icon padding.
  RECT IconRect(const RECT& rect, bool cut);
  // The text rectangle moved off the icon area (right edge for model 3 only when withLeft), then
  // shrunk by the padding.
  RECT TextRectBesideIcon(const RECT& rect, bool withLeft, const RECT& padding);
  // The text colour for the pushed, hot and focused states, else 0.
  DWORD StateTextColor() const;
  // Runs the target action of a click or selection; false when its fields are incomplete.
  bool RunTargetAction();
  // The press of the left button common to the button and its selectable kinds.
  void PressDown();
  void LoadPushedCursor();
  // The target of the lookups in the target actions: the window's control of the target name.
  CControlUI* FindTargetControl() const;
  // A reference attribute's holder: the named ancestor, the name map's control, or the parent.
  CControlUI* FindAttributeHolder(const wchar_t* parentName, bool nameMapNeedsRoot) const;

  bool m_bShowText;
  bool m_bButtonMenu;
  bool m_bStatusColorAlphaBlend;
  bool m_bAniStatus;
  BYTE m_byAniTotal;
  BYTE m_byAniStep;
  BYTE m_byAniStartAlpha;
  UINT m_uAniElapse;
  DWORD m_dwFadeStartColor;
  DWORD m_dwLastStatusColor;
  BYTE m_byTextModel;
  UINT m_uButtonMenuAlign;
  POINT m_ptButtonMenuOffset;
  RECT m_rcIconPadding;
  int m_nIconWidth;
  int m_nIconHeight;
  DWORD m_dwHotTextColor;
  DWORD m_dwPushedTextColor;
  DWORD m_dwFocusedTextColor;
  BYTE m_byTargetType;
  BYTE m_byTargetEncode;
  wchar_t* m_pstrTargetName;
  wchar_t* m_pstrTargetSource;
  wchar_t* m_pstrTargetSourceAttribute;
  wchar_t* m_pstrTargetSourceParent;
  wchar_t* m_pstrTargetControlAttribute;
  wchar_t* m_pstrTargetControlParent;
  wchar_t* m_pstrNormalImage;
  wchar_t* m_pstrHotImage;
  wchar_t* m_pstrPushedImage;
  wchar_t* m_pstrFocusedImage;
  wchar_t* m_pstrDisabledImage;
  DWORD m_dwNormalColor;
  DWORD m_dwHotColor;
  DWORD m_dwPushedColor;
  DWORD m_dwFocusedColor;
  DWORD m_dwDisabledColor;
  wchar_t* m_pstrNormalIcon;
  wchar_t* m_pstrHotIcon;
  wchar_t* m_pstrPushedIcon;
  wchar_t* m_pstrFocusedIcon;
  wchar_t* m_pstrDisabledIcon;
  wchar_t* m_pstrNormalCursorName;
  wchar_t* m_pstrPushedCursorName;
  HCURSOR m_hNormalCursor;
  HCURSOR m_hPushedCursor;
};

}  // namespace KivLib
