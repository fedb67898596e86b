#include "kivlib/core/WebAddress.h"

namespace KivLib {

namespace {

// Only ASCII letters are compared, where a lower-cased text would match too.
bool IsLetter(wchar_t ch, wchar_t lower, bool anyCase) {
  return ch == lower || (anyCase && ch == lower - (L'a' - L'A'));
}

bool StartsWithLetters(const wchar_t* text, const wchar_t* lower, bool anyCase) {
  for (; *lower; ++text, ++lower) {
    if (!IsLetter(*text, *lower, anyCase)) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(const wchar_t* text, WebAddressRule rule) {
  if (!text || !text[0] || !text[1] || !text[2] || !text[3] || text[4] != L':') return false;
  const bool slashes = text[5] == L'/' && text[6] == L'/';
  switch (rule) {
    case WebAddressRule::Scheme:
      return true;
    case WebAddressRule::SchemeAndSlashes:
      return slashes;
    case WebAddressRule::Http:
      return slashes && StartsWithLetters(text, L"http", true);
    case WebAddressRule::HtScheme:
      return StartsWithLetters(text, L"ht", false);
    case WebAddressRule::HtSchemeAnyCase:
      return StartsWithLetters(text, L"ht", true);
  }
  return false;
}

}  // namespace KivLib
