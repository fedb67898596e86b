// The tab containers' shared interface and the tab panel: a page container whose pages follow a
// panel of group buttons elsewhere in the window, matched by index, name or text.
#pragma once

#include "kivlib/collection/TabBaseUI.h"

namespace KivLib {

// "ITab": the tab panel and the tab view.
class ITabUI {
 public:
  virtual int GetItemCount() const = 0;
  virtual int GetCurSel() const = 0;
  virtual CControlUI* GetCurSelItem() const = 0;
  virtual bool SelectItem(int index) = 0;
  virtual bool SelectItemByName(const wchar_t* name) = 0;
  virtual bool SelectItemByText(const wchar_t* text) = 0;

 protected:
  ~ITabUI() = default;
};

// How a header button picks its page.
enum UITABBINDTYPE : unsigned long {
  UITABBIND_INDEX = 1,
  UITABBIND_NAME = 2,
  UITABBIND_TEXT = 3,
};

class CTabPanelUI : public CTabBaseUI, public ITabUI {
 public:
  CTabPanelUI();
  ~CTabPanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;

  // ---- ITabUI ----
  int GetItemCount() const override { return m_items.GetSize(); }
  int GetCurSel() const override { return CTabBaseUI::GetCurSel(); }
  CControlUI* GetCurSelItem() const override { return PageAt(GetCurSel()); }
  bool SelectItem(int index) override { return CTabBaseUI::SelectItem(index); }
  bool SelectItemByName(const wchar_t* name) override;
  bool SelectItemByText(const wchar_t* text) override;

  virtual bool OnHeaderSelectItem(CControlUI* button);

  void SetHeaderPanelName(const wchar_t* name);
  const wchar_t* GetHeaderPanelName() const { return m_pstrHeaderName; }
  // "index", "name" or "text", exactly; any other text binds by index.
  void SetHeaderBindType(const wchar_t* type);
  void SetHeaderBindType(unsigned long type) { m_uBindType = type; }
  unsigned long GetHeaderBindType() const { return m_uBindType; }
  CPanelUI* GetHeaderPanel() const { return m_pHeaderPanel; }
  bool BindHeaderPanel();

 protected:
  // The header button of the current page, by the bind type; null when none answers.
  CControlUI* FindCurrentHeaderButton() const;

  unsigned long m_uBindType;
  wchar_t* m_pstrHeaderName;
  CPanelUI* m_pHeaderPanel;
};

}  // namespace KivLib
