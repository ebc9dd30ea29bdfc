// Line breaks in texts shown to the user.
#pragma once

#include <string>
#include <string_view>

// The text with each CR LF, lone CR and lone LF made one LF, as the window
// layer draws line breaks.
std::string NormalizeLineBreaks(std::string_view text);
