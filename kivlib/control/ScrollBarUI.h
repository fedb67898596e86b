// The scroll bar: two arrow buttons, a thumb that slides between them and a grip (the rail) on the
// thumb. It keeps a range and a position; with an owner panel it asks the panel to scroll, alone it
// moves its own position. Coordinates of the parts are those of the bar's own rectangle.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

// When a bar shows: never, always, or only while it has a range (any other value acts as auto).
enum UISCROLLBAR_SHOW : BYTE {
  UISCROLLBAR_NEVER = 0,
  UISCROLLBAR_ALWAYS = 1,
  UISCROLLBAR_AUTO = 2,
};

// The bar raises this after every scroll action of the mouse.
constexpr UINT UINOTIFY_SCROLLBAR_SCROLLED = 601;
// The paint-manager timer that repeats a held press, and its period.
constexpr UINT UISCROLLBAR_TIMER_ID = 4;
constexpr UINT UISCROLLBAR_TIMER_ELAPSE = 50;

// The positions of the parts along a vertical bar, or across-exchanged for a horizontal one.
struct tagSCROLLBARPARTS {
  RECT button1;
  RECT button2;
  RECT thumb;
};

class CScrollBarUI : public CControlUI {
 public:
  CScrollBarUI();
  ~CScrollBarUI() override;

  // Places the parts of a vertical bar in rect (thickness s, buttons shown as given); a
  // horizontal bar passes its rectangle with x and y exchanged and exchanges the answer back.
  static tagSCROLLBARPARTS CalcVerticalParts(const RECT& rect, int thickness, bool button1, bool button2,
                                             int range, int position);

