// The compound rows of the property grid: one value made of parts, each part edited in a sub-row
// beneath a header row. The general row names its parts with an item format and joins their
// values with ","; the colour row ("#AARRGGBB") and the rectangle row ("l,t,r,b") are fixed forms.
// Values flow down (value, parts, sub-rows) when set, and up (a sub-row's 612, its part, the
// joined value, the row's own 612) when the user edits.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/ValueItemUI.h"

namespace KivLib {

class CTextValueItemUI;

// One part of a compound value, in format order. The linked sub-row is found by name on the
// first change it reports and kept.
struct tagCOMBVALUEPART {
  CKivString name;
  CKivString value;
  CKivString defaultValue;
  CControlUI* subItem;
};

class CComboValueItemUI : public CVertiPanelUI, public IValueItemUI {
 public:
  CComboValueItemUI();
  ~CComboValueItemUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetOwner(CControlUI* owner) override;
  using CVertiPanelUI::SetRect;
  void SetRect(const RECT& rect) override;
  void EnableToolTip(bool enable) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void SetAutoHeight(bool on) override;
  // The padding is the gap between sub-rows.
  void SetChildPadding(int padding) override;
  // Value items become sub-rows; anything else is a child of the row itself.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- IValueItemUI ----
  const wchar_t* GetItemName() const override { return GetName(); }
  const wchar_t* GetItemText() const override;
  // The joined value the header shows.
  const wchar_t* GetItemValue() const override;
  const wchar_t* GetItemTip() const override;
  void SetItemName(const wchar_t* name) override { SetName(name); }
  void SetItemText(const wchar_t* text) override;
  void SetItemValue(const wchar_t* value) override;
  void SetItemTip(const wchar_t* tip) override;
  bool IsItemReadOnly() const override { return m_bReadOnly; }
  void SetItemReadOnly(bool readOnly) override;
  const wchar_t* GetItemDefaultValue() const override { return m_pstrDefaultValue; }
  void SetItemDefaultValue(const wchar_t* value) override;
  void SelectItem(bool select) override;
  void UpdateItemColWidth() override;
  void UpdateItemStatus() override;

  // ---- added virtual operations ----
  virtual int GetSubItemCount() const;
  // Case-sensitive on the sub-rows' item names.
  virtual IValueItemUI* GetSubItem(const wchar_t* name) const;
  virtual IValueItemUI* GetSubItem(int index) const;
  virtual const wchar_t* GetSubItemName(int index) const;
  virtual const wchar_t* GetSubItemText(const wchar_t* name) const;
  virtual const wchar_t* GetSubItemValue(const wchar_t* name) const;
  virtual const wchar_t* GetSubItemTip(const wchar_t* name) const;
  virtual void EnableValueMenu(bool on) { m_bValueMenu = on; }
  virtual void EnableSelectDialog(bool on);
  virtual void SetValueMenuFile(const wchar_t* file) { SetTextBuffer(&m_pstrValueMenuFile, file); }
  virtual void SetValueMenuName(const wchar_t* name) { SetTextBuffer(&m_pstrValueMenuName, name); }
  virtual bool SetSubItemText(const wchar_t* name, const wchar_t* text);
  virtual bool SetSubItemValue(const wchar_t* name, const wchar_t* value);
  virtual bool SetSubItemTip(const wchar_t* name, const wchar_t* tip);
  virtual const wchar_t* GetItemFormat() const { return m_pstrItemFormat; }
  virtual void SetItemFormat(const wchar_t* format);
  virtual bool OnLabelColEvent(void* event);
  virtual bool OnLabelColHandleMove(void* notify);
  // true pushes the parts down into the sub-rows, false joins the parts into the shown value.
  virtual void UpdateCombValue(bool toSubItems);
  virtual bool ParseCombValue(const wchar_t* text, bool asDefault);
  virtual bool ParseItemFormat();

