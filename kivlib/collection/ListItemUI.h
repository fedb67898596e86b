// The entries of a list without child controls: the shared item base, the label entry and the
// entry with one text per column. Their look comes from the owner list's list look.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/core/KivArray.h"

namespace KivLib {

class IListItemUI {
 public:
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual CControlUI* GetOwner() const = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool selected) = 0;
  virtual void SetHotItem(bool hot) = 0;
  virtual void DrawItemText(CMemDC* dc, const RECT& item, bool alpha) = 0;
  virtual void DrawItemText(HDC dc, const RECT& item, bool alpha) = 0;

 protected:
  ~IListItemUI() {}
};

// The row's list-owner interface, null for a control that is no list.
IListOwnerUI* ListOwnerOf(CControlUI* owner);
// The selection mode a click asks for: toggle with Ctrl, range with Shift, both only when the
// list allows several rows.
unsigned int ClickSelectMode(IListOwnerUI* owner);
// An entry's hot change: through the list, and on its own bit while the list has not placed it.
void ChangeHotItem(CControlUI* item, IListOwnerUI* owner, int index, bool hot, bool ownBitWithoutIndex);
// Draws the first list-look image that applies; an image that cannot be drawn is forgotten.
// Returns true when one was drawn.
bool DrawListImage(CControlUI* item, HDC dc, wchar_t** image, const RECT& dest, const RECT& clip);

// The state of an entry that its background and text rules read.
struct tagLISTITEMSTATE {
  int index;
  bool hot;
  bool selected;
  bool enabled;
  bool AltRow(const tagUILISTINFO* info) const { return info->altBack && index % 2 == 1; }
};
// The background colour of the item rule, the later rule winning: alternate or item colour, hot,
// selected without a selected image, disabled.
DWORD ListItemBkColor(const tagUILISTINFO* info, const tagLISTITEMSTATE& state);
// The images of the item rule over the entry; the first one drawn ends it. ownImage is the
// entry's own background image; skipHotWhenSelected leaves the hot image out for a selected
// entry when the list has a selected image.
void DrawListItemImages(CControlUI* item, HDC dc, tagUILISTINFO* info, wchar_t** ownImage,
                        const tagLISTITEMSTATE& state, const RECT& dest, const RECT& clip,
                        bool skipHotWhenSelected);
// The item text colour, the later rule winning: item, hot, selected, disabled.
DWORD ListItemTextColor(const tagUILISTINFO* info, const tagLISTITEMSTATE& state);

// What every list entry keeps for its list: index, selection, owner, and the operations that only
// read them. Base is the control the entry is (a plain control or a panel of children).
template <class Base>
class CListEntryUI : public Base, public IListItemUI {
 public:
  CListEntryUI() { this->EnableEstimateHeight(false); }

  void SetVisible(bool visible = true) override {
    Base::SetVisible(visible);
    if (this->GetVisible() || !m_bSelected) return;
    m_bSelected = false;
    if (m_pListOwner) m_pListOwner->SelectItem(-1, false, UILISTSELECT_REPLACE);
  }
  bool UpdateParentPos(bool repaint = true) override {
    return m_pOwner ? m_pOwner->UpdateControlPos(repaint) : Base::UpdateControlPos(repaint);
  }
  bool Activate() override {
    if (!this->IsVisible() || !this->IsEnabled()) return false;
    this->Notify(UINOTIFY_ITEMACTIVATE, 0, 0);
    return true;
  }

  int GetIndex() const override { return m_nIndex; }
  void SetIndex(int index) override { m_nIndex = index; }
  CControlUI* GetOwner() const override { return m_pOwner; }
  void SetOwner(CControlUI* owner) override {
    m_pOwner = owner;
    m_pListOwner = ListOwnerOf(owner);
  }
  bool IsSelected() const override { return m_bSelected; }

  virtual bool IsItemHot() const { return this->IsStatus(UISTATE_HOT); }
  virtual void OnItemSelect() {
    if (m_pListOwner) m_pListOwner->SelectItem(m_nIndex, false, ClickSelectMode(m_pListOwner));
  }

  IListOwnerUI* GetListOwner() const { return m_pListOwner; }

 protected:
  tagLISTITEMSTATE State() const { return {m_nIndex, IsItemHot(), m_bSelected, this->IsEnabled()}; }

  int m_nIndex = -1;
  bool m_bSelected = false;
  CControlUI* m_pOwner = nullptr;
  IListOwnerUI* m_pListOwner = nullptr;
};

class CListItemUI : public CListEntryUI<CControlUI> {
 public:
  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  CKivFont* GetFont(const wchar_t* alias = nullptr) override;
  void DoEvent(tagUIEVENT& event) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  bool Select(bool selected) override;
  void SetHotItem(bool hot) override;

  virtual void DrawItemBk(CMemDC* dc, const RECT& item, const RECT& paint, bool alpha);
  virtual void DrawItemBk(HDC dc, const RECT& item, const RECT& paint, bool alpha);

 protected:
  // The list's item text rectangle and format, the colour, then the text drawn on either target.
  void DrawListText(CMemDC* dc, HDC hdc, const RECT& item, const RECT& clip, const wchar_t* text, bool alpha);
};

class CListLabelItemUI : public CListItemUI {
 public:
  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTLABELITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTLABELITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  SIZE EstimateSize(SIZE available) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DrawItemText(CMemDC* dc, const RECT& item, bool alpha) override;
  void DrawItemText(HDC dc, const RECT& item, bool alpha) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  virtual void DrawItemBack(CMemDC* dc, const RECT& item, const RECT& paint, bool alpha);
  virtual void DrawItemBack(HDC dc, const RECT& item, const RECT& paint, bool alpha);

 protected:
  // The single-line size of a text in the item font, or its word-wrapped height in width.
  SIZE MeasureText(const wchar_t* text, int wrapWidth) const;
  // The estimate's width and height from one text, before the item height fallback.
  SIZE EstimateFromText(SIZE size, const wchar_t* text, SIZE available);
};

class CListTextItemUI : public CListLabelItemUI {
 public:
  CListTextItemUI();
  ~CListTextItemUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTTEXTITEM; }
  UINT GetClassID() const override { return UICLASSID_LISTTEXTITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  SIZE EstimateSize(SIZE available) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DrawItemText(CMemDC* dc, const RECT& item, bool alpha) override;
  void DrawItemText(HDC dc, const RECT& item, bool alpha) override;
  using CControlUI::SetText;

  virtual const wchar_t* GetText(int column) const;
  virtual bool SetText(int column, const wchar_t* text);
  virtual void SetTextDelimiter(const wchar_t* delimiter) { SetTextBuffer(&m_pstrDelimiter, delimiter); }
  virtual void SetTextList(const wchar_t* text);
  using CControlUI::GetText;

  int GetTextCount() const { return m_aTexts.GetSize(); }

 protected:
  void RemoveAllTexts();
  void DrawColumnTexts(CMemDC* dc, HDC hdc, const RECT& item, bool alpha);

  wchar_t* m_pstrDelimiter;
  CKivPtrArray m_aTexts;
};

}  // namespace KivLib
