// The file picker control: its two children, attributes, events and notifications.
#include "kivlib/edit/FileUI.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>
#include <initializer_list>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

// The picker creates both children itself and hands them to the panel through Add. The destructor
// deletes neither of them; it frees only the selected paths and the text buffers.
CFileUI::CFileUI()
    : m_bEditBoxStyled(false),
      m_bButtonStyled(false),
      m_bLimitPath(false),
      m_bShowEditBox(true),
      m_bMultiSelect(false),
      m_bChangeAction(false),
      m_bOpenMustExist(true),
      m_bOverwritePrompt(true),
      m_byModel(UIFILE_OPENFILE),
      m_dwDialogFlags(OFN_HIDEREADONLY),
      m_nFilterIndex(0),
      m_pstrFilter(nullptr),
      m_pstrDialogTitle(nullptr),
      m_pstrInitPath(nullptr),
      m_pstrDefaultExt(nullptr),
      m_pstrDefaultName(nullptr),
      m_pstrSourceParent(nullptr),
      m_pstrSourceAttribute(nullptr),
      m_pstrTargetParent(nullptr),
      m_pstrTargetAttribute(nullptr),
      m_pEditBox(new CEditBoxUI),
      m_pButton(new CButtonUI) {
  // Each picker gives its children the same two fixed names, so name hashing is switched off
  // before the name is set.
  m_pEditBox->EnableNameHash(false);
  m_pEditBox->SetName(L"editbox");
  m_pEditBox->SetNotifyOwner(this);
  m_pEditBox->EnableFocusEnsureVisible(false);
  Add(m_pEditBox);
  m_pButton->EnableNameHash(false);
  m_pButton->SetName(L"button");
  // Being the notify owner brings the button's click to DoNotify, which compares the sender with
  // m_pButton and opens the dialog.
  m_pButton->SetNotifyOwner(this);
  m_pButton->SetFixedWidth(30);
  // The button takes no focus of its own; DoEvent passes the picker's focus to the edit box
  // instead.
  m_pButton->EnableFocused(false);
  Add(m_pButton);
  SetType(BYTE(2));
  EnableLocalNotify(true);
  EnableFocusEnsureVisible(false);
}

CFileUI::~CFileUI() {
  // The array holds plain pointers to separately allocated paths, so these are released one by one
  // before the array goes.
  RemoveAllSelectedFile();
  // ReleaseBuffer needs the address of each pointer, hence the list of addresses. A new text
  // member must be added here as well as to the constructor, or its buffer leaks.
  for (wchar_t** text : {&m_pstrFilter, &m_pstrDialogTitle, &m_pstrInitPath, &m_pstrDefaultExt, &m_pstrDefaultName,
                         &m_pstrSourceParent, &m_pstrSourceAttribute, &m_pstrTargetParent, &m_pstrTargetAttribute})
    ReleaseBuffer(text);
}

// ---- identity ----

bool CFileUI::IsClassID(UINT id) const { return id == UICLASSID_FILE; }
UINT CFileUI::GetClassID() const { return UICLASSID_FILE; }

// Level 0 is this class and each higher level moves one step up the bases: level 1 asks
// CHorizPanelUI for its level 0.
const wchar_t* CFileUI::GetClass(int level) const {
  return level == 0 ? L"File" : CHorizPanelUI::GetClass(level - 1);
}

// Both the picker's name and the horizontal panel's are answered here, so the search goes on
// directly at CPanelUI.
LPVOID CFileUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"File") == 0 || ::wcscmp(name, L"HorizPanel") == 0)) return this;
  return CPanelUI::GetInterface(name);
}

UINT CFileUI::GetFlags() const { return UIFLAG_TABSTOP; }

// ---- text, tooltip and state, all the edit box's ----

const wchar_t* CFileUI::GetText() const { return m_pEditBox ? m_pEditBox->GetText() : CHorizPanelUI::GetText(); }

