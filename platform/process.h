// What start-up asks of the operating system about the process itself.
// platform/process_posix.cc answers on POSIX systems, process_win32.cc on
// Windows.
#pragma once

#include <string>

// The command-line text the program sees: the command line without the
// program name, as the host's platform hands it over (see CommandLineText in
// platform/winapp.h for the argument-vector form).
std::string ProcessCommandLine(int argc, const char* const* argv);

// The file of the running executable, as the module file name: a link to it
// does not rename the application. `argv0` when the system cannot tell.
std::string ExecutableFilePath(const char* argv0);

// Makes a peer that goes away (the X server, the FTP server) a failed call to
// report, never a reason for the process to end before it posts its message.
void SurvivePeersThatGoAway();
