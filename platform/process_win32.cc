// The process on Windows: the command line as the system keeps it
// (GetCommandLineA, in the ANSI code page), cut as the system's own start-up
// code cuts it; the module's file name (GetModuleFileNameA).
// Leaves out: anything for peers that go away, since Winsock raises no signal
// for them and a failed write is all there is.
#include <windows.h>

#include <string>

#include "platform/command_line.h"
#include "platform/process.h"

// The system keeps the line the host wrote; the argument vector, split by the
// C runtime's quoting rules, would lose its blanks and quotes.
std::string ProcessCommandLine(int, const char* const*) {
  const char* line = GetCommandLineA();
  return CommandLineAfterProgramName(line ? line : "");
}

std::string ExecutableFilePath(const char* argv0) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return argv0 ? argv0 : "";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: a longer path
  }
}

void SurvivePeersThatGoAway() {}
