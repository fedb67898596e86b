// The strip of column headings over a list and one heading. The header lays its items out left to
// right, scrolls them with the list and keeps the list's column table in step; an item may hold
// sub-columns under a label and is resized by dragging the thumb at its edge.
#pragma once

#include "kivlib/collection/ListBaseUI.h"

namespace KivLib {

class CListHeaderItemUI;

class CListHeaderUI : public CHorizPanelUI {
 public:
  CListHeaderUI();
  ~CListHeaderUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTHEADER; }
  UINT GetClassID() const override { return UICLASSID_LISTHEADER; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  bool IsSurportScroll(bool) const override { return false; }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void LineLeft() override;
  void LineRight() override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  bool RemoveAt(int index, bool destroy, bool isFloat = false) override;
  void RemoveAll(bool destroy) override;

  virtual int GetColumnCount() const;
  virtual int GetColumnIndex(CControlUI* control) const;
  virtual CControlUI* GetColumnAt(int index) const;
  // Not const: the panel's const forms give both directions as a SIZE.
  virtual int GetScrollPos();
  virtual int GetScrollRange();
  virtual void SetScrollRange(int range);
  virtual int SetScrollPos(int x);
  virtual bool UpdateColumsWidth();
  virtual bool UpdateColumnInfoFromHeader();
  virtual bool UpdateColumnPos(int offset);
  virtual int UpdateColumnsWidth(int offset);
  virtual const wchar_t* GetItemColSepImage() const { return m_pstrColSepImage; }
  virtual void SetItemColSepImage(const wchar_t* image) { SetTextBuffer(&m_pstrColSepImage, image); }
  virtual const wchar_t* GetItemRowSepImage() const { return m_pstrRowSepImage; }
  virtual void SetItemRowSepImage(const wchar_t* image) { SetTextBuffer(&m_pstrRowSepImage, image); }
  virtual DWORD GetItemSepColor() const { return m_dwSepColor; }
  virtual void SetItemSepColor(DWORD color) { m_dwSepColor = color; }
  virtual DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  virtual void SetItemTextColor(DWORD color) { m_dwItemTextColor = color; }
  virtual const wchar_t* GetItemNormalImage() const { return m_pstrItemImage[0]; }
  virtual void SetItemNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrItemImage[0], image); }
  virtual const wchar_t* GetItemHotImage() const { return m_pstrItemImage[1]; }
  virtual void SetItemHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrItemImage[1], image); }
  virtual const wchar_t* GetItemPushedImage() const { return m_pstrItemImage[2]; }
  virtual void SetItemPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrItemImage[2], image); }

  // These are ordinary members: the slot order above is the one callers rely on.
  using CPanelUI::GetScrollPos;
  using CPanelUI::GetScrollRange;
  using CPanelUI::SetScrollPos;
  using CPanelUI::SetScrollRange;
  UINT GetItemSepWidth() const { return m_uSepWidth; }
  void SetItemSepWidth(UINT width) {
    m_uSepWidth = width;
    NeedUpdatePos();
  }
  UINT GetItemLabelHeight() const { return m_uLabelHeight; }
  void SetItemLabelHeight(UINT height) { m_uLabelHeight = height; }
  DWORD GetItemNormalColor() const { return m_dwItemColor[0]; }
  void SetItemNormalColor(DWORD color) { m_dwItemColor[0] = color; }
  DWORD GetItemHotColor() const { return m_dwItemColor[1]; }
  void SetItemHotColor(DWORD color) { m_dwItemColor[1] = color; }
  DWORD GetItemPushedColor() const { return m_dwItemColor[2]; }
  void SetItemPushedColor(DWORD color) { m_dwItemColor[2] = color; }
  IListUI* GetOwnerList() const { return m_pOwner; }
  // Separator lines are drawn only with a width and a colour that is not fully transparent.
  bool HasSepLines() const { return m_uSepWidth != 0 && HasAlpha(m_dwSepColor); }
  // Draws the separator at a child's right edge, as the image or as a line.
  void DrawColumnSeparator(CMemDC* dc, const RECT& child, int top, const RECT& clip, int imageShift);

 protected:
  void LayoutChildren() override;

  UINT m_uSepWidth;
  UINT m_uLabelHeight;
  DWORD m_dwSepColor;
  DWORD m_dwItemTextColor;
  wchar_t* m_pstrColSepImage;
  wchar_t* m_pstrRowSepImage;
  DWORD m_dwItemColor[3];
  wchar_t* m_pstrItemImage[3];
  IListUI* m_pOwner;
};

