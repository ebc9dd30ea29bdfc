// What hostwnd reads and writes as text: its options, the handle as the
// command gets it, the command line it hands a Windows program, its report and
// its exit code. Plain functions, shared by the POSIX and the Windows host
// (tools/hostwnd.cc); the system's side is in tools/hostwnd/command.h and
// platform/host_window.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posted_message.h"

constexpr int kHostwndExitNotOneMessage = 123;  // --expect-one, and not exactly one message
constexpr int kHostwndExitTimeout = 124;        // --timeout expired; the command was killed
constexpr int kHostwndExitOwnFailure = 125;     // usage, no window, no report file
constexpr int kHostwndExitNotStarted = 127;     // the command could not be started

extern const char kHostwndUsage[];

struct HostwndOptions {
  double timeout_seconds = 0;  // 0: wait for ever
  bool raw = false;
  bool expect_one = false;
  std::string output;  // empty: the report goes to standard output
  std::string pid_file;  // empty: none
  std::vector<std::string> command;
};

// The options that follow the program name:
//   [--timeout SECONDS] [--raw] [--output FILE] [--pid-file FILE] [--expect-one] -- COMMAND ARGS...
// Nothing on bad usage: an unknown option, a timeout that is not a positive
// number, an option without its value, no command.
std::optional<HostwndOptions> ParseHostwndOptions(const std::vector<std::string>& args);

// The handle as "/w:" carries it: its low 16 bits as four uppercase hex
// digits ("0A3C"). Windows resolves those 16 bits to the window; on POSIX
// systems handles never have more.
std::string HandleText(uint32_t hwnd);

// `arg` with every "%HWND%" replaced by `handle_text`.
std::string SubstituteHandle(std::string arg, const std::string& handle_text);

// The command-line text a Windows program is started with: the program's
// name, in double quotes when it is empty or holds a blank or a tab, then each
// argument as it stands after a single blank. This is how the game writes the
// updater's command line (whose parts are found by counting blanks, so an
// empty argument stays an empty part); the arguments of other programs must
// not need quoting.
std::string CommandLineText(const std::vector<std::string>& command);

// How the command ended.
struct CommandEnd {
  enum How { kExited, kSignalled, kTimedOut } how = kExited;
  int value = 0;  // the exit code, or the signal's number
};

// The report, as lines ending in "\n".
//   readable:  command exited with code 0
//              window 0A3C received 1 message(s)
//              WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0
//   raw:       WINDOW 0A3C
//              EXIT 0            (or SIGNAL 9, or TIMEOUT)
//              MSG 0A3C 1125 1 0 (handle, message, wParam unsigned, lParam signed)
//              BAD 7             (7 bytes that are no message)
// `own` is the window's handle; `received` what Receive gave, in order.
std::string FormatReport(const HostwndOptions& options, uint32_t own, const CommandEnd& end,
                         const std::vector<std::string>& received);

// hostwnd's exit code: the command's exit code, 128 + N for signal N, 124 on
// the timeout, and with --expect-one 123 when the command exited 0 but not
// exactly one message came.
int HostwndExitCode(const HostwndOptions& options, const CommandEnd& end,
                    const std::vector<std::string>& received);
