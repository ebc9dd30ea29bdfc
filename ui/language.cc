/*
 * Picks one of the three string-table languages from the POSIX locale variables or from a Windows
 * LANGID, and falls back to English.
 */
#include "ui/language.h"

#include <string_view>

Language ChooseLanguage(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* chosen = nullptr;
  // Empty values are skipped, so LC_ALL="" with LANG="de_DE" gives German.
  for (const char* v : {lc_all, lc_messages, lang}) {
    if (v && *v) {
      chosen = v;
      break;
    }
  }
  std::string_view name = chosen ? chosen : "";
  if (name.starts_with("de")) return Language::German;
  if (name.starts_with("it")) return Language::Italian;
  return Language::English;
}

Language LanguageOfLangId(unsigned langid) {
  constexpr unsigned kGerman = 0x07, kItalian = 0x10;  // LANG_GERMAN, LANG_ITALIAN
  // 2055 is 0x807, and masking keeps 7, which is German.
  switch (langid & 0x3FF) {  // PRIMARYLANGID
    case kGerman: return Language::German;
    case kItalian: return Language::Italian;
    default: return Language::English;
  }
}
