// hostwnd: a stand-in for the game that starts the updater. It opens a host
// window, runs one command with the window's handle in its arguments, and
// reports what the command posted to the window.
//
//   hostwnd [--timeout SECONDS] [--raw] [--output FILE] [--expect-one] -- COMMAND ARGS...
//
// Every "%HWND%" inside an argument becomes the handle as four uppercase hex
// digits (0A3C), ready for "/w:%HWND%". The command inherits stdin, stdout,
// stderr, the working folder and the environment. Once it has ended, hostwnd
// prints its exit status and every message the window received, in arrival
// order:
//   readable (default):  command exited with code 0
//                        WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0
//   --raw:               WINDOW 0A3C             (the window's handle)
//                        EXIT 0                  (or SIGNAL 9, or TIMEOUT)
//                        MSG 0A3C 1125 1 0       (handle hex, message, wParam, lParam
//                                                 in decimal; wParam unsigned, lParam signed)
//                        BAD 7                   (a datagram of 7 bytes, not a message)
// --output FILE writes that report to FILE instead of stdout, so it cannot mix
// with the command's own output.
//
// Exit code: the command's exit code; 128 + N when signal N ended it; 124 when
// --timeout expired (the command is then killed); 127 when it could not be
// started; 125 for hostwnd's own failures (usage, no window); with
// --expect-one, 123 when the command ended normally (exit code 0) but the window
// did not receive exactly one message.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_window.h"
#include "platform/post_message.h"
#include "update/update_done.h"

namespace {

constexpr int kExitTimeout = 124;
constexpr int kExitOwnFailure = 125;
constexpr int kExitNotStarted = 127;
constexpr int kExitNotOneMessage = 123;

struct Options {
  double timeout_seconds = 0;  // 0: wait for ever
  bool raw = false;
  bool expect_one = false;
  std::string output;
  std::vector<std::string> command;
};

void Usage() {
  std::fputs(
      "usage: hostwnd [--timeout SECONDS] [--raw] [--output FILE] [--expect-one] -- COMMAND ARGS...\n"
      "  \"%HWND%\" in an argument becomes the window handle (four hex digits).\n",
      stderr);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    } else if (a == "--raw") {
      o.raw = true;
    } else if (a == "--expect-one") {
      o.expect_one = true;
    } else if ((a == "--timeout" || a == "--output") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--output") {
        o.output = v;
        continue;
      }
      char* end = nullptr;
      o.timeout_seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(o.timeout_seconds > 0)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) o.command.push_back(argv[i]);
  if (o.command.empty()) return std::nullopt;
  return o;
}

std::string HandleText(HWND h) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(h));
  return text;
}

std::string Substitute(std::string arg, const std::string& handle) {
  const std::string marker = "%HWND%";
  for (size_t at = arg.find(marker); at != std::string::npos; at = arg.find(marker, at + handle.size()))
    arg.replace(at, marker.size(), handle);
  return arg;
}

std::string Describe(const PostedMessage& m, HWND own) {
  char text[200];
  if (m.message == WM_UPDATE_DONE) {
    int32_t w = static_cast<int32_t>(m.wParam);
    const char* meaning = w == kDownloaded      ? " (downloaded)"
                          : w == kNotDownloaded ? " (not downloaded)"
                          : w == kUpdateFailed  ? " (update failed)"
                                                : " (unknown outcome)";
    std::snprintf(text, sizeof text, "WM_UPDATE_DONE (%u) wParam=%" PRId32 "%s lParam=%" PRId32,
                  m.message, w, meaning, m.lParam);
  } else {
    std::snprintf(text, sizeof text, "message %u (0x%X) wParam=%u (0x%X) lParam=%" PRId32, m.message,
                  m.message, m.wParam, m.wParam, m.lParam);
  }
  std::string line = text;
  if (m.hwnd != own) line += " [addressed to window " + HandleText(m.hwnd) + "]";
  return line;
}

// The command's end: exit code, signal, or the timeout.
struct Ending {
  enum { kExited, kSignalled, kTimedOut } how;
  int value;
};

volatile sig_atomic_t g_forward = 0;
void RememberSignal(int sig) { g_forward = sig; }

