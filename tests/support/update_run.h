// One run of the real program in update mode, as the game starts it: through
// hostwnd, which supplies the window handle for "/w:" and collects what the
// program posts to it. The program and hostwnd are those of the build under
// test (tests/support/target.h): this Linux build's, or a Windows build's
// under Wine.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct UpdateRun {
  // The six positional parts of the command line, in order.
  std::string server, user, password, remote_path, local_dir, ref_date;
  // Put after "/w:%HWND% /quiet", e.g. {"/anonymous"}.
  std::vector<std::string> options;
  // The whole argument vector instead of the parts and options above;
  // "%HWND%" in it still becomes the handle.
  std::optional<std::vector<std::string>> args;
  // The program to run, from TargetProgram; empty: TargetProgram("Fendorin").
  std::string program;
  std::string cwd;                              // empty: a fresh folder (see UpdateRunResult::cwd)
  std::map<std::string, std::string> env_set;   // added or replaced
  std::vector<std::string> env_unset;           // removed
  // The display to show windows on; empty: none (TargetWithoutDisplay), so
  // every window falls back to the console. Under Wine the run then takes
  // place in a virtual desktop of its own on that display
  // (TargetWindowCommand).
  std::string display;
  std::chrono::milliseconds limit = std::chrono::seconds(60);
};

struct ReceivedMessage {
  uint32_t hwnd, message, wparam;
  int32_t lparam;
  bool operator==(const ReceivedMessage&) const = default;
};

struct UpdateRunResult {
  int exit_code = -1;  // the program's, as hostwnd gives it (124: killed at the limit)
  int signal = 0;      // the signal that killed the program; 0 when it exited
  std::string out, err;                   // read through TargetText
  std::vector<ReceivedMessage> messages;  // what the host window received, in order; wParam's low 32 bits
  uint32_t host_window = 0;               // the handle hostwnd gave on the command line
  std::string cwd;                        // where the program ran
  std::string log;                        // cwd/log.txt after the run ("" when absent or no file)
  std::string report;                     // hostwnd's raw report, for failure messages
};

// A run as the game starts it against `server`: the account kTestUser with
// kTestPassword, remote path "/", a fresh local folder, reference date
// 01/01/1998; in English and in Rome's time zone whatever the machine's
// settings. Tests change the fields they are about.
UpdateRun DefaultRun(const std::string& server);

// Runs the program through hostwnd, both of the build under test. Each run
// gets a private XDG_RUNTIME_DIR of its own (unless env_set names one), so
// parallel runs never share a window folder. Throws when hostwnd gives no
// report.
UpdateRunResult RunUpdateProgram(const UpdateRun& run);

// A request to end the program, made as the system of the build under test
// makes it: on Linux a signal to hostwnd's process group (as a terminal sends
// Ctrl-C to all it runs; hostwnd passes it on too); for a Windows build a
// console control event or the end of the session, delivered to the program
// alone as Windows delivers them (tools/wintest_win32.cc). The exit code the
// program must then end with follows each.
enum class EndRequest {
  kInterrupt,  // SIGINT; Ctrl-C                                130
  kHangUp,     // SIGHUP; the console closed                    129
  kTerminate,  // SIGTERM; the session ends for a shut-down     143
  kBreak,      // a Windows build only: Ctrl-Break              131
  kLogOff,     // a Windows build only: the session ends for a log-off   129
};
int ExitCodeOf(EndRequest request);
// Whether the build under test's system has `request`.
bool TargetHasEndRequest(EndRequest request);
const char* NameOf(EndRequest request);
// Whether `request` reaches the build under test through the program's
// windows (the end of the session on Windows), which Wine can make only on a
// display: such a run needs UpdateRun::display.
bool TargetEndsThroughWindows(EndRequest request);

// The same run started in the background, for tests that act on its windows
// while it works (press a key in its message box, take a screenshot).
class BackgroundUpdateRun {
 public:
  explicit BackgroundUpdateRun(const UpdateRun& run);
  ~BackgroundUpdateRun();  // kills a run still going
  BackgroundUpdateRun(const BackgroundUpdateRun&) = delete;
  BackgroundUpdateRun& operator=(const BackgroundUpdateRun&) = delete;

  // Whether hostwnd (and so the program) is still running.
  bool Running();
  // Sends `signal` to the program and hostwnd, as a terminal sends Ctrl-C to
  // all it runs (the program may get it twice: hostwnd passes it on too).
  void Signal(int signal);
  // Asks the program to end, as `request` says; returns once the request is
  // made (for a Windows build: once the program's handlers have returned and
  // the system's part of the ending is done). Throws when the program's
  // process cannot be found or the request not made.
  void AskToEnd(EndRequest request);
  // What the program wrote to standard output and error so far (its console
  // texts on standard error).
  std::string Stdout();
  std::string Stderr();
  // Waits for the end (killing hostwnd after `limit`) and collects what
  // RunUpdateProgram returns.
  UpdateRunResult Finish(std::chrono::milliseconds limit);

 private:
  struct Started;
  std::unique_ptr<Started> started_;
};

// The argument vector that RunUpdateProgram passes for `run`; the local folder
// written as the program under test writes paths (TargetPath).
std::vector<std::string> UpdateArguments(const UpdateRun& run);

// Checks what a run asked to end leaves: an exit by itself with `exit_code`
// (128 + the signal's number on Linux; not a death by the signal), exactly
// one message, which says the run failed, the diagnostic line that names the
// request, and no log line.
void ExpectEndedByRequest(const UpdateRunResult& r, int exit_code);

// The diagnostic lines among a run's standard error `err`: those that start
// with the program's title ("Fendorin", "Fendorin-short-timeouts"), a colon,
// and the name of a failing way out ("no connection: ", "not found: " ...).
std::vector<std::string> DiagnosticLines(const std::string& err);
