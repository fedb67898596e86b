/*
 * Connects the collection controls and the popup menu to the control factory and popup-window
 * hooks, which take them as plain function pointers. A constant table pairs each element name with
 * a function that makes the matching control. One registration call hands over that table and then
 * two static functions of CMenuWndUI.
 */
#include "kivlib/collection/CollectionRegistration.h"

#include "kivlib/collection/ListComboItemUI.h"
#include "kivlib/collection/ListHeaderUI.h"
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/collection/SelectLabelUI.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/collection/TabHeaderUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/collection/TabViewUI.h"
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/collection/TreeUI.h"
#include "kivlib/collection/VirtualListUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/core/ControlFactory.h"

namespace KivLib {

namespace {

// Tab and TabPanel both make a CTabPanelUI, so a change to one row usually belongs in the other
// too. The array has static storage, so pointers into it stay valid after the registering call
// returns.
const tagUICONTROLMAKER kCollectionMakers[] = {
    {L"Tab", MakeControl<CTabPanelUI>},
    {L"List", MakeControl<CListUI>},
    {L"Select", MakeControl<CSelectUI>},
    {L"TextBox", MakeControl<CTextBoxUI>},
    {L"Tree", MakeControl<CTreeUI>},
    {L"TreeItem", MakeControl<CTreeItemUI>},
    {L"TabPanel", MakeControl<CTabPanelUI>},
    {L"ListHeader", MakeControl<CListHeaderUI>},
    {L"SelectLabel", MakeControl<CSelectLabelUI>},
    {L"ListRowItem", MakeControl<CListRowItemUI>},
    {L"ListTextItem", MakeControl<CListTextItemUI>},
    {L"ListLabelItem", MakeControl<CListLabelItemUI>},
    {L"ListComboItem", MakeControl<CListComboItemUI>},
    {L"ListHeaderItem", MakeControl<CListHeaderItemUI>},
    {L"TabView", MakeControl<CTabViewUI>},
    {L"TabHeader", MakeControl<CTabHeaderUI>},
    {L"VirtualList", MakeControl<CVirtualListUI>},
    {L"VirtualListItem", MakeControl<CVirtualListItemUI>},
};

}  // namespace

void RegisterCollectionFamily() {
  SetControlMakers(kCollectionMakers);
  SetMenuWindowMaker(CMenuWndUI::MakePopupMenu);
  SetMenuOwnerGoneFunction(CMenuWndUI::ForgetOwner);
}

}  // namespace KivLib
