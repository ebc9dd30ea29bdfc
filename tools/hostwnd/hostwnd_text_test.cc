/*
 * Tests the text side of hostwnd: option parsing, the handle as text, marker substitution, the
 * command line for a Windows program, the report in both forms, and the exit code. Received items
 * are built with EncodeMessage, so FormatReport and HostwndExitCode see messages in their encoded
 * form, while any other string stands for a datagram that is no message. Each test runs a table of
 * cases through one function and compares the result with the case's expected value.
 */
#include "tools/hostwnd/hostwnd_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Builds one received item: the message encoded by EncodeMessage, with its bytes copied into a
// string, the form that FormatReport and HostwndExitCode take for each item.
std::string Message(uint32_t hwnd, uint32_t message, uint32_t wparam, int32_t lparam) {
  auto bytes = EncodeMessage({hwnd, message, wparam, lparam});
  return std::string(bytes.begin(), bytes.end());
}

// The first case gives the defaults (timeout 0, no flags, empty file names); the second gives
// every option in a mixed order, and its "--raw" after "--" lands in the command, not in raw.
TEST(ParseHostwndOptions, OptionsBeforeTheCommand) {
  struct Case {
    Args args;
    double timeout;
    bool raw, expect_one;
    std::string output, pid_file;
    Args command;
  } cases[] = {
      {{"--", "prog"}, 0, false, false, "", "", {"prog"}},
      {{"--raw", "--expect-one", "--output", "r.txt", "--pid-file", "p.txt", "--timeout", "2.5", "--", "p", "--raw"},
       2.5, true, true, "r.txt", "p.txt", {"p", "--raw"}},  // after "--" everything is the command's
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's arguments, since the loop gives no other way to tell the
    // cases apart.
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::optional<HostwndOptions> o = ParseHostwndOptions(c.args);
    // ASSERT ends the test at the first failed parse, so the lines below never dereference an
    // empty optional.
    ASSERT_TRUE(o);
    // Exact equality holds here because 0 and 2.5 are exactly representable as doubles.
    EXPECT_EQ(o->timeout_seconds, c.timeout);
    EXPECT_EQ(o->raw, c.raw);
    EXPECT_EQ(o->expect_one, c.expect_one);
    EXPECT_EQ(o->output, c.output);
    EXPECT_EQ(o->pid_file, c.pid_file);
    EXPECT_EQ(o->command, c.command);
  }
}

TEST(ParseHostwndOptions, BadUsage) {
  // Each case must be refused: a timeout of zero, a negative one, one with a unit or an empty one;
  // an option missing its value; an unknown option; "--" with nothing after it; and no "--" at
  // all, even when the words after it could be a command.
  const Args cases[] = {
      {"--timeout", "0", "--", "p"}, {"--timeout", "-1", "--", "p"}, {"--timeout", "1s", "--", "p"},
      {"--timeout", "", "--", "p"},  {"--timeout"},                   {"--output"}, {"--pid-file"},
      {"--verbose", "--", "p"},      {"--raw", "--"},  // no command
      {},                            {"prog", "a"},    // no "--"
  };
  for (const Args& args : cases) EXPECT_FALSE(ParseHostwndOptions(args)) << testing::PrintToString(args);
}

TEST(HandleText, LowSixteenBitsAsFourUppercaseDigits) {
  EXPECT_EQ(HandleText(0x0A3C), "0A3C");
  EXPECT_EQ(HandleText(0x7), "0007");
  EXPECT_EQ(HandleText(0xFFFF), "FFFF");
  // 0x20044 masked to 16 bits is 0x0044.
  EXPECT_EQ(HandleText(0x20044), "0044");  // a Windows handle's generation is dropped
}

// Markers are replaced left to right over the original text: adjacent markers are each replaced,
// an unclosed "%HWND" stays as it is, and text that a replacement forms is not searched again.
TEST(SubstituteHandle, EveryMarkerOnce) {
  EXPECT_EQ(SubstituteHandle("/w:%HWND%", "0A3C"), "/w:0A3C");
  EXPECT_EQ(SubstituteHandle("%HWND%%HWND% x%HWND%y", "0044"), "00440044 x0044y");
  EXPECT_EQ(SubstituteHandle("%HWND", "0044"), "%HWND");
  EXPECT_EQ(SubstituteHandle("%HW%HWND%ND%", "0044"), "%HW0044ND%");  // no second pass
}

