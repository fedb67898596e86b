#include "kivlib/window/DrawingRegistration.h"

#include "kivlib/core/UpperClasses.h"
#include "kivlib/window/KivBitmap.h"

namespace KivLib {

// The resource manager's image cache makes its bitmaps and asks them through this.
void RegisterDrawingFloor() { RegisterUpperMaker<CKivBitmap, IResourceImage>(); }

}  // namespace KivLib
