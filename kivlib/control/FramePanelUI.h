// Frame panels host a layout of their own: a frame file (root "KivFrame") or a text whose
// resources go into a resource manager local to the panel, which can fall back on the window's.
// A trace panel is a frame panel that keeps its content inside the border it draws.
#pragma once

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

// Notifications a frame panel raises around loading its frame file.
constexpr UINT UINOTIFY_FRAMEFILE_LOADING = 62;
constexpr UINT UINOTIFY_FRAMEFILE_LOADED = 63;

// How many panels above one another may each have been filled from a file of their own.
constexpr int kMaxNestedPanelLoads = 16;

// Whether loading file into panel would load a document that one of the panel's ancestors was
// filled from (its frame file or its include file loaded by init), or would nest such loads too
// deep: a frame file holding a frame panel of the same file would otherwise load without end.
bool IsPanelLoadRecursive(const CPanelUI* panel, const wchar_t* file);

class CFramePanelUI : public CPanelUI {
 public:
  CFramePanelUI();
  ~CFramePanelUI() override;

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) override;
  void SetChildManager() override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool destroy) override;
  bool RemoveAt(int index, bool destroy, bool isFloat = false) override;
  void RemoveAll(bool destroy) override;
  bool LoadChildFromBuffer(const wchar_t* text, int length) override;
  void DoInit() override;
  void SetRect(const RECT& rect) override;
  using CPanelUI::SetRect;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  // ---- virtual table additions ----
  virtual bool LoadFromSourceFile(bool init);
  virtual void EnableLocalPaint(bool enable);

  CResourceManager* GetLocalResourceManager() { return &m_LocalResourceManager; }
  void EnableParentResource(bool enable) { m_LocalResourceManager.EnableParentResource(enable); }
  bool IsParentResourceEnabled() const { return m_LocalResourceManager.IsParentResourceEnabled(); }
  const wchar_t* GetSourceFile() const { return m_pstrSourceFile; }
  void SetSourceFile(const wchar_t* file) { SetTextBuffer(&m_pstrSourceFile, file); }
  bool IsLoadSourceFileByInit() const { return m_bLoadSrcFileByInit; }
  void EnableLoadSourceFileByInit(bool enable) { m_bLoadSrcFileByInit = enable; }

  void RemoveLocalResources() { m_LocalResourceManager.ReleaseResources(); }
  void RemoveLocalFontResource() { m_LocalResourceManager.RemoveAllFonts(); }
  void RemoveLocalMenuResource() { m_LocalResourceManager.RemoveAllMenuTemplate(); }
  void RemoveLocalImageResource() { m_LocalResourceManager.RemoveAllImages(); }
  void RemoveLocalStyleResource() { m_LocalResourceManager.RemoveAllStyleTable(); }
  void RemoveLocalParamResource() { m_LocalResourceManager.RemoveAllCustomParam(); }
  void RemoveLocalTemplateResource() { m_LocalResourceManager.RemoveAllTemplates(); }

 protected:
  // SetChildManager and Init of every child once content has been loaded.
  void InitLoadedChildren();

  bool m_bLoadSrcFileByInit;
  wchar_t* m_pstrSourceFile;
  CResourceManager m_LocalResourceManager;
};

class CTracePanelUI : public CFramePanelUI {
 public:
  CTracePanelUI();

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // The stored margin, without the zoom the base applies.
  RECT GetMargin() const override;
  void SetBorderType(BYTE type) override;
  void SetBorderSize(int left, int top, int right, int bottom) override;
  void SetBorderSize(RECT size) override;
  void SetBorderSize(const wchar_t* text) override;
  void SetBorderSize(int size) override;
  void DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CControlUI::DoPaintBorder;

 protected:
  // The margin follows the border: none for type 1, the sizes for type 3, half of them for 0 and 2.
  void UpdatePanelMargin();
};

}  // namespace KivLib