// Only the program's name is ever quoted, when it is empty or holds a blank; arguments with
// blanks, tabs or quotes go out unchanged. In the second case, "h" then two empty arguments then
// "/" each follow one blank, giving "h", three blanks, "/".
TEST(CommandLineText, ArgumentsAsTheyStandAfterSingleBlanks) {
  struct Case {
    Args command;
    std::string line;
  } cases[] = {
      {{"Z:\\b\\Fendorin.exe", "127.0.0.2", "u", "p", "/", "Z:\\g\\", "01/01/1998", "/w:0044", "/quiet"},
       "Z:\\b\\Fendorin.exe 127.0.0.2 u p / Z:\\g\\ 01/01/1998 /w:0044 /quiet"},
      // Anonymous: empty account parts stay empty parts, two blanks in a row.
      {{"F.exe", "h", "", "", "/"}, "F.exe h   /"},
      // Quotes and tabs in an argument are the updater's own characters.
      {{"F.exe", "\"pw\"", "a\tb", "x y"}, "F.exe \"pw\" a\tb x y"},
      {{"C:\\Program Files\\F.exe", "a"}, "\"C:\\Program Files\\F.exe\" a"},
      {{"", "a"}, "\"\" a"},
      {{"cmd"}, "cmd"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineText(c.command), c.line);
}

// wParam 0xFFFFFFFF prints unsigned as 4294967295 while lParam -7 prints signed; the 7-byte string
// is no message and gives BAD with its length.
TEST(FormatReport, RawLinesPerEndAndMessage) {
  HostwndOptions raw;
  raw.raw = true;
  struct Case {
    CommandEnd end;
    std::vector<std::string> received;
    std::string report;
  } cases[] = {
      {{CommandEnd::kExited, 0}, {Message(0x0A3C, 1125, 1, 0)}, "WINDOW 0A3C\nEXIT 0\nMSG 0A3C 1125 1 0\n"},
      {{CommandEnd::kExited, 7},
       {Message(0x0A3C, 1125, 0xFFFFFFFF, 0), Message(0x0A3C, 5, 6, -7)},
       "WINDOW 0A3C\nEXIT 7\nMSG 0A3C 1125 4294967295 0\nMSG 0A3C 5 6 -7\n"},
      {{CommandEnd::kSignalled, 9}, {}, "WINDOW 0A3C\nSIGNAL 9\n"},
      {{CommandEnd::kTimedOut, 0}, {std::string(7, 'x')}, "WINDOW 0A3C\nTIMEOUT\nBAD 7\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReport(raw, 0x0A3C, c.end, c.received), c.report);
}

// The own handle 0x30044 shows as 0044, and the count of 6 leaves out "short". WM_UPDATE_DONE's
// wParam prints signed (0xFFFFFFFF is -1, "update failed"), and 7 has no name. Other messages show
// decimal and hex, and one sent to another handle is flagged.
TEST(FormatReport, ReadableLinesNameTheOutcome) {
  HostwndOptions readable;
  readable.timeout_seconds = 1.5;
  const uint32_t own = 0x30044;
  EXPECT_EQ(FormatReport(readable, own, {CommandEnd::kExited, 0},
                         {Message(own, 1125, 1, 0), Message(own, 1125, 0, 0), Message(own, 1125, 0xFFFFFFFF, 0),
                          Message(own, 1125, 7, 0), Message(own, 16, 0x20, -3), Message(0x0A3C, 1125, 1, 0),
                          "short"}),
            "command exited with code 0\n"
            "window 0044 received 6 message(s)\n"
            "WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0\n"
            "WM_UPDATE_DONE (1125) wParam=0 (not downloaded) lParam=0\n"
            "WM_UPDATE_DONE (1125) wParam=-1 (update failed) lParam=0\n"
            "WM_UPDATE_DONE (1125) wParam=7 (unknown outcome) lParam=0\n"
            "message 16 (0x10) wParam=32 (0x20) lParam=-3\n"
            "WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0 [addressed to window 0A3C]\n"
            "ignored a datagram of 5 bytes: not a message\n");
  EXPECT_EQ(FormatReport(readable, own, {CommandEnd::kSignalled, 15}, {}),
            "command ended by signal 15\nwindow 0044 received 0 message(s)\n");
  // The timeout line quotes options.timeout_seconds, 1.5 here.
  EXPECT_EQ(FormatReport(readable, own, {CommandEnd::kTimedOut, 0}, {}),
            "command killed after the timeout of 1.5 s\nwindow 0044 received 0 message(s)\n");
}

// A signal N gives 128 + N (9 gives 137), and the timeout gives 124 whatever came. Only an exit of
// 0 is checked against the message count, and a non-message item such as "bad" does not count.
TEST(HostwndExitCode, TheCommandsEndThenExpectOne) {
  HostwndOptions plain, one;
  one.expect_one = true;
  const std::string m = Message(1, 1125, 1, 0);
  struct Case {
    // A reference to the options: plain and one outlive the cases array that refers to them.
    const HostwndOptions& options;
    CommandEnd end;
    std::vector<std::string> received;
    int code;
  } cases[] = {
      {plain, {CommandEnd::kExited, 0}, {}, 0},
      {plain, {CommandEnd::kExited, 7}, {m}, 7},
      {plain, {CommandEnd::kSignalled, 9}, {}, 137},
      {plain, {CommandEnd::kTimedOut, 0}, {}, 124},
      {one, {CommandEnd::kExited, 0}, {m}, 0},
      {one, {CommandEnd::kExited, 0}, {}, 123},
      {one, {CommandEnd::kExited, 0}, {m, m}, 123},
      {one, {CommandEnd::kExited, 0}, {m, "bad"}, 0},  // only messages count
      {one, {CommandEnd::kExited, 4}, {}, 4},          // the command's own failure comes first
      {one, {CommandEnd::kTimedOut, 0}, {m}, 124},
  };
  for (const Case& c : cases) EXPECT_EQ(HostwndExitCode(c.options, c.end, c.received), c.code);
}

}  // namespace
