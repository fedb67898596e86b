/*
 * Matches the start of a text against one of several address rules. Characters are read from left
 * to right and reading stops at the first mismatch, so a short text is not read beyond its
 * terminator.
 */
#include "kivlib/core/WebAddress.h"

namespace KivLib {

namespace {

// Only ASCII letters are compared, where a lower-cased text would match too; any other
// character matches itself alone.
bool IsLetter(wchar_t ch, wchar_t lower, bool anyCase) {
  // 'h' (0x68) less 0x20 is 'H' (0x48). Without the letter test, ':' (0x3A) would also match the
  // control character 0x1A.
  const bool letter = lower >= L'a' && lower <= L'z';
  return ch == lower || (anyCase && letter && ch == lower - (L'a' - L'A'));
}

bool StartsWithLetters(const wchar_t* text, const wchar_t* lower, bool anyCase) {
  for (; *lower; ++text, ++lower) {
    // The terminator of a shorter text differs from the expected character, which ends the loop
    // there.
    if (!IsLetter(*text, *lower, anyCase)) return false;
  }
  return true;
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); }

bool HasSchemeAndSlashes(const wchar_t* text) {
  if (!IsAsciiLetter(text[0])) return false;
  int i = 1;
  while (IsAsciiLetter(text[i]) || (text[i] >= L'0' && text[i] <= L'9') || text[i] == L'+' ||
         text[i] == L'-' || text[i] == L'.')
    ++i;
  return text[i] == L':' && text[i + 1] == L'/' && text[i + 2] == L'/';
}

}  // namespace

bool IsWebAddress(const wchar_t* text, WebAddressRule rule) {
  if (rule == WebAddressRule::AnySchemeAndSlashes) return text && HasSchemeAndSlashes(text);
  // "https" has five letters, so this rule does not share the four-letter reading below.
  if (rule == WebAddressRule::HttpOrHttps)
    return text && (StartsWithLetters(text, L"http://", true) || StartsWithLetters(text, L"https://", true));
  // Each character is known to be set before the next is read. "https:" fails here, since its
  // fifth character is 's'.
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
    case WebAddressRule::HttpOrHttps:
    case WebAddressRule::AnySchemeAndSlashes:
      break;
  }
  return false;
}

}  // namespace KivLib
