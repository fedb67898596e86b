// The file and folder picker: an edit box showing a path and a browse button that opens the open,
// save or folder dialog. A chosen path goes into the box and is announced (800 before the dialog,
// 802 after a new path); it can then change an attribute of another control. The static path
// helpers need no control: the installer cuts paths with them.
#pragma once

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"

// The file dialogs' record, declared by <commdlg.h>, which only the dialog code includes.
struct tagOFNW;

namespace KivLib {

class CButtonUI;
class CEditBoxUI;

// What the browse button opens.
enum UIFILE_MODEL : BYTE { UIFILE_OPENFILE = 1, UIFILE_SAVEFILE = 2, UIFILE_FOLDER = 3 };

enum UIFILE_NOTIFY : UINT { UINOTIFY_FILEDIALOGOPENING = 800, UINOTIFY_FILECHOSEN = 802 };

class CFileUI : public CHorizPanelUI {
 public:
  CFileUI();
  ~CFileUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  using CHorizPanelUI::SetText;
  const wchar_t* GetText() const override;
  void SetText(const wchar_t* text) override;
  int GetTextLength() const override;
  void SetTabIndex(UINT index) override;
  void Enable(bool enable = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void EnableToolTip(bool enable) override;
  bool HasToolTip() const override;
  const wchar_t* GetToolTipText() const override;
  void SetToolTipText(const wchar_t* text) override;
  const wchar_t* GetToolTipTemplate() const override;
  void SetToolTipTemplate(const wchar_t* name) override;
  BYTE GetToolTipPos() const override;
  void SetToolTipPos(const wchar_t* pos) override;
  void SetToolTipPos(BYTE pos) override;

  // ---- added virtual operations, in slot order ----
  virtual void SetTextColor(DWORD color);
  virtual DWORD GetDialogFlag() const { return m_dwDialogFlags; }
  virtual void SetDialogFlag(DWORD add, DWORD remove);
  virtual void SetButtonStyleAttributes(const wchar_t* text);
  virtual void SetButtonStyleName(const wchar_t* name);
  virtual void SetButtonWidth(UINT width);
  virtual void SetButtonText(const wchar_t* text);
  virtual bool SetButtonAttribute(const wchar_t* name, const wchar_t* value);
  virtual void EnableInnerToolTip(bool enable);
  virtual void EnableInnerTipFocusClear(bool enable);

  BYTE GetModel() const { return m_byModel; }
  void SetModel(BYTE model);
  const wchar_t* GetDialogTitle() const { return m_pstrDialogTitle; }
  void SetDialogTitle(const wchar_t* title) { SetTextBuffer(&m_pstrDialogTitle, title); }
  const wchar_t* GetFileDialogFilter() const { return m_pstrFilter; }
  void SetFileDialogFilter(const wchar_t* filter) { SetTextBuffer(&m_pstrFilter, filter); }
  void SetFileDialogFilterIndex(int index) { m_nFilterIndex = index; }
  const wchar_t* GetDialogInitPath() const { return m_pstrInitPath; }
  void SetDialogInitPath(const wchar_t* path) { SetTextBuffer(&m_pstrInitPath, path); }
  const wchar_t* GetDefaultExtName() const { return m_pstrDefaultExt; }
  void SetDefaultExtName(const wchar_t* ext) { SetTextBuffer(&m_pstrDefaultExt, ext); }
  const wchar_t* GetDefaultFileName() const { return m_pstrDefaultName; }
  void SetDefaultFileName(const wchar_t* name) { SetTextBuffer(&m_pstrDefaultName, name); }
  bool IsMultiSelect() const { return m_bMultiSelect; }
  void EnableMultiSelect(bool enable) { m_bMultiSelect = enable; }
  bool IsLimitSelectPath() const { return m_bLimitPath; }
  void EnableLimitSelectPath(bool enable) { m_bLimitPath = enable; }
  bool IsOpenFileMustExistCheck() const { return m_bOpenMustExist; }
  void EnableOpenFileMustExistCheck(bool enable) { m_bOpenMustExist = enable; }
  bool IsSaveFileOverwritePrompt() const { return m_bOverwritePrompt; }
  void EnableSaveFileOverwritePrompt(bool enable) { m_bOverwritePrompt = enable; }
  bool IsChangeAction() const { return m_bChangeAction; }
  void EnableChangeAction(bool enable) { m_bChangeAction = enable; }
  const wchar_t* GetTargetSourceAttribute() const { return m_pstrSourceAttribute; }
  void SetTargetSourceAttribute(const wchar_t* text) { SetTextBuffer(&m_pstrSourceAttribute, text); }
  void SetTargetSourceParentName(const wchar_t* name) { SetTextBuffer(&m_pstrSourceParent, name); }
  const wchar_t* GetTargetControlAttribute() const { return m_pstrTargetAttribute; }
  void SetTargetControlAttribute(const wchar_t* text) { SetTextBuffer(&m_pstrTargetAttribute, text); }
  void SetTargetControlParentName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetParent, name); }
  CEditBoxUI* GetFileEditBox() const { return m_pEditBox; }
  CButtonUI* GetFileSelButton() const { return m_pButton; }
  void SetSelectOnly(bool selectOnly);
  bool IsSelectOnly() const;
  void ShowEditBox(bool show);
  bool IsEditBoxVisible() const { return m_bShowEditBox; }
  void SetEditBoxStyleName(const wchar_t* name);
  void SetEditBoxStyleAttributes(const wchar_t* text);
  DWORD GetInnerTipTextColor() const;
  void SetInnerTipTextColor(DWORD color);
  // Runs the dialog of the model; always true.
  bool OpenSelectDialog();
  int GetSelectedFileCount() const { return m_aSelectedFiles.GetSize(); }
  const wchar_t* GetSelectedFile(int index) const;

