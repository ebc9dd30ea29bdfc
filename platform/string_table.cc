/*
 * Chooses the display language from the locale variables and looks up the program's strings by
 * number in that language. The choice is made once per process and reused by every lookup that
 * names no language.
 */
#include "platform/string_table.h"

#include <cstdlib>
#include <string_view>

Language ChooseLanguage(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* chosen = nullptr;
  // The first variable that is set and non-empty decides; an empty LC_ALL does not override
  // LC_MESSAGES.
  for (const char* v : {lc_all, lc_messages, lang}) {
    if (v && *v) {
      chosen = v;
      break;
    }
  }
  std::string_view name = chosen ? chosen : "";
  // Only the prefix counts: "de_AT" is German, while "en_US", "C" and "fr_FR" all fall to English.
  if (name.starts_with("de")) return Language::German;
  if (name.starts_with("it")) return Language::Italian;
  return Language::English;
}

Language CurrentLanguage() {
  // The static local reads the environment only on the first call, so a later setenv has no
  // effect.
  static const Language language =
      ChooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return language;
}

std::optional<std::string> LoadResourceString(UINT id, Language language) {
  for (const StringResource& entry : ProgramStringTable()) {
    if (entry.id != id) continue;
    const char* text = language == Language::Italian  ? entry.italian
                       : language == Language::German ? entry.german
                                                      : entry.english;
    // When the entry exists but has no text in that language, nothing is returned; the search does
    // not fall back to English.
    if (!text) return std::nullopt;
    return std::string(text);
  }
  return std::nullopt;
}

std::optional<std::string> LoadResourceString(UINT id) {
  return LoadResourceString(id, CurrentLanguage());
}
