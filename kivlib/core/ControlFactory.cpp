// The control factory of the resource manager: the built-in table first, then the owner window's
// creaters, then the parent manager. The table knows names and ids only; each family fills in the
// makers of its own rows from its registration at the library's start-up.
#include "kivlib/core/ControlFactory.h"

#include <cwchar>

#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UpperClasses.h"

namespace KivLib {

namespace {

// Grouped by name length, in the order the names are compared. "Tab" and "TabPanel" are one class.
tagUICONTROLCLASS g_controlClasses[] = {
    {L"Tab", UICLASSID_TABPANEL, nullptr},
    {L"Text", UICLASSID_TEXT, nullptr},
    {L"List", UICLASSID_LIST, nullptr},
    {L"File", UICLASSID_FILE, nullptr},
    {L"Tree", UICLASSID_TREE, nullptr},
    {L"Label", UICLASSID_LABEL, nullptr},
    {L"Flash", UICLASSID_FLASH, nullptr},
    {L"Panel", UICLASSID_PANEL, nullptr},
    {L"Radio", UICLASSID_RADIO, nullptr},
    {L"Button", UICLASSID_BUTTON, nullptr},
    {L"AniBox", UICLASSID_ANIBOX, nullptr},
    {L"Select", UICLASSID_SELECT, nullptr},
    {L"Slider", UICLASSID_SLIDER, nullptr},
    {L"Control", UICLASSID_CONTROL, nullptr},
    {L"EditBox", UICLASSID_EDITBOX, nullptr},
    {L"TextBox", UICLASSID_TEXTBOX, nullptr},
    {L"ActiveX", UICLASSID_ACTIVEX, nullptr},
    {L"Picture", UICLASSID_PICTURE, nullptr},
    {L"TabView", UICLASSID_TABVIEW, nullptr},
    {L"CheckBox", UICLASSID_CHECKBOX, nullptr},
    {L"Progress", UICLASSID_PROGRESS, nullptr},
    {L"SplitBar", UICLASSID_SPLITBAR, nullptr},
    {L"PixelBox", UICLASSID_PIXELBOX, nullptr},
    {L"TabPanel", UICLASSID_TABPANEL, nullptr},
    {L"HtmlText", UICLASSID_HTMLTEXT, nullptr},
    {L"HtmlView", UICLASSID_HTMLVIEW, nullptr},
    {L"RichEdit", UICLASSID_RICHEDIT, nullptr},
    {L"TextEdit", UICLASSID_TEXTEDIT, nullptr},
    {L"TreeItem", UICLASSID_TREEITEM, nullptr},
    {L"Calendar", UICLASSID_NONE, nullptr},
    {L"ScrollBar", UICLASSID_SCROLLBAR, nullptr},
    {L"TilePanel", UICLASSID_TILEPANEL, nullptr},
    {L"ZoomPanel", UICLASSID_ZOOMPANEL, nullptr},
    {L"ValueItem", UICLASSID_VALUEITEM, nullptr},
    {L"AniButton", UICLASSID_ANIBUTTON, nullptr},
    {L"TabHeader", UICLASSID_TABHEADER, nullptr},
    {L"PrintPage", UICLASSID_NONE, nullptr},
    {L"FramePanel", UICLASSID_FRAMEPANEL, nullptr},
    {L"SlidePanel", UICLASSID_SLIDEPANEL, nullptr},
    {L"TracePanel", UICLASSID_TRACEPANEL, nullptr},
    {L"HorizPanel", UICLASSID_HORIZPANEL, nullptr},
    {L"VertiPanel", UICLASSID_VERTIPANEL, nullptr},
    {L"TimerPanel", UICLASSID_TIMERPANEL, nullptr},
    {L"GlossyText", UICLASSID_GLOSSYTEXT, nullptr},
    {L"ListHeader", UICLASSID_LISTHEADER, nullptr},
    {L"RichEditEx", UICLASSID_RICHEDITEX, nullptr},
    {L"SpinButton", UICLASSID_SPINBUTTON, nullptr},
    {L"PrintFrame", UICLASSID_NONE, nullptr},
    {L"GroupButton", UICLASSID_GROUPBUTTON, nullptr},
    {L"SelectLabel", UICLASSID_SELECTLABEL, nullptr},
    {L"ListRowItem", UICLASSID_LISTROWITEM, nullptr},
    {L"VirtualList", UICLASSID_VIRTUALLIST, nullptr},
    {L"SplitButton", UICLASSID_SPLITBUTTON, nullptr},
    {L"ColorPicker", UICLASSID_NONE, nullptr},
    {L"DynamicPanel", UICLASSID_DYNAMICPANEL, nullptr},
    {L"ToolBarPanel", UICLASSID_TOOLBARPANEL, nullptr},
    {L"ExpandButton", UICLASSID_EXPANDBUTTON, nullptr},
    {L"SubmitButton", UICLASSID_SUBMITBUTTON, nullptr},
    {L"ListTextItem", UICLASSID_LISTTEXTITEM, nullptr},
    {L"ListLabelItem", UICLASSID_LISTLABELITEM, nullptr},
    {L"ListComboItem", UICLASSID_LISTCOMBOITEM, nullptr},
    {L"ValueItemView", UICLASSID_VALUEITEMVIEW, nullptr},
    {L"RectValueItem", UICLASSID_RECTVALUEITEM, nullptr},
    {L"TextValueItem", UICLASSID_TEXTVALUEITEM, nullptr},
    {L"ListHeaderItem", UICLASSID_LISTHEADERITEM, nullptr},
    {L"ValueItemPanel", UICLASSID_VALUEITEMPANEL, nullptr},
    {L"ComboValueItem", UICLASSID_COMBOVALUEITEM, nullptr},
    {L"ColorValueItem", UICLASSID_COLORVALUEITEM, nullptr},
    {L"SelectValueItem", UICLASSID_SELECTVALUEITEM, nullptr},
    {L"VirtualListItem", UICLASSID_VIRTUALLISTITEM, nullptr},
};

constexpr int kControlClassCount = int(sizeof(g_controlClasses) / sizeof(g_controlClasses[0]));

// The exact, case-sensitive match; no table name is shorter than 3 or longer than 15 characters.
const tagUICONTROLCLASS* FindBuiltIn(const wchar_t* name) {
  const size_t length = name ? ::wcslen(name) : 0;
  if (length < 3 || length > 15) return nullptr;
  for (const tagUICONTROLCLASS& row : g_controlClasses) {
    if (::wcslen(row.name) == length && ::wcscmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

const tagUICONTROLCLASS* FindBuiltIn(unsigned int classId) {
  if (classId == UICLASSID_NONE) return nullptr;
  for (const tagUICONTROLCLASS& row : g_controlClasses) {
    if (row.classId == classId) return &row;
  }
  return nullptr;
}

}  // namespace

const tagUICONTROLCLASS* GetControlClassTable(int& count) {
  count = kControlClassCount;
  return g_controlClasses;
}

bool SetControlMaker(const wchar_t* name, CControlUI* (*make)()) {
  const tagUICONTROLCLASS* found = FindBuiltIn(name);
  if (!found) return false;
  g_controlClasses[found - g_controlClasses].make = make;
  return true;
}

CControlUI* MakeBuiltInControl(const wchar_t* name) {
  const tagUICONTROLCLASS* row = FindBuiltIn(name);
  return row && row->make ? row->make() : nullptr;
}

template <typename Key>
CControlUI* CResourceManager::CreateFromBuiltInOrChain(Key key) {
  const tagUICONTROLCLASS* row = FindBuiltIn(key);
  if (row && row->make) {
    CControlUI* control = row->make();
    if (IStyledControl* made = StyledControlTurn::Of(control)) made->SetCreater(this);
    return control;
  }
  if (IResourceOwner* owner = OwnerWindowTurn::Of(m_pOwner)) {
    // A creater may add further creaters while it answers, so the count is read every time.
    for (int index = 0; index < owner->GetUICreaterCount(); ++index) {
      IUICreater* creater = owner->GetUICreater(index);
      if (!creater) continue;
      if (CControlUI* control = creater->CreateControlUI(key)) {
        if (IStyledControl* made = StyledControlTurn::Of(control)) made->SetCreater(creater);
        return control;
      }
    }
  }
  if (m_pParentManager && m_bParentResource) return m_pParentManager->CreateControlUI(key);
  return nullptr;
}

CControlUI* CResourceManager::CreateControlUI(const wchar_t* name) {
  if (!name) return nullptr;
  return CreateFromBuiltInOrChain(name);
}

CControlUI* CResourceManager::CreateControlUI(unsigned int classId) {
  return CreateFromBuiltInOrChain(classId);
}

bool CResourceManager::DeleteControlUI(CControlUI* control) {
  IStyledControl* styled = StyledControlTurn::Of(control);
  if (!styled) return false;
  delete styled;
  return true;
}

// Nothing in the system asks for controls this way; the lookup stays so that a template named
// here is found the same way as everywhere else, but no control is made from it.
CControlUI* CResourceManager::CreateControlUIFromTemplate(const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  GetTemplate(name, m_pParentManager && m_bParentResource);
  return nullptr;
}

}  // namespace KivLib
