#include "platform/string_table.h"

#include <gtest/gtest.h>

#include "ui/resource.h"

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

TEST(StringTable, EveryStringInEveryLanguage) {
  const unsigned ids[] = {IDS_ERR_SESSION,   IDS_AGENT,          IDS_ERR_FTP,      IDS_ERR_ADDRESS,
                          IDS_STATUS_INIT,   IDS_STATUS_CONNECT, IDS_STATUS_CHECK, IDS_STATUS_DOWNLOAD,
                          IDS_STATUS_CLOSE,  IDS_WAIT_TITLE};
  for (unsigned id : ids)
    for (Language l : {Language::Italian, Language::English, Language::German}) {
      auto text = LoadResourceString(id, l);
      ASSERT_TRUE(text.has_value()) << id;
      EXPECT_FALSE(text->empty()) << id;
    }
  EXPECT_FALSE(LoadResourceString(111, Language::English).has_value());
}

TEST(StringTable, TextsAsTheUserSeesThem) {
  EXPECT_EQ(*LoadResourceString(IDS_WAIT_TITLE, Language::German), "Warten...");
  EXPECT_EQ(*LoadResourceString(IDS_WAIT_TITLE, Language::Italian), "Attendere...");
  EXPECT_EQ(*LoadResourceString(IDS_AGENT, Language::English), "Internet update");
  EXPECT_EQ(*LoadResourceString(IDS_ERR_ADDRESS, Language::German), "Bitte g\xC3\xBCltige Adresse FTP eingeben");
  EXPECT_EQ(*LoadResourceString(IDS_ERR_FTP, Language::English),
            "An error occours during FTP connection.\r\n  Please check Internet configuration and that "
            "WININET.DLL is on the Path.");
  EXPECT_EQ(*LoadResourceString(IDS_ERR_SESSION, Language::Italian),
            "Non \xC3\xA8 possibile aprire una sessione Internet. Si prega di controllare la "
            "configurazione attuale.");
}
