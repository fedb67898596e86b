// The page container: a panel that shows one of its layout children at a time, changing pages at
// once or, with "anishow", by a slide past the control or a two-half 3-D turn, stepped on timer 2.
// A change asked for through SelectItem is reported as UINOTIFY_TABSELECTCHANGED once the new page
// shows; the SetSelectItem forms change silently.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CMemDC;

// wParam the page now current, lParam the one before it (-1 for none). The group buttons raise the
// same code when their selection changes.
constexpr UINT UINOTIFY_TABSELECTCHANGED = 611;

// The control timer the page animation steps on.
constexpr UINT UITIMERID_TABANIMATION = 2;

enum UITABANITYPE : unsigned char {
  UITABANI_NONE = 0,
  UITABANI_SLIDE = 1,
  UITABANI_ROTATION = 2,
};

// Where a running animation is: a slide and the second half of a turn are both the show half.
enum UITABANIPHASE : unsigned char {
  UITABANIPHASE_IDLE = 0,
  UITABANIPHASE_HIDE = 1,
  UITABANIPHASE_SHOW = 2,
};

class CTabBaseUI : public CPanelUI {
 public:
  CTabBaseUI();
  ~CTabBaseUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetVisible(bool visible = true) override;
  void SetInternalVisible(bool visible = true) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CPanelUI::DoPaint;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  bool RemoveAt(int index, bool destroy, bool isFloat = false) override;
  void RemoveAll(bool destroy) override;

  // ---- selection ----
  // The target of a requested animation from the request on, else the page shown.
  virtual int GetCurSel() const;
  virtual bool SelectItem(int index);
  virtual bool SetSelectItem(int index);
  virtual const wchar_t* GetCurSelName() const;
  virtual bool SelectItemByName(const wchar_t* name);
  virtual bool SetSelectItemByName(const wchar_t* name);
  virtual const wchar_t* GetCurSelText() const;
  virtual bool SelectItemByText(const wchar_t* text);
  virtual bool SetSelectItemByText(const wchar_t* text);

  // ---- the animation steps ----
  virtual bool DoAniPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual bool DoAniPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual bool DoAniTabItem();
  virtual bool DoAniSlideShowTabItem();
  virtual bool DoAniRotationShowTabItem();
  virtual bool DoAniRotationHideTabItem();
  virtual bool DoPrepareAniPaint();
  virtual bool DoPrepareRotationAniPaint();
  virtual bool DoPrepareSlideAniPaint();
  virtual bool DoFinalAnimate();
  virtual bool DoFinalRotationAnimate();
  virtual bool DoFinalSlideAnimate();

  // The index of the first page whose name (ignoring case) or text (exactly) matches; -1 for none.
  int GetItemByName(const wchar_t* name) const;
  int GetItemByText(const wchar_t* text) const;

  void SetAniShow(bool show) { m_bAniShow = show; }
  bool IsCanAniShow() const { return m_bAniShow; }
  void SetAniCache(bool cache) { m_bAniCached = cache; }
  bool IsAniCache() const { return m_bAniCached; }
  void SetAniTime(unsigned time) { m_uAniTime = time; }
  unsigned GetAniTime() const { return m_uAniTime; }
  void SetAniStep(unsigned step) { m_uAniStep = step; }
  unsigned GetAniStep() const { return m_uAniStep; }
  unsigned GetAniCurStep() const { return m_uAniCurStep; }
  bool IsAniPaint() const { return m_bAnimating; }
  unsigned char GetTabAniType() const { return m_byAniType; }
  void SetTabAniType(unsigned char type) { m_byAniType = type; }
  // "slide" or "rotation", exactly; any other text turns the animation off.
  void SetTabAniType(const wchar_t* type);

  bool StartAnimate();
  bool OnAniPaintTimer();
  void DoSlideAniPaint(CMemDC* dc, const RECT& rc);
  void DoSlideAniPaint(HDC dc, const RECT& rc);
  void DoRotationAniPaint(CMemDC* dc, const RECT& rc);
  void DoRotationAniPaint(HDC dc, const RECT& rc);

 protected:
  CControlUI* PageAt(int index) const;
  // Visible, and as internally visible as the tab.
  void ShowPage(CControlUI* page);
  // The immediate change: every other page hidden, the chosen one shown and focused.
  void ChangePageAtOnce(int index);
  // Stops an armed or running animation without finishing it, so that no step meets a page that
  // is gone.
  void CancelAnimation();
  // A step count of 0 would divide the period and the slide width by zero; it counts as one.
  unsigned StepCount() const { return m_uAniStep ? m_uAniStep : 1; }
  // The cache sized cx by cy and cleared; a kept one of another size is made again.
  bool PrepareCache(UINT cx, UINT cy);
  // Paints the visible page and the float children into the cache at dest.
  void PaintPageInto(const RECT& dest, POINT origin);
  void ReleaseCache();
  bool NotifySelectChanged();

  unsigned char m_byAniType;
  unsigned char m_byAniPhase;
  int m_nCurSel;
  int m_nPendingSel;
  int m_nPrevSel;
  bool m_bAniShow;
  bool m_bAniCached;
  bool m_bAniStarted;
  bool m_bAnimating;
  bool m_bFramePending;
  unsigned m_uAniStep;
  unsigned m_uAniTime;
  unsigned m_uAniCurStep;
  CMemDC* m_pAniCache;
};

}  // namespace KivLib
