// The control factory of the resource manager: the built-in table first, then the owner window's
// creaters, then the parent manager. Each later control class fills the maker of its own row.
#include "kivlib/core/ControlFactory.h"

#include <cwchar>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/basic/CalendarUI.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ExpandButtonUI.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/PictureUI.h"
#include "kivlib/basic/RadioUI.h"
#include "kivlib/basic/SubmitButtonUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/ListComboItemUI.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/SelectLabelUI.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/control/SlidePanelUI.h"
#include "kivlib/control/SplitBarUI.h"
#include "kivlib/control/TilePanelUI.h"
#include "kivlib/control/TimerPanelUI.h"
#include "kivlib/control/ToolBarPanelUI.h"
#include "kivlib/control/ZoomPanelUI.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

template <class Control>
CControlUI* Make() {
  return new Control();
}

// Grouped by name length, in the order the names are compared. "Tab" and "TabPanel" are one class.
const tagUICONTROLCLASS kControlClasses[] = {
    {L"Tab", UICLASSID_TABPANEL, nullptr},
    {L"Text", UICLASSID_TEXT, Make<CTextUI>},
    {L"List", UICLASSID_LIST, Make<CListUI>},
    {L"File", UICLASSID_FILE, nullptr},
    {L"Tree", UICLASSID_TREE, nullptr},
    {L"Label", UICLASSID_LABEL, Make<CLabelUI>},
    {L"Flash", UICLASSID_FLASH, nullptr},
    {L"Panel", UICLASSID_PANEL, Make<CPanelUI>},
    {L"Radio", UICLASSID_RADIO, Make<CRadioUI>},
    {L"Button", UICLASSID_BUTTON, Make<CButtonUI>},
    {L"AniBox", UICLASSID_ANIBOX, nullptr},
    {L"Select", UICLASSID_SELECT, Make<CSelectUI>},
    {L"Slider", UICLASSID_SLIDER, nullptr},
    {L"Control", UICLASSID_CONTROL, Make<CControlUI>},
    {L"EditBox", UICLASSID_EDITBOX, Make<CEditBoxUI>},
    {L"TextBox", UICLASSID_TEXTBOX, Make<CTextBoxUI>},
    {L"ActiveX", UICLASSID_ACTIVEX, nullptr},
    {L"Picture", UICLASSID_PICTURE, Make<CPictureUI>},
    {L"TabView", UICLASSID_TABVIEW, nullptr},
    {L"CheckBox", UICLASSID_CHECKBOX, Make<CCheckBoxUI>},
    {L"Progress", UICLASSID_PROGRESS, nullptr},
    {L"SplitBar", UICLASSID_SPLITBAR, Make<CSplitBarUI>},
    {L"PixelBox", UICLASSID_PIXELBOX, nullptr},
    {L"TabPanel", UICLASSID_TABPANEL, nullptr},
    {L"HtmlText", UICLASSID_HTMLTEXT, nullptr},
    {L"HtmlView", UICLASSID_HTMLVIEW, nullptr},
    {L"RichEdit", UICLASSID_RICHEDIT, nullptr},
    {L"TextEdit", UICLASSID_TEXTEDIT, nullptr},
    {L"TreeItem", UICLASSID_TREEITEM, nullptr},
    {L"Calendar", UICLASSID_NONE, Make<CCalendarUI>},
    {L"ScrollBar", UICLASSID_SCROLLBAR, Make<CScrollBarUI>},
    {L"TilePanel", UICLASSID_TILEPANEL, Make<CTilePanelUI>},
    {L"ZoomPanel", UICLASSID_ZOOMPANEL, Make<CZoomPanelUI>},
    {L"ValueItem", UICLASSID_VALUEITEM, nullptr},
    {L"AniButton", UICLASSID_ANIBUTTON, nullptr},
    {L"TabHeader", UICLASSID_TABHEADER, nullptr},
    {L"PrintPage", UICLASSID_NONE, nullptr},
    {L"FramePanel", UICLASSID_FRAMEPANEL, Make<CFramePanelUI>},
    {L"SlidePanel", UICLASSID_SLIDEPANEL, Make<CSlidePanelUI>},
    {L"TracePanel", UICLASSID_TRACEPANEL, Make<CTracePanelUI>},
    {L"HorizPanel", UICLASSID_HORIZPANEL, Make<CHorizPanelUI>},
    {L"VertiPanel", UICLASSID_VERTIPANEL, Make<CVertiPanelUI>},
    {L"TimerPanel", UICLASSID_TIMERPANEL, Make<CTimerPanelUI>},
    {L"GlossyText", UICLASSID_GLOSSYTEXT, nullptr},
    {L"ListHeader", UICLASSID_LISTHEADER, Make<CListHeaderUI>},
    {L"RichEditEx", UICLASSID_RICHEDITEX, nullptr},
    {L"SpinButton", UICLASSID_SPINBUTTON, nullptr},
    {L"PrintFrame", UICLASSID_NONE, nullptr},
    {L"GroupButton", UICLASSID_GROUPBUTTON, Make<CGroupButtonUI>},
    {L"SelectLabel", UICLASSID_SELECTLABEL, Make<CSelectLabelUI>},
    {L"ListRowItem", UICLASSID_LISTROWITEM, Make<CListRowItemUI>},
    {L"VirtualList", UICLASSID_VIRTUALLIST, nullptr},
    {L"SplitButton", UICLASSID_SPLITBUTTON, nullptr},
    {L"ColorPicker", UICLASSID_NONE, nullptr},
    {L"DynamicPanel", UICLASSID_DYNAMICPANEL, Make<CDynamicPanelUI>},
    {L"ToolBarPanel", UICLASSID_TOOLBARPANEL, Make<CToolBarPanelUI>},
    {L"ExpandButton", UICLASSID_EXPANDBUTTON, Make<CExpandButtonUI>},
    {L"SubmitButton", UICLASSID_SUBMITBUTTON, Make<CSubmitButtonUI>},
    {L"ListTextItem", UICLASSID_LISTTEXTITEM, Make<CListTextItemUI>},
    {L"ListLabelItem", UICLASSID_LISTLABELITEM, Make<CListLabelItemUI>},
    {L"ListComboItem", UICLASSID_LISTCOMBOITEM, Make<CListComboItemUI>},
    {L"ValueItemView", UICLASSID_VALUEITEMVIEW, nullptr},
    {L"RectValueItem", UICLASSID_RECTVALUEITEM, nullptr},
    {L"TextValueItem", UICLASSID_TEXTVALUEITEM, nullptr},
    {L"ListHeaderItem", UICLASSID_LISTHEADERITEM, Make<CListHeaderItemUI>},
    {L"ValueItemPanel", UICLASSID_VALUEITEMPANEL, nullptr},
    {L"ComboValueItem", UICLASSID_COMBOVALUEITEM, nullptr},
    {L"ColorValueItem", UICLASSID_COLORVALUEITEM, nullptr},
    {L"SelectValueItem", UICLASSID_SELECTVALUEITEM, nullptr},
    {L"VirtualListItem", UICLASSID_VIRTUALLISTITEM, nullptr},
};

