// The check every control runs before it hands a layout's printf-style format to the formatter
// with integer arguments: the calendar's date text, the spin button's and the slider's buddy text.
#pragma once

namespace KivLib {

// True for a format whose conversions are all integer ones (d, i, u, x, X with flags, width and
// precision) and number at most maxConversions; "%%" is plain text. The formatter is handed
// exactly that many integers, so any other conversion would read or write memory it was not given.
bool IsIntegerFormat(const wchar_t* format, int maxConversions);

}  // namespace KivLib
