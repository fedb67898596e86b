// Texts the library answers, made comparable in expectations: a null answer reads "<null>", so a
// missing text and an empty one fail apart.
#pragma once

#include <string>

namespace kivtest {

inline std::wstring Text(const wchar_t* text) { return text ? text : L"<null>"; }

}  // namespace kivtest
