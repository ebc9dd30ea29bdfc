#include "tests/support/update_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/process.h"
#include "tests/support/target.h"

UpdateRun DefaultRun(const std::string& server) {
  UpdateRun run;
  run.server = server;
  run.user = kTestUser;
  run.password = kTestPassword;
  run.remote_path = "/";
  run.local_dir = MakeTempDir("game") + "/";
  run.ref_date = "01/01/1998";
  run.env_set = {{"TZ", "Europe/Rome"}, {"LANG", "en_US.UTF-8"}};
  run.env_unset = {"LC_ALL", "LC_MESSAGES"};
  return run;
}

std::vector<std::string> UpdateArguments(const UpdateRun& run) {
  if (run.args) return *run.args;
  std::vector<std::string> args = {run.server,     run.user,     run.password, run.remote_path, TargetPath(run.local_dir),
                                   run.ref_date,   "/w:%HWND%",  "/quiet"};
  args.insert(args.end(), run.options.begin(), run.options.end());
  return args;
}

namespace {

// hostwnd with the program, ready to start, and where its report and the
// program's process id will be.
struct Prepared {
  std::vector<std::string> argv;
  ProcessOptions options;
  std::string cwd, report_path, pid_path;
  bool in_desktop = false;  // under Wine's desktop, whose exit code is not hostwnd's
};

Prepared Prepare(const UpdateRun& run) {
  Prepared p;
  p.cwd = run.cwd.empty() ? MakeTempDir("run") : run.cwd;
  const std::string hostwnd_dir = MakeTempDir("hostwnd");
  p.report_path = hostwnd_dir + "/report";
  p.pid_path = hostwnd_dir + "/pid";

  ProcessOptions& options = p.options;
  options.cwd = p.cwd;
  options.env_set = run.env_set;
  options.env_unset = run.env_unset;
  if (!options.env_set.count("XDG_RUNTIME_DIR")) options.env_set["XDG_RUNTIME_DIR"] = MakeTempDir("xdg");
  if (!run.display.empty())
    options.env_set["DISPLAY"] = run.display;
  else
    TargetWithoutDisplay(&options);

  double seconds = std::chrono::duration<double>(run.limit).count();
  std::vector<std::string> hostwnd_args = {
      "--raw", "--output", TargetPath(p.report_path), "--pid-file", TargetPath(p.pid_path),
      "--timeout", std::to_string(seconds), "--",
      TargetPath(run.program.empty() ? TargetProgram("Fendorin") : run.program)};
  for (const std::string& a : UpdateArguments(run)) hostwnd_args.push_back(a);
  p.in_desktop = TargetIsWindows() && !run.display.empty();
  p.argv = run.display.empty() ? TargetCommand(TargetProgram("hostwnd"), hostwnd_args)
                               : TargetWindowCommand(TargetProgram("hostwnd"), hostwnd_args);
  return p;
}

// The low 32 bits of a decimal number, signed or not: a host reads wParam as
// 32 bits, whether the poster's -1 arrives as 4294967295, -1 or all 64 bits set.
uint32_t Low32(const std::string& decimal) {
  if (decimal.starts_with("-")) return static_cast<uint32_t>(std::stoll(decimal));
  return static_cast<uint32_t>(std::stoull(decimal));
}

UpdateRunResult Collect(const Prepared& p, const RunResult& r) {
  UpdateRunResult result;
  result.cwd = p.cwd;
  result.exit_code = r.exit_code;
  result.out = TargetText(r.out);
  result.err = TargetText(r.err);
  result.report = FileExists(p.report_path) ? ReadFile(p.report_path) : "";
  if (result.report.empty())
    throw std::runtime_error("hostwnd gave no report (exit " + std::to_string(r.exit_code) + "): " + r.err);

  std::istringstream lines(result.report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "SIGNAL") words >> result.signal;
    // hostwnd's own exit code says the same, but a desktop of Wine's that
    // ran it ends with its own.
    if (p.in_desktop && kind == "EXIT") words >> result.exit_code;
    if (p.in_desktop && kind == "SIGNAL") result.exit_code = 128 + result.signal;
    if (p.in_desktop && kind == "TIMEOUT") result.exit_code = 124;
    if (kind == "WINDOW") {
      std::string hwnd;
      words >> hwnd;
      result.host_window = static_cast<uint32_t>(std::stoul(hwnd, nullptr, 16));
    }
    if (kind != "MSG") continue;
    std::string hwnd, message, wparam, lparam;
    words >> hwnd >> message >> wparam >> lparam;
    result.messages.push_back({static_cast<uint32_t>(std::stoul(hwnd, nullptr, 16)), Low32(message),
                               Low32(wparam), static_cast<int32_t>(Low32(lparam))});
  }
  std::string log_path = result.cwd + "/log.txt";
  // Only a file: a FIFO put there by a test would block the read.
  result.log = std::filesystem::is_regular_file(log_path) ? ReadFile(log_path) : "";
  return result;
}

}  // namespace

UpdateRunResult RunUpdateProgram(const UpdateRun& run) {
  for (int attempt = 1;; ++attempt) {
    Prepared p = Prepare(run);
    // hostwnd ends the program at the limit itself; ours is only a backstop.
    RunResult r = RunProcess(p.argv, p.options, run.limit + std::chrono::seconds(30));
    // Under load Wine now and then fails to start a process at all (wine
    // exits 1 without a word, or CreateProcess fails). The program never ran
    // then (hostwnd writes its process id once it has started it), so the run
    // is started again: this is the emulator's failure, not the program's.
    if (TargetIsWindows() && !FileExists(p.pid_path) && attempt < 3) {
      std::fprintf(stderr, "Wine did not start the program (exit %d): %s; starting the run again\n", r.exit_code,
                   r.err.c_str());
      continue;
    }
    return Collect(p, std::move(r));
  }
}

