// Where the FTP layer meets the program's string table: every error the layer
// can raise has a text in each language, and GetErrorMessage shows the one of
// the player's language.
#include <gtest/gtest.h>

#include <string>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "platform/resources.h"
#include "ui/program_resources.h"

namespace {

constexpr Language kLanguages[] = {Language::Italian, Language::English, Language::German};

std::string MessageOf(const CInternetException& e) {
  char buffer[1024];
  e.GetErrorMessage(buffer, sizeof buffer);
  return buffer;
}

// The layer's codes lie in the system library's range, 12000 to 12175.
TEST(ErrorTexts, EveryCodeTheLayerRaisesIsInTheStringTable) {
  int codes = 0;
  for (DWORD code = 12000; code <= 12175; ++code) {
    const char* english = InternetErrorText(code);
    if (!english) continue;
    ++codes;
    for (Language l : kLanguages) {
      std::optional<std::string> text = ProgramString(code, l);
      ASSERT_TRUE(text) << code;
      EXPECT_FALSE(text->empty()) << code;
    }
    // The fallback and the table's English agree, so a program without the
    // table says the same.
    EXPECT_EQ(*ProgramString(code, Language::English), english) << code;
    EXPECT_NE(*ProgramString(code, Language::German), english) << code;
    EXPECT_NE(*ProgramString(code, Language::Italian), english) << code;
  }
  EXPECT_GE(codes, 11);
}

TEST(ErrorTexts, InThePlayersLanguageButTheServersReplyAsItCame) {
  const CompiledResources german(Language::German), italian(Language::Italian);
  SetResourceProvider(&german);
  EXPECT_EQ(MessageOf(CInternetException(ERROR_INTERNET_CANNOT_CONNECT)),
            "Es konnte keine Verbindung mit dem Server hergestellt werden.");
  EXPECT_EQ(MessageOf(CInternetException(ERROR_INTERNET_EXTENDED_ERROR, "530 Login incorrect.")),
            "530 Login incorrect.");
  EXPECT_EQ(MessageOf(CInternetException(ERROR_INTERNET_EXTENDED_ERROR)),
            "Der Server hat die Anfrage ohne Angabe von Gr\xC3\xBCnden abgelehnt.");
  SetResourceProvider(&italian);
  EXPECT_EQ(MessageOf(CInternetException(ERROR_INTERNET_TIMEOUT)), "Il tempo di attesa per l'operazione \xC3\xA8 scaduto.");
  // Without the table: the English text.
  SetResourceProvider(nullptr);
  EXPECT_EQ(MessageOf(CInternetException(ERROR_INTERNET_TIMEOUT)), "The operation timed out.");
}

}  // namespace
