#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, Utf8AndUtf16BothWays) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Warten...", u"Warten..."},
      {"citt\xC3\xA0 g\xC3\xBCltig", u"citt\u00E0 g\u00FCltig"},        // two-byte forms
      {"\xE2\x82\xAC 5", u"\u20AC 5"},                                   // three bytes: the euro sign
      {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},  // beyond the BMP: a pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(TextEncoding, MalformedTextIsRefused) {
  for (const char* utf8 : {"\x80", "a\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                           "\xFF", "\xC3\x28"})
    EXPECT_FALSE(Utf16FromUtf8(utf8)) << testing::PrintToString(utf8);
  EXPECT_FALSE(Utf8FromUtf16(std::u16string{char16_t(0xD83D)}));           // a lone high surrogate
  EXPECT_FALSE(Utf8FromUtf16(std::u16string{char16_t(0xDE00), u'a'}));     // a lone low one
  EXPECT_FALSE(Utf8FromUtf16(std::u16string{char16_t(0xD83D), u'a'}));     // a high one not followed by a low one
}

TEST(TextEncoding, Cp1252GivesThePagesBytesAndRefusesTheRest) {
  const struct {
    const char* utf8;
    std::optional<std::string> cp1252;
  } cases[] = {
      {"Attendere...", "Attendere..."},
      {"\r\n\t", "\r\n\t"},
      {"citt\xC3\xA0 \xC3\xBC \xC3\x9F \xC3\xBF", "citt\xE0 \xFC \xDF \xFF"},  // Latin-1 keeps its values
      {"\xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xC5\x92 \xC5\xB8", "\x80 \x93\x94 \x8C \x9F"},  // the page's own
      {"\xC2\x81", std::nullopt},     // U+0081: a byte the page leaves undefined
      {"\xC4\x80", std::nullopt},     // U+0100: not in the page
      {"\xE2\x80\xA8", std::nullopt},  // U+2028
      {"\xC3", std::nullopt},         // malformed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExactCp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
    if (c.cp1252) {
      EXPECT_EQ(Utf8FromCp1252(*c.cp1252), c.utf8) << "back from " << *c.cp1252;
    }
  }
  for (const char* undefined : {"\x81", "a\x8D", "\x8F", "\x90", "\x9D"})
    EXPECT_FALSE(Utf8FromCp1252(undefined)) << undefined;
  EXPECT_EQ(Utf8FromCp1252(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
