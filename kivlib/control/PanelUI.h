// The container control: two child lists (laid out and float), the managers and owners it hands
// down, its attributes, finds and button groups, the layout of its children, and scrolling through
// up to two bars. Painting, input and tab order build on it.
#pragma once

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/Delegate.h"

namespace KivLib {

class CScrollBarUI;

// With this find flag, plain controls are taken as single targets (their own name, their own hit).
constexpr UINT UIFIND_PLAIN_TARGET = 0x08000000;

// Bits of the fixed item align word: low word across, high word down.
enum UIFIXEDALIGN : DWORD {
  UIFIXEDALIGN_LEFT = 0x01,
  UIFIXEDALIGN_CENTER = 0x02,
  UIFIXEDALIGN_RIGHT = 0x04,
  UIFIXEDALIGN_TOP = 0x10000,
  UIFIXEDALIGN_MIDDLE = 0x20000,
  UIFIXEDALIGN_BOTTOM = 0x40000,
};

// Notifications a panel raises around loading its include file.
constexpr UINT UINOTIFY_INCLUDEFILE_LOADING = 60;
constexpr UINT UINOTIFY_INCLUDEFILE_LOADED = 61;

// The child list of a container, reached through GetInterface("IPanel").
class IPanelUI {
 public:
  virtual CControlUI* GetControlAt(int index, bool isFloat) const = 0;
  virtual int GetControlIndex(CControlUI* control) const = 0;
  virtual bool SetControlIndex(CControlUI* control, int index) = 0;
  virtual int GetControlCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control, bool destroy) = 0;
  virtual bool RemoveAt(int index, bool destroy, bool isFloat = false) = 0;
  virtual void RemoveAll(bool destroy) = 0;

 protected:
  ~IPanelUI() {}
};

