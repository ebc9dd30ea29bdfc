// Text between UTF-8 (the program's tables and dialog templates), UTF-16 (the
// system's resources and wide calls) and code page 1252 (the Windows
// program's texts). Plain functions with no system behind them, so that a
// tool on any system can write what the Windows build compiles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `utf8` as UTF-16; nothing when it is not well-formed UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8);

// `utf16` as UTF-8; nothing when a surrogate stands unpaired.
std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16);

// `utf8` in code page 1252; nothing when it is not well-formed UTF-8 or holds
// a character the page lacks. Nothing is replaced: a text that cannot be
// written exactly is refused.
std::optional<std::string> ExactCp1252FromUtf8(std::string_view utf8);

// `cp1252` as UTF-8; nothing when it holds a byte the page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<std::string> Utf8FromCp1252(std::string_view cp1252);
