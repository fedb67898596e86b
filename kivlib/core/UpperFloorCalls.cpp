/*
 * Holds two process-wide pointers to call tables, null until a setter runs; the tables are not
 * copied, so each must live as long as it may be used.
 */
#include "kivlib/core/UpperFloorCalls.h"

namespace KivLib {

namespace {

const tagOWNERWINDOWCALLS* g_ownerWindowCalls = nullptr;
const tagSTYLEDCONTROLCALLS* g_styledControlCalls = nullptr;

}  // namespace

void SetOwnerWindowCalls(const tagOWNERWINDOWCALLS* calls) { g_ownerWindowCalls = calls; }
const tagOWNERWINDOWCALLS* GetOwnerWindowCalls() { return g_ownerWindowCalls; }
void SetStyledControlCalls(const tagSTYLEDCONTROLCALLS* calls) { g_styledControlCalls = calls; }
const tagSTYLEDCONTROLCALLS* GetStyledControlCalls() { return g_styledControlCalls; }

}  // namespace KivLib