class CPanelUI : public CControlUI, public IPanelUI {
 public:
  CPanelUI();
  ~CPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsSurportScroll(bool needRange) const override;
  void SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) override;
  void SetEventOwner(CControlUI* owner) override;
  void SetNotifyOwner(CControlUI* owner) override;
  using CControlUI::SetEventOwner;
  using CControlUI::SetNotifyOwner;
  int GetClientWidth() override;
  int GetClientHeight() override;
  RECT GetClientRect(const POINT* origin = nullptr) override;
  RECT GetFloatMargin() const override;
  // A layout pass: stores the rectangle and places the children in it.
  void SetRect(const RECT& rect) override;
  using CControlUI::SetRect;
  bool UpdatePos(const int& dx, const int& dy) override;
  bool UpdatePos(const POINT& point) override;
  void SetVisible(bool visible = true) override;
  void SetInternalVisible(bool visible = true) override;
  void EnableMouse(bool enable = true) override;
  CControlUI* GetControlByID(const wchar_t* id, UINT flags = 0) override;
  CControlUI* GetControlByName(const wchar_t* name, UINT flags = 0) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
  CControlUI* FindControlFromPoint(const POINT& point, UINT flags) override;
  void Init() override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  UINT GetFlags() const override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool GetControlAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetControlAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  bool GetUpdatePaintRect(RECT& rect, CControlUI* child) override;
  bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool flag) override;
  void PaintStatus(HDC dc, const RECT& rect, bool flag) override;

  // ---- the child list ----
  CControlUI* GetControlAt(int index, bool isFloat) const override;
  int GetControlIndex(CControlUI* control) const override;
  bool SetControlIndex(CControlUI* control, int index) override;
  int GetControlCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  // With isFloat false the index is one of the layout children.
  bool RemoveAt(int index, bool destroy, bool isFloat = false) override;
  void RemoveAll(bool destroy) override;

  // ---- virtual table additions ----
  virtual void EnsureVisible(const RECT& rect);
  virtual void InitChild();
  virtual void SetChildManager();
  virtual void EnableLocalNotify(bool enable);
  virtual bool UpdateChildPos(const int& dx, const int& dy);
  virtual bool UpdateChildPos(const POINT& point);
  virtual void SetChildInternalVisible(bool visible);
  virtual int GetWorkWidth();
  virtual int GetWorkHeight();
  // The scrollable content area: the panel's rectangle stretched by the scroll ranges.
  virtual RECT GetWorkRect();
  virtual int GetFloatClientWidth();
  virtual int GetFloatClientHeight();
  // The area that limits dragged float children: inside the float margin and off the bars.
  virtual RECT GetFloatClientRect();
  // Loading replaces every child; false when nothing was made.
  virtual bool LoadFromTemplate(const wchar_t* name);
  virtual bool LoadFromIncludeFile(const wchar_t* file);
  virtual bool LoadChildFromBuffer(const wchar_t* text, int length);
  virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
  virtual void EnableAutoDestroy(bool enable) { m_bAutoDestroy = enable; }
  // Auto width forbids the horizontal bar and auto height the vertical one; switching either off
  // brings back the bar that was asked for.
  virtual void SetAutoWidth(bool on);
  virtual void SetAutoHeight(bool on);
  // The size of the content, for auto width and height.
  virtual SIZE CalcFixedSize(SIZE available, bool width, bool height);
  virtual CControlUI* GetLastControl(bool isFloat) const;
  virtual int GetLayoutItemCount() const { return m_items.GetSize(); }
  virtual int GetFloatControlCount() const { return m_aFloatItems.GetSize(); }
  virtual void SetMargin(int left, int top, int right, int bottom);
  virtual void SetMargin(const RECT& margin);
  virtual int GetChildPadding() const { return m_nChildPadding; }
  virtual void SetChildPadding(int padding) { m_nChildPadding = padding; }
  virtual void SetLastPaintIndex(int index) { m_nLastPaintIndex = index; }
  virtual int GetLastPaintIndex() const { return m_nLastPaintIndex; }
  virtual void DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin);
  virtual void DoLayoutControlPaint(HDC dc, const RECT& rect, bool flag, const POINT* origin);
  virtual void DoFloatControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin);
  virtual void DoFloatControlPaint(HDC dc, const RECT& rect, bool flag, const POINT* origin);
  // Paints the panel and its subtree into its own surface, then copies or blends that onto dc.
  virtual void DoLocalPaint(CMemDC* dc, const RECT& rect, const POINT* origin);
  // On makes the panel paint through a surface of its own, created like dc (or the paint
  // manager's DC); off deletes that surface.
  virtual void EnableLocalPaint(bool enable, HDC dc = nullptr);
  CMemDC* GetLocalPaintDC() const { return m_pLocalPaintDC; }
  void EnableLocalAlphaBlend(bool enable) { m_bLocalAlphaBlend = enable; }
  bool IsLocalOwnerDraw() const { return m_bLocalOwnerDraw; }
  void EnableLocalOwnerDraw(bool enable) { m_bLocalOwnerDraw = enable; }
  // The application's painters of the panel's own background on its surface.
  CEventManager& GetLocalOwnerDrawEvent() { return m_localOwnerDrawEvent; }
  virtual DWORD GetFixedItemAlignFlag() const { return m_dwFixedItemAlign; }
  virtual void SetFixedItemAlginFlag(DWORD flag) { m_dwFixedItemAlign = flag; }
  virtual void SetFixedItemAlgin(const wchar_t* align);
  virtual void SetFixedItemAlgin(DWORD align);
  virtual void SetFixedItemVAlgin(const wchar_t* align);
  virtual void SetFixedItemVAlgin(DWORD align);
  virtual bool IsChildMouseEnabled() const { return m_bChildMouse; }
  virtual void EnableChildMouse(bool enable) { m_bChildMouse = enable; }
  // Moves a control between the lists after its float flag changed.
  virtual bool FloatControl(CControlUI* control);
  virtual void SetFloatMargin(int left, int top, int right, int bottom);
  virtual void SetFloatMargin(const RECT& margin);
  using CControlUI::UpdateFloatControlRect;
  virtual bool UpdateFloatControlRect(int index);
  virtual bool IsButtonGroup() const { return m_bButtonGroup; }
  virtual void EnableButtonGroup(bool enable) { m_bButtonGroup = enable; }
  virtual bool AddToButtonGroup(CControlUI* control);
  virtual bool RemoveFromButtonGroup(CControlUI* control);
  virtual int GetIndexFromButtonGroup(CControlUI* control);
  virtual int GetCountFromButtonGroup() const { return m_aButtonGroup.GetSize(); }
  virtual CControlUI* GetControlFromButtonGroup(int index) const;
  virtual LPVOID GetCurSelControlFromButtonGroup();
  virtual bool IsTabStop() const { return m_bTabStop; }
  virtual void EnableTabStop(bool enable) {
    if (m_bTabStop && !enable) RemoveFromTabGroupPanel();
    m_bTabStop = enable;
  }
  virtual void SetResizeHandleWidth(int width) { m_nResizeHandleWidth = width < 0 ? -width : width; }
  virtual void SetResizeHandleHeight(int height) { m_nResizeHandleHeight = height < 0 ? -height : height; }
  virtual int GetResizeHandleWidth() const { return m_nResizeHandleWidth; }
  virtual int GetResizeHandleHeight() const { return m_nResizeHandleHeight; }
  // 0 outside the handle strips, else the handle under the point, 1 to 8 clockwise from top-left.
  int GetResizeHandle(POINT point);
  int GetActiveResizeHandle() const { return m_nActiveResizeHandle; }
  RECT GetResizingRect() const { return m_rcResizing; }
  bool OnPanelResizing(POINT point, SIZE& delta);
  RECT GetThumbRect(bool resizing, bool rightStrip);
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoPostPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPostPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  bool IsResizable() const { return m_nResizeHandleWidth != 0 || m_nResizeHandleHeight != 0; }
  virtual const wchar_t* GetControlText(const wchar_t* name);
  // The index of a visible, enabled list item among the layout children; -1 when none.
  virtual int FindSelectable(int start, bool forward, bool wrap);
  virtual int FindHotControl(int start, bool forward);
  using CControlUI::FindControlFromPoint;
  virtual CControlUI* FindControlFromPoint(const POINT& point);
  virtual CControlUI* FindSubControlFromPoint(const POINT& point, UINT flags);
  virtual CControlUI* FindSubControlFromPoint(const POINT& point);

  // ---- layout ----
  virtual void UpdateHorzLayoutRect();
  virtual void UpdateVertLayoutRect();
  virtual SIZE EstimateHorzLayoutSize(SIZE available);
  virtual SIZE EstimateVertLayoutSize(SIZE available);
  virtual SIZE CalcHorzFixedSize(SIZE available, bool width, bool height);
  virtual SIZE CalcVertFixedSize(SIZE available, bool width, bool height);
  virtual void UpdateFloatRect();

  // ---- flags read and written as they are ----
  bool IsChildIDHash() const { return m_bChildIDHash; }
  void EnableChildIDHash(bool enable);
  bool IsChildNameHash() const { return m_bChildNameHash; }
  void EnableChildNameHash(bool enable);
  bool IsEstimateChildWidth() const { return m_bEstimateChildWidth; }
  void EnableEstimateChildWidth(bool enable) { m_bEstimateChildWidth = enable; }
  bool IsEstimateChildHeight() const { return m_bEstimateChildHeight; }
  void EnableEstimateChildHeight(bool enable) { m_bEstimateChildHeight = enable; }
  void EnableEstimateChildSize(bool enable) { m_bEstimateChildWidth = m_bEstimateChildHeight = enable; }
  bool IsPostUpdate() const { return m_bPostUpdate; }
  void EnablePostUpdate(bool enable);
  bool IsBackStatus() const { return m_bBackStatus; }
  void EnableBackStatus(bool enable) { m_bBackStatus = enable; }
  const wchar_t* GetBackHotImage() const { return m_pstrBackHotImage; }
  void SetBackHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackHotImage, image); }
  const wchar_t* GetBackPushedImage() const { return m_pstrBackPushedImage; }
  void SetBackPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackPushedImage, image); }
  const wchar_t* GetBackFocusedImage() const { return m_pstrBackFocusedImage; }
  void SetBackFocusedImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackFocusedImage, image); }
  const wchar_t* GetBackDisabledImage() const { return m_pstrBackDisabledImage; }
  void SetBackDisabledImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackDisabledImage, image); }
  DWORD GetBackHotColor() const { return m_dwBackHotColor; }
  void SetBackHotColor(DWORD color) { m_dwBackHotColor = color; }
  DWORD GetBackPushedColor() const { return m_dwBackPushedColor; }
  void SetBackPushedColor(DWORD color) { m_dwBackPushedColor = color; }
  DWORD GetBackFocusedColor() const { return m_dwBackFocusedColor; }
  void SetBackFocusedColor(DWORD color) { m_dwBackFocusedColor = color; }
  const wchar_t* GetChildTemplateName() const { return m_pstrChildTemplate; }
  void SetChildTemplateName(const wchar_t* name);
  bool IsLoadChildTemplateByInit() const { return m_bLoadChildTemplateByInit; }
  void EnableLoadChildTemplateByInit(bool enable) { m_bLoadChildTemplateByInit = enable; }
  const wchar_t* GetIncludeFile() const { return m_pstrIncludeFile; }
  void SetIncludeFile(const wchar_t* file) { SetTextBuffer(&m_pstrIncludeFile, file); }
  bool IsLoadIncludeFileByInit() const { return m_bLoadIncludeFileByInit; }
  void EnableLoadIncludeFileByInit(bool enable) { m_bLoadIncludeFileByInit = enable; }
  bool IsLocalAlphaBlend() const { return m_bLocalAlphaBlend; }
  BYTE GetLocalBlendAlpha() const { return m_byLocalBlendAlpha; }
  void SetLocalBlendAlpha(BYTE alpha) { m_byLocalBlendAlpha = alpha; }
  bool IsLocalBlur() const { return m_bLocalBlur; }
  void EnableLocalBlur(bool enable) { m_bLocalBlur = enable; }
  POINT GetLocalBlurPos() const { return m_ptLocalBlurPos; }
  void SetLocalBlurPos(POINT pos) { m_ptLocalBlurPos = pos; }
  SIZE GetLocalBlurSize() const { return m_szLocalBlurSize; }
  void SetLocalBlurSize(SIZE size) { m_szLocalBlurSize = size; }
  SIZE GetLocalBlurRadius() const { return m_szLocalBlurRadius; }
  void SetLocalBlurRadius(SIZE radius) { m_szLocalBlurRadius = radius; }
  bool IsEnableLocalRound() const { return m_bLocalRound; }
  void EnableLocalRound(bool enable) { m_bLocalRound = enable; }
  UINT GetLocalRoundRadius() const { return m_uLocalRoundRadius; }
  void SetLocalRoundRadius(UINT radius) { m_uLocalRoundRadius = radius; }
  // A negative argument leaves its corner as it is.
  void SetLocalRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom);
  bool IsRoundCorner(int index) const { return m_bRoundCorner[index & 3]; }
  bool IsLocalEventOwner() const { return m_bLocalEventOwner; }

  // ---- tab groups ----
  bool IsTabGroup() const { return m_bTabGroup; }
  void EnableTabGroup(bool enable) { m_bTabGroup = enable; }
  bool AddToTabGroup(CControlUI* control);
  bool RemoveFromTabGroup(CControlUI* control);
  int GetTabGroupCount() const { return m_aTabGroup.GetSize(); }
  int GetIndexFromTabGroup(CControlUI* control) const;
  // A negative index gives the last member.
  CControlUI* GetControlFromTabGroup(int index) const;
  CControlUI* GetNextTabControl(CControlUI* focus, bool previous);

  bool IsAutoWidth() const { return m_bAutoWidth; }
  bool IsAutoHeight() const { return m_bAutoHeight; }

  // ---- scrolling ----
  // Each step ends in SetScrollPos with the other coordinate unchanged; the bars keep positions
  // inside their ranges.
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  virtual void PageLeft();
  virtual void PageRight();
  virtual void HomeLeft();
  virtual void EndRight();
  virtual void LineUp();
  virtual void LineDown();
  virtual void LineLeft();
  virtual void LineRight();
  virtual void LineScrollUp();
  virtual void LineScrollDown();
  virtual void LineScrollLeft();
  virtual void LineScrollRight();
  virtual bool IsScrollBarEnabled() const;
  virtual bool IsHorzScrollBarEnabled() const;
  virtual void EnableHorzScrollBar(bool enable);
  virtual void SetHorzScrollBarStyle(const wchar_t* style);
  virtual CScrollBarUI* GetHorzScrollBar() const;
  virtual bool IsVertScrollBarEnabled() const;
  virtual void EnableVertScrollBar(bool enable);
  virtual void SetVertScrollBarStyle(const wchar_t* style);
  virtual CScrollBarUI* GetVertScrollBar() const;
  virtual SIZE GetScrollPos() const;
  virtual void SetScrollPos(long cx, long cy);
  virtual void SetScrollPos(SIZE pos);
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollRange(long cx, long cy);
  virtual void SetScrollRange(SIZE range);
  // A pure computation that no library code calls; kept for callers of the library.
  virtual int CalScrollBarPos(int a, int b, int c);
  // Grows both needs when one bar coming into view takes room from the other axis; only for two
  // auto bars.
  virtual void UpdateScrollBarRange(SIZE& need, int horzBarHeight, int vertBarWidth);
  // Raises each bar's range to the need; ranges are never lowered here.
  virtual void UpdateScrollBarRange(SIZE need);
  // Refits the shown bars to the panel's rectangle without a layout pass.
  virtual void UpdateScrollRect();
  virtual void UpdateScrollBar(const RECT& rect, int contentWidth, int contentHeight);
  virtual void UpdateHorzScrollBar(const RECT& rect, int contentWidth);
  virtual void UpdateVertScrollBar(const RECT& rect, int contentHeight);
  // Set by the bars when their shown state changes; consumed by UpdateScrollBar.
  void SetScrollBarsMoved(bool moved) { m_bScrollBarsMoved = moved; }
  bool IsScrollBarsMoved() const { return m_bScrollBarsMoved; }
  // How far one page and one line move: the visible height (width) less margins and the other
  // bar, and the bar's line size or a text line.
  int GetPageHeight();
  int GetPageWidth();
  int GetVertLineSize() const;
  int GetHorzLineSize() const;

 protected:
  // The first tab-group member from index on that is enabled, and visible too when asked.
  CControlUI* FirstUsableTabMember(int from, bool visible) const;
  // Asks before changing the back status; a veto keeps the bits but the panel still repaints.
  void ChangeBackStatus(UINT add, UINT remove);
  void OnResizeMove(const tagUIEVENT& event);
  void OnResizeRelease();
  void InvalidateParentOrSelf();
  // Places the panel at rc at once: a float panel also remembers it as its float position.
  void ApplyResizedRect(const RECT& rc);
  // Creates a bar owned by this panel with its default style and the stored one.
  CScrollBarUI* CreateScrollBar(bool horizontal);
  void EnableScrollBar(bool horizontal, bool enable);
  // Runs the scrolling step of a key; false for a key that is not one, while a bar has a range.
  bool OnScrollKey(tagUIEVENT& event);
  bool OnScrollWheel(tagUIEVENT& event);
  // Draws a back-status image, else fills its colour; false when neither drew.
  bool PaintStatusPart(CMemDC* dc, const RECT& rect, wchar_t** image, DWORD color);
  // What a repaint for child may touch: the float client area for a float child, the client
  // area for a layout child, the whole panel for the panel itself.
  RECT UpdateBounds(CControlUI* child);
  // The thickness each bar takes from the panel while it shows; 0 for a missing or hidden bar.
  int ShownVertBarWidth() const;
  int ShownHorzBarHeight() const;
  // Gives the bars the ranges of a layout pass and takes the room of the shown ones off rc and
  // available; returns where the content starts, moved by the scroll positions.
  POINT ApplyScrollNeed(SIZE need, RECT& rc, SIZE& available);
  // Asks the child's creater to delete it, else deletes it.
  static void ReleaseChild(CControlUI* child);
  // The last step of adding a child: its visibility follows the panel's and it joins the layout
  // or float list, appended for index -1.
  bool InsertChild(CControlUI* control, int index);
  void SetChildIDHash(bool enable);
  void SetChildNameHash(bool enable);
  // Layout children first, then float children.
  template <typename Visit>
  void ForEachChild(Visit visit) const {
    for (int i = 0; i < m_items.GetSize(); ++i) visit(static_cast<CControlUI*>(m_items.GetAt(i)));
    for (int i = 0; i < m_aFloatItems.GetSize(); ++i) visit(static_cast<CControlUI*>(m_aFloatItems.GetAt(i)));
  }
  // The client rectangle with the thickness of the shown bars added back.
  RECT GetLayoutArea();
  // Sets a child's rectangle with its invalidation locked.
  void PlaceChild(CControlUI* child, const RECT& rect);
  // The plain panel: every child in one box.
  void UpdatePlainLayoutRect();
  // Lays the children out by the panel's kind; the plain panel's unless a subclass says more.
  virtual void LayoutChildren();
  // The linear layouts share one body; these give the axis.
  void UpdateLinearLayoutRect(bool vertical);
  SIZE EstimateLinearLayoutSize(SIZE available, bool vertical);
  SIZE CalcLinearFixedSize(SIZE available, bool width, bool height, bool vertical);
  // The panel itself, else its children in list order, matched by name or ID.
  CControlUI* FindByKey(const wchar_t* key, UINT flags, bool (CControlUI::*matches)(const wchar_t*) const,
                        CControlUI* (CControlUI::*search)(const wchar_t*, UINT));

  int m_nLastPaintIndex;
  int m_nChildPadding;
  bool m_bChildIDHash;
  bool m_bChildNameHash;
  bool m_bLocalEventOwner;
  bool m_bLocalNotify;
  bool m_bLocalBlur;
  bool m_bLocalRound;
  bool m_bBackStatus;
  bool m_bButtonGroup;
  bool m_bTabGroup;
  bool m_bTabStop;
  bool m_bPostUpdate;
  bool m_bAutoDestroy;
  bool m_bChildMouse;
  bool m_bEstimateChildWidth;
  bool m_bEstimateChildHeight;
  bool m_bLoadIncludeFileByInit;
  bool m_bLoadChildTemplateByInit;
  int m_nResizeHandleHeight;
  int m_nResizeHandleWidth;
  int m_nActiveResizeHandle = 0;
  RECT m_rcResizing = {};
  bool m_bRoundCorner[4];
  UINT m_uLocalRoundRadius;
  POINT m_ptLocalBlurPos;
  SIZE m_szLocalBlurSize;
  SIZE m_szLocalBlurRadius;
  bool m_bItemAverageWidth;
  bool m_bItemAverageHeight;
  wchar_t* m_pstrBackHotImage;
  wchar_t* m_pstrBackPushedImage;
  wchar_t* m_pstrBackFocusedImage;
  wchar_t* m_pstrBackDisabledImage;
  wchar_t* m_pstrChildTemplate;
  wchar_t* m_pstrIncludeFile;
  DWORD m_dwBackHotColor;
  DWORD m_dwBackPushedColor;
  DWORD m_dwBackFocusedColor;
  DWORD m_dwFixedItemAlign;
  BYTE m_byLocalBlendAlpha;
  bool m_bLocalAlphaBlend;
  CKivPtrArray m_aButtonGroup;
  bool m_bScrollBarsMoved;
  bool m_bHorzScrollBarRequested;
  bool m_bVertScrollBarRequested;
  bool m_bAutoWidth;
  bool m_bAutoHeight;
  CKivPtrArray m_aTabGroup;
  CKivPtrArray m_items;
  CKivPtrArray m_aFloatItems;
  wchar_t* m_pstrVertScrollBarStyle;
  wchar_t* m_pstrHorzScrollBarStyle;
  CScrollBarUI* m_pVerticalScrollBar;
  CScrollBarUI* m_pHorizontalScrollBar;
  CMemDC* m_pLocalPaintDC;
  bool m_bLocalOwnerDraw;
  CEventManager m_localOwnerDrawEvent;
};

}  // namespace KivLib
