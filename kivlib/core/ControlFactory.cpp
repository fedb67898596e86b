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
#include "kivlib/core/UpperFloorCalls.h"
#include "kivlib/edit/EditBoxUI.h"

namespace KivLib {

namespace {

template <class Control>
CControlUI* Make() {
  return new Control();
}

// Grouped by name length, in the order the names are compared. "Tab" and "TabPanel" are one class.
const tagUICONTROLCLASS kControlClasses[] = {
    {L"Tab", 30, nullptr},
    {L"Text", 20, Make<CTextUI>},
    {L"List", 35, Make<CListUI>},
    {L"File", 29, nullptr},
    {L"Tree", 51, nullptr},
    {L"Label", 7, Make<CLabelUI>},
    {L"Flash", 75, nullptr},
    {L"Panel", 3, Make<CPanelUI>},
    {L"Radio", 10, Make<CRadioUI>},
    {L"Button", 8, Make<CButtonUI>},
    {L"AniBox", 12, nullptr},
    {L"Select", 33, Make<CSelectUI>},
    {L"Slider", 18, nullptr},
    {L"Control", 2, Make<CControlUI>},
    {L"EditBox", 23, Make<CEditBoxUI>},
    {L"TextBox", 90, Make<CTextBoxUI>},
    {L"ActiveX", 28, nullptr},
    {L"Picture", 27, Make<CPictureUI>},
    {L"TabView", 31, nullptr},
    {L"CheckBox", 11, Make<CCheckBoxUI>},
    {L"Progress", 17, nullptr},
    {L"SplitBar", 58, Make<CSplitBarUI>},
    {L"PixelBox", 92, nullptr},
    {L"TabPanel", 30, nullptr},
    {L"HtmlText", 21, nullptr},
    {L"HtmlView", 76, nullptr},
    {L"RichEdit", 24, nullptr},
    {L"TextEdit", 26, nullptr},
    {L"TreeItem", 52, nullptr},
    {L"Calendar", UICLASSID_NONE, Make<CCalendarUI>},
    {L"ScrollBar", 19, Make<CScrollBarUI>},
    {L"TilePanel", 6, Make<CTilePanelUI>},
    {L"ZoomPanel", 66, Make<CZoomPanelUI>},
    {L"ValueItem", 45, nullptr},
    {L"AniButton", 13, nullptr},
    {L"TabHeader", 32, nullptr},
    {L"PrintPage", UICLASSID_NONE, nullptr},
    {L"FramePanel", 64, Make<CFramePanelUI>},
    {L"SlidePanel", 67, Make<CSlidePanelUI>},
    {L"TracePanel", 65, Make<CTracePanelUI>},
    {L"HorizPanel", 4, Make<CHorizPanelUI>},
    {L"VertiPanel", 5, Make<CVertiPanelUI>},
    {L"TimerPanel", 70, Make<CTimerPanelUI>},
    {L"GlossyText", 91, nullptr},
    {L"ListHeader", 36, Make<CListHeaderUI>},
    {L"RichEditEx", 25, nullptr},
    {L"SpinButton", 15, nullptr},
    {L"PrintFrame", UICLASSID_NONE, nullptr},
    {L"GroupButton", 9, Make<CGroupButtonUI>},
    {L"SelectLabel", 34, Make<CSelectLabelUI>},
    {L"ListRowItem", 42, Make<CListRowItemUI>},
    {L"VirtualList", 83, nullptr},
    {L"SplitButton", 16, nullptr},
    {L"ColorPicker", UICLASSID_NONE, nullptr},
    {L"DynamicPanel", 68, Make<CDynamicPanelUI>},
    {L"ToolBarPanel", 69, Make<CToolBarPanelUI>},
    {L"ExpandButton", 14, Make<CExpandButtonUI>},
    {L"SubmitButton", 80, Make<CSubmitButtonUI>},
    {L"ListTextItem", 40, Make<CListTextItemUI>},
    {L"ListLabelItem", 39, Make<CListLabelItemUI>},
    {L"ListComboItem", 41, Make<CListComboItemUI>},
    {L"ValueItemView", 43, nullptr},
    {L"RectValueItem", 50, nullptr},
    {L"TextValueItem", 46, nullptr},
    {L"ListHeaderItem", 37, Make<CListHeaderItemUI>},
    {L"ValueItemPanel", 44, nullptr},
    {L"ComboValueItem", 48, nullptr},
    {L"ColorValueItem", 49, nullptr},
    {L"SelectValueItem", 47, nullptr},
    {L"VirtualListItem", 84, nullptr},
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
  const tagOWNERWINDOWCALLS* owner = GetOwnerWindowCalls();
  if (m_pOwner && owner) {
    // A creater may add further creaters while it answers, so the count is read every time.
    for (int index = 0; index < owner->createrCount(m_pOwner); ++index) {
      IUICreater* creater = owner->creater(m_pOwner, index);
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
