/*
 * Tests the conversions of platform/code_page.h through the system's own converters: UTF-8 to page
 * 1252, with '?' where the page has no character, and ANSI bytes to UTF-16.
 */
#include "platform/code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Cp1252FromUtf8, GivesThePagesBytesAndAQuestionMarkForTheRest) {
  const struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"Non \xC3\xA8 possibile", "Non \xE8 possibile"},  // è
      {"m\xC3\xB6glich, g\xC3\xBCltige", "m\xF6glich, g\xFCltige"},
      {"gi\xC3\xA0", "gi\xE0"},
      {"\xE2\x82\xAC", "\x80"},     // the euro sign, where Latin-1 has a control character
      {"\xC4\x81", "?"},            // ā: no best fit to a
      {"\xCE\xA9", "?"},            // Ω
      {"plain\r\n", "plain\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
}

TEST(WideFromAnsi, ReadsTheAnsiCodePageNotUtf8) {
  // The expectations read each byte as page 1252 does; under another ANSI page the same bytes give
  // other characters, so the test is skipped.
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  EXPECT_EQ(WideFromAnsi("Citt\xE0\\"), L"Citt\u00E0\\");
  EXPECT_EQ(WideFromAnsi("Citt\xC3\xA0"), L"Citt\u00C3\u00A0") << "UTF-8 bytes are two characters";
  EXPECT_EQ(WideFromAnsi(""), L"");
}

}  // namespace
