/*
 * Checks how text starting with '@' is split into a name and an optional part, and that
 * IsImageReference agrees with ParseImageReference on each row.
 */
#include <gtest/gtest.h>

#include "kivlib/core/ImageReference.h"

#include <string>

namespace {

// "@bg" has a null part but "@bg:" an empty one, and later colons belong to the part, so "@a:b:c"
// gives "a" and "b:c".
TEST(ImageReference, NameEndsAtTheFirstColon) {
  struct Case {
    const wchar_t* text;
    bool isReference;
    const wchar_t* name;
    const wchar_t* part;  // null when the reference has no part
  };
  const Case cases[] = {
      {L"@bg:hover", true, L"bg", L"hover"}, {L"@bg", true, L"bg", nullptr},
      {L"@bg:", true, L"bg", L""},           {L"@:hover", true, L"", L"hover"},
      {L"@a:b:c", true, L"a", L"b:c"},       {L"@", true, L"", nullptr},
      {L"bg.png", false, nullptr, nullptr},  {L"C:\\skin\\bg.png", false, nullptr, nullptr},
      {L" @bg:x", false, nullptr, nullptr},  {L"", false, nullptr, nullptr},
      {nullptr, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text ? c.text : L"(null)"));
    // Filled in beforehand so that a refused text can be seen to leave nameLength at 9.
    KivLib::ImageReference reference = {L"untouched", 9, L"untouched"};
    ASSERT_EQ(c.isReference, KivLib::ParseImageReference(c.text, reference));
    EXPECT_EQ(c.isReference, KivLib::IsImageReference(c.text));
    if (!c.isReference) {
      EXPECT_EQ(9, reference.nameLength);
      continue;
    }
    // The name is compared by length because it is not taken to end at a terminator: in
    // "@bg:hover" it is 2 units long.
    EXPECT_EQ(std::wstring(c.name), std::wstring(reference.name, reference.nameLength));
    if (c.part) {
      ASSERT_NE(nullptr, reference.part);
      EXPECT_EQ(std::wstring(c.part), reference.part);
    } else {
      EXPECT_EQ(nullptr, reference.part);
    }
  }
}

}  // namespace
