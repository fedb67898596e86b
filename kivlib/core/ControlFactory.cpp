// The control factory of the resource manager: the built-in table first, then the owner window's
// creaters, then the parent manager. The table knows names and ids only; each family fills in the
// makers of its own rows from its registration at the library's start-up.
#include "kivlib/core/ControlFactory.h"

#include <cwchar>

#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UpperFloorCalls.h"

namespace KivLib {

namespace {

// Grouped by name length, in the order the names are compared. "Tab" and "TabPanel" are one class.
tagUICONTROLCLASS g_controlClasses[] = {
    {L"Tab", 30, nullptr},
    {L"Text", 20, nullptr},
    {L"List", 35, nullptr},
    {L"File", 29, nullptr},
    {L"Tree", 51, nullptr},
    {L"Label", 7, nullptr},
    {L"Flash", 75, nullptr},
    {L"Panel", 3, nullptr},
    {L"Radio", 10, nullptr},
    {L"Button", 8, nullptr},
    {L"AniBox", 12, nullptr},
    {L"Select", 33, nullptr},
    {L"Slider", 18, nullptr},
    {L"Control", 2, nullptr},
    {L"EditBox", 23, nullptr},
    {L"TextBox", 90, nullptr},
    {L"ActiveX", 28, nullptr},
    {L"Picture", 27, nullptr},
    {L"TabView", 31, nullptr},
    {L"CheckBox", 11, nullptr},
    {L"Progress", 17, nullptr},
    {L"SplitBar", 58, nullptr},
    {L"PixelBox", 92, nullptr},
    {L"TabPanel", 30, nullptr},
    {L"HtmlText", 21, nullptr},
    {L"HtmlView", 76, nullptr},
    {L"RichEdit", 24, nullptr},
    {L"TextEdit", 26, nullptr},
    {L"TreeItem", 52, nullptr},
    {L"Calendar", UICLASSID_NONE, nullptr},
    {L"ScrollBar", 19, nullptr},
    {L"TilePanel", 6, nullptr},
    {L"ZoomPanel", 66, nullptr},
    {L"ValueItem", 45, nullptr},
    {L"AniButton", 13, nullptr},
    {L"TabHeader", 32, nullptr},
    {L"PrintPage", UICLASSID_NONE, nullptr},
    {L"FramePanel", 64, nullptr},
    {L"SlidePanel", 67, nullptr},
    {L"TracePanel", 65, nullptr},
    {L"HorizPanel", 4, nullptr},
    {L"VertiPanel", 5, nullptr},
    {L"TimerPanel", 70, nullptr},
    {L"GlossyText", 91, nullptr},
    {L"ListHeader", 36, nullptr},
    {L"RichEditEx", 25, nullptr},
    {L"SpinButton", 15, nullptr},
    {L"PrintFrame", UICLASSID_NONE, nullptr},
    {L"GroupButton", 9, nullptr},
    {L"SelectLabel", 34, nullptr},
    {L"ListRowItem", 42, nullptr},
    {L"VirtualList", 83, nullptr},
    {L"SplitButton", 16, nullptr},
    {L"ColorPicker", UICLASSID_NONE, nullptr},
    {L"DynamicPanel", 68, nullptr},
    {L"ToolBarPanel", 69, nullptr},
    {L"ExpandButton", 14, nullptr},
    {L"SubmitButton", 80, nullptr},
    {L"ListTextItem", 40, nullptr},
    {L"ListLabelItem", 39, nullptr},
    {L"ListComboItem", 41, nullptr},
    {L"ValueItemView", 43, nullptr},
    {L"RectValueItem", 50, nullptr},
    {L"TextValueItem", 46, nullptr},
    {L"ListHeaderItem", 37, nullptr},
    {L"ValueItemPanel", 44, nullptr},
    {L"ComboValueItem", 48, nullptr},
    {L"ColorValueItem", 49, nullptr},
    {L"SelectValueItem", 47, nullptr},
    {L"VirtualListItem", 84, nullptr},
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

template <typename Key>
CControlUI* CResourceManager::CreateFromBuiltInOrChain(Key key) {
  const tagSTYLEDCONTROLCALLS* controls = GetStyledControlCalls();
  const tagUICONTROLCLASS* row = FindBuiltIn(key);
  if (row && row->make && controls) {
    CControlUI* control = row->make();
    controls->setCreater(control, this);
    return control;
  }
  const tagOWNERWINDOWCALLS* owner = GetOwnerWindowCalls();
  if (m_pOwner && owner) {
    // A creater may add further creaters while it answers, so the count is read every time.
    for (int index = 0; index < owner->createrCount(m_pOwner); ++index) {
      IUICreater* creater = owner->creater(m_pOwner, index);
      if (!creater) continue;
      if (CControlUI* control = creater->CreateControlUI(key)) {
        if (controls) controls->setCreater(control, creater);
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
  const tagSTYLEDCONTROLCALLS* controls = GetStyledControlCalls();
  if (!control || !controls) return false;
  controls->destroy(control);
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
