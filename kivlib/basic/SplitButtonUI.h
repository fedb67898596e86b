// A button split into a main part and a narrow sub button at its right end (usually a drop-down
// arrow). Each part keeps its own hover and press state, images, icons and notifications, and a
// press on the sub button opens a popup window unless a handler takes its notification.
#pragma once

#include "kivlib/basic/ButtonUI.h"

namespace KivLib {

// Notifications of the split button.
enum UINOTIFY_SPLIT : unsigned int {
  // The main part is activated (wParam 0), pressed (1) and released with the mouse on it (0).
  UINOTIFY_SPLITMAINACTIVATE = 1001,
  UINOTIFY_SPLITMAINPRESS = 1002,
  UINOTIFY_SPLITMAINCLICK = 1003,
  // The same for the sub button; a handler returning true to the press keeps its popup closed.
  UINOTIFY_SPLITSUBACTIVATE = 1006,
  UINOTIFY_SPLITSUBPRESS = 1007,
  UINOTIFY_SPLITSUBCLICK = 1008,
};

// Where the sub icon stands in the sub button.
enum UISUBICON_ALIGN : BYTE { UISUBICON_OVERLAY = 0, UISUBICON_RIGHT = 1, UISUBICON_LEFT = 2 };

class CSplitButtonUI : public CButtonUI {
 public:
  // The texts the split button adds, each an image description (or a layout name) or none.
  enum SplitText : int {
    HOTMOUSEOUTIMAGE,
    PUSHEDMOUSEOUTIMAGE,
    HOTMOUSEOUTICON,
    PUSHEDMOUSEOUTICON,
    SUBNORMALIMAGE,
    SUBHOTMOUSEINIMAGE,
    SUBHOTMOUSEOUTIMAGE,
    SUBPUSHEDMOUSEINIMAGE,
    SUBPUSHEDMOUSEOUTIMAGE,
    SUBFOCUSEDIMAGE,
    SUBDISABLEDIMAGE,
    SUBNORMALICON,
    SUBHOTICON,
    SUBHOTMOUSEOUTICON,
    SUBPUSHEDICON,
    SUBPUSHEDMOUSEOUTICON,
    SUBFOCUSEDICON,
    SUBDISABLEDICON,
    SUBBACKIMAGE,
    SUBPOPUPFILE,
    SUBPOPUPTEMPLATE,
    SPLITTEXT_COUNT
  };

  CSplitButtonUI();
  ~CSplitButtonUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool Activate() override;
  using CButtonUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void Enable(bool enable = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  using CButtonUI::DoPaintBorder;
  void DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool alpha, const POINT* origin) override;
  using CButtonUI::PaintBkImage;
  void PaintBkImage(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  using CButtonUI::PaintText;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  using CButtonUI::PaintIcon;
  void PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) override;

  // ---- added virtual operations, in slot order ----
  virtual bool ActivateSubButton();
  virtual void PaintMainButton(CMemDC* dc, const RECT& rect, bool alpha);
  virtual void PaintMainButton(HDC dc, const RECT& rect, bool alpha);
  virtual void PaintSubButton(CMemDC* dc, const RECT& rect, bool alpha);
  virtual void PaintSubButton(HDC dc, const RECT& rect, bool alpha);

