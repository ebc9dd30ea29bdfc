// The command-line text a program sees: the process's command line without
// the program name. Plain types, so that backend files can include it beside
// the system's headers.
#pragma once

#include <string>
#include <string_view>

// `line`, the command line as Windows keeps it (GetCommandLine), without the
// program name: a line that begins with a double quote has the name up to
// the next double quote, which goes with it (up to the end when there is
// none); any other line has it up to the first character of code 32 or less.
// The characters of codes 1 to 32 that follow go too; the rest is the text,
// unchanged.
std::string CommandLineAfterProgramName(std::string_view line);

// `text` without the characters of codes 1 to 32 at its front.
std::string_view SkipLeadingBlanks(std::string_view text);