constexpr int kControlClassCount = int(sizeof(kControlClasses) / sizeof(kControlClasses[0]));

// The exact, case-sensitive match; no table name is shorter than 3 or longer than 15 characters.
const tagUICONTROLCLASS* FindBuiltIn(const wchar_t* name) {
  const size_t length = name ? ::wcslen(name) : 0;
  if (length < 3 || length > 15) return nullptr;
  for (const tagUICONTROLCLASS& row : kControlClasses) {
    if (::wcslen(row.name) == length && ::wcscmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

const tagUICONTROLCLASS* FindBuiltIn(unsigned int classId) {
  if (classId == UICLASSID_NONE) return nullptr;
  for (const tagUICONTROLCLASS& row : kControlClasses) {
    if (row.classId == classId) return &row;
  }
  return nullptr;
}

}  // namespace

const tagUICONTROLCLASS* GetControlClassTable(int& count) {
  count = kControlClassCount;
  return kControlClasses;
}

template <typename Key>
CControlUI* CResourceManager::CreateFromBuiltInOrChain(Key key) {
  const tagUICONTROLCLASS* row = FindBuiltIn(key);
  if (row && row->make) {
    CControlUI* control = row->make();
    control->SetCreater(this);
    return control;
  }
  if (m_pOwner) {
    // A creater may add further creaters while it answers, so the count is read every time.
    for (int index = 0; index < m_pOwner->GetUICreaterCount(); ++index) {
      IUICreater* creater = m_pOwner->GetUICreater(index);
      if (!creater) continue;
      if (CControlUI* control = creater->CreateControlUI(key)) {
        control->SetCreater(creater);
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
  if (!control) return false;
  delete control;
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
