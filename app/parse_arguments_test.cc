/*
 * Checks the grammar case by case: each table entry is split by ParseCommandLine and every field
 * compared, and ParseCommandLineOptions must find the same three options in the same text. A
 * second test tries the forms the "/w:" value can take.
 */
#include "app/parse_arguments.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string text;
  CommandLineFields want;
};

// Builds the expected fields in the order the grammar lists them, with the options last.
CommandLineFields F(std::string server, std::string user, std::string password, std::string remote,
                    std::string local, std::string date, uint32_t hwnd, bool quiet, bool anonymous) {
  CommandLineFields f;
  f.server = server;
  f.user = user;
  f.password = password;
  f.remote_path = remote;
  f.local_dir = local;
  f.ref_date = date;
  f.host_window = hwnd;
  f.quiet = quiet;
  f.anonymous = anonymous;
  return f;
}

// In "two blanks shift the fields", the empty part between the two blanks becomes the user, so
// every later part moves one field on and the date takes "/l 01/02/2". Options are found by
// substring, so "/quiet" counts even inside "x/quietx" or as a part of its own.
const Case kCases[] = {
    {"empty", "", F("", "", "", "", "", "", 0, false, false)},
    {"full", "ftp.x.it user pw /pub C:\\Game\\ 15/07/1998 /w:0A3C /quiet",
     F("ftp.x.it", "user", "pw", "/pub", "C:\\Game\\", "15/07/1998", 0x0A3C, true, false)},
    {"anonymous, empty account", "ftp.x.it   /pub C:\\G\\ 15/07/1998 /w:0A3C /quiet /anonymous",
     F("ftp.x.it", "", "", "/pub", "C:\\G\\", "15/07/1998", 0x0A3C, true, true)},
    {"quiet alone", "/quiet", F("/quiet", "", "", "", "", "", 0, true, false)},
    {"four parts then quiet", "h u p /r /quiet", F("h", "u", "p", "/r", "/quiet", "", 0, true, false)},
    {"two blanks shift the fields", "h  u p /r /l 01/02/2000",
     F("h", "", "u", "p", "/r", "/l 01/02/2", 0, false, false)},
    {"short date takes the following text", "h u p r l 1/7/1998 /quiet",
     F("h", "u", "p", "r", "l", "1/7/1998 /", 0, true, false)},
    {"long date is cut", "h u p r l 15/07/19981234", F("h", "u", "p", "r", "l", "15/07/1998", 0, false, false)},
    {"text ends four after part 5", "h u p r l 15/0", F("h", "u", "p", "r", "l", "15/0", 0, false, false)},
    {"part 5 ends the text", "h u p r l", F("h", "u", "p", "r", "l", "", 0, false, false)},
    {"trailing blank after part 5", "h u p r l ", F("h", "u", "p", "r", "l", "", 0, false, false)},
    {"capitalised options not recognised", "h u p r l 01/01/2000 /QUIET /Quiet /Anonymous",
     F("h", "u", "p", "r", "l", "01/01/2000", 0, false, false)},
    {"options inside parts", "h u x/quietx /anonymous2 l 01/01/2000",
     F("h", "u", "x/quietx", "/anonymous2", "l", "01/01/2000", 0, true, true)},
    {"longer word starting with an option", "h u p r l d /quieter", F("h", "u", "p", "r", "l", "d /quieter", 0, true, false)},
    {"tab separates nothing", "h\tu p r l d", F("h\tu", "p", "r", "l", "d", "", 0, false, false)},
    {"quotes are ordinary", "\"a b\" u", F("\"a", "b\"", "u", "", "", "", 0, false, false)},
    {"two /w: the first counts", "h /w:12 /w:34", F("h", "/w:12", "/w:34", "", "", "", 0x12, false, false)},
};

class ParseCommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineTest, Fields) {
  const Case& c = GetParam();
  CommandLineFields got = ParseCommandLine(c.text);
  EXPECT_EQ(got.server, c.want.server);
  EXPECT_EQ(got.user, c.want.user);
  EXPECT_EQ(got.password, c.want.password);
  EXPECT_EQ(got.remote_path, c.want.remote_path);
  EXPECT_EQ(got.local_dir, c.want.local_dir);
  EXPECT_EQ(got.ref_date, c.want.ref_date);
  EXPECT_EQ(got.host_window, c.want.host_window);
  EXPECT_EQ(got.quiet, c.want.quiet);
  EXPECT_EQ(got.anonymous, c.want.anonymous);
  // The options alone must agree with what the full parse reported, since start-up falls back on
  // them when memory has run out.
  const CommandLineOptions options = ParseCommandLineOptions(c.text);
  EXPECT_EQ(options.host_window, c.want.host_window);
  EXPECT_EQ(options.quiet, c.want.quiet);
  EXPECT_EQ(options.anonymous, c.want.anonymous);
}

INSTANTIATE_TEST_SUITE_P(Grammar, ParseCommandLineTest, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character of a case name becomes '_'.
                           for (char ch : std::string(info.param.name)) n += isalnum(ch) ? ch : '_';
                           return n;
                         });

TEST(ParseCommandLine, HostWindowForms) {
  struct {
    const char* text;
    uint32_t want;
  } cases[] = {
      {"/w:0A3C", 0x0A3C},     {"/w:a3c /quiet", 0xA3C}, {"/w:0A3C11", 0x0A3C},
      {"/w: 12F", 0x12F},      {"/w:", 0},               {"/w:zz", 0},
      {"/w:0x1F", 0x1F},       {"/w:0X", 0},             {"/w:-1", 0xFFFFFFFF},
      {"/w:+FF", 0xFF},        {"/w:FFFF", 0xFFFF},      {"/w:\t\tA", 0xA},
      {"/w:    1", 0},         {"x/w:7 /w:9", 0x7},
  };
  // "/w:    1" gives 0 because only the four characters after "/w:" are read and all of them are
  // blanks. "/w:-1" gives -1, which becomes 0xFFFFFFFF as an unsigned handle.
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.text).host_window, c.want) << c.text;
}

}  // namespace
