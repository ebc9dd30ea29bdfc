#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/language.h"
#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

constexpr Language kLanguages[] = {Language::Italian, Language::English, Language::German};

const char* Name(Language l) {
  return l == Language::Italian ? "Italian" : l == Language::German ? "German" : "English";
}

TEST(Language, ChosenFromTheLocale) {
  struct {
    const char *lc_all, *lc_messages, *lang;
    Language want;
  } cases[] = {
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "de_DE.UTF-8", Language::German},
      {nullptr, nullptr, "it_IT", Language::Italian},
      {nullptr, nullptr, "en_GB", Language::English},
      {nullptr, nullptr, "fr_FR", Language::English},
      {nullptr, nullptr, "C", Language::English},
      {nullptr, nullptr, "POSIX", Language::English},
      {"", "", "it_IT", Language::Italian},  // empty variables do not count
      {nullptr, "de_AT", "it_IT", Language::German},
      {"en_US", "de_DE", "it_IT", Language::English},
      {"it_CH.UTF-8", nullptr, "de", Language::Italian},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLanguage(c.lc_all, c.lc_messages, c.lang), c.want)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
}

TEST(Language, ChosenFromAWindowsLanguageIdByItsPrimaryLanguage) {
  const struct {
    unsigned langid;
    Language want;
  } cases[] = {
      {1031, Language::German},   {3079, Language::German},   {2055, Language::German},  // de-DE, de-AT, de-CH
      {1040, Language::Italian},  {2064, Language::Italian},                             // it-IT, it-CH
      {1033, Language::English},  {2057, Language::English},                             // en-US, en-GB
      {1036, Language::English},  {1041, Language::English},  {0, Language::English},    // fr-FR, ja-JP, neutral
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLangId(c.langid), c.want) << c.langid;
}

// Every string number declared in ui/resource.h, read from the header itself so
// that a string added there cannot be left out here. A line naming an IDS_
// constant in a form this reader does not know fails the test rather than
// being skipped.
// "constexpr TYPE IDS_NAME = NUMBER;" read word by word; nothing for any
// other form.
std::optional<std::pair<std::string, unsigned>> ReadDeclaration(const std::string& line) {
  std::istringstream words(line);
  std::string constexpr_word, type, name, equals, number;
  if (!(words >> constexpr_word >> type >> name >> equals >> number)) return std::nullopt;
  std::string rest;
  if (words >> rest) return std::nullopt;
  if (constexpr_word != "constexpr" || !name.starts_with("IDS_") || equals != "=") return std::nullopt;
  if (number.size() < 2 || number.back() != ';') return std::nullopt;
  number.pop_back();
  if (number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::pair{name, static_cast<unsigned>(std::stoul(number))};
}

std::vector<std::pair<std::string, unsigned>> DeclaredStringNumbers() {
  std::ifstream in(std::string(FENDORIN_SOURCE_DIR) + "/ui/resource.h");
  EXPECT_TRUE(in) << "cannot read ui/resource.h";
  std::vector<std::pair<std::string, unsigned>> numbers;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("IDS_") == std::string::npos) continue;
    if (auto declared = ReadDeclaration(line))
      numbers.push_back(*declared);
    else
      ADD_FAILURE() << "unreadable string declaration: " << line;
  }
  return numbers;
}

TEST(StringTable, EveryDeclaredStringExistsInEveryLanguage) {
  const auto numbers = DeclaredStringNumbers();
  // The reader sees what the compiler sees.
  bool saw_wait_title = false;
  for (const auto& [name, id] : numbers)
    if (name == "IDS_WAIT_TITLE") saw_wait_title = id == IDS_WAIT_TITLE;
  EXPECT_TRUE(saw_wait_title) << "IDS_WAIT_TITLE not read as " << IDS_WAIT_TITLE;

  for (const auto& [name, id] : numbers)
    for (Language l : kLanguages) {
      auto text = ProgramString(id, l);
      ASSERT_TRUE(text.has_value()) << name << " (" << id << ") in " << Name(l);
      EXPECT_FALSE(text->empty()) << name << " (" << id << ") in " << Name(l);
    }
}

TEST(StringTable, UndeclaredNumbersAreMissing) {
  for (Language l : kLanguages) EXPECT_FALSE(ProgramString(111, l).has_value());
}

TEST(StringTable, TextsAsTheUserSeesThem) {
  EXPECT_EQ(*ProgramString(IDS_WAIT_TITLE, Language::German), "Warten...");
  EXPECT_EQ(*ProgramString(IDS_WAIT_TITLE, Language::Italian), "Attendere...");
  EXPECT_EQ(*ProgramString(IDS_AGENT, Language::English), "Internet update");
  EXPECT_EQ(*ProgramString(IDS_ERR_ADDRESS, Language::German), "Bitte g\xC3\xBCltige Adresse FTP eingeben");
  EXPECT_EQ(*ProgramString(IDS_ERR_FTP, Language::English),
            "An error occours during FTP connection.\r\n  Please check Internet configuration and that "
            "WININET.DLL is on the Path.");
  EXPECT_EQ(*ProgramString(IDS_ERR_SESSION, Language::Italian),
            "Non \xC3\xA8 possibile aprire una sessione Internet. Si prega di controllare la "
            "configurazione attuale.");
}

// The provider answers in its own language for strings, and with the same
// Italian templates and the same icon whatever the language.
TEST(CompiledResources, StringsFollowTheLanguageTemplatesAndIconDoNot) {
  for (Language l : kLanguages) {
    CompiledResources resources(l);
    EXPECT_EQ(resources.FindString(IDS_WAIT_TITLE), ProgramString(IDS_WAIT_TITLE, l));
    EXPECT_FALSE(resources.FindString(111));
    const DialogTemplate* info = resources.FindDialog(IDD_INFO);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->language, LANG_ITALIAN);
    EXPECT_STREQ(info->caption, "Aggiornamento da Internet");
    ASSERT_TRUE(resources.FindDialog(IDD_PROGRESS));
    EXPECT_FALSE(resources.FindDialog(IDD_INFO + 1));
    const IconResource* icon = resources.FindIcon(IDI_APP);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    EXPECT_FALSE(resources.FindIcon(IDI_APP + 1));
  }
  EXPECT_NE(*CompiledResources(Language::German).FindString(IDS_WAIT_TITLE),
            *CompiledResources(Language::Italian).FindString(IDS_WAIT_TITLE));
}

}  // namespace
