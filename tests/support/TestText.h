// Texts the library answers, made comparable in expectations: a null answer reads "<null>", so a
// missing text and an empty one fail apart. Narrow gives a text as UTF-8 for a failure's message,
// so that the Chinese texts a check compares can be read.
#pragma once

#include <string>

#include "kivlib/core/Platform.h"

namespace kivtest {

inline std::wstring Text(const wchar_t* text) { return text ? text : L"<null>"; }

inline std::string Narrow(const std::wstring& text) {
  std::string out(size_t(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                  '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], int(out.size()), nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace kivtest
