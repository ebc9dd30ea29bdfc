// The languages of the program's string table and how the user's locale
// selects one.
#pragma once

enum class Language { Italian, English, German };

// The language of a locale given as LC_ALL, LC_MESSAGES and LANG: the first
// non-empty of them decides; "de..." is German, "en..." English, "it..."
// Italian, and everything else (C, POSIX, fr_FR, unset) English.
Language ChooseLanguage(const char* lc_all, const char* lc_messages, const char* lang);

// The language of a Windows language identifier (LANGID), as the system's
// resource loader matches a string table: by the primary language, so that
// Swiss German (2055) is German and Swiss Italian (2064) Italian; English
// for everything else.
Language LanguageOfLangId(unsigned langid);
