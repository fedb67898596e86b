// The common base of the list-like containers: the one list look that styles every row, the item
// height and the selection and hot indices, and the interfaces through which rows, headers and
// menus talk to a list.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

class CKivFont;
class CListHeaderUI;

// Notifications of the list family.
enum UINOTIFY_LIST : unsigned int {
  UINOTIFY_ITEMACTIVATE = 300,
  UINOTIFY_ITEMCLICK = 301,
  // UINOTIFY_ITEMSELECT (302) lives in FamilyInterfaces.h, where the property grid hears it too.
  UINOTIFY_ITEMUNSELECT = 303,
  UINOTIFY_ITEMHOT = 304,
  UINOTIFY_ITEMDBLCLICK = 305,
};

// The modifier of SelectItem and SetSelItem.
enum UILISTSELECT : unsigned int {
  UILISTSELECT_REPLACE = 0,
  UILISTSELECT_TOGGLE = 1,
  UILISTSELECT_RANGE = 2,
};

// Bits of the item text style beside the alignment in its low two bits.
enum UILISTTEXTSTYLE : unsigned int {
  UILISTTEXT_ALIGNMASK = 0x3,
  UILISTTEXT_VCENTER = 0x4,
  UILISTTEXT_PATHELLIPSIS = 0x4000,
  UILISTTEXT_ENDELLIPSIS = 0x8000,
};

// One column: where it starts (window client x), how wide it is, and the heading that defines it.
struct tagUILISTCOLUMN {
  int left;
  int width;
  CControlUI* control;
};

// The list look, one per list; rows read it through IListOwnerUI::GetListInfo.
struct tagUILISTINFO {
  BOOL altBack;
  int fontIndex;
  int columnCount;
  int colSepWidth;
  int rowSepHeight;
  UINT textStyle;
  RECT textPadding;
  DWORD colSepColor;
  DWORD rowSepColor;
  DWORD gridLineColor;
  DWORD bkColor;
  DWORD altBkColor;
  DWORD hotBkColor;
  DWORD selBkColor;
  DWORD disabledBkColor;
  DWORD textColor;
  DWORD hotTextColor;
  DWORD selTextColor;
  DWORD disabledTextColor;
  CKivFont* font;
  wchar_t* fontName;
  wchar_t* bkImage;
  wchar_t* altBkImage;
  wchar_t* hotImage;
  wchar_t* hotBkImage;
  wchar_t* selImage;
  wchar_t* selBkImage;
  wchar_t* disabledBkImage;
  tagUILISTCOLUMN* columns;
};

// A colour whose alpha byte is zero draws nothing where the lines blend.
inline bool HasAlpha(DWORD color) { return color > 0x00FFFFFF; }

// A solid GDI pen line in the colour's red, green and blue.
void DrawSolidLine(HDC dc, POINT from, POINT to, int width, DWORD color);

// Frees the column table and makes a zeroed one of count records (none for 0); false for none.
bool ResetListColumns(tagUILISTINFO* info, int count);
// The column setters the list and the virtual list share: a configured count that stands while
// the header has no column items, and widths that go to the column table and the header item.
void SetListColumnCount(tagUILISTINFO* info, const CListHeaderUI* header, int count);
bool SetListColumnWidth(tagUILISTINFO* info, CListHeaderUI* header, int index, int width);
// Widths separated by ';' (an empty field keeps its column's); returns the number of fields read.
int SetListColumnWidths(tagUILISTINFO* info, CListHeaderUI* header, const wchar_t* widths);

// Makes a control by element name and hands it to add; a refused control goes back to its
// creater. The added control takes its class's default style. Null when nothing was added.
template <class AddFunction>
CControlUI* CreateAndAdd(CResourceManager* manager, const wchar_t* element, AddFunction add) {
  CControlUI* control = manager ? manager->CreateControlUI(element) : nullptr;
  if (!control) return nullptr;
  if (!add(control)) {
    IUICreater* creater = control->GetCreater();
    if (!creater || !creater->DeleteControlUI(control)) delete control;
    return nullptr;
  }
  control->SaveControlStyle(nullptr, nullptr);
  return control;
}

