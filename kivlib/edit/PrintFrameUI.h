// A page-layout container: the frame shows pages of one size, each a header strip, a body and a
// footer strip, and pushes its page settings into every page. Nothing here prints; it only lays
// out controls, and filling the pages is left to the frame's owner.
#pragma once

#include "kivlib/control/LinearPanelUI.h"

namespace KivLib {

class CPrintPageUI;

class CPrintFrameUI : public CPanelUI {
 public:
  CPrintFrameUI();
  ~CPrintFrameUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  // The padding is the gap between pages, so it lives on the pages panel.
  int GetChildPadding() const override;
  void SetChildPadding(int padding) override;
  // Pages go into the pages panel with the frame as their owner; anything else (a background,
  // say) becomes an ordinary child of the frame beside the pages panel.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;

  // Null when the pages panel refuses the index; the new page is then destroyed.
  CPrintPageUI* AddBlankPage();
  CPrintPageUI* AddBlankPageAt(int index);
  // Removed pages are destroyed.
  bool RemovePage(CControlUI* control);
  bool RemovePageAt(int index);
  void RemovePageAll();

  // A negative width or height is stored as 0.
  void SetPageSize(SIZE size);
  SIZE GetPageSize() const { return m_szPage; }
  void SetPageHeaderVisible(bool visible);
  bool IsPageHeaderVisible() const { return m_bPageHeaderVisible; }
  void SetPageFooterVisible(bool visible);
  bool IsPageFooterVisible() const { return m_bPageFooterVisible; }
  void SetPageHeaderHeight(UINT height);
  UINT GetPageHeaderHeight() const { return m_uPageHeaderHeight; }
  void SetPageFooterHeight(UINT height);
  UINT GetPageFooterHeight() const { return m_uPageFooterHeight; }
  // Only the arrangement of the pages panel changes (UIDYNAPANEL_TYPE); no page is resized.
  void SetPageLayoutType(BYTE type);
  BYTE GetPageLayoutType() const { return m_byPageLayoutType; }

  // Stored for the owner that fills the pages; the frame and its pages never read them.
  void SetPageBodyTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrPageBodyTemplate, name); }
  const wchar_t* GetPageBodyTemplateName() const { return m_pstrPageBodyTemplate; }
  void SetPageHeaderTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrPageHeaderTemplate, name); }
  const wchar_t* GetPageHeaderTemplateName() const { return m_pstrPageHeaderTemplate; }
  void SetPageFooterTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrPageFooterTemplate, name); }
  const wchar_t* GetPageFooterTemplateName() const { return m_pstrPageFooterTemplate; }
  void SetPageTemplateFile(const wchar_t* file) { SetTextBuffer(&m_pstrPageTemplateFile, file); }
  const wchar_t* GetPageTemplateFile() const { return m_pstrPageTemplateFile; }

 protected:
  // Every page takes the page size, then the frame lays itself out again.
  void UpdatePageStatus();
  void UpdatePageHeaderStatus();
  void UpdatePageFooterStatus();

 private:
  // Calls visit with every page of the pages panel, laid-out and float ones alike.
  template <typename Visit>
  void ForEachPage(Visit visit);

  bool m_bPageHeaderVisible;
  bool m_bPageFooterVisible;
  UINT m_uPageHeaderHeight;
  UINT m_uPageFooterHeight;
  SIZE m_szPage;
  BYTE m_byPageLayoutType;
  wchar_t* m_pstrPageBodyTemplate;
  wchar_t* m_pstrPageHeaderTemplate;
  wchar_t* m_pstrPageFooterTemplate;
  wchar_t* m_pstrPageTemplateFile;
  // Owned through the child list like any child; the only child the frame makes itself.
  CDynamicPanelUI* m_pPagesPanel;
};

// One page: header, body and footer stacked in this order. The page follows the settings of the
// frame that owns it and ignores them while it has none.
class CPrintPageUI : public CVertiPanelUI {
 public:
  CPrintPageUI();

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // Any control that is not a print frame leaves the page without an owner.
  void SetOwner(CControlUI* owner) override;
  void DoInit() override;

  virtual void UpdatePageStatus();
  virtual void UpdateHeaderStatus();
  virtual void UpdateFooterStatus();

 private:
  CPanelUI* m_pBody;
  CPanelUI* m_pHeader;
  CPanelUI* m_pFooter;
  CPrintFrameUI* m_pOwnerFrame;
};

}  // namespace KivLib