// The path lives in the edit box, not in the picker, so GetText, SetText and the path getters all
// work on the same text.
void CFileUI::SetText(const wchar_t* text) {
  if (m_pEditBox)
    m_pEditBox->SetText(text);
  else
    CHorizPanelUI::SetText(text);
}

int CFileUI::GetTextLength() const {
  return m_pEditBox ? m_pEditBox->GetTextLength() : CHorizPanelUI::GetTextLength();
}

void CFileUI::EnableToolTip(bool enable) {
  if (m_pEditBox) m_pEditBox->EnableToolTip(enable);
}
bool CFileUI::HasToolTip() const { return m_pEditBox && m_pEditBox->HasToolTip(); }
const wchar_t* CFileUI::GetToolTipText() const { return m_pEditBox ? m_pEditBox->GetToolTipText() : nullptr; }
void CFileUI::SetToolTipText(const wchar_t* text) {
  if (m_pEditBox) m_pEditBox->SetToolTipText(text);
}
const wchar_t* CFileUI::GetToolTipTemplate() const {
  return m_pEditBox ? m_pEditBox->GetToolTipTemplate() : nullptr;
}
void CFileUI::SetToolTipTemplate(const wchar_t* name) {
  if (m_pEditBox) m_pEditBox->SetToolTipTemplate(name);
}
BYTE CFileUI::GetToolTipPos() const { return m_pEditBox ? m_pEditBox->GetToolTipPos() : BYTE(0); }
void CFileUI::SetToolTipPos(const wchar_t* pos) {
  if (m_pEditBox) m_pEditBox->SetToolTipPos(pos);
}
void CFileUI::SetToolTipPos(BYTE pos) {
  if (m_pEditBox) m_pEditBox->SetToolTipPos(pos);
}

void CFileUI::SetTabIndex(UINT index) {
  CHorizPanelUI::SetTabIndex(index);
  if (m_pEditBox) m_pEditBox->SetTabIndex(index);
  if (m_pButton) m_pButton->SetTabIndex(index);
}

void CFileUI::Enable(bool enable) {
  CHorizPanelUI::Enable(enable);
  if (m_pEditBox) m_pEditBox->Enable(enable);
  if (m_pButton) m_pButton->Enable(enable);
  // Clears every state bit, so that a pushed or captured state does not survive until the picker
  // is enabled again.
  if (!enable) m_uStatus = 0;
}

void CFileUI::SetTextColor(DWORD color) {
  if (m_pEditBox) m_pEditBox->SetTextColor(color);
}

void CFileUI::EnableInnerToolTip(bool enable) {
  if (m_pEditBox) m_pEditBox->EnableInnerToolTip(enable);
}

void CFileUI::EnableInnerTipFocusClear(bool enable) {
  if (m_pEditBox) m_pEditBox->EnableInnerTipFocusClear(enable);
}

DWORD CFileUI::GetInnerTipTextColor() const { return m_pEditBox ? m_pEditBox->GetInnerTipTextColor() : 0; }

void CFileUI::SetInnerTipTextColor(DWORD color) {
  if (m_pEditBox) m_pEditBox->SetInnerTipTextColor(color);
}

void CFileUI::SetSelectOnly(bool selectOnly) {
  if (m_pEditBox) m_pEditBox->SetReadOnly(selectOnly);
}

bool CFileUI::IsSelectOnly() const { return m_pEditBox && m_pEditBox->IsReadOnly(); }

// The flag is kept besides the box's own visibility because DoEvent reads it to decide where the
// focus goes.
void CFileUI::ShowEditBox(bool show) {
  m_bShowEditBox = show;
  if (m_pEditBox) m_pEditBox->SetVisible(show);
}

// ---- children's styles and the button ----

void CFileUI::SetEditBoxStyleName(const wchar_t* name) {
  // A non-null name marks the box as styled, and DoInit then leaves out its UpdateControlStyle
  // call. Null does not take the mark back.
  if (name) m_bEditBoxStyled = true;
  if (m_pEditBox) m_pEditBox->SetControlStyle(name, nullptr);
}