class IListCallbackUI {
 public:
  virtual const wchar_t* GetItemText(CControlUI* list, int row, int column) = 0;

 protected:
  ~IListCallbackUI() {}
};

class IListOwnerUI {
 public:
  virtual tagUILISTINFO* GetListInfo() = 0;
  virtual int GetItemCount() const = 0;
  virtual int GetItemHeight() const = 0;
  virtual int GetCurSel() const = 0;
  virtual int GetCurHot() const = 0;
  virtual bool AddItem(CControlUI* control) = 0;
  virtual bool AddItemAt(CControlUI* control, int index) = 0;
  virtual bool RemoveItem(CControlUI* control, bool destroy, bool update) = 0;
  virtual bool RemoveItemAt(int index, bool destroy, bool update) = 0;
  virtual void RemoveItemAll(bool destroy, bool update) = 0;
  virtual bool SetHotItem(int index) = 0;
  virtual bool SelectItem(int index, bool takeFocus, unsigned int modifier) = 0;
  virtual bool SetSelItem(int index, bool takeFocus, unsigned int modifier) = 0;
  virtual bool IsMultiSelectEnabled() const = 0;
  virtual void EnableMultiSelect(bool enable) = 0;

 protected:
  ~IListOwnerUI() {}
};

class IListUI : public IListOwnerUI {
 public:
  virtual CListHeaderUI* GetHeader() const = 0;
  virtual CPanelUI* GetListPanel() const = 0;
  virtual IListCallbackUI* GetTextCallback() const = 0;
  virtual void SetTextCallback(IListCallbackUI* callback) = 0;

 protected:
  ~IListUI() {}
};

// IViewUI, the item list of a view, lives in FamilyInterfaces.h.

