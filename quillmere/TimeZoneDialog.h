// The clock's time-zone dialog: a drop-down list of the 25 whole-hour zones from twelve hours
// west to twelve hours east of Greenwich. The choice is the clock's alone and is stored nowhere.
#pragma once

namespace KivLib {
class CControlUI;
}

// The offset a confirmed dialog without a selection gives.
constexpr int kDefaultTimeZoneOffset = 8;

// Replaces the items of a select box with the zones, west to east, each with its offset in
// decimal as user data; false for null or a control that is not a select box.
bool FillTimeZoneList(KivLib::CControlUI* control);

// Shows dialog_timezone.kiv from the resource folder of the panel's window, modally and owned
// by that window, with offset preselected. When the user picked an item (any of them, the
// preselected one included) and confirms, offset becomes the selected zone (8 when none is
// selected) and the result is true; otherwise (cancelled, or confirmed with the selection
// untouched) offset stays and the result is false.
bool RunTimeZoneDialog(KivLib::CControlUI* panel, int& offset);
