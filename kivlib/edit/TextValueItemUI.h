// The text row of the property grid: edits its value in an edit box, optionally number-only with a
// range, optionally with a hexadecimal box beside it, and optionally with a select button that
// asks the application for a dialog (806). A committed change is announced with 612.
#pragma once

#include "kivlib/edit/ValueItemUI.h"

namespace KivLib {

// Whether a hexadecimal format is safe to hand one unsigned number: exactly one conversion, of d,
// i, u, x or X, with optional flags and a width and precision of at most two digits each, no '*'
// and no length modifier; "%%" may stand anywhere. The format may come from a layout file, so
// anything else ("%s", "%n", two conversions) would read or write through a bad argument.
bool IsSafeHexValueFormat(const wchar_t* format);

class CTextValueItemUI : public CValueItemUI {
 public:
  CTextValueItemUI();
  ~CTextValueItemUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool OnValueItemFocus() override;
  void SetItemValue(const wchar_t* value) override;
  void SetItemReadOnly(bool readOnly) override;

  // ---- added virtual operations ----
  // Takes the value box's text as the value; true when it differs from the stored one.
  virtual bool OnEditValueChanged();
  virtual void SetItemHexValue(const wchar_t* text);

  int GetMinValue() const { return m_nMinValue; }
  void SetMinValue(int value);
  int GetMaxValue() const { return m_nMaxValue; }
  void SetMaxValue(int value);
  void SetSelButtonWidth(int width) { m_nSelButtonWidth = width; }
  int GetValueMaxLength() const { return m_nValueMaxLength; }
  void SetValueMaxLength(int length);
  int GetHexValueMaxLength() const { return m_nHexValueMaxLength; }
  void SetHexValueMaxLength(int length) { m_nHexValueMaxLength = length; }
  bool IsCheckMinValue() const { return m_bCheckMinValue; }
  bool IsCheckMaxValue() const { return m_bCheckMaxValue; }
  bool IsHexValueEnabled() const { return m_bHexValue; }
  const wchar_t* GetItemHexValueFormat() const { return m_pstrHexValueFormat; }
  void SetItemHexValueFormat(const wchar_t* format);
  void SetSelButtonText(const wchar_t* text) { SetTextBuffer(&m_pstrSelButtonText, text); }
  void SetSelButtonStyle(const wchar_t* style) { SetTextBuffer(&m_pstrSelButtonStyle, style); }
  bool IsNumOnly() const { return m_pValueBox->IsNumOnly(); }
  void SetNumOnly(bool on) { m_pValueBox->SetNumOnly(on); }
  bool IsHexNum() const { return m_pValueBox->IsHexOnly(); }
  void SetHexNum(bool on) { m_pValueBox->SetHexOnly(on); }
  void EnableHexValue(bool on);
  void EnableSelectDialog(bool on);

  // The edit boxes' veto hooks (the candidate text comes as the argument); false refuses the edit
  // and selects the box's text.
  bool OnCheckValue(void* text);
  bool OnCheckHexValue(void* text);
  bool OnCheckMinValue(const wchar_t* text) const;
  bool OnCheckMaxValue(const wchar_t* text) const;
  bool OnCheckMinHexValue(const wchar_t* text) const;
  bool OnCheckMaxHexValue(const wchar_t* text) const;

  CEditBoxUI* GetValueBox() const { return m_pValueBox; }
  CEditBoxUI* GetHexBox() const { return m_pHexBox; }
  CLabelUI* GetHexLabel() const { return m_pHexLabel; }

 private:
  bool IsEditorOpen() const { return m_pValueBox->GetVisible(); }
  // Closes the editor after the focus left both boxes; commits a changed value.
  void CloseEditor();

  int m_nMinValue;
  int m_nMaxValue;
  int m_nSelButtonWidth;
  int m_nValueMaxLength;
  int m_nHexValueMaxLength;
  bool m_bHexValue;
  bool m_bSelectDialog;
  bool m_bCheckMinValue;
  bool m_bCheckMaxValue;
  wchar_t* m_pstrHexValueFormat;
  wchar_t* m_pstrSelButtonText;
  wchar_t* m_pstrSelButtonStyle;
  CLabelUI* m_pHexLabel;
  CEditBoxUI* m_pValueBox;
  CEditBoxUI* m_pHexBox;
};

}  // namespace KivLib
