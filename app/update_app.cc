#include "app/update_app.h"

#include "app/parse_arguments.h"
#include "ui/info_dialog.h"
#include "update/ftp_host.h"
#include "update/run_update.h"

UpdateApp::UpdateApp() : CWinApp(nullptr) {}
UpdateApp::~UpdateApp() = default;

BOOL UpdateApp::InitInstance() {
  ParseArguments(CString(m_lpCmdLine));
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
  request.server = m_strServer;
  request.user = m_strUser;
  request.password = m_strPassword;
  request.anonymous = m_bAnonymous != FALSE;
  request.remote_path = m_strRemotePath;
  request.local_dir = m_strLocalDir;
  request.ref_date = m_strRefDate;
  request.host_window = m_hHostWnd;
  ExecuteUpdate(request, *this);
}

CString UpdateApp::GetFtpHost(CString address) { return FtpHostFromServer(address); }