void CFileUI::SetEditBoxStyleAttributes(const wchar_t* text) {
  if (text) m_bEditBoxStyled = true;
  if (m_pEditBox) m_pEditBox->ApplyStyleAttributes(text);
}

void CFileUI::SetButtonStyleName(const wchar_t* name) {
  if (name) m_bButtonStyled = true;
  if (m_pButton) m_pButton->SetControlStyle(name, nullptr);
}

// Counts as styling just as a style name does: either one is enough to make DoInit leave the
// button alone.
void CFileUI::SetButtonStyleAttributes(const wchar_t* text) {
  if (text) m_bButtonStyled = true;
  if (m_pButton) m_pButton->ApplyStyleAttributes(text);
}

void CFileUI::SetButtonWidth(UINT width) {
  if (m_pButton) m_pButton->SetFixedWidth(int(width));
}

void CFileUI::SetButtonText(const wchar_t* text) {
  if (m_pButton) m_pButton->SetText(text);
}

bool CFileUI::SetButtonAttribute(const wchar_t* name, const wchar_t* value) {
  return m_pButton && m_pButton->SetAttribute(name, value);
}

// ---- model and attributes ----

void CFileUI::SetModel(BYTE model) {
  m_byModel = model;
  // The flags are replaced, not merged, because the BIF_ bits of the folder dialog and the OFN_
  // bits of the file dialogs share one field but mean different things. Anything added through
  // SetDialogFlag is lost here, so set the model first and the extra flags after it.
  m_dwDialogFlags = model == UIFILE_FOLDER ? DWORD(BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE)
                                           : DWORD(OFN_HIDEREADONLY);
}

void CFileUI::SetDialogFlag(DWORD add, DWORD remove) {
  // Adding comes before removing, so a bit named in both ends up cleared: from 0, add 6 and remove
  // 2 leaves 4.
  if (add) m_dwDialogFlags |= add;
  if (remove) m_dwDialogFlags &= ~remove;
}

