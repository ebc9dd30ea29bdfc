#include "app/update_app.h"

#include "app/parse_arguments.h"
#include "platform/post_message.h"
#include "ui/info_dialog.h"
#include "update/ftp_host.h"
#include "update/run_update.h"
#include "update/update_done.h"

namespace {

// What a run that could not start tells the host, which waits for one message.
void PostFailedRun(HWND host_window) {
  PostMessage(host_window, WM_UPDATE_DONE, static_cast<WPARAM>(kUpdateFailed), 0);
}

}  // namespace

UpdateApp::UpdateApp() : CWinApp(nullptr) {}
UpdateApp::~UpdateApp() = default;

// Memory can run out before the run has a safety net of its own. A host that
// asked for a run then still gets its one message: the options are read
// again straight from the text, which takes no memory. What escaped goes on
// to start-up, which reports it.
BOOL UpdateApp::InitInstance() {
  try {
    ParseArguments(CString(m_lpCmdLine));
  } catch (...) {
    if (CommandLineOptions asked = ParseCommandLineOptions(m_lpCmdLine); asked.quiet)
      PostFailedRun(asked.host_window);
    throw;
  }
  if (m_bQuiet) {
    RunUpdate();
  } else {
    InfoDialog dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();  // its end code means nothing here
    m_pMainWnd = nullptr;
  }
  return FALSE;
}

void UpdateApp::ParseArguments(CString text) {
  CommandLineFields f = ParseCommandLine(text.str());
  // The options are set when found and never cleared.
  if (f.quiet) m_bQuiet = TRUE;
  if (f.anonymous) m_bAnonymous = TRUE;
  if (text.IsEmpty()) return;
  m_strServer = f.server;
  m_strUser = f.user;
  m_strPassword = f.password;
  m_strRemotePath = f.remote_path;
  m_strLocalDir = f.local_dir;
  m_strRefDate = f.ref_date;
  m_hHostWnd = f.host_window;
}

void UpdateApp::RunUpdate() {
  UpdateRequest request;
  try {  // the copies need memory; the run's own safety net starts below
    request.server = m_strServer;
    request.user = m_strUser;
    request.password = m_strPassword;
    request.anonymous = m_bAnonymous != FALSE;
    request.remote_path = m_strRemotePath;
    request.local_dir = m_strLocalDir;
    request.ref_date = m_strRefDate;
    request.host_window = m_hHostWnd;
  } catch (...) {
    PostFailedRun(m_hHostWnd);
    throw;
  }
  ExecuteUpdate(request, *this);
}

CString UpdateApp::GetFtpHost(CString address) { return FtpHostFromServer(address); }