  // ---- overrides ----
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  void SetVisible(bool visible = true) override;
  void Enable(bool enable = true) override;
  void SetFocus() override;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  using CControlUI::SetRect;
  bool UpdatePos(const int& dx, const int& dy) override;
  bool UpdatePos(const POINT& point) override;
  void DoEvent(tagUIEVENT& event) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- virtual table additions, in slot order ----
  virtual bool IsVisible() const;
  virtual bool IsHorizontal() const { return m_bHorizontal; }
  virtual bool SetHorizontal(bool horizontal);
  virtual int GetScrollRange() const { return m_nRange; }
  virtual void SetScrollRange(int range);
  virtual int GetScrollPos() const { return m_nScrollPos; }
  virtual int SetScrollPos(int position);
  virtual int GetLineSize() const { return m_nLineSize; }
  virtual void SetLineSize(int size);
  virtual bool IsButton1Show() const { return m_bShowButton1; }
  virtual void SetShowButton1(bool show);
  virtual const wchar_t* GetButton1NormalImage() const { return m_pstrButton1Image[0]; }
  virtual void SetButton1NormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton1Image[0], image); }
  virtual const wchar_t* GetButton1HotImage() const { return m_pstrButton1Image[1]; }
  virtual void SetButton1HotImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton1Image[1], image); }
  virtual const wchar_t* GetButton1PushedImage() const { return m_pstrButton1Image[2]; }
  virtual void SetButton1PushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton1Image[2], image); }
  virtual const wchar_t* GetButton1DisabledImage() const { return m_pstrButton1Image[3]; }
  virtual void SetButton1DisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton1Image[3], image); }
  virtual bool IsButton2Show() const { return m_bShowButton2; }
  virtual void SetShowButton2(bool show);
  virtual const wchar_t* GetButton2NormalImage() const { return m_pstrButton2Image[0]; }
  virtual void SetButton2NormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton2Image[0], image); }
  virtual const wchar_t* GetButton2HotImage() const { return m_pstrButton2Image[1]; }
  virtual void SetButton2HotImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton2Image[1], image); }
  virtual const wchar_t* GetButton2PushedImage() const { return m_pstrButton2Image[2]; }
  virtual void SetButton2PushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton2Image[2], image); }
  virtual const wchar_t* GetButton2DisabledImage() const { return m_pstrButton2Image[3]; }
  virtual void SetButton2DisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrButton2Image[3], image); }
  virtual RECT GetThumbMargin() const { return m_rcThumbMargin; }
  virtual void SetThumbMargin(const RECT& margin) { m_rcThumbMargin = margin; }
  virtual const wchar_t* GetThumbNormalImage() const { return m_pstrThumbImage[0]; }
  virtual void SetThumbNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[0], image); }
  virtual const wchar_t* GetThumbHotImage() const { return m_pstrThumbImage[1]; }
  virtual void SetThumbHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[1], image); }
  virtual const wchar_t* GetThumbPushedImage() const { return m_pstrThumbImage[2]; }
  virtual void SetThumbPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[2], image); }
  virtual const wchar_t* GetThumbDisabledImage() const { return m_pstrThumbImage[3]; }
  virtual void SetThumbDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[3], image); }
  virtual DWORD GetThumbBackColor() const { return m_dwThumbBackColor; }
  virtual void SetThumbBackColor(DWORD color) { m_dwThumbBackColor = color; }
  virtual void SetThumbBorderColor(DWORD color) { m_dwThumbBorderColor = color; }
  virtual void SetThumbBorderSize(const RECT& size) { m_rcThumbBorderSize = size; }
  virtual RECT GetRailMargin() const { return m_rcRailMargin; }
  virtual void SetRailMargin(const RECT& margin) { m_rcRailMargin = margin; }
  virtual const wchar_t* GetRailNormalImage() const { return m_pstrRailImage[0]; }
  virtual void SetRailNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrRailImage[0], image); }
  virtual const wchar_t* GetRailHotImage() const { return m_pstrRailImage[1]; }
  virtual void SetRailHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrRailImage[1], image); }
  virtual const wchar_t* GetRailPushedImage() const { return m_pstrRailImage[2]; }
  virtual void SetRailPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrRailImage[2], image); }
  virtual const wchar_t* GetRailDisabledImage() const { return m_pstrRailImage[3]; }
  virtual void SetRailDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrRailImage[3], image); }
  virtual void SetRailBackColor(DWORD color) { m_dwRailBackColor = color; }
  virtual void SetRailBorderColor(DWORD color) { m_dwRailBorderColor = color; }
  virtual void SetRailBorderSize(const RECT& size) { m_rcRailBorderSize = size; }
  virtual const wchar_t* GetBkNormalImage() const { return m_pstrBackImages[0]; }
  virtual void SetBkNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackImages[0], image); }
  virtual const wchar_t* GetBkHotImage() const { return m_pstrBackImages[1]; }
  virtual void SetBkHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackImages[1], image); }
  virtual const wchar_t* GetBkPushedImage() const { return m_pstrBackImages[2]; }
  virtual void SetBkPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackImages[2], image); }
  virtual const wchar_t* GetBkDisabledImage() const { return m_pstrBackImages[3]; }
  virtual void SetBkDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackImages[3], image); }
  virtual void SetBackBorderColor(DWORD color) { m_dwBackBorderColor = color; }
  virtual void SetBackBorderSize(const RECT& size) { m_rcBackBorderSize = size; }
  virtual void SetButtonBorderColor(DWORD color) { m_dwButtonBorderColor = color; }
  virtual void SetButtonBorderSize(const RECT& size) { m_rcButtonBorderSize = size; }
  virtual void PaintBk(CMemDC* dc);
  virtual void PaintBk(HDC dc);
  virtual void PaintButton1(CMemDC* dc);
  virtual void PaintButton1(HDC dc);
  virtual void PaintButton2(CMemDC* dc);
  virtual void PaintButton2(HDC dc);
  virtual void PaintThumb(CMemDC* dc);
  virtual void PaintThumb(HDC dc);
  virtual void PaintRail(CMemDC* dc);
  virtual void PaintRail(HDC dc);

  // ---- show type and thickness ----
  bool IsScrollBarShow() const;
  int GetVertScrollBarWidth() const;
  int GetHorzScrollBarHeight() const;
  void SetScrollBarShowType(BYTE type);
  void SetScrollBarShowType(const wchar_t* type);
  BYTE GetScrollBarShowType() const { return m_byShowType; }
  bool IsAutoShow() const { return m_byShowType == UISCROLLBAR_AUTO; }
  bool IsRailShow() const { return m_bShowRail; }
  void SetShowRail(bool show) { m_bShowRail = show; }
  CPanelUI* GetOwner() const { return m_pOwner; }

  // ---- parts ----
  RECT GetButton1Rect() const { return m_rcButton1; }
  RECT GetButton2Rect() const { return m_rcButton2; }
  RECT GetThumbRect() const { return m_rcThumb; }
  UINT GetButton1State() const { return m_uButton1State; }
  UINT GetButton2State() const { return m_uButton2State; }
  UINT GetThumbState() const { return m_uThumbState; }
  void UpdatePartsRect();
  // Takes the owner's bottom (horizontal) or right (vertical) strip.
  void UpdateRectFromOwner();

 protected:
  // Sets the owner's scroll-bars-moved flag, or the parent's without an owner.
  void MarkPanel();
  // Whether the bar shows with the given range: own visible flag and the show type.
  bool ShowsWithRange() const;
  int Along(const POINT& point) const { return m_bHorizontal ? point.x : point.y; }
  int Length() const { return m_bHorizontal ? GetWidth() : GetHeight(); }
  int Thickness() const { return m_bHorizontal ? GetFixedHeight() : GetFixedWidth(); }
  void ScrollLine(bool forward);
  void ScrollPage(bool forward);
  // Pages towards the point when it lies before or after the thumb; false beside it.
  bool PageTowards(const POINT& point);
  void SetPosition(int position);
  void AfterScroll();
  void OnButtonDown(tagUIEVENT& event);
  void OnButtonUp();
  void OnMouseMove(tagUIEVENT& event);
  void OnTimer();
  void OnMouseEnter(tagUIEVENT& event);
  void OnMouseLeave(tagUIEVENT& event);
  // Narrows the paint rectangle member to the bar; false when nothing of it is to be painted.
  bool BeginPaint(const RECT& paintRect, const POINT* origin);
  // A part's rectangle where it lands in the DC being painted.
  RECT Placed(const RECT& part) const;
  RECT BackRect() const;
  // The grip: a square of the bar's thickness in the middle of the thumb, less the rail margin.
  RECT RailRect() const;
  // Draws the image the state picks, else the normal one; true when one of them drew. An image
  // that fails is forgotten so that it is not tried at every paint.
  bool PaintPartImage(HDC dc, wchar_t** images, UINT state, bool hot, const RECT& part);
  // A button or the thumb on a plain HDC: its image, else an outline.
  void PaintOutlinedPart(HDC dc, wchar_t** images, UINT& state, const RECT& part);
  // The image, or else the fill and outline of a part painted without images.
  void PaintPart(CMemDC* dc, wchar_t** images, UINT& state, bool hot, const RECT& part, bool narrow,
                 DWORD fill, DWORD border, const RECT& borderSize);

  BYTE m_byShowType;
  bool m_bHorizontal;
  int m_nRange;
  int m_nScrollPos;
  int m_nLineSize;
  DWORD m_dwBackBorderColor;
  DWORD m_dwButtonBorderColor;
  DWORD m_dwRailBackColor;
  DWORD m_dwRailBorderColor;
  DWORD m_dwThumbBackColor;
  DWORD m_dwThumbBorderColor;
  RECT m_rcBackBorderSize;
  RECT m_rcButtonBorderSize;
  RECT m_rcRailBorderSize;
  RECT m_rcThumbBorderSize;
  CPanelUI* m_pOwner;
  POINT m_ptLastMouse;
  int m_nLastScrollPos;
  int m_nLastScrollOffset;
  int m_nScrollRepeatDelay;
  // Normal, hot, pushed and disabled image of each part.
  wchar_t* m_pstrBackImages[4];
  bool m_bShowButton1;
  RECT m_rcButton1;
  UINT m_uButton1State;
  wchar_t* m_pstrButton1Image[4];
  bool m_bShowButton2;
  RECT m_rcButton2;
  UINT m_uButton2State;
  wchar_t* m_pstrButton2Image[4];
  RECT m_rcThumb;
  RECT m_rcThumbMargin;
  UINT m_uThumbState;
  wchar_t* m_pstrThumbImage[4];
  bool m_bShowRail;
  RECT m_rcRailMargin;
  wchar_t* m_pstrRailImage[4];
  // What maps the bar's coordinates into the DC of the paint under way.
  POINT m_ptPaintOffset;
};

// The bars of the self-drawn text controls, vertical first: each is painted only while it is
// visible and meets rect, with the owner's painting origin.
void PaintShownScrollBars(const CControlUI& owner, CScrollBarUI* vertical, CScrollBarUI* horizontal,
                          CMemDC* dc, const RECT& rect, bool flag, const POINT* origin);

}  // namespace KivLib
