// CWinApp: the one application object and the start-up sequence around it.
#pragma once

#include <string>
#include <string_view>

#include "platform/cstring.h"
#include "platform/types.h"

class CWnd;

class CWinApp {
 public:
  // Registers the object as the application. Exactly one may exist; it is a
  // global, constructed during static initialisation.
  explicit CWinApp(const char* app_name = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Called once after the platform has set the fields below. Returning FALSE
  // means: do not run a message loop, go straight to ExitInstance.
  virtual BOOL InitInstance();
  // Called once at the end. The process exits with 0 whatever it returns
  // (unless asked to end, see AfxWinMain): the host learns the outcome of a
  // run only from the completion message.
  virtual int ExitInstance();

  // The busy cursor over the program's windows, counted: shown while the count
  // is above zero.
  void BeginWaitCursor();
  void EndWaitCursor();

  const char* m_pszAppName = nullptr;  // the title: the executable's name without folder or extension
  const char* m_lpCmdLine = "";        // the command line without the program name
  CWnd* m_pMainWnd = nullptr;          // the main window, cleared when that window is destroyed
  int m_nWaitCursorCount = 0;

 private:
  std::string app_name_;
  std::string cmd_line_;
  friend int AfxWinMain(int argc, char** argv);
};

// The registered application object, or null before it is constructed.
CWinApp* AfxGetApp();

// The command-line text from an argument vector: the arguments after the
// program name, joined by single blanks (an empty argument thus gives two
// blanks in a row), with the characters of codes 1 to 32 that follow the
// program name dropped, as the host's platform does.
std::string CommandLineText(int argc, const char* const* argv);

// The application title from the executable's path: its file name without
// folder and extension.
std::string AppTitleFromPath(std::string_view path);

// Platform start-up: sets command line, title and main window, hooks the
// system's requests to end the process (platform/termination.h), calls
// InitInstance once and ExitInstance once, and returns exit code 0, or the
// code a termination request asked for (128 + the signal's number on POSIX
// systems) once one has come. An exception that escapes (memory run out) is
// written to standard error and ends start-up there. A program with resources
// hands them over first (SetResourceProvider, platform/resources.h).
int AfxWinMain(int argc, char** argv);
