// The radio button: a group button that carries a value. The group's selected value can be read,
// a member selected by value, and the value shown in (and read back from) a buddy edit box.
#pragma once

#include "kivlib/basic/GroupButtonUI.h"

namespace KivLib {

class CRadioUI : public CGroupButtonUI {
 public:
  CRadioUI();
  ~CRadioUI() override;

  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintStatus(HDC dc, const RECT& rect, bool alpha) override;
  void PaintText(CMemDC* dc, const RECT& rect, bool alpha) override;
  void PaintText(HDC dc, const RECT& rect, bool alpha) override;
  bool UpdateBuddyControlAttributeValue() override;

  CControlUI* GetBuddyValueEidtControl() const;
  // The edit box's text when the edit box is found, else the radio value.
  const wchar_t* GetRaidoValue() const;
  void SetRadioValue(const wchar_t* value);
  const wchar_t* GetCurSelValue() const;
  bool SetSelectWithValue(const wchar_t* value);
  const wchar_t* GetBuddyValueEditName() const { return m_pstrEditName; }
  void SetBuddyValueEditName(const wchar_t* name) { SetTextBuffer(&m_pstrEditName, name); }
  const wchar_t* GetBuddyValueEditParentName() const { return m_pstrEditParent; }
  void SetBuddyValueEditParentName(const wchar_t* name) { SetTextBuffer(&m_pstrEditParent, name); }

 private:
  // Shows the radio value in the edit box when the edit box is found.
  CControlUI* ShowValueInEditBox();
  void PaintRadioText(CMemDC* dc, HDC hdc, const RECT& rect, bool alpha, const wchar_t* text);

  wchar_t* m_pstrValue;
  wchar_t* m_pstrEditName;
  wchar_t* m_pstrEditParent;
};

}  // namespace KivLib
