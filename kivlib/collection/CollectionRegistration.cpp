#include "kivlib/collection/CollectionRegistration.h"

#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/PopupWindows.h"

namespace KivLib {

void RegisterCollectionFamily() { SetMenuWindowMaker(CMenuWndUI::MakePopupMenu); }

}  // namespace KivLib
