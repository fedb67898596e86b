// The calendar window's side of the skins: until the skins and their frame managers exist, no
// skin file is read, no manager is made and the clock's tick has nobody to go to.
#include "quillmere/DesktopCalendar.h"

bool CDesktopCalendar::ApplySkin(const wchar_t*) { return false; }

bool CDesktopCalendar::SetCalendarAttribute(const wchar_t*, const wchar_t*) { return false; }

void CDesktopCalendar::TickClock() {}

void CDesktopCalendar::PassToCalendarManager(KivLib::tagUINOTIFY&) {}

void CDesktopCalendar::DeleteFrameManagers() {}
