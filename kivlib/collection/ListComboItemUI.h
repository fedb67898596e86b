// The list entries that hold child controls: the combo item (every popup menu item is one), whose
// bound label takes the list's text colours, and the row item, whose children fill the list's
// columns.
#pragma once

#include "kivlib/collection/ListItemUI.h"

namespace KivLib {

// What the combo and row items share: the list-entry state, column sizing, input and the
// children's notifications. The two items differ in their painting and in a few input rules.
class CListPanelItem : public CListEntryUI<CHorizPanelUI> {
 public:
  CListPanelItem();

  LPVOID GetInterface(const wchar_t* name) override;
  SIZE EstimateSize(SIZE available) override;
  DWORD GetTextPaintColor() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;

  bool Select(bool selected) override;
  void SetHotItem(bool hot) override;

  virtual void DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool alpha) = 0;
  virtual void DrawItemBack(HDC dc, const RECT& item, const RECT& paint, bool alpha);
  virtual void DrawItemStatus(CMemDC* dc, const RECT& item, bool alpha);

 protected:
  void LayoutChildren() override;
  // The entry less its margin and the shown bars: where the children paint.
  RECT ChildArea(const POINT* origin) const;
  // The children inside the entry; the combo item colours its bound label around them.
  virtual void PaintChildren(CMemDC* dc, const RECT& clip, bool flag, const POINT* origin);
  // The visible float children meeting rect, from index first up to (not including) end.
  void PaintFloatRange(CMemDC* dc, const RECT& rect, int first, int end);
  // The row item selects on a press while disabled too; the combo item does not.
  virtual bool SelectsWhileDisabled() const { return false; }
  // The code of a child's notification after which the entry selects itself.
  virtual UINT ChildSelectCode() const = 0;
};

class CListComboItemUI : public CListPanelItem {
 public:
  CListComboItemUI();
  ~CListComboItemUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTCOMBOITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTCOMBOITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  void Invalidate() override;
  void DoEvent(tagUIEVENT& event) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) override;
  using CPanelUI::DoLayoutControlPaint;
  void DrawItemText(CMemDC* dc, const RECT& item, bool alpha) override;
  void DrawItemText(HDC dc, const RECT& item, bool alpha) override;
  using CListPanelItem::DrawItemBack;
  void DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool alpha) override;

  virtual const wchar_t* GetItemText();
  virtual const wchar_t* GetBindTextControlName() const { return m_pstrBindTextName; }
  virtual void SetBindTextControlName(const wchar_t* name);

  // The child named by the bound name that is a label; kept until the name changes.
  CControlUI* GetItemBindTextControl();

 protected:
  void PaintChildren(CMemDC* dc, const RECT& clip, bool flag, const POINT* origin) override;
  UINT ChildSelectCode() const override { return UINOTIFY_SETFOCUS; }

  wchar_t* m_pstrBindTextName;
  // A label (a control answering "Label"); the control base gives its text colour.
  CControlUI* m_pBindTextLabel;
};

class CListRowItemUI : public CListPanelItem {
 public:
  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTROWITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTROWITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CListPanelItem::DoPaint;
  void DrawItemText(CMemDC*, const RECT&, bool) override {}
  void DrawItemText(HDC, const RECT&, bool) override {}
  using CListPanelItem::DrawItemBack;
  void DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool alpha) override;

  virtual CControlUI* AddCol(const wchar_t* element);
  virtual CControlUI* AddColAt(const wchar_t* element, int index);
  virtual int GetColCount() const { return GetLayoutItemCount() + GetFloatControlCount(); }
  virtual CControlUI* GetColAt(int index) const;

 protected:
  bool SelectsWhileDisabled() const override { return true; }
  UINT ChildSelectCode() const override { return UINOTIFY_MOUSEDOWN; }
};

}  // namespace KivLib
