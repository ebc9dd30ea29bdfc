/*
 * Turns hostwnd's arguments into options, the window's handle into the text that replaces
 * "%HWND%", a command into one Windows command line, and the datagrams received plus the command's
 * end into the report and the exit code. HandleText feeds both SubstituteHandle and the report.
 * FormatReport and HostwndExitCode both decode each datagram with DecodeMessage. A datagram that
 * does not decode is therefore listed in the report but never counted as a message.
 */
#include "tools/hostwnd/hostwnd_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "update/update_done.h"

const char kHostwndUsage[] =
    "usage: hostwnd [--timeout SECONDS] [--raw] [--output FILE] [--pid-file FILE] [--expect-one] -- COMMAND "
    "ARGS...\n"
    "  \"%HWND%\" in an argument becomes the window handle (four hex digits).\n";

// Options are read until "--"; any other word before it, or an option given as the last argument
// without its value, gives nothing. So the command must always follow "--", and an empty command
// after it is refused too.
std::optional<HostwndOptions> ParseHostwndOptions(const std::vector<std::string>& args) {
  HostwndOptions o;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    } else if (a == "--raw") {
      o.raw = true;
    } else if (a == "--expect-one") {
      o.expect_one = true;
    } else if (a == "--output" && i + 1 < args.size()) {
      o.output = args[++i];
    } else if (a == "--pid-file" && i + 1 < args.size()) {
      o.pid_file = args[++i];
    } else if (a == "--timeout" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      char* end = nullptr;
      o.timeout_seconds = std::strtod(v.c_str(), &end);
      // Refuses "5s" (end stops at 's'), an empty value, zero and negatives; NaN fails as well,
      // because !(NaN > 0) is true.
      if (v.empty() || *end || !(o.timeout_seconds > 0)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (o.command.empty()) return std::nullopt;
  return o;
}

std::string HandleText(uint32_t hwnd) {
  char text[8];
  // Only the low 16 bits are kept and padded to four digits: 0xA3C gives "0A3C", and 0x12A3C gives
  // "2A3C".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(hwnd & 0xFFFF));
  return text;
}

std::string SubstituteHandle(std::string arg, const std::string& handle_text) {
  const std::string marker = "%HWND%";
  // The search resumes after the inserted handle text, so a marker inside it is never expanded
  // again. For example, "/w:%HWND%%HWND%" becomes "/w:0A3C0A3C".
  for (size_t at = arg.find(marker); at != std::string::npos; at = arg.find(marker, at + handle_text.size()))
    arg.replace(at, marker.size(), handle_text);
  return arg;
}

std::string CommandLineText(const std::vector<std::string>& command) {
  std::string line;
  for (size_t i = 0; i < command.size(); ++i) {
    const std::string& a = command[i];
    if (i > 0) line += ' ';
    // Only the program name is ever quoted, and only when it is empty or holds a space or tab; the
    // other arguments are joined as they stand.
    const bool quote = i == 0 && (a.empty() || a.find_first_of(" \t") != std::string::npos);
    line += quote ? '"' + a + '"' : a;
  }
  return line;
}

namespace {

std::string Describe(const PostedMessage& m, uint32_t own) {
  char text[200];
  if (m.message == WM_UPDATE_DONE) {
    // wParam is read as a signed 32-bit value before it is compared with the outcome constants, so
    // the bits a host reads are judged the same whichever updater posted them.
    const int32_t w = static_cast<int32_t>(m.wParam);
    const char* meaning = w == kDownloaded      ? " (downloaded)"
                          : w == kNotDownloaded ? " (not downloaded)"
                          : w == kUpdateFailed  ? " (update failed)"
                                                : " (unknown outcome)";
    std::snprintf(text, sizeof text, "WM_UPDATE_DONE (%u) wParam=%" PRId32 "%s lParam=%" PRId32,
                  static_cast<unsigned>(m.message), w, meaning, m.lParam);
  } else {
    std::snprintf(text, sizeof text, "message %u (0x%X) wParam=%u (0x%X) lParam=%" PRId32,
                  static_cast<unsigned>(m.message), static_cast<unsigned>(m.message),
                  static_cast<unsigned>(m.wParam), static_cast<unsigned>(m.wParam), m.lParam);
  }
  std::string line = text;
  // A message naming another window than ours is still listed, tagged with the handle it carries.
  if (m.hwnd != own) line += " [addressed to window " + HandleText(m.hwnd) + "]";
  return line;
}

size_t CountMessages(const std::vector<std::string>& received) {
  size_t n = 0;
  for (const std::string& d : received)
    if (DecodeMessage(d)) ++n;
  return n;
}

}  // namespace

std::string FormatReport(const HostwndOptions& options, uint32_t own, const CommandEnd& end,
                         const std::vector<std::string>& received) {
  const std::string handle = HandleText(own);
  char text[200];
  std::string report;
  if (options.raw) {
    report += "WINDOW " + handle + "\n";
    if (end.how == CommandEnd::kExited) std::snprintf(text, sizeof text, "EXIT %d\n", end.value);
    if (end.how == CommandEnd::kSignalled) std::snprintf(text, sizeof text, "SIGNAL %d\n", end.value);
    if (end.how == CommandEnd::kTimedOut) std::snprintf(text, sizeof text, "TIMEOUT\n");
    report += text;
  } else {
    if (end.how == CommandEnd::kExited) std::snprintf(text, sizeof text, "command exited with code %d\n", end.value);
    if (end.how == CommandEnd::kSignalled) std::snprintf(text, sizeof text, "command ended by signal %d\n", end.value);
    if (end.how == CommandEnd::kTimedOut)
      std::snprintf(text, sizeof text, "command killed after the timeout of %g s\n", options.timeout_seconds);
    report += text;
    report += "window " + handle + " received " + std::to_string(CountMessages(received)) + " message(s)\n";
  }
  for (const std::string& d : received) {
    const std::optional<PostedMessage> m = DecodeMessage(d);
    if (options.raw && m)
      std::snprintf(text, sizeof text, "MSG %s %u %u %" PRId32 "\n", HandleText(m->hwnd).c_str(),
                    static_cast<unsigned>(m->message), static_cast<unsigned>(m->wParam), m->lParam);
    else if (options.raw)
      std::snprintf(text, sizeof text, "BAD %zu\n", d.size());
    else if (m)
      std::snprintf(text, sizeof text, "%s\n", Describe(*m, own).c_str());
    else
      std::snprintf(text, sizeof text, "ignored a datagram of %zu bytes: not a message\n", d.size());
    report += text;
  }
  return report;
}

int HostwndExitCode(const HostwndOptions& options, const CommandEnd& end,
                    const std::vector<std::string>& received) {
  // A command ended by signal N gives 128 + N, so SIGKILL (9) gives 137; a timeout always gives
  // kHostwndExitTimeout.
  const int code = end.how == CommandEnd::kExited      ? end.value
                   : end.how == CommandEnd::kSignalled ? 128 + end.value
                                                       : kHostwndExitTimeout;
  // --expect-one only replaces a zero code. Undecodable datagrams are not counted, so one message
  // plus one BAD datagram still passes.
  if (options.expect_one && code == 0 && CountMessages(received) != 1) return kHostwndExitNotOneMessage;
  return code;
}
