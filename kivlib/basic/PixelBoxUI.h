// A floating control that shows one vector shape (rectangle, circle, ellipse, polygon or polyline
// with arrow heads) and lets the user edit it with the mouse: the box moves as a float control,
// resizes by eight handles, and the points of a polygon or polyline are dragged one by one with
// the box following them.
#pragma once

#include <vector>

#include "kivlib/control/ControlUI.h"

namespace KivLib {

// The shape of a pixel box; any other value draws nothing.
enum UIPIXELBOX_TYPE : BYTE {
  UIPIXELBOX_RECTANGLE = 0,
  UIPIXELBOX_CIRCLE = 1,
  UIPIXELBOX_ELLIPSE = 2,
  UIPIXELBOX_POLYGON = 3,
  UIPIXELBOX_LINE = 4,
};

// Where a polyline carries arrow heads: none, both ends, or (any other value) its end.
enum UIPIXELBOX_ARROWS : BYTE { UIARROWLINE_NONE = 0, UIARROWLINE_BOTH = 2 };

// The eight box handles, numbered clockwise from the top-left corner; 0 is none.
enum UIPIXELBOX_HANDLE : BYTE {
  UIHANDLE_NONE = 0,
  UIHANDLE_TOPLEFT = 1,
  UIHANDLE_TOP = 2,
  UIHANDLE_TOPRIGHT = 3,
  UIHANDLE_RIGHT = 4,
  UIHANDLE_BOTTOMRIGHT = 5,
  UIHANDLE_BOTTOM = 6,
  UIHANDLE_BOTTOMLEFT = 7,
  UIHANDLE_LEFT = 8,
};

class CPixelBoxUI : public CControlUI {
 public:
  CPixelBoxUI();
  ~CPixelBoxUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  bool IsHasBordor() const override;
  void SetBorderType(BYTE type) override;
  void SetBorderSize(int left, int top, int right, int bottom) override;
  void SetBorderSize(RECT size) override;
  void SetBorderSize(const wchar_t* text) override;
  void SetBorderSize(int size) override;
  void SetHitMask(BYTE type) override;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void SetRect(const RECT& rect) override;
  void EnableFloat(bool enable) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  using CControlUI::DoPaint;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CControlUI::DoPaintBorder;
  void DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- added virtual operations, in slot order ----
  virtual void SetPixelBoxType(BYTE type);
  virtual void EnableBoxPointDragable(bool enable);
  virtual void PaintPixelBox(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintRectangel(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintCircle(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias);
  virtual void PaintEllipse(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias);
  virtual void PaintPolygon(CMemDC* dc, const RECT& rect, DWORD color, BYTE antialias);
  virtual void PaintLine(CMemDC* dc, const RECT& rect, DWORD color);

  BYTE GetPixelBoxType() const { return m_byBoxType; }
  bool IsAlphaLineColor() const { return m_bAlphaLine; }
  void EnableAlphaLineColor(bool enable) { m_bAlphaLine = enable; }
  BYTE GetAntiAliasLevel() const { return m_byAntiAlias; }
  // 2 and 4 are kept; anything else turns anti-aliasing off.
  void SetAntiAliasLevel(BYTE level);
  BYTE GetPixelLineWidth() const { return m_byLineWidth; }
  void SetPixelLineWidth(BYTE width);
  bool IsBoxPointDragabled() const { return m_bDragPoint; }
  bool IsThumbPaint() const { return m_bThumbPaint; }
  void EnableThumbPaint(bool enable) { m_bThumbPaint = enable; }
  DWORD GetThumbColor() const { return m_dwThumbColor; }
  void SetThumbColor(DWORD color) { m_dwThumbColor = color; }
  const wchar_t* GetThumbImage() const { return m_pstrThumbImage; }
  void SetThumbImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage, image); }
  DWORD GetPixelBoxLineColor() const { return m_dwLineColor; }
  void SetPixelBoxLineColor(DWORD color) { m_dwLineColor = color; }
  BYTE GetArrowLineType() const { return m_byArrowLineType; }
  void SetArrowLineType(BYTE type) { m_byArrowLineType = type; }
  BYTE GetArrowType() const { return m_byArrowType; }
  void SetArrowType(BYTE type) { m_byArrowType = type; }
  int GetArrowAngle() const { return m_nArrowAngle; }
  void SetArrowAngle(int angle) { m_nArrowAngle = angle; }
  // Width and length are one value, as are height and indent.
  BYTE GetArrowWidth() const { return m_byArrowLength; }
  void SetArrowLength(BYTE length) { m_byArrowLength = length; }
  BYTE GetArrowHeight() const { return m_byArrowIndent; }
  void SetArrowIndent(BYTE indent) { m_byArrowIndent = indent; }
  int GetPixelPointCount() const { return int(m_aPoints.size()); }
  BYTE GetThumbHalfSize() const { return m_byThumbHalf; }
  BYTE GetSavedHitMask() const { return m_bySavedHitMask; }
  BYTE GetGrabbedThumb() const { return m_byGrabbed; }

  void ClearPixelPointData();
  // Appends the point, made relative to origin when one is given.
  void AddPixelPoint(POINT& point, POINT* origin);
  bool UpdatePixelPoint(int index, const POINT& point);
  bool GetPixelPoint(int index, POINT& point) const;
  // Keep the box, its fixed size and its float position in step after a move, a resize or both.
  void UpdatePixelBoxPos();
  void UpdatePixelBoxSize();
  void UpdatePixelBoxRect();
  // The 1-based handle or point under a control-relative point, 0 for none.
  int IsPointInThumbRect(POINT point);
  // The cursor for a point in window coordinates: a resource id of the system cursors.
  const wchar_t* GetBoxCursor(POINT point);

 protected:
  void UpdateThumbHalfSize();
  bool IsPointShape() const;
  bool HasEnoughPoints() const;
  // Places the float rectangle at the box's position in the parent's float area.
  void UpdateFloatRectFromBox();
  void CalPointRect(bool move, bool resize);
  bool FillThumbRectArray();
  void UpdateBoxCursor(POINT point);
  bool OnThumbBoxPointMoving(POINT point);
  bool OnRectanglePointMoving(int dx, int dy);
  bool OnPolygonLinePointMoving(int dx, int dy);
  // The rectangle a dragged box may not leave; false when it may go anywhere.
  bool GetMoveLimit(RECT& limit) const;
  // The head of an arrow from `from` to `to`: its four points and its bounding box.
  RECT ArrowHead(const POINT& from, const POINT& to, POINT head[4]) const;
  void DeleteWorkDC();
  void DeleteAlphaDC();
  static void DeleteSurface(CMemDC*& surface);

  BYTE m_byBoxType;
  DWORD m_dwLineColor;
  BYTE m_byLineWidth;
  bool m_bAlphaLine;
  BYTE m_byAntiAlias;
  bool m_bDragPoint;
  bool m_bThumbPaint;
  DWORD m_dwThumbColor;
  wchar_t* m_pstrThumbImage;
  BYTE m_byArrowLineType;
  int m_nArrowAngle;
  BYTE m_byArrowLength;
  BYTE m_byArrowIndent;
  BYTE m_byArrowType;
  std::vector<POINT> m_aPoints;
  // Element 0 is the key (control left, control top, half-size) the rest was built for.
  std::vector<RECT> m_aThumbs;
  BYTE m_byThumbHalf;
  BYTE m_byGrabbed;
  BYTE m_bySavedFloatMove;
  BYTE m_bySavedHitMask;
  CMemDC* m_pAlphaDC;
  CMemDC* m_pWorkDC;
};

}  // namespace KivLib
