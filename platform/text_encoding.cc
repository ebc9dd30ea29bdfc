/*
 * Converts text between UTF-8, UTF-16 and code page 1252 without any system call. NextCodePoint
 * decodes and checks one UTF-8 sequence, and AppendUtf8 encodes one code point. kCp1252High holds
 * the only bytes where the page differs from Latin-1. Each public function walks its input once
 * and returns nothing at the first character it cannot convert exactly, never a partial result.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace {

// The characters of bytes 0x80 to 0x9F in code page 1252; 0 where the page
// defines none. Every other byte is the Latin-1 character of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Decodes the code point at `*at`, advancing past it; nothing when malformed.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t* at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(*at);
  int length;
  char32_t cp;
  if (lead < 0x80) {
    ++*at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the input is refused before its continuation bytes are
  // read.
  if (*at + length > s.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const uint8_t b = byte(*at + i);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value each length may encode, indexed by length. "\xE0\x80\xAF" decodes to 0x2F,
  // below 0x800, so this overlong form is refused. "\xF4\x90\x80\x80" gives 0x110000, which is
  // beyond the range.
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  *at += length;
  return cp;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char> Cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  // Code points 0x80 to 0x9F reach this search and are refused, because the table holds none of
  // them; U+0081 is one example.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextCodePoint(utf8, &at);
    if (!cp) return std::nullopt;
    if (*cp < 0x10000) {
      out += static_cast<char16_t>(*cp);
    } else {
      // U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give 0xD83D and its low ten bits,
      // 0x200, give 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // A low surrogate that is not preceded by a high one is refused.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) return std::nullopt;
      // This pre-increment consumes the low half, so the loop's own ++i moves on past the pair.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    AppendUtf8(cp, &out);
  }
  return out;
}

std::optional<std::string> ExactCp1252FromUtf8(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextCodePoint(utf8, &at);
    if (!cp) return std::nullopt;
    const std::optional<char> b = Cp1252Byte(*cp);
    if (!b) return std::nullopt;
    out += *b;
  }
  return out;
}

std::optional<std::string> Utf8FromCp1252(std::string_view cp1252) {
  std::string out;
  for (const char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    const bool high = b >= 0x80 && b < 0xA0;
    // Undefined bytes such as 0x81 are refused instead of being passed through as C1 controls.
    if (high && kCp1252High[b - 0x80] == 0) return std::nullopt;
    AppendUtf8(high ? kCp1252High[b - 0x80] : b, &out);
  }
  return out;
}