class CListHeaderItemUI : public CHorizPanelUI {
 public:
  CListHeaderItemUI();
  ~CListHeaderItemUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTHEADERITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTHEADERITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  DWORD GetTextPaintColor() override;
  int GetFixedWidth() const override;
  SIZE GetFixedSize() const override;
  SIZE GetMinSize() const override;
  int GetMinWidth() const override;
  void Enable(bool enable = true) override;
  void SetFocus() override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CPanelUI::DoPaint;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintStatus(HDC dc, const RECT& rect, bool flag) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintText(HDC dc, const RECT& rect, bool flag) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  bool RemoveAt(int index, bool destroy, bool isFloat = false) override;
  void RemoveAll(bool destroy) override;

  virtual int GetColumnCount() const;
  virtual int GetColumnIndex(CControlUI* control) const;
  virtual CControlUI* GetColumnAt(int index) const;
  virtual bool IsDragable() const { return m_bDragable; }
  virtual void EnableDragable(bool enable);
  virtual UINT GetTextStyle() const { return m_uTextStyle; }
  virtual void SetTextStyle(UINT style) {
    m_uTextStyle = style;
    NeedUpdatePos();
  }
  virtual DWORD GetTextColor() const { return m_dwTextColor; }
  virtual void SetTextColor(DWORD color) { m_dwTextColor = color; }
  virtual void SetTextPadding(int left, int top, int right, int bottom) {
    m_rcTextPadding = {left, top, right, bottom};
  }
  virtual void SetTextPadding(RECT padding) { m_rcTextPadding = padding; }
  virtual RECT GetTextPadding() const { return m_rcTextPadding; }
  virtual const wchar_t* GetNormalImage() const { return m_pstrImage[0]; }
  virtual void SetNormalImage(const wchar_t* image) { SetTextBuffer(&m_pstrImage[0], image); }
  virtual const wchar_t* GetHotImage() const { return m_pstrImage[1]; }
  virtual void SetHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrImage[1], image); }
  virtual const wchar_t* GetPushedImage() const { return m_pstrImage[2]; }
  virtual void SetPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrImage[2], image); }
  virtual int EstimateSubItemMaxWidth();
  virtual bool UpdateColumsWidth(int delta);
  virtual RECT GetThumbRect() const;
  virtual void PaintFloat(CMemDC* dc, const RECT& paintRect, const RECT& itemRect, bool flag,
                          const POINT* origin);

  using CPanelUI::GetThumbRect;
  void SetListHeader(CListHeaderUI* header);
  CListHeaderUI* GetListHeader() const { return m_pHeader; }
  UINT GetItemLabelHeight() const { return m_uLabelHeight; }
  void SetItemLabelHeight(UINT height) { m_uLabelHeight = height; }
  DWORD GetNormalColor() const { return m_dwColor[0]; }
  void SetNormalColor(DWORD color) { m_dwColor[0] = color; }
  DWORD GetHotColor() const { return m_dwColor[1]; }
  void SetHotColor(DWORD color) { m_dwColor[1] = color; }
  DWORD GetPushedColor() const { return m_dwColor[2]; }
  void SetPushedColor(DWORD color) { m_dwColor[2] = color; }
  bool IsSubColumn() const;
  bool IsFirstSubColumn() const;
  bool IsLastSubColumn() const;
  bool IsFirstColumn() const;
  bool IsLastColumn() const;
  // Before a drag: the siblings keep their widths as fixed ones, and a group takes their sum.
  void UpdateColumsFixedWidth();
  // The top of the sub-column area: below the label part with two or more sub-columns.
  int SubColumnTop(const RECT& item) const;

 protected:
  void LayoutChildren() override;
  // Draws one state's image or colour; false when neither was set or the image failed.
  bool PaintStatusPart(CMemDC* dc, const RECT& rect, int state);
  // True when the thumb lies under the point and dragging is on.
  bool InThumb(POINT point) const;

  bool m_bDragable;
  int m_nThumbWidth;
  UINT m_uLabelHeight;
  UINT m_uTextStyle;
  RECT m_rcTextPadding;
  DWORD m_dwColor[3];
  wchar_t* m_pstrImage[3];
  CListHeaderUI* m_pHeader;
};

// The columns among a heading panel's children: a header item counts its own columns, any other
// child one. -1 or null when absent.
int CountChildColumns(const CPanelUI* panel);
int FindChildColumn(const CPanelUI* panel, CControlUI* control);
CControlUI* ChildColumnAt(const CPanelUI* panel, int index);

// The horizontal layout that header and header items share: children side by side in area, fixed
// widths first and the rest shared by the children that estimate no width. Returns the laid-out
// width, margins included.
int LayoutHeaderColumns(CPanelUI* panel, const RECT& area, int scrollX, bool visibleOnly);

}  // namespace KivLib
