/*
 * Removes the program name and the blanks after it from a command line by scanning bytes, one at a
 * time.
 */
#include "platform/command_line.h"

namespace {

bool IsBlank(char c) {
  // Going through unsigned char keeps bytes above 127 out of the blank range; code 0 is not blank.
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::string_view SkipLeadingBlanks(std::string_view text) {
  size_t skip = 0;
  while (skip < text.size() && IsBlank(text[skip])) ++skip;
  return text.substr(skip);
}

std::string CommandLineAfterProgramName(std::string_view line) {
  size_t end;
  if (!line.empty() && line[0] == '"') {
    const size_t quote = line.find('"', 1);
    end = quote == std::string_view::npos ? line.size() : quote + 1;
  } else {
    end = 0;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
  }
  return std::string(SkipLeadingBlanks(line.substr(end)));
}