// Runs the command to its end while collecting what the window receives, so a
// long run cannot overflow the window's queue.
Ending RunCommand(pid_t child, HostWindow& window, double timeout_seconds, std::vector<std::string>* datagrams) {
  auto start = std::chrono::steady_clock::now();
  bool killed_for_timeout = false;
  for (;;) {
    if (g_forward) {
      kill(child, g_forward);
      g_forward = 0;
    }
    int status = 0;
    pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child) {
      if (killed_for_timeout) return {Ending::kTimedOut, 0};
      if (WIFEXITED(status)) return {Ending::kExited, WEXITSTATUS(status)};
      return {Ending::kSignalled, WTERMSIG(status)};
    }
    if (r < 0 && errno != EINTR) return {Ending::kExited, kExitOwnFailure};
    if (!killed_for_timeout && timeout_seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout_seconds) {
      kill(child, SIGKILL);
      killed_for_timeout = true;
    }
    if (auto d = window.Receive(std::chrono::milliseconds(20))) datagrams->push_back(*d);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    Usage();
    return kExitOwnFailure;
  }
  std::string error;
  std::unique_ptr<HostWindow> window = HostWindow::OpenInCurrentFolder(&error);
  if (!window) {
    std::fprintf(stderr, "hostwnd: %s\n", error.c_str());
    return kExitOwnFailure;
  }
  FILE* report = stdout;
  if (!options->output.empty()) {
    report = std::fopen(options->output.c_str(), "we");  // not inherited by the command
    if (!report) {
      std::fprintf(stderr, "hostwnd: cannot write %s: %s\n", options->output.c_str(), std::strerror(errno));
      return kExitOwnFailure;
    }
  }

  std::string handle = HandleText(window->handle());
  std::vector<std::string> args;
  for (const std::string& a : options->command) args.push_back(Substitute(a, handle));
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  // The signals that would end us go to the command instead; we report once it ends.
  struct sigaction forward {};
  forward.sa_handler = RememberSignal;
  sigemptyset(&forward.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &forward, nullptr);

  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "hostwnd: cannot start %s: %s\n", args[0].c_str(), std::strerror(errno));
    return kExitOwnFailure;
  }
  if (child == 0) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &plain, nullptr);
    execvp(argp[0], argp.data());
    std::fprintf(stderr, "hostwnd: cannot start %s: %s\n", args[0].c_str(), std::strerror(errno));
    _exit(kExitNotStarted);
  }

  std::vector<std::string> datagrams;
  Ending ending = RunCommand(child, *window, options->timeout_seconds, &datagrams);
  // Posting queues at once, so whatever the command posted is already here.
  while (auto d = window->Receive(std::chrono::milliseconds(0))) datagrams.push_back(*d);

  size_t messages = 0;
  for (const std::string& d : datagrams)
    if (DecodeMessage(d)) ++messages;
  int code = ending.how == Ending::kExited      ? ending.value
             : ending.how == Ending::kSignalled ? 128 + ending.value
                                                : kExitTimeout;
  if (options->raw) {
    std::fprintf(report, "WINDOW %s\n", handle.c_str());
    if (ending.how == Ending::kExited) std::fprintf(report, "EXIT %d\n", ending.value);
    if (ending.how == Ending::kSignalled) std::fprintf(report, "SIGNAL %d\n", ending.value);
    if (ending.how == Ending::kTimedOut) std::fprintf(report, "TIMEOUT\n");
  } else {
    if (ending.how == Ending::kExited) std::fprintf(report, "command exited with code %d\n", ending.value);
    if (ending.how == Ending::kSignalled) std::fprintf(report, "command ended by signal %d\n", ending.value);
    if (ending.how == Ending::kTimedOut)
      std::fprintf(report, "command killed after the timeout of %g s\n", options->timeout_seconds);
    std::fprintf(report, "window %s received %zu message(s)\n", handle.c_str(), messages);
  }
  for (const std::string& d : datagrams) {
    std::optional<PostedMessage> m = DecodeMessage(d);
    if (options->raw && m)
      std::fprintf(report, "MSG %s %u %u %" PRId32 "\n", HandleText(m->hwnd).c_str(), m->message, m->wParam,
                   m->lParam);
    else if (options->raw)
      std::fprintf(report, "BAD %zu\n", d.size());
    else if (m)
      std::fprintf(report, "%s\n", Describe(*m, window->handle()).c_str());
    else
      std::fprintf(report, "ignored a datagram of %zu bytes: not a message\n", d.size());
  }
  if (report != stdout && std::fclose(report) != 0) {
    std::fprintf(stderr, "hostwnd: cannot write %s\n", options->output.c_str());
    return kExitOwnFailure;
  }
  std::fflush(stdout);
  if (options->expect_one && code == 0 && messages != 1) return kExitNotOneMessage;
  return code;
}
