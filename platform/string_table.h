// The program's string table: texts loaded by number, in the user's language.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/types.h"

enum class Language { Italian, English, German };

// One entry of the program's string table, in UTF-8 for display. A null text
// means the entry is missing in that language.
struct StringResource {
  UINT id;
  const char* italian;
  const char* english;
  const char* german;
};

// The program's own table; the resource module (ui/) provides it.
std::span<const StringResource> ProgramStringTable();

// The language of the user's locale: the first non-empty of LC_ALL, LC_MESSAGES
// and LANG decides; "de..." is German, "en..." English, "it..." Italian, and
// everything else (C, POSIX, fr_FR, unset) English.
Language ChooseLanguage(const char* lc_all, const char* lc_messages, const char* lang);

// The language of this process, read once from the environment.
Language CurrentLanguage();

// String `id` in `language`, or nothing when the table has no such entry.
std::optional<std::string> LoadResourceString(UINT id, Language language);
std::optional<std::string> LoadResourceString(UINT id);
