// The container control. Only the part that the control base calls is declared here: float
// children, the work and float client areas, scrolling and the tab groups. The children, layout,
// scrolling and painting of panels build on it.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

class CScrollBarUI;

class CPanelUI : public CControlUI {
 public:
  CPanelUI();
  ~CPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsSurportScroll(bool needRange) const override;

  // ---- float children ----
  // Files the control among the float children; false when it is not a child of this panel.
  virtual bool FloatControl(CControlUI* control);
  // The area in which children are laid out: the client rectangle less the scroll bars.
  virtual RECT GetWorkRect();
  // The area that limits dragged float children: the work area less the float margin.
  virtual RECT GetFloatClientRect();
  virtual void EnsureVisible(const RECT& rect);

  // ---- tab groups ----
  bool IsTabGroup() const { return m_bTabGroup; }
  void EnableTabGroup(bool enable) { m_bTabGroup = enable; }
  bool AddToTabGroup(CControlUI* control);
  bool RemoveFromTabGroup(CControlUI* control);
  int GetTabGroupCount() const { return m_aTabGroup.GetSize(); }
  CControlUI* GetNextTabControl(CControlUI* focus, bool previous);

  // ---- size following the content ----
  // Auto width forbids the horizontal bar and auto height the vertical one; switching either off
  // brings back the bar that was asked for.
  virtual void SetAutoWidth(bool on);
  virtual void SetAutoHeight(bool on);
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
  // Creates a bar owned by this panel with its default style and the stored one.
  CScrollBarUI* CreateScrollBar(bool horizontal);

  bool m_bTabGroup;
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
};

}  // namespace KivLib
