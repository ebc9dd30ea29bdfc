#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(CommandLineAfterProgramName, CutsAsTheSystemsStartUpDoes) {
  const struct {
    std::string line, text;
  } cases[] = {
      {"Fendorin.exe 127.0.0.2 u p pub C:\\G\\ 23/12/1998 /w:0A3C /quiet",
       "127.0.0.2 u p pub C:\\G\\ 23/12/1998 /w:0A3C /quiet"},
      {"\"C:\\Program Files\\Game\\Fendorin.exe\" h u  p", "h u  p"},  // blanks inside the quotes
      {"\"C:\\Game\\Fendorin.exe\"h u", "h u"},                          // nothing needed after the quote
      {"\"C:\\Game\\Fendorin.exe h u", ""},                              // no closing quote: all name
      {"C:\\Game\\Fendorin.exe \t \x01 h ", "h "},                       // codes 1 to 32 go, trailing blanks stay
      {"Fendorin.exe\th", "h"},                                          // a tab ends the name too
      {"Fendorin\"a b\" c", "b\" c"},                                   // a quote later is an ordinary character
      {"C:\\Citt\xE0\\Fendorin.exe x", "x"},                              // code page bytes are above 32
      {"Fendorin.exe", ""},
      {"", ""},
      {"  h", "h"},                                                       // an empty name
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineAfterProgramName(c.line), c.text) << c.line;
}

}  // namespace