struct BackgroundUpdateRun::Started {
  Prepared prepared;
  Process process;
  explicit Started(Prepared p) : prepared(std::move(p)), process(prepared.argv, prepared.options) {}
};

BackgroundUpdateRun::BackgroundUpdateRun(const UpdateRun& run)
    : started_(std::make_unique<Started>(Prepare(run))) {}

BackgroundUpdateRun::~BackgroundUpdateRun() = default;

bool BackgroundUpdateRun::Running() { return started_->process.Running(); }

// To the whole process group, as a terminal sends Ctrl-C: the program gets
// the signal directly and once more from hostwnd, which passes on the signals
// that would end it.
void BackgroundUpdateRun::Signal(int signal) { started_->process.Kill(signal); }

namespace {

struct EndRequestForm {
  EndRequest request;
  const char* name;
  int signal;                                // on Linux; 0: none there
  std::vector<std::string> windows_request;  // wintest's arguments, "{pid}" for the process id; empty: none
  int exit_code;
};

const EndRequestForm& FormOf(EndRequest request) {
  static const EndRequestForm kForms[] = {
      {EndRequest::kInterrupt, "interrupt", SIGINT, {"console-event", "ctrl-c", "{pid}"}, 130},
      {EndRequest::kHangUp, "hang_up", SIGHUP, {"console-event", "close", "{pid}"}, 129},
      {EndRequest::kTerminate, "terminate", SIGTERM, {"end-session", "{pid}"}, 143},
      {EndRequest::kBreak, "break", 0, {"console-event", "ctrl-break", "{pid}"}, 131},
      {EndRequest::kLogOff, "log_off", 0, {"end-session", "{pid}", "logoff"}, 129},
  };
  for (const EndRequestForm& f : kForms)
    if (f.request == request) return f;
  throw std::logic_error("an end request without its forms");
}

}  // namespace

int ExitCodeOf(EndRequest request) { return FormOf(request).exit_code; }

bool TargetHasEndRequest(EndRequest request) {
  return TargetIsWindows() ? !FormOf(request).windows_request.empty() : FormOf(request).signal != 0;
}

const char* NameOf(EndRequest request) { return FormOf(request).name; }

bool TargetEndsThroughWindows(EndRequest request) {
  return TargetIsWindows() && FormOf(request).windows_request.front() == "end-session";
}

void BackgroundUpdateRun::AskToEnd(EndRequest request) {
  const EndRequestForm& form = FormOf(request);
  if (!TargetHasEndRequest(request)) throw std::logic_error(std::string("no such request here: ") + form.name);
  if (!TargetIsWindows()) return Signal(form.signal);
  // hostwnd writes the program's process id as soon as it has started it.
  const std::string& pid_path = started_->prepared.pid_path;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!FileExists(pid_path) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!FileExists(pid_path)) throw std::runtime_error("hostwnd wrote no process id");
  std::string pid = ReadFile(pid_path);
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r')) pid.pop_back();
  std::vector<std::string> args = form.windows_request;
  for (std::string& a : args)
    if (a == "{pid}") a = pid;
  const RunResult r = RunProcess(TargetCommand(TargetProgram("wintest"), args), {}, std::chrono::seconds(60));
  if (r.exit_code != 0)
    throw std::runtime_error(std::string("wintest ") + form.name + " failed: " + r.out + r.err);
}

std::string BackgroundUpdateRun::Stdout() { return started_->process.Stdout(); }
std::string BackgroundUpdateRun::Stderr() { return started_->process.Stderr(); }

UpdateRunResult BackgroundUpdateRun::Finish(std::chrono::milliseconds limit) {
  Process& process = started_->process;
  std::optional<int> code = process.Wait(limit);
  if (!code) {
    // Ending hostwnd ends the program with it and still gives the report.
    process.Kill(SIGTERM);
    code = process.Wait(std::chrono::seconds(10));
  }
  return Collect(started_->prepared, {code.value_or(-1), process.Stdout(), process.Stderr()});
}

std::vector<std::string> DiagnosticLines(const std::string& err) {
  static const char* const kOutcomes[] = {"no session: ",       "no connection: ",   "empty directory: ",
                                          "not found: ",        "download failed: ", "failed: "};
  std::vector<std::string> found;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Fendorin", 0) != 0) continue;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || line.substr(0, colon).find(' ') != std::string::npos) continue;
    for (const char* outcome : kOutcomes)
      if (line.compare(colon + 2, std::string(outcome).size(), outcome) == 0) found.push_back(line);
  }
  return found;
}

void ExpectEndedByRequest(const UpdateRunResult& r, int exit_code) {
  constexpr uint32_t kUpdateDone = 1125, kFailed = 0xFFFFFFFF;
  EXPECT_EQ(r.signal, 0) << "killed by the signal instead of ending";
  EXPECT_EQ(r.exit_code, exit_code) << r.report << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0], (ReceivedMessage{r.host_window, kUpdateDone, kFailed, 0}));
  EXPECT_EQ(DiagnosticLines(r.err), std::vector<std::string>{"Fendorin: failed: update run: asked to end by the system"})
      << r.err;
  EXPECT_EQ(r.log, "") << "no line for an ending by request";
}
