// The tab view: a panel that builds its own header strip (CTabHeaderUI) over, under or beside an
// inner page container, keeps one header item per page, and lays the two out by the header's
// position. Controls added to it are pages, except a tab header, which replaces the present one.
#pragma once

#include "kivlib/collection/ListBaseUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/control/LinearPanelUI.h"

namespace KivLib {

class CFramePanelUI;
class CTabHeaderUI;

class CTabViewUI : public CDynamicPanelUI, public ITabUI, public IViewUI {
 public:
  CTabViewUI();

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;

  // ---- the child list: pages go to the page container ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // ---- ITabUI and IViewUI ----
  int GetItemCount() const override;
  int GetCurSel() const override;
  CControlUI* GetCurSelItem() const override;
  // False, with nothing changed or sent, for an index that is no page.
  bool SelectItem(int index) override;
  bool SelectItemByName(const wchar_t* name) override;
  bool SelectItemByText(const wchar_t* text) override;
  CControlUI* GetItemAt(int index) const override;
  bool AddItem(CControlUI* control) override { return Add(control); }
  bool AddItemAt(CControlUI* control, int index) override { return AddAt(control, index); }
  int GetItemIndex(CControlUI* control) const override;
  // Moves the page and its header item together.
  bool SetItemIndex(CControlUI* control, int index) override;
  bool RemoveItem(CControlUI* control, bool destroy, bool update) override;
  // The page first; its header item only once the page is gone.
  bool RemoveItemAt(int index, bool destroy, bool update) override;
  void RemoveItemAll(bool destroy, bool update) override;

  // ---- added virtual operation ----
  // A frame panel page loaded from source, with text as its page and header text; null when the
  // page cannot be added or loaded.
  virtual CFramePanelUI* AddItemFromFrameSource(const wchar_t* text, const wchar_t* source);

  bool SelectItem(CControlUI* page);
  // Changes the page without the header and without a notification of the view's own.
  bool SelectTabItem(int index);
  unsigned char GetTabAniType() const;
  void SetTabAniType(unsigned char type);
  void SetTabAniType(const wchar_t* type);
  bool InitViewLayout();
  bool InitHeaderItem();
  // Arranges the view and orders header and pages by the header's position; false without a
  // header.
  bool UpdateViewLayout();

  CTabHeaderUI* GetHeader() const { return m_pHeader; }
  CTabBaseUI* GetBody() const { return m_pBody; }

 protected:
  // The text a page's header item shows: its text, else its name.
  static const wchar_t* HeaderTextOf(CControlUI* page);

  CTabHeaderUI* m_pHeader;
  CTabBaseUI* m_pBody;
};

}  // namespace KivLib