bool CFileUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // A name starting with @ addresses another control's attribute. It counts as handled whatever
  // SetControlAttribute makes of it, so it does not reach the table or the panel.
  if (name && name[0] == L'@') {
    SetControlAttribute(name, value);
    return true;
  }
  using F = CFileUI;
  // The table is static and shared by all pickers, so the rows capture nothing and get the picker
  // as an argument.
  static const tagATTRIBUTEROW<CFileUI> kRows[] = {
      {L"model",
       [](F& f, const wchar_t* v) {
         // The comparison ignores case. Null and any word other than the two tested here select
         // the open dialog.
         const bool folder = v && ::_wcsicmp(v, L"filepath") == 0;
         const bool save = v && ::_wcsicmp(v, L"savefile") == 0;
         f.SetModel(folder ? UIFILE_FOLDER : save ? UIFILE_SAVEFILE : UIFILE_OPENFILE);
       }},
      {L"selectonly", [](F& f, const wchar_t* v) { f.SetSelectOnly(CKivString::GetBoolValue(v)); }},
      {L"defaultpath", [](F& f, const wchar_t* v) { f.SetDialogInitPath(v); }},
      {L"limitpath", [](F& f, const wchar_t* v) { f.m_bLimitPath = CKivString::GetBoolValue(v); }},
      {L"overwriteprompt", [](F& f, const wchar_t* v) { f.m_bOverwritePrompt = CKivString::GetBoolValue(v); }},
      {L"openmustexist", [](F& f, const wchar_t* v) { f.m_bOpenMustExist = CKivString::GetBoolValue(v); }},
      {L"defaultextname", [](F& f, const wchar_t* v) { f.SetDefaultExtName(v); }},
      {L"defaultfilename", [](F& f, const wchar_t* v) { f.SetDefaultFileName(v); }},
      {L"filefilter", [](F& f, const wchar_t* v) { f.SetFileDialogFilter(v); }},
      {L"defaultfilter", [](F& f, const wchar_t* v) { f.m_nFilterIndex = CKivString::GetIntValue(v, 0); }},
      {L"dialogtitle", [](F& f, const wchar_t* v) { f.SetDialogTitle(v); }},
      {L"buttonstylename", [](F& f, const wchar_t* v) { f.SetButtonStyleName(v); }},
      {L"buttonstyle", [](F& f, const wchar_t* v) { f.SetButtonStyleAttributes(v); }},
      {L"buttonwidth", [](F& f, const wchar_t* v) { f.SetButtonWidth(CKivString::GetUintValue(v, 0, 10)); }},
      {L"buttontext", [](F& f, const wchar_t* v) { f.SetButtonText(v); }},
      {L"editboxstylename", [](F& f, const wchar_t* v) { f.SetEditBoxStyleName(v); }},
      {L"editboxstyle", [](F& f, const wchar_t* v) { f.SetEditBoxStyleAttributes(v); }},
      {L"showeditbox", [](F& f, const wchar_t* v) { f.ShowEditBox(CKivString::GetBoolValue(v)); }},
      {L"textcolor", [](F& f, const wchar_t* v) { f.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"innertooltip", [](F& f, const wchar_t* v) { f.EnableInnerToolTip(CKivString::GetBoolValue(v)); }},
      {L"innertiptextclear",
       [](F& f, const wchar_t* v) { f.EnableInnerTipFocusClear(CKivString::GetBoolValue(v)); }},
      {L"innertiptextcolor", [](F& f, const wchar_t* v) { f.SetInnerTipTextColor(CKivString::GetColorValue(v)); }},
      {L"changeaction", [](F& f, const wchar_t* v) { f.m_bChangeAction = CKivString::GetBoolValue(v); }},
      {L"targetsourceattribute", [](F& f, const wchar_t* v) { f.SetTargetSourceAttribute(v); }},
      {L"targetcontrolattribute", [](F& f, const wchar_t* v) { f.SetTargetControlAttribute(v); }},
      {L"targetsourceparent", [](F& f, const wchar_t* v) { f.SetTargetSourceParentName(v); }},
      {L"targetcontrolparent", [](F& f, const wchar_t* v) { f.SetTargetControlParentName(v); }},
  };
  // Names the picker does not know go to its panel, which answers for them as every control does.
  return ApplyAttributeRow(kRows, *this, name, value) || CHorizPanelUI::SetAttribute(name, value);
}

// ---- layout, events and notifications ----

SIZE CFileUI::EstimateSize(SIZE available) {
  // With neither dimension to estimate, the fixed size is the answer; with a fixed width, the
  // normal horizontal layout is enough.
  if (!m_bEstimateWidth && !m_bEstimateHeight) return GetFixedSize();
  if (!m_bEstimateWidth) return EstimateHorzLayoutSize(available);
  // An estimated width has to come from the children, so both width flags are forced on for one
  // layout pass. The old values are saved first and must be put back before returning, or the
  // picker would stay auto-sized.
  const bool autoWidth = m_bAutoWidth;
  const bool childWidth = m_bEstimateChildWidth;
  m_bAutoWidth = true;
  m_bEstimateChildWidth = true;
  const SIZE size = EstimateHorzLayoutSize(available);
  m_bAutoWidth = autoWidth;
  m_bEstimateChildWidth = childWidth;
  return size;
}

void CFileUI::DoInit() {
  // Children without a style of their own get their control style refreshed here, before the panel
  // initializes.
  if (m_pButton && !m_bButtonStyled) m_pButton->UpdateControlStyle(true);
  if (m_pEditBox && !m_bEditBoxStyled) m_pEditBox->UpdateControlStyle(true);
  CPanelUI::DoInit();
}

