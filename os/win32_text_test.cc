// SPDX-License-Identifier: Apache-2.0
#include "os/win32_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/win32_test_support.h"

namespace m2order {
namespace {

using test::Hex;
using test::InOemCodePage;

// Checks the conversions of os/win32_text.h on exact bytes and UTF-16 units. The first test
// converts each pair in both directions, the second feeds in malformed UTF-8, and the third mixes
// OEM and UTF-8 components in one path. Hex makes unprintable bytes readable in failure messages.
TEST(Win32TextTest, ConvertsBothWaysExactly) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  // Literals are split after "\x9C" because a hex escape would take the "b" of "bung" as another
  // digit.
  const std::vector<Case> cases = {
      {L"", ""},
      {L"Shapes.MOD", "Shapes.MOD"},
      {L"\u00DCbung",
       "\xC3\x9C"
       "bung"},
      {L"\u20AC\u07FF\u0800\uFFFF", "\xE2\x82\xAC\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {L"\U0001D11E", "\xF0\x9D\x84\x9E"},
      {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      // Unpaired surrogates keep their code points.
      {L"a\xD800", "a\xED\xA0\x80"},
      {std::wstring(1, L'\xDC00') + L"b",
       "\xED\xB0\x80"
       "b"},
      {L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.utf8));
    EXPECT_EQ(Hex(WideToUtf8(c.wide)), Hex(c.utf8));
    // New for each case, as Utf8ToWide appends.
    std::wstring wide;
    ASSERT_TRUE(Utf8ToWide(c.utf8, &wide));
    EXPECT_EQ(wide, c.wide);
  }
}

TEST(Win32TextTest, RefusesWhatIsNotUtf8) {
  const std::vector<std::string> cases = {
      "\x80",                  // a continuation byte alone
      "a\xC3",                 // cut
      "\xE2\x82",              // cut
      "\xC3\x28",              // no continuation
      "\xC0\xAF",              // overlong "/"
      "\xE0\x80\xAF",          // overlong "/"
      "\xF0\x82\x82\xAC",      // overlong
      "\xF4\x90\x80\x80",      // past U+10FFFF
      "\xF8\x88\x80\x80\x80",  // five bytes
      "\xFF",
      "Gr\xF6\xDF"
      "e",  // Latin-1
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(Hex(text));
    std::wstring wide;
    EXPECT_FALSE(Utf8ToWide(text, &wide));
    std::string storage;
    // Read in the OEM code page the text becomes proper UTF-8, so it can no longer equal the
    // malformed input.
    EXPECT_NE(PathToUtf8(text, &storage), text);
  }
}

TEST(Win32TextTest, PathComponentsNotInUtf8AreInTheOemCodePage) {
  const std::string oem = InOemCodePage(L"\u00DCbung");
  // Where the OEM code page is itself UTF-8, both spellings are the same bytes and the test would
  // show nothing.
  if (oem.empty() || oem ==
                         "\xC3\x9C"
                         "bung") {
    GTEST_SKIP() << "the OEM code page has no \u00DC of its own";
  }
  struct Case {
    std::string path;
    std::wstring wide;
  };
  const std::vector<Case> cases = {
      {"\xC3\x9C"
       "bung/x",
       L"\u00DCbung/x"},
      {oem + "/x", L"\u00DCbung/x"},
      {"C:\\" + oem +
           "\\\xC3\x9C"
           "bung\\",
       L"C:\\\u00DCbung\\\u00DCbung\\"},
      {oem + oem, L"\u00DCbung\u00DCbung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.path));
    EXPECT_EQ(PathToWide(c.path), c.wide);
    std::string storage;
    // For the all-UTF-8 row this is the path itself; the others are rewritten through storage.
    EXPECT_EQ(PathToUtf8(c.path, &storage), WideToUtf8(c.wide));
  }
}

}  // namespace
}  // namespace m2order