  void ExpandValue(bool expand);
  bool IsValueExpanded() const { return m_pSubItemPanel->GetVisible(); }
  // Empties every part's value, or deletes every part.
  void ClearAllValues();
  void RemoveAllValues();
  void SetSelButtonWidth(int width) { m_nSelButtonWidth = width; }
  void SetSelButtonText(const wchar_t* text) { SetTextBuffer(&m_pstrSelButtonText, text); }
  void SetSelButtonStyle(const wchar_t* style) { SetTextBuffer(&m_pstrSelButtonStyle, style); }
  const wchar_t* GetValueMenuFile() const { return m_pstrValueMenuFile; }
  const wchar_t* GetValueMenuName() const { return m_pstrValueMenuName; }
  bool IsItemSelected() const { return m_bSelected; }
  int GetPartCount() const { return m_aParts.GetSize(); }
  const tagCOMBVALUEPART* GetPart(int index) const;
  CValueItemViewUI* GetOwnerView() const { return m_pOwnerView; }
  CControlUI* GetExpandButton() const { return m_pButton; }
  CLabelUI* GetLabel() const { return m_pLabel; }
  CEditBoxUI* GetDisplayBox() const { return m_pDisplayBox; }
  CHorizPanelUI* GetLabelCol() const { return m_pLabelCol; }
  CHorizPanelUI* GetValueCol() const { return m_pValueCol; }
  CVertiPanelUI* GetSubItemPanel() const { return m_pSubItemPanel; }
  IValueItemUI* GetCurSubItem() const { return m_pCurSubItem; }

 protected:
  // Splits text at every run of separator characters, skipping empty pieces.
  void SplitValue(const wchar_t* text, CKivPtrArray& pieces) const;
  void FitLabelCol(int rowWidth);
  // Shows a value in the header and invalidates the row; 612 when it differs from the shown one.
  bool ShowJoinedValue(const wchar_t* value);
  tagCOMBVALUEPART* Part(int index) const { return static_cast<tagCOMBVALUEPART*>(m_aParts.GetAt(index)); }
  // The sub-row at index as a control, or null.
  CControlUI* SubItemAt(int index) const { return m_pSubItemPanel->GetControlAt(index, false); }

  bool m_bSelected;
  bool m_bReadOnly;
  bool m_bSelectDialog;
  bool m_bValueMenu;
  int m_nSelButtonWidth;
  wchar_t* m_pstrValueMenuFile;
  wchar_t* m_pstrValueMenuName;
  wchar_t* m_pstrItemFormat;
  wchar_t* m_pstrSeparator;
  wchar_t* m_pstrDefaultValue;
  wchar_t* m_pstrSelButtonText;
  wchar_t* m_pstrSelButtonStyle;
  CKivPtrArray m_aParts;
  CHorizPanelUI* m_pHeader;
  CHorizPanelUI* m_pLabelCol;
  CControlUI* m_pButton;
  CLabelUI* m_pLabel;
  CHorizPanelUI* m_pValueCol;
  CEditBoxUI* m_pDisplayBox;
  CControlUI* m_pSelButton;
  CVertiPanelUI* m_pSubItemPanel;
  CPanelUI* m_pContainer;
  IValueItemUI* m_pCurSubItem;
  CValueItemViewUI* m_pOwnerView;
};

// "#AARRGGBB" edited as four channel rows, each with its decimal and two-digit hexadecimal form.
class CColorValueItemUI : public CComboValueItemUI {
 public:
  CColorValueItemUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void SetItemValue(const wchar_t* value) override;
  void UpdateCombValue(bool toSubItems) override;
  bool ParseCombValue(const wchar_t*, bool) override { return true; }
  bool ParseItemFormat() override { return true; }

 private:
  CTextValueItemUI* m_pChannels[4];
};

// "left,top,right,bottom" edited as four coordinate rows followed by width and height rows.
class CRectValueItemUI : public CComboValueItemUI {
 public:
  CRectValueItemUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void SetItemValue(const wchar_t* value) override;
  void UpdateCombValue(bool toSubItems) override;
  bool ParseCombValue(const wchar_t*, bool) override { return true; }
  bool ParseItemFormat() override { return true; }

  // ---- added virtual operations: the rule each edited sub-row runs ----
  virtual bool OnLeftPosChanged();
  virtual bool OnTopPosChanged();
  virtual bool OnRightPosChanged();
  virtual bool OnBottomPosChanged();
  virtual bool OnWidthChanged();
  virtual bool OnHeightChanged();

 private:
  enum Side { kLeft, kTop, kRight, kBottom, kWidth, kHeight, kSideCount };
  // A side's number; 0 for a null or empty value.
  int SideValue(Side side) const;
  void SetSide(Side side, int value);
  // The near edge moved: the span follows, or with the near edge at 0 the span takes the far edge.
  bool OnNearEdgeChanged(Side nearSide, Side farSide, Side span);
  bool OnFarEdgeChanged(Side nearSide, Side farSide, Side span);
  bool OnSpanChanged(Side nearSide, Side farSide, Side span);

  CTextValueItemUI* m_pSides[kSideCount];
};

}  // namespace KivLib
