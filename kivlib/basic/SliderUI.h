// The slider: a progress bar with a thumb that the mouse drags, clicks and wheels. Every change
// the user makes is reported as UINOTIFY_VALUECHANGED, and the value is mirrored into a buddy
// label and a buddy control, both found by name at each use.
#pragma once

#include "kivlib/basic/ProgressUI.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  ~CSliderUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  bool IsSurportScroll(bool needRange) const override;
  void Enable(bool enable = true) override;
  void Invalidate() override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void SetCurValue(int value) override;

  void SetThumbSize(SIZE size) { m_szThumb = size; }
  SIZE GetThumbSize() const { return m_szThumb; }
  RECT GetThumbRect() const;
  void SetStepValue(int step) { m_nStep = step; }
  int GetStepValue() const { return m_nStep; }
  void SetBuddyControlName(const wchar_t* name) { m_strBuddyControl = name; }
  void SetBuddyLabelName(const wchar_t* name) { m_strBuddyLabel = name; }
  void SetBuddyControlParentName(const wchar_t* name) { m_strBuddyParent = name; }
  void SetBuddyControlAttributeName(const wchar_t* name) { m_strBuddyAttribute = name; }
  void SetBuddyValueFormat(const wchar_t* format) { m_strBuddyFormat = format; }
  void EnableBuddyControlUpdate(bool enable) { m_bBuddyUpdate = enable; }
  void EnableBuddyControlResize(bool enable) { m_bBuddyResize = enable; }

  // Thumb looks by state: normal, hot, pushed, focused, disabled.
  enum ThumbState { kThumbNormal, kThumbHot, kThumbPushed, kThumbFocused, kThumbDisabled, kThumbStates };
  void SetThumbImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[kThumbNormal], image); }
  void SetThumbHotImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[kThumbHot], image); }
  void SetThumbPushedImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[kThumbPushed], image); }
  void SetThumbFocusedImage(const wchar_t* image) { SetTextBuffer(&m_pstrThumbImage[kThumbFocused], image); }
  void SetThumbDisabledImage(const wchar_t* image) {
    SetTextBuffer(&m_pstrThumbImage[kThumbDisabled], image);
  }
  const wchar_t* GetThumbImage() const { return m_pstrThumbImage[kThumbNormal]; }
  const wchar_t* GetThumbHotImage() const { return m_pstrThumbImage[kThumbHot]; }
  const wchar_t* GetThumbPushedImage() const { return m_pstrThumbImage[kThumbPushed]; }
  const wchar_t* GetThumbFocusedImage() const { return m_pstrThumbImage[kThumbFocused]; }
  const wchar_t* GetThumbDisabledImage() const { return m_pstrThumbImage[kThumbDisabled]; }
  void SetThumbColor(DWORD color) { m_dwThumbColor[kThumbNormal] = color; }
  void SetThumbHotColor(DWORD color) { m_dwThumbColor[kThumbHot] = color; }
  void SetThumbPushedColor(DWORD color) { m_dwThumbColor[kThumbPushed] = color; }
  void SetThumbFocusedColor(DWORD color) { m_dwThumbColor[kThumbFocused] = color; }
  void SetThumbDisabledColor(DWORD color) { m_dwThumbColor[kThumbDisabled] = color; }
  DWORD GetThumbColor() const { return m_dwThumbColor[kThumbNormal]; }
  DWORD GetThumbHotColor() const { return m_dwThumbColor[kThumbHot]; }
  DWORD GetThumbPushedColor() const { return m_dwThumbColor[kThumbPushed]; }
  DWORD GetThumbFocusedColor() const { return m_dwThumbColor[kThumbFocused]; }
  DWORD GetThumbDisabledColor() const { return m_dwThumbColor[kThumbDisabled]; }

  CControlUI* GetBuddyLabelUI() const;
  CControlUI* GetBuddyControlUI() const;
  void UpdateBuddyLabelValue(bool repaint);
  void UpdateBuddyControlValue();

 protected:
  // The value at a mouse point along the bar.
  int ValueFromPoint(POINT point) const;
  // The value text a buddy gets: the buddy format when it is an integer format, else fallback.
  CKivString BuddyText(const wchar_t* fallback) const;
  // After a change made by the user: the notification, the buddies and the repaint.
  void ReportUserChange();
  void UpdateBuddies();

 private:
  int m_nStep;
  SIZE m_szThumb;
  bool m_bBuddyUpdate;
  bool m_bBuddyResize;
  CKivString m_strBuddyControl;
  CKivString m_strBuddyAttribute;
  CKivString m_strBuddyParent;
  CKivString m_strBuddyLabel;
  CKivString m_strBuddyFormat;
  wchar_t* m_pstrThumbImage[kThumbStates];
  DWORD m_dwThumbColor[kThumbStates];
};

}  // namespace KivLib