  const wchar_t* GetSplitText(SplitText which) const { return m_aTexts[which]; }
  void SetSplitText(SplitText which, const wchar_t* text) { SetTextBuffer(&m_aTexts[which], text); }
  const wchar_t* GetHotMouseOutImage() const { return m_aTexts[HOTMOUSEOUTIMAGE]; }
  void SetHotMouseOutImage(const wchar_t* image) { SetSplitText(HOTMOUSEOUTIMAGE, image); }
  const wchar_t* GetPushedMouseOutImage() const { return m_aTexts[PUSHEDMOUSEOUTIMAGE]; }
  void SetPushedMouseOutImage(const wchar_t* image) { SetSplitText(PUSHEDMOUSEOUTIMAGE, image); }
  const wchar_t* GetHotMouseOutIcon() const { return m_aTexts[HOTMOUSEOUTICON]; }
  void SetHotMouseOutIcon(const wchar_t* icon) { SetSplitText(HOTMOUSEOUTICON, icon); }
  const wchar_t* GetPushedMouseOutIcon() const { return m_aTexts[PUSHEDMOUSEOUTICON]; }
  void SetPushedMouseOutIcon(const wchar_t* icon) { SetSplitText(PUSHEDMOUSEOUTICON, icon); }
  const wchar_t* GetSubNormalImage() const { return m_aTexts[SUBNORMALIMAGE]; }
  void SetSubNormalImage(const wchar_t* image) { SetSplitText(SUBNORMALIMAGE, image); }
  const wchar_t* GetSubHotMouseInImage() const { return m_aTexts[SUBHOTMOUSEINIMAGE]; }
  void SetSubHotMouseInImage(const wchar_t* image) { SetSplitText(SUBHOTMOUSEINIMAGE, image); }
  const wchar_t* GetSubHotMouseOutImage() const { return m_aTexts[SUBHOTMOUSEOUTIMAGE]; }
  void SetSubHotMouseOutImage(const wchar_t* image) { SetSplitText(SUBHOTMOUSEOUTIMAGE, image); }
  const wchar_t* GetSubPushedMouseInImage() const { return m_aTexts[SUBPUSHEDMOUSEINIMAGE]; }
  void SetSubPushedMouseInImage(const wchar_t* image) { SetSplitText(SUBPUSHEDMOUSEINIMAGE, image); }
  const wchar_t* GetSubPushedMouseOutImage() const { return m_aTexts[SUBPUSHEDMOUSEOUTIMAGE]; }
  void SetSubPushedMouseOutImage(const wchar_t* image) { SetSplitText(SUBPUSHEDMOUSEOUTIMAGE, image); }
  const wchar_t* GetSubFocusedImage() const { return m_aTexts[SUBFOCUSEDIMAGE]; }
  void SetSubFocusedImage(const wchar_t* image) { SetSplitText(SUBFOCUSEDIMAGE, image); }
  const wchar_t* GetSubDisabledImage() const { return m_aTexts[SUBDISABLEDIMAGE]; }
  void SetSubDisabledImage(const wchar_t* image) { SetSplitText(SUBDISABLEDIMAGE, image); }
  const wchar_t* GetSubNormalIcon() const { return m_aTexts[SUBNORMALICON]; }
  void SetSubNormalIcon(const wchar_t* icon) { SetSplitText(SUBNORMALICON, icon); }
  const wchar_t* GetSubHotIcon() const { return m_aTexts[SUBHOTICON]; }
  void SetSubHotIcon(const wchar_t* icon) { SetSplitText(SUBHOTICON, icon); }
  const wchar_t* GetSubHotMouseOutIcon() const { return m_aTexts[SUBHOTMOUSEOUTICON]; }
  void SetSubHotMouseOutIcon(const wchar_t* icon) { SetSplitText(SUBHOTMOUSEOUTICON, icon); }
  const wchar_t* GetSubPushedIcon() const { return m_aTexts[SUBPUSHEDICON]; }
  void SetSubPushedIcon(const wchar_t* icon) { SetSplitText(SUBPUSHEDICON, icon); }
  const wchar_t* GetSubPushedMouseOutIcon() const { return m_aTexts[SUBPUSHEDMOUSEOUTICON]; }
  void SetSubPushedMouseOutIcon(const wchar_t* icon) { SetSplitText(SUBPUSHEDMOUSEOUTICON, icon); }
  const wchar_t* GetSubFocusedIcon() const { return m_aTexts[SUBFOCUSEDICON]; }
  void SetSubFocusedIcon(const wchar_t* icon) { SetSplitText(SUBFOCUSEDICON, icon); }
  const wchar_t* GetSubDisabledIcon() const { return m_aTexts[SUBDISABLEDICON]; }
  void SetSubDisabledIcon(const wchar_t* icon) { SetSplitText(SUBDISABLEDICON, icon); }
  const wchar_t* GetSubBackImage() const { return m_aTexts[SUBBACKIMAGE]; }
  void SetSubBackImage(const wchar_t* image) { SetSplitText(SUBBACKIMAGE, image); }
  void SetSubPopupWindowXmlFile(const wchar_t* file) { SetSplitText(SUBPOPUPFILE, file); }
  void SetSubPopupWindowTemplate(const wchar_t* name) { SetSplitText(SUBPOPUPTEMPLATE, name); }
  RECT GetSubBackMargin() const { return m_rcSubBackMargin; }
  void SetSubBackMargin(const RECT& margin) { m_rcSubBackMargin = margin; }
  void SetSubBackMargin(int left, int top, int right, int bottom) {
    m_rcSubBackMargin = {left, top, right, bottom};
  }
  RECT GetSubIconPadding() const { return m_rcSubIconPadding; }
  void SetSubIconPadding(const RECT& padding) { m_rcSubIconPadding = padding; }
  SIZE GetSubIconSize() const { return SIZE{m_nSubIconWidth, m_nSubIconHeight}; }
  void SetSubIconWidth(int width) { m_nSubIconWidth = width; }
  void SetSubIconHeight(int height) { m_nSubIconHeight = height; }
  bool IsEnableSubIcon() const { return m_bSubIcon; }
  void EnableSubIcon(bool enable) { m_bSubIcon = enable; }
  BYTE GetSubIconAlign() const { return m_bySubIconAlign; }
  void SetSubIconAlign(BYTE align) { m_bySubIconAlign = align; }
  // "overlay" 0, "right" 1, "top" 2 (which stands the icon at the left end); anything else 0.
  void SetSubIconAlign(const wchar_t* align);
  int GetSubButtonFixedWidth() const { return m_nSubButtonWidth; }
  void SetSubButtonFixedWidth(int width) { m_nSubButtonWidth = width; }
  // The stored width, or half the control's width when it is negative.
  int GetSubButtonWidth() const;
  RECT GetSubButtonPos() const { return m_rcSubButton; }
  UINT GetMainPartState() const { return m_uMainState; }
  UINT GetSubPartState() const { return m_uSubState; }

 protected:
  // Opens, raises or leaves the sub popup window.
  void OnSubButtonPopupWindow();
  // The rectangle with its right edge moved left by the sub button's width.
  RECT MainRect(const RECT& rect) const;
  // The sub button within the given control rectangle, as SetRect stores it.
  RECT SubRect(const RECT& rect) const;
  bool DrawSplitImage(HDC dc, SplitText which, const RECT& rect);
  // The state images of both parts: the main images into mainArea, the sub images (and the
  // mouse-out images of the sub button) into subArea when subShown.
  void PaintMainImages(HDC dc, const RECT& mainArea, const RECT& subArea, bool subShown);
  void PaintSubImages(HDC dc, const RECT& mainArea, const RECT& subArea);
  void OnPartPress(tagUIEVENT& event);
  void OnPartRelease(tagUIEVENT& event);

  wchar_t* m_aTexts[SPLITTEXT_COUNT];
  RECT m_rcSubBackMargin;
  RECT m_rcSubIconPadding;
  RECT m_rcSubButton;
  int m_nSubButtonWidth;
  int m_nSubIconWidth;
  int m_nSubIconHeight;
  bool m_bSubIcon;
  BYTE m_bySubIconAlign;
  UINT m_uMainState;
  UINT m_uSubState;
};

}  // namespace KivLib
