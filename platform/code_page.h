// Text between the encodings of a Windows program: the ANSI code page of its
// paths and command line, the UTF-16 of the system's wide calls, and code
// page 1252, in which the program shows and writes its texts.
//
// Windows only (platform/code_page_win32.cc). Plain types, so that backend
// files can include it beside the system's headers.
#pragma once

#include <string>
#include <string_view>

// `ansi` read in the ANSI code page (CP_ACP, never UTF-8), as UTF-16 for the
// wide calls. Bytes the code page does not define come out as the system
// maps them.
std::wstring WideFromAnsi(std::string_view ansi);

// `utf8` in code page 1252; a character that page lacks becomes '?'.
std::string Cp1252FromUtf8(std::string_view utf8);

// The user's interface language as a Windows language identifier
// (GetUserDefaultUILanguage): 1031 German, 1033 English, 1040 Italian...
unsigned UserInterfaceLanguage();
