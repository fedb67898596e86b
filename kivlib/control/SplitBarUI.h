// The split bar: a thin control between two siblings of a horizontal or vertical panel that
// resizes one of them as it is dragged. An icon in its middle can act as a button whose clicks
// hide and show that neighbour, switching the bar between two sets of images and icons.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

// Notifications of the split bar.
enum UISPLITBAR_NOTIFY : unsigned int {
  UINOTIFY_SPLITBAR_STATECHANGED = 150,
  UINOTIFY_SPLITBAR_BUTTONDOWN = 151,
  UINOTIFY_SPLITBAR_BUTTONUP = 152,
  UINOTIFY_SPLITBAR_DRAGGING = 153,
};

// Status bits of its own: the icon button held down, and a drag under way.
constexpr UINT UISPLITBAR_BUTTONPRESSED = 0x40;
constexpr UINT UISPLITBAR_DRAGGING = 0x100;

// The five looks of each image, colour and icon set, in attribute order.
enum UISPLITBAR_LOOK : int {
  UISPLITBAR_NORMAL = 0,
  UISPLITBAR_HOT = 1,
  UISPLITBAR_PUSHED = 2,
  UISPLITBAR_FOCUSED = 3,
  UISPLITBAR_DISABLED = 4,
  UISPLITBAR_LOOKS = 5,
};

// The getter and setter of one look in every set: bar images of state true and false, bar,
// button and button sel colours, icons of state false and true.
#define KIV_SPLITBAR_LOOK_ACCESSORS(Look, look)                                                    \
  const wchar_t* Get##Look##Image() const { return m_pstrImages[0][look]; }                        \
  void Set##Look##Image(const wchar_t* image) { SetTextBuffer(&m_pstrImages[0][look], image); }    \
  const wchar_t* GetSel##Look##Image() const { return m_pstrImages[1][look]; }                     \
  void SetSel##Look##Image(const wchar_t* image) { SetTextBuffer(&m_pstrImages[1][look], image); } \
  DWORD Get##Look##Color() const { return m_dwColors[look]; }                                      \
  void Set##Look##Color(DWORD color) { m_dwColors[look] = color; }                                 \
  DWORD GetButton##Look##Color() const { return m_dwButtonColors[0][look]; }                       \
  void SetButton##Look##Color(DWORD color) { m_dwButtonColors[0][look] = color; }                  \
  DWORD GetButtonSel##Look##Color() const { return m_dwButtonColors[1][look]; }                    \
  void SetButtonSel##Look##Color(DWORD color) { m_dwButtonColors[1][look] = color; }               \
  const wchar_t* Get##Look##Icon() const { return m_pstrIcons[0][look]; }                          \
  void Set##Look##Icon(const wchar_t* icon) { SetTextBuffer(&m_pstrIcons[0][look], icon); }        \
  const wchar_t* GetSel##Look##Icon() const { return m_pstrIcons[1][look]; }                       \
  void SetSel##Look##Icon(const wchar_t* icon) { SetTextBuffer(&m_pstrIcons[1][look], icon); }

class CSplitBarUI : public CControlUI {
 public:
  CSplitBarUI();
  ~CSplitBarUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(tagUIEVENT& event) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  using CControlUI::PaintStatus;
  // Gives the resized neighbour the bar's state as its visibility.
  virtual void OnButtonClick();
  // One drag step towards point.
  virtual void OnMouseMove(POINT point);
  virtual void PaintIcon(CMemDC* dc, const RECT& rect, bool flag);

  KIV_SPLITBAR_LOOK_ACCESSORS(Normal, UISPLITBAR_NORMAL)
  KIV_SPLITBAR_LOOK_ACCESSORS(Hot, UISPLITBAR_HOT)
  KIV_SPLITBAR_LOOK_ACCESSORS(Pushed, UISPLITBAR_PUSHED)
  KIV_SPLITBAR_LOOK_ACCESSORS(Focused, UISPLITBAR_FOCUSED)
  KIV_SPLITBAR_LOOK_ACCESSORS(Disabled, UISPLITBAR_DISABLED)

  bool GetState() const { return m_bState; }
  void EnableDrag(bool enable) { m_bDraggable = enable; }
  bool IsDraggable() const { return m_bDraggable; }
  void EnableButtonClick(bool enable) { m_bButtonClick = enable; }
  bool IsButtonEnabled() const { return m_bButtonClick; }
  void SetResizeFlag(BYTE flag) { m_byResizeFlag = flag; }
  BYTE GetResizeFlag() const { return m_byResizeFlag; }
  void SetIconPadding(const RECT& padding) { m_rcIconPadding = padding; }
  RECT GetIconPadding() const { return m_rcIconPadding; }
  void SetIconWidth(UINT width) { m_nIconWidth = int(width); }
  void SetIconHeight(UINT height) { m_nIconHeight = int(height); }
  SIZE GetIconSize() const { return {m_nIconWidth, m_nIconHeight}; }
  RECT GetIconRect() const;
  POINT GetDragPoint() const { return m_ptDragPoint; }

 protected:
  // The layout siblings before and after the bar; false at either end of its panel.
  bool FindNeighbours(CControlUI*& previous, CControlUI*& next) const;
  RECT IconRectIn(const RECT& rect) const;
  bool IsParent(const wchar_t* kind) const;
  void SetCursorOf(const wchar_t* cursor);
  void OnButtonDown(const tagUIEVENT& event);
  void OnButtonUp(const tagUIEVENT& event);
  void OnSetCursor(const tagUIEVENT& event);
  // The pushed, hot or focused look of an enabled bar, in that order; -1 for the normal one.
  int ActiveLook() const;
  // Draws an image description; one that fails is freed so that it is not tried again.
  bool DrawLook(CMemDC* dc, wchar_t** image, const RECT& dest);
  bool FillLook(CMemDC* dc, const RECT& rect, DWORD color);

  bool m_bState;
  bool m_bDraggable;
  bool m_bButtonClick;
  BYTE m_byResizeFlag;
  POINT m_ptDragPoint;
  // [0] the set of state true for images, of state false for icons and button colours.
  wchar_t* m_pstrImages[2][UISPLITBAR_LOOKS];
  DWORD m_dwColors[UISPLITBAR_LOOKS];
  DWORD m_dwButtonColors[2][UISPLITBAR_LOOKS];
  RECT m_rcIconPadding;
  int m_nIconWidth;
  int m_nIconHeight;
  wchar_t* m_pstrIcons[2][UISPLITBAR_LOOKS];
  CControlUI* m_pPrevious;
  CControlUI* m_pNext;
  bool m_bCursorSet;
};

#undef KIV_SPLITBAR_LOOK_ACCESSORS

}  // namespace KivLib
