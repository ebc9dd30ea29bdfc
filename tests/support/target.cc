#include "tests/support/target.h"

#include <cstdlib>
#include <stdexcept>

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
  if (name.empty() || name == "linux") return Target::kLinux;
  if (name == "win64") return Target::kWin64;
  if (name == "win32") return Target::kWin32;
  throw std::runtime_error("FENDORIN_E2E_TARGET=" + name + ": expected linux, win64 or win32");
}

bool TargetIsWindows() { return CurrentTarget() != Target::kLinux; }

std::string TargetProgram(const std::string& name) {
  if (!TargetIsWindows()) return BinaryDir() + "/" + name;
  return WindowsBuild() + "/" + name + ".exe";
}

std::string TargetPath(const std::string& path) {
  if (!TargetIsWindows()) return path;
  std::string windows = path;
  for (char& c : windows)
    if (c == '/') c = '\\';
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

std::string TargetText(std::string output) {
  if (!TargetIsWindows()) return output;
  std::string text;
  for (size_t i = 0; i < output.size(); ++i)
    if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) text += output[i];
  return text;
}

std::string TargetCharacters(const std::string& utf8) {
  if (!TargetIsWindows()) return utf8;
  // Code page 1252 holds U+00A0 to U+00FF at the same numbers, which is all a
  // text of ours needs beyond ASCII (à, è, ö, ü ...): two-byte UTF-8 only.
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      text += static_cast<char>(c);
      continue;
    }
    const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    const unsigned code = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
    if ((c & 0xE0) != 0xC0 || (next & 0xC0) != 0x80 || code < 0xA0 || code > 0xFF)
      throw std::invalid_argument("no place in code page 1252 for the text: " + utf8);
    text += static_cast<char>(code);
    ++i;
  }
  return text;
}

std::string TargetWords(const std::string& linux_words, const std::string& windows_words) {
  return TargetIsWindows() ? windows_words : linux_words;
}
