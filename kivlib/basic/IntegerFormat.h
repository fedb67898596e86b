// The check that a printf-style format asks only for integers, for the controls that hand a
// format from their layout to the formatter together with a fixed number of integers.
#pragma once

namespace KivLib {

// True for a format whose conversions are %d, %i, %u, %x or %X (with the flags "-+ #0", a width
// and a precision) and "%%", at most maxConversions of them: the formatter is handed exactly that
// many integers, so any other conversion would read or write memory it was not given.
bool IsIntegerFormat(const wchar_t* format, int maxConversions);

}  // namespace KivLib
