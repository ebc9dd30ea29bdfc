// The build whose programs the end-to-end tests run: this Linux build, or a
// Windows build (scripts/build-windows.sh) run under Wine on this machine. The
// tests, their servers and their checks are the same for both; what differs is
// how a program is started and how a path is written for it. The environment
// chooses:
//
//   FENDORIN_E2E_TARGET     unset or "linux"; "win64" for an x86_64 Windows
//                           build under wine64, "win32" for an i686 one under
//                           32-bit Wine (scripts/test-win32-i686.sh)
//   FENDORIN_E2E_WIN_BUILD  the Windows build folder
//
// `scripts/test-windows.sh WIN_BUILD --e2e LINUX_BUILD` sets both and gives
// the programs the Wine session they need (the build's prefix and locales, an
// X display, one wineserver for the whole run).
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

enum class Target { kLinux, kWin64, kWin32 };

// The target the environment names; throws on a name it does not know.
Target CurrentTarget();
bool TargetIsWindows();

// The file of a program of the build under test, by its name without
// extension ("Fendorin", "hostwnd"), as a path of this machine:
// BinaryDir()/NAME, or WIN_BUILD/NAME.exe. Throws when a Windows target has
// no FENDORIN_E2E_WIN_BUILD.
std::string TargetProgram(const std::string& name);

// `path`, a path of this machine, as the program under test writes it:
// unchanged on Linux; on Windows with backslashes, and an absolute path on
// Wine's drive Z:, the machine's root ("/tmp/x/" gives "Z:\tmp\x\"). Wine
// hands names beyond ASCII to the program in its ANSI code page.
std::string TargetPath(const std::string& path);

// Where the window tests keep their screenshots: ArtifactDir() of this build
// on Linux, WIN_BUILD/artifacts for a Windows build; made when missing.
std::string TargetArtifactDir();

// The argument vector that runs `program` (from TargetProgram) with `args` on
// this machine: the program itself, or the program under Wine.
std::vector<std::string> TargetCommand(const std::string& program, const std::vector<std::string>& args);

// The argument vector that runs `program` with `args` so that its windows
// show on the X display of a window test: TargetCommand's on Linux; under
// Wine, in a virtual desktop of its own (explorer /desktop=NAME,1024x768, the
// size of the tests' Xvfb screen, NAME unique per call). There Wine draws the
// windows' frames itself, as a window manager would, and the foreground and
// the keyboard belong to this command alone: Wine keeps one foreground window
// per desktop, which tests running side by side would otherwise fight over.
// The process started is then the desktop's, whose exit code is not the
// program's (hostwnd's report has that).
std::vector<std::string> TargetWindowCommand(const std::string& program, const std::vector<std::string>& args);

// Makes `options` start a program of the build under test without a
// display, so that its windows fall back to the console: DISPLAY unset on
// Linux; under Wine set but empty, which Wine cannot open and for which
// scripts/test-win32-i686.sh starts no display of its own.
void TargetWithoutDisplay(ProcessOptions* options);

// What a program of the build under test wrote to standard output or error,
// with the line ends of Windows' C runtime (CR LF in text mode) read as "\n"
// and the Windows program's code page 1252 as UTF-8, so that both builds'
// texts compare alike.
std::string TargetText(std::string output);

// The system's words for a failure, as a program of the build under test
// reports it: `linux_words` (strerror's, "No space left on device") on Linux,
// on Windows the system's message for the same failure as Wine gives it in
// English ("Disk full."). Throws for words it does not know.
std::string TargetSystemWords(const std::string& linux_words);

// Skips a test that has no counterpart in a Windows build, saying why.
#define FENDORIN_LINUX_ONLY(reason) \
  if (TargetIsWindows()) GTEST_SKIP() << "Linux build only: " << reason
// Skips a test that has no counterpart in the Linux build, saying why.
#define FENDORIN_WINDOWS_ONLY(reason) \
  if (!TargetIsWindows()) GTEST_SKIP() << "Windows build only: " << reason