class CListBaseUI : public CVertiPanelUI {
 public:
  CListBaseUI();
  ~CListBaseUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_LISTBASE; }
  UINT GetClassID() const override { return UICLASSID_LISTBASE; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override { return UIFLAG_TABSTOP; }
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  virtual bool IsListGridLineVisible() const { return m_bShowGridLine; }
  virtual void SetListGridLineVisible(bool visible) { m_bShowGridLine = visible; }
  virtual int GetColumnCount() const { return m_ListInfo.columnCount; }
  virtual int GetColumnWidth(unsigned int index) const;
  virtual void SetColSepWidth(unsigned int width) { m_ListInfo.colSepWidth = int(width); }
  virtual void SetColSepColor(DWORD color) { m_ListInfo.colSepColor = color; }
  virtual void SetRowSepHeight(unsigned int height) { m_ListInfo.rowSepHeight = int(height); }
  virtual void SetRowSepColor(DWORD color) { m_ListInfo.rowSepColor = color; }
  virtual void SetItemFont(const wchar_t* name);
  virtual void SetItemHeight(int height) { m_nItemHeight = height; }
  virtual void SetItemTextStyle(unsigned int style) { m_ListInfo.textStyle = style; }
  virtual void SetItemTextAlign(const wchar_t* words);
  virtual void EnableItemTextEndEllipsis(bool enable) { SetStyleBit(UILISTTEXT_ENDELLIPSIS, enable); }
  virtual void EnableItemTextPathEllipsis(bool enable) { SetStyleBit(UILISTTEXT_PATHELLIPSIS, enable); }
  virtual RECT GetItemTextPadding() const { return m_ListInfo.textPadding; }
  virtual void SetItemTextPadding(RECT padding) { m_ListInfo.textPadding = padding; }
  virtual DWORD GetItemTextColor() const { return m_ListInfo.textColor; }
  virtual void SetItemTextColor(DWORD color) { m_ListInfo.textColor = color; }
  virtual DWORD GetSelItemTextColor() const { return m_ListInfo.selTextColor; }
  virtual void SetSelItemTextColor(DWORD color) { m_ListInfo.selTextColor = color; }
  virtual DWORD GetHotItemTextColor() const { return m_ListInfo.hotTextColor; }
  virtual void SetHotItemTextColor(DWORD color) { m_ListInfo.hotTextColor = color; }
  virtual DWORD GetDisabledItemTextColor() const { return m_ListInfo.disabledTextColor; }
  virtual void SetDisabledItemTextColor(DWORD color) { m_ListInfo.disabledTextColor = color; }
  virtual bool IsItemAltBack() const { return m_ListInfo.altBack != FALSE; }
  virtual void EnableItemAltBack(bool enable) { m_ListInfo.altBack = enable; }
  virtual DWORD GetItemBkColor() const { return m_ListInfo.bkColor; }
  virtual void SetItemBkColor(DWORD color) { m_ListInfo.bkColor = color; }
  virtual DWORD GetItemAltBkColor() const { return m_ListInfo.altBkColor; }
  virtual void SetItemAltBkColor(DWORD color) { m_ListInfo.altBkColor = color; }
  virtual DWORD GetSelItemBkColor() const { return m_ListInfo.selBkColor; }
  virtual void SetSelItemBkColor(DWORD color) { m_ListInfo.selBkColor = color; }
  virtual DWORD GetHotItemBkColor() const { return m_ListInfo.hotBkColor; }
  virtual void SetHotItemBkColor(DWORD color) { m_ListInfo.hotBkColor = color; }
  virtual DWORD GetDisabledItemBkColor() const { return m_ListInfo.disabledBkColor; }
  virtual void SetDisabledItemBkColor(DWORD color) { m_ListInfo.disabledBkColor = color; }
  virtual const wchar_t* GetItemBkImage() const { return m_ListInfo.bkImage; }
  virtual void SetItemBkImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.bkImage, image); }
  virtual const wchar_t* GetItemAltBkImage() const { return m_ListInfo.altBkImage; }
  virtual void SetItemAltBkImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.altBkImage, image); }
  virtual const wchar_t* GetSelItemBkImage() const { return m_ListInfo.selBkImage; }
  virtual void SetSelItemBkImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.selBkImage, image); }
  virtual const wchar_t* GetHotItemBkImage() const { return m_ListInfo.hotBkImage; }
  virtual void SetHotItemBkImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.hotBkImage, image); }
  virtual const wchar_t* GetDisabledItemBkImage() const { return m_ListInfo.disabledBkImage; }
  virtual void SetDisabledItemBkImage(const wchar_t* image) {
    SetTextBuffer(&m_ListInfo.disabledBkImage, image);
  }
  virtual const wchar_t* GetSelItemImage() const { return m_ListInfo.selImage; }
  virtual void SetSelItemImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.selImage, image); }
  virtual const wchar_t* GetHotItemImage() const { return m_ListInfo.hotImage; }
  virtual void SetHotItemImage(const wchar_t* image) { SetTextBuffer(&m_ListInfo.hotImage, image); }
  virtual DWORD GetListGridLineColor() const { return m_ListInfo.gridLineColor; }
  virtual void SetListGridLineColor(DWORD color) { m_ListInfo.gridLineColor = color; }

  UINT GetItemTextStyle() const { return m_ListInfo.textStyle; }

 protected:
  void SetStyleBit(UINT bit, bool on) {
    m_ListInfo.textStyle = on ? (m_ListInfo.textStyle | bit) : (m_ListInfo.textStyle & ~bit);
  }

  int m_nCurSel;
  int m_nHotItem;
  int m_nItemHeight;
  bool m_bShowGridLine;
  bool m_bScrollHotItem;
  bool m_bScrollSelect;
  tagUILISTINFO m_ListInfo;
};

}  // namespace KivLib
