#include "kivlib/start/KivLibStart.h"

#include "kivlib/basic/BasicRegistration.h"
#include "kivlib/collection/CollectionRegistration.h"
#include "kivlib/control/HostRegistration.h"
#include "kivlib/edit/EditRegistration.h"
#include "kivlib/window/DrawingRegistration.h"

namespace KivLib {

// Each registration only sets pointers, so calling them again leaves everything as it was.
void StartKivLib() {
  RegisterDrawingFloor();
  RegisterHostFloor();
  RegisterBasicFamily();
  RegisterCollectionFamily();
  RegisterEditFamily();
}

}  // namespace KivLib