void CFileUI::DoEvent(tagUIEVENT& event) {
  // The range test relies on the mouse event codes lying together between MOUSEMOVE and
  // SCROLLWHEEL. Other events, such as focus, are still handled when the mouse is disabled.
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  // Focus moves on to the edit box so that typing lands there. With the box hidden the picker
  // marks itself focused instead. CPanelUI does not see this event.
  if (event.type == UIEVENT_SETFOCUS) {
    if (m_pEditBox && m_bShowEditBox)
      m_pEditBox->SetFocus();
    else
      m_bFocused = true;
    Invalidate();
    return;
  }
  CPanelUI::DoEvent(event);
}

bool CFileUI::DoNotify(tagUINOTIFY& notify) {
  // The click ends here and is not passed to the base class.
  if (notify.code == UINOTIFY_CLICK && notify.sender && notify.sender == m_pButton) {
    OpenSelectDialog();
    return true;
  }
  // OpenSelectDialog puts the new path into the box before it sends this code, so a source
  // attribute read now already reflects it. The notification still goes on to the base class
  // below.
  if (notify.code == UINOTIFY_FILECHOSEN && m_bChangeAction) OnChangeTargetControlAttribute();
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    CKivWnd* window = GetPopupWindow();
    // Only the closing of this picker's own popup counts: wParam must be that window and its owner
    // this control. Just the pushed and captured bits are dropped; the other state bits stay.
    if (window && reinterpret_cast<WPARAM>(window) == notify.wParam && window->GetOwnerControl() == this &&
        IsBackStatus())
      m_uStatus &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  }
  return CControlUI::DoNotify(notify);
}

// ---- selection ----

void CFileUI::RemoveAllSelectedFile() {
  for (int i = 0; i < m_aSelectedFiles.GetSize(); ++i) {
    wchar_t* path = static_cast<wchar_t*>(m_aSelectedFiles.GetAt(i));
    // Only the local copy of the pointer is passed, so the array keeps stale pointers until Empty
    // runs after the loop.
    ReleaseBuffer(&path);
  }
  m_aSelectedFiles.Empty();
}

const wchar_t* CFileUI::GetSelectedFile(int index) const {
  // An index out of range gives null. The returned text belongs to the picker and is gone once the
  // next dialog is opened.
  if (index < 0 || index >= m_aSelectedFiles.GetSize()) return nullptr;
  return static_cast<const wchar_t*>(m_aSelectedFiles.GetAt(index));
}

bool CFileUI::OpenSelectDialog() {
  // The old selection is dropped before the dialog runs, so cancelling loses it, while the edit
  // box keeps its previous path.
  RemoveAllSelectedFile();
  // Sent before the model is read, so a handler can still change the model, filter, title or start
  // folder for this run.
  Notify(UINOTIFY_FILEDIALOGOPENING, 0, 0);
  const CKivString path = m_byModel == UIFILE_FOLDER   ? SelectFolderPath()
                          : m_byModel == UIFILE_SAVEFILE ? SelectSaveFilePath()
                                                         : SelectOpenFilePath();
  if (m_pButton) {
    // The button's state is reset whether or not a path was chosen, so it is not left looking
    // pressed after the dialog.
    m_pButton->SetStatus(0, 0);
    m_pButton->Invalidate();
  }
  // An empty path leaves the box unchanged and sends no FILECHOSEN. The result is true here too,
  // so callers cannot use it to detect a cancelled dialog.
  if (path.IsEmpty() || !m_pEditBox) return true;
  m_pEditBox->SetText(path.GetData());
  m_pEditBox->Invalidate();
  Notify(UINOTIFY_FILECHOSEN, 0, 0);
  return true;
}

// ---- the path in the box ----

CKivString CFileUI::GetFilePath() const { return GetFilePath(GetText()); }
CKivString CFileUI::GetFileName(bool withoutExtension) const { return GetFileName(GetText(), withoutExtension); }
CKivString CFileUI::GetFileExtName() const { return GetFileExtName(GetText()); }
CKivString CFileUI::GetFileFullName() const { return CKivString(GetText() ? GetText() : L""); }

}  // namespace KivLib
