#include "platform/winapp.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/termination.h"
#include "platform/wait_cursor.h"
#include "platform/window_system.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* app_name) {
  if (g_app) {
    std::fputs("Fendorin: a second application object\n", stderr);
    std::abort();
  }
  if (app_name) {
    app_name_ = app_name;
    m_pszAppName = app_name_.c_str();
  }
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

// Nothing to save: no recent-file list, no settings.
int CWinApp::ExitInstance() { return 0; }

void CWinApp::BeginWaitCursor() {
  if (m_nWaitCursorCount++ == 0) SetWaitCursor(true);
}

void CWinApp::EndWaitCursor() {
  if (m_nWaitCursorCount == 0) return;
  if (--m_nWaitCursorCount == 0) SetWaitCursor(false);
}

CWinApp* AfxGetApp() { return g_app; }

std::string CommandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return std::string(SkipLeadingBlanks(text));
}

std::string AppTitleFromPath(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

namespace {

// The title from the executable's name. It only labels message boxes, so a
// title that cannot be had (no memory left for it) stays empty rather than
// keeping the program from its work.
void SetTitleFromExecutable(std::string& title, const char* argv0) {
  try {
    title = AppTitleFromPath(ExecutableFilePath(argv0));
  } catch (const std::bad_alloc&) {
    title.clear();
  }
}

void ReportEscaped(const CWinApp& app, const char* what) {
  std::fprintf(stderr, "%s: start-up failed: %s\n",
               app.m_pszAppName && *app.m_pszAppName ? app.m_pszAppName : "Fendorin", what);
}

}  // namespace

// Nothing that fails here ends the process through an uncaught exception: it
// is written to standard error and the process ends as after a normal start.
// The command line comes first, so that the application can still tell a
// waiting host about a failure that follows (see UpdateApp::InitInstance).
int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  try {
    app->cmd_line_ = ProcessCommandLine(argc, argv);
    app->m_lpCmdLine = app->cmd_line_.c_str();
    if (!app->m_pszAppName) {
      SetTitleFromExecutable(app->app_name_, argc > 0 ? argv[0] : nullptr);
      app->m_pszAppName = app->app_name_.c_str();
    }
    app->m_pMainWnd = nullptr;
    InstallTerminationHandlers();
    SurvivePeersThatGoAway();
    OpenWindowSystem();
    try {
      if (app->InitInstance()) {
        // No program of ours asks for a message loop: start-up always returns FALSE.
      }
    } catch (const TerminationException&) {
      // Asked to end where nothing of the program's own caught it (the update
      // run catches it itself): start-up is over either way.
      app->m_pMainWnd = nullptr;
    }
    app->ExitInstance();
  } catch (const std::exception& e) {
    ReportEscaped(*app, e.what());
  } catch (...) {
    ReportEscaped(*app, "an unknown exception");
  }
  CloseWindowSystem();
  return TerminationExitCode();
}
