// Windows on the console, for when no display can be opened: texts go to
// standard error, and modal windows end at once as if OK had been pressed.
#pragma once

#include <memory>
#include <string_view>

#include "platform/window_peer.h"

std::unique_ptr<WindowPeer> CreateConsoleWindowPeer(const DialogTemplate& templ,
                                                    WindowEvents& events);
void RunConsoleMessageBox(std::string_view caption, std::string_view text);
