/*
 * Splits the host's command line into five blank-separated parts plus a ten-character date, and
 * finds the options by plain substring search anywhere in the text. ParseCommandLine fills the
 * parts itself and takes its options from ParseCommandLineOptions, which reads the "/w:" value
 * through ParseHexHandle without allocating.
 */
#include "app/parse_arguments.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t ParseHexHandle(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Skipping a bare "0x" changes nothing: its "0" alone would read as 0 too.
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
  int32_t value = 0;
  // Each hex digit shifts the value one place: "0A3C" goes 0, 10, 163, 2620 (0x0A3C).
  // ParseCommandLineOptions passes at most four characters, so the value stays within 0xFFFF.
  for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) value = value * 16 + HexDigit(s[i]);
  return negative ? -value : value;
}

CommandLineFields ParseCommandLine(std::string_view text) {
  CommandLineFields f;
  if (text.empty()) return f;

  std::string* parts[] = {&f.server, &f.user, &f.password, &f.remote_path, &f.local_dir};
  size_t pos = 0;  // start of the current part
  bool at_end = false;
  for (std::string* part : parts) {
    size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) {
      *part = std::string(text.substr(pos));
      at_end = true;
      break;
    }
    *part = std::string(text.substr(pos, blank - pos));
    pos = blank + 1;
  }
  // Reached only when all five parts ended in a blank. The date is whatever ten characters follow,
  // so "1/7/1998 /quiet" yields "1/7/1998 /", and a trailing blank yields an empty date.
  if (!at_end) f.ref_date = std::string(text.substr(pos, 10));

  const CommandLineOptions options = ParseCommandLineOptions(text);
  f.host_window = options.host_window;
  f.quiet = options.quiet;
  f.anonymous = options.anonymous;
  return f;
}

CommandLineOptions ParseCommandLineOptions(std::string_view text) {
  CommandLineOptions o;
  if (size_t w = text.find("/w:"); w != std::string_view::npos)
    o.host_window = static_cast<uint32_t>(ParseHexHandle(text.substr(w + 3, 4)));
  o.quiet = text.find("/quiet") != std::string_view::npos;
  o.anonymous = text.find("/anonymous") != std::string_view::npos;
  return o;
}
