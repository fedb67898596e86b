/*
 * Runs one table of texts through every web address rule, so a change to one rule shows at once
 * where it parts from the others. The rules differ in three ways: how long the scheme may be,
 * whether "//" must follow the colon, and whether case matters. Null and empty texts match none of
 * them.
 */
#include <gtest/gtest.h>

#include "kivlib/core/WebAddress.h"

namespace {

using KivLib::IsWebAddress;
using KivLib::WebAddressRule;

// Each rule's answers are those its callers gave before the rules shared one reading.
TEST(WebAddress, EveryRuleAnswersAsItsCallersDo) {
  struct Case {
    const wchar_t* text;
    // Four characters and a colon are enough: "skin:a" passes, while "https:" has its colon one
    // place too late.
    bool scheme;
    bool schemeAndSlashes;
    bool http;
    // Only the leading "ht" is compared, in lower case, so "htxx:" passes and "hTtP:" fails on its
    // second letter.
    bool htScheme;
    bool htSchemeAnyCase;
    bool httpOrHttps;
    bool anySchemeAndSlashes;
  };
  const Case cases[] = {
      {L"http://host/a.png", true, true, true, true, true, true, true},
      {L"HTTP://host/a.png", true, true, true, false, true, true, true},
      {L"hTtP://host", true, true, true, false, true, true, true},
      {L"http:host", true, false, false, true, true, false, false},
      {L"http:", true, false, false, true, true, false, false},
      {L"htxx:", true, false, false, true, true, false, false},
      {L"file://c/x.ini", true, true, false, false, false, false, true},
      {L"skin:a", true, false, false, false, false, false, false},
      // For the older rules only four letters make a scheme: https names and short schemes are
      // relative paths.
      {L"https://host/a.png", false, false, false, false, false, true, true},
      {L"HTTPS://host/b", false, false, false, false, false, true, true},
      {L"https:/host", false, false, false, false, false, false, false},
      {L"ftp://host", false, false, false, false, false, false, true},
      {L"javascript:x", false, false, false, false, false, false, false},
      {L"mailto:a@b", false, false, false, false, false, false, false},
      {L"C:\\res\\a.png", false, false, false, false, false, false, false},
      {L"\\\\server\\share", false, false, false, false, false, false, false},
      {L"http", false, false, false, false, false, false, false},
      {L"", false, false, false, false, false, false, false},
      {nullptr, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The trace names the row, since all rows share the same seven checks.
    SCOPED_TRACE(testing::PrintToString(c.text ? c.text : L"(null)"));
    EXPECT_EQ(c.scheme, IsWebAddress(c.text, WebAddressRule::Scheme));
    EXPECT_EQ(c.schemeAndSlashes, IsWebAddress(c.text, WebAddressRule::SchemeAndSlashes));
    EXPECT_EQ(c.http, IsWebAddress(c.text, WebAddressRule::Http));
    EXPECT_EQ(c.htScheme, IsWebAddress(c.text, WebAddressRule::HtScheme));
    EXPECT_EQ(c.htSchemeAnyCase, IsWebAddress(c.text, WebAddressRule::HtSchemeAnyCase));
    EXPECT_EQ(c.httpOrHttps, IsWebAddress(c.text, WebAddressRule::HttpOrHttps));
    EXPECT_EQ(c.anySchemeAndSlashes, IsWebAddress(c.text, WebAddressRule::AnySchemeAndSlashes));
  }
}

}  // namespace
