/*
 * Decides, from FENDORIN_E2E_TARGET, whether the build under test is this Linux build or a Windows
 * build under Wine. It then adapts program files, paths, command lines, display settings, output
 * text and error wording to that target. Each call reads the environment again; nothing is cached.
 * Windows-only answers need FENDORIN_E2E_WIN_BUILD and throw without it.
 */
#include "tests/support/target.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/text_encoding.h"
#include "tests/support/files.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string WindowsBuild() {
  const std::string dir = Env("FENDORIN_E2E_WIN_BUILD");
  if (dir.empty())
    throw std::runtime_error("FENDORIN_E2E_TARGET names a Windows build, but FENDORIN_E2E_WIN_BUILD is not set");
  return dir;
}

}  // namespace

Target CurrentTarget() {
  const std::string name = Env("FENDORIN_E2E_TARGET");
  // An unset or empty variable means Linux, so plain runs need no setup.
  if (name.empty() || name == "linux") return Target::kLinux;
  if (name == "win64") return Target::kWin64;
  if (name == "win32") return Target::kWin32;
  throw std::runtime_error("FENDORIN_E2E_TARGET=" + name + ": expected linux, win64 or win32");
}

bool TargetIsWindows() { return CurrentTarget() != Target::kLinux; }

std::string TargetProgram(const std::string& name) {
  if (!TargetIsWindows()) return BinaryDir() + "/" + name;
  // Windows programs are looked up in the build folder, with the .exe extension added.
  return WindowsBuild() + "/" + name + ".exe";
}

std::string TargetArtifactDir() {
  if (!TargetIsWindows()) return ArtifactDir();
  const std::string dir = WindowsBuild() + "/artifacts";
  // The folder is created on every call; create_directories does nothing when it already exists.
  std::filesystem::create_directories(dir);
  return dir;
}

std::string TargetPath(const std::string& path) {
  if (!TargetIsWindows()) return path;
  std::string windows = path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  // Only an absolute path gains the drive: "/tmp/a" gives "Z:\tmp\a", while "a/b" gives "a\b".
  return path.starts_with("/") ? "Z:" + windows : windows;
}

std::vector<std::string> TargetCommand(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  switch (CurrentTarget()) {
    case Target::kLinux:
      break;
    case Target::kWin64:
      argv = {"wine"};
      break;
    case Target::kWin32:
      // Debian's 32-bit Wine lives in a chroot of the build folder's own.
      argv = {SourceDir() + "/scripts/test-win32-i686.sh", WindowsBuild(), "wine"};
      break;
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> TargetWindowCommand(const std::string& program, const std::vector<std::string>& args) {
  if (!TargetIsWindows()) return TargetCommand(program, args);
  // The process id plus a per-process counter make each desktop name distinct across calls and
  // across test processes. For example, the third call in process 400 gives "fendorin-400-3".
  static std::atomic<int> count{0};
  const std::string desktop = "fendorin-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  std::vector<std::string> in_desktop = {"/desktop=" + desktop + ",1024x768", program};
  in_desktop.insert(in_desktop.end(), args.begin(), args.end());
  // The program runs as an argument of explorer, so the process started is explorer's.
  return TargetCommand("explorer", in_desktop);
}

void TargetWithoutDisplay(ProcessOptions* options) {
  // Drops any DISPLAY set earlier, so the choice below is the only one that applies.
  options->env_set.erase("DISPLAY");
  if (TargetIsWindows())
    options->env_set["DISPLAY"] = "";
  else
    options->env_unset.push_back("DISPLAY");
}

std::string TargetText(std::string output) {
  if (!TargetIsWindows()) return output;
  std::string text;
  // Drops each CR that is directly followed by LF; a lone CR stays, so "a\r\nb\r" gives "a\nb\r".
  for (size_t i = 0; i < output.size(); ++i)
    if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) text += output[i];
  // A byte the page leaves undefined is no text of the program: kept as it
  // came, for the test to show.
  return Utf8FromCp1252(text).value_or(text);
}

std::string TargetSystemWords(const std::string& linux_words) {
  if (!TargetIsWindows()) return linux_words;
  // Matched against the whole string exactly; a prefix or different case finds nothing.
  static const std::pair<const char*, const char*> kWindowsWords[] = {
      {"No space left on device", "Disk full."},       // ERROR_DISK_FULL
      {"Read-only file system", "Access denied."},     // ERROR_ACCESS_DENIED
      {"No such file or directory", "Path not found."},  // ERROR_PATH_NOT_FOUND, the folder missing
      {"Connection refused", "Connection refused."},   // WSAECONNREFUSED
  };
  for (const auto& [linux, windows] : kWindowsWords)
    if (linux_words == linux) return windows;
  throw std::runtime_error("no Windows words known for \"" + linux_words + "\"");
}

