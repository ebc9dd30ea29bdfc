// hostwnd: a stand-in for the game that starts the updater. It opens a host
// window, runs one command with the window's handle in its arguments, and
// reports what the command posted to the window.
//
//   hostwnd [--timeout SECONDS] [--raw] [--output FILE] [--pid-file FILE] [--expect-one] -- COMMAND ARGS...
//
// Every "%HWND%" inside an argument becomes the handle as four uppercase hex
// digits (0A3C), ready for "/w:%HWND%". The command inherits standard input,
// output and error, the working folder and the environment; on Windows it gets
// the command line the game would write (CommandLineText in
// tools/hostwnd/hostwnd_text.h). Once it has ended, hostwnd prints its exit
// status and every message the window received, in arrival order:
//   readable (default):  command exited with code 0
//                        WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0
//   --raw:               WINDOW 0A3C             (the window's handle)
//                        EXIT 0                  (or SIGNAL 9, or TIMEOUT)
//                        MSG 0A3C 1125 1 0       (handle hex, message, wParam, lParam
//                                                 in decimal; wParam unsigned, lParam signed)
//                        BAD 7                   (a datagram of 7 bytes, not a message)
// wParam is the 32 bits that a host reads: -1 posted by a 64-bit updater and
// 0xFFFFFFFF by a 32-bit one both read 4294967295.
// --output FILE writes that report to FILE instead of stdout, so it cannot mix
// with the command's own output. --pid-file FILE writes the command's process
// id in decimal to FILE as soon as the command has started, for a test that
// must act on the command itself while it runs.
//
// Exit code: the command's exit code; 128 + N when signal N ended it; 124 when
// --timeout expired (the command is then killed); 127 when it could not be
// started; 125 for hostwnd's own failures (usage, no window); with
// --expect-one, 123 when the command ended normally (exit code 0) but the window
// did not receive exactly one message.
//
// The same program on POSIX systems and on Windows (hostwnd.exe, a console
// program with a hidden top-level window); the system's side is in
// platform/host_window_*.cc and tools/hostwnd/command_*.cc.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_window.h"
#include "tools/hostwnd/command.h"
#include "tools/hostwnd/hostwnd_text.h"

namespace {

// Runs the command to its end while collecting what the window receives, so a
// long run cannot overflow the window's queue; then takes what is left.
CommandEnd RunCommand(HostedCommand& command, HostWindow& window, double timeout_seconds,
                      std::vector<std::string>* received) {
  const auto start = std::chrono::steady_clock::now();
  bool killed_for_timeout = false;
  std::optional<CommandEnd> end;
  while (!(end = command.Poll())) {
    if (!killed_for_timeout && timeout_seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout_seconds) {
      command.Kill();
      killed_for_timeout = true;
    }
    if (auto d = window.Receive(std::chrono::milliseconds(20))) received->push_back(*d);
  }
  // Posting queues at once, so whatever the command posted is already here.
  while (auto d = window.Receive(std::chrono::milliseconds(0))) received->push_back(*d);
  if (killed_for_timeout) return {CommandEnd::kTimedOut, 0};
  return *end;
}

// Writes `pid` to `path` whole: under a temporary name first, so that a
// reader never sees a part of it. A failure is said and changes nothing else.
void WritePidFile(const std::string& path, unsigned long pid) {
  const std::string part = path + ".part";
  std::string error;
  bool written = false;
  if (FILE* f = OpenReportFile(part, &error)) {
    written = std::fprintf(f, "%lu\n", pid) > 0;
    written = std::fclose(f) == 0 && written;
  }
  if (!written || std::rename(part.c_str(), path.c_str()) != 0)
    std::fprintf(stderr, "hostwnd: cannot write %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<HostwndOptions> options = ParseHostwndOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fputs(kHostwndUsage, stderr);
    return kHostwndExitOwnFailure;
  }
  std::string error;
  std::unique_ptr<HostWindow> window = HostWindow::OpenInCurrentFolder(&error);
  if (!window) {
    std::fprintf(stderr, "hostwnd: %s\n", error.c_str());
    return kHostwndExitOwnFailure;
  }
  FILE* report = stdout;
  if (!options->output.empty() && !(report = OpenReportFile(options->output, &error))) {
    std::fprintf(stderr, "hostwnd: %s\n", error.c_str());
    return kHostwndExitOwnFailure;
  }

  const std::string handle = HandleText(window->handle());
  std::vector<std::string> args;
  for (const std::string& a : options->command) args.push_back(SubstituteHandle(a, handle));

  std::vector<std::string> received;
  CommandEnd end{CommandEnd::kExited, kHostwndExitNotStarted};
  if (std::unique_ptr<HostedCommand> command = HostedCommand::Start(args, &error)) {
    if (!options->pid_file.empty()) WritePidFile(options->pid_file, command->ProcessId());
    end = RunCommand(*command, *window, options->timeout_seconds, &received);
  } else
    std::fprintf(stderr, "hostwnd: %s\n", error.c_str());

  const std::string text = FormatReport(*options, window->handle(), end, received);
  std::fwrite(text.data(), 1, text.size(), report);
  if (report != stdout && std::fclose(report) != 0) {
    std::fprintf(stderr, "hostwnd: cannot write %s\n", options->output.c_str());
    return kHostwndExitOwnFailure;
  }
  std::fflush(stdout);
  return HostwndExitCode(*options, end, received);
}
