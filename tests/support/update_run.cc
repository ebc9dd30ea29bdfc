#include "tests/support/update_run.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tests/support/process.h"

std::vector<std::string> UpdateArguments(const UpdateRun& run) {
  if (run.args) return *run.args;
  std::vector<std::string> args = {run.server,      run.user,      run.password, run.remote_path,
                                   run.local_dir,   run.ref_date,  "/w:%HWND%",  "/quiet"};
  args.insert(args.end(), run.options.begin(), run.options.end());
  return args;
}

UpdateRunResult RunUpdateProgram(const UpdateRun& run) {
  UpdateRunResult result;
  result.cwd = run.cwd.empty() ? MakeTempDir("run") : run.cwd;
  std::string report_path = MakeTempDir("hostwnd") + "/report";

  ProcessOptions options;
  options.cwd = result.cwd;
  options.env_set = run.env_set;
  options.env_unset = run.env_unset;
  if (!options.env_set.count("XDG_RUNTIME_DIR")) options.env_set["XDG_RUNTIME_DIR"] = MakeTempDir("xdg");
  if (run.display.empty())
    options.env_unset.push_back("DISPLAY");
  else
    options.env_set["DISPLAY"] = run.display;

  double seconds = std::chrono::duration<double>(run.limit).count();
  std::vector<std::string> argv = {BinaryDir() + "/hostwnd", "--raw", "--output", report_path,
                                   "--timeout", std::to_string(seconds), "--",
                                   run.program.empty() ? BinaryDir() + "/Fendorin" : run.program};
  for (const std::string& a : UpdateArguments(run)) argv.push_back(a);
  // hostwnd ends the program at the limit itself; ours is only a backstop.
  RunResult r = RunProcess(argv, options, run.limit + std::chrono::seconds(30));
  result.exit_code = r.exit_code;
  result.out = r.out;
  result.err = r.err;
  result.report = FileExists(report_path) ? ReadFile(report_path) : "";
  if (result.report.empty())
    throw std::runtime_error("hostwnd gave no report (exit " + std::to_string(r.exit_code) + "): " + r.err);

  std::istringstream lines(result.report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "WINDOW") {
      std::string hwnd;
      words >> hwnd;
      result.host_window = static_cast<uint32_t>(std::stoul(hwnd, nullptr, 16));
    }
    if (kind != "MSG") continue;
    std::string hwnd;
    unsigned long long message = 0, wparam = 0;
    long long lparam = 0;
    words >> hwnd >> message >> wparam >> lparam;
    result.messages.push_back({static_cast<uint32_t>(std::stoul(hwnd, nullptr, 16)),
                               static_cast<uint32_t>(message), static_cast<uint32_t>(wparam),
                               static_cast<int32_t>(lparam)});
  }
  std::string log_path = result.cwd + "/log.txt";
  result.log = FileExists(log_path) ? ReadFile(log_path) : "";
  return result;
}