  // ---- the path in the box ----
  CKivString GetFilePath() const;
  CKivString GetFileName(bool withoutExtension) const;
  CKivString GetFileExtName() const;
  CKivString GetFileFullName() const;

  // ---- path helpers; none touches the file system ----
  static CKivString GetFilePath(const wchar_t* path);
  static CKivString GetFileName(const wchar_t* path, bool withoutExtension);
  static CKivString GetFileExtName(const wchar_t* path);
  static CKivString MakeFileFullPath(const wchar_t* folder, const wchar_t* name, bool trailingBackslash);
  static CKivString MakeFileLocalPath(const wchar_t* root, const wchar_t* path, bool leadingBackslash,
                                      bool trailingBackslash);
  // The bar-separated filter as the file dialogs take it: NUL-separated, ending in two NULs
  // whatever the text ends with. The result holds filterChars characters, NULs included.
  static wchar_t* MakeDialogFilter(const wchar_t* filter, int& filterChars);
  static void FreeDialogFilter(wchar_t* filter) { delete[] filter; }

 protected:
  void RemoveAllSelectedFile();
  CKivString SelectOpenFilePath();
  CKivString SelectSaveFilePath();
  CKivString SelectFolderPath();
  void* ParsePidlFromPath(const wchar_t* path);
  void OnChangeTargetControlAttribute();

 private:
  HWND DialogOwner() const;
  // The name offered in the file dialogs and the default extension, from the box or the defaults.
  void OfferedName(CKivString& name, CKivString& extension) const;
  CKivString InitialFolder() const;
  void FillFileDialog(::tagOFNW& dialog, const wchar_t* filter, wchar_t* buffer, DWORD capacity,
                      const CKivString& folder) const;

  bool m_bEditBoxStyled;
  bool m_bButtonStyled;
  bool m_bLimitPath;
  bool m_bShowEditBox;
  bool m_bMultiSelect;
  bool m_bChangeAction;
  bool m_bOpenMustExist;
  bool m_bOverwritePrompt;
  BYTE m_byModel;
  DWORD m_dwDialogFlags;
  int m_nFilterIndex;
  wchar_t* m_pstrFilter;
  wchar_t* m_pstrDialogTitle;
  wchar_t* m_pstrInitPath;
  wchar_t* m_pstrDefaultExt;
  wchar_t* m_pstrDefaultName;
  wchar_t* m_pstrSourceParent;
  wchar_t* m_pstrSourceAttribute;
  wchar_t* m_pstrTargetParent;
  wchar_t* m_pstrTargetAttribute;
  CKivPtrArray m_aSelectedFiles;
  CEditBoxUI* m_pEditBox;
  CButtonUI* m_pButton;
};

}  // namespace KivLib
