// The update run: progress window, session, connection, the two searches, the
// comparison with the reference date, the download, the log line and the one
// completion message, with each way out cleaning up in its own fixed order.
#include <memory>
#include <new>

#include "app/update_app.h"
#include "ftp/ftp_connection.h"
#include "ftp/ftp_file_find.h"
#include "ftp/internet_constants.h"
#include "ftp/internet_exception.h"
#include "ftp/internet_session.h"
#include "platform/ctime.h"
#include "platform/message_box.h"
#include "platform/post_message.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"
#include "update/reference_time.h"
#include "update/update_done.h"
#include "update/update_log.h"

namespace {

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);  // a missing status text shows as an empty line
  return text;
}

// Shows the exception's own text, or the generic FTP error when it has none,
// and waits until the user closes the box.
void Report(CInternetException& e) {
  char text[1024];
  if (e.GetErrorMessage(text, sizeof text) && text[0] != '\0')
    AfxMessageBox(text, MB_OK);
  else
    AfxMessageBox(IDS_ERR_FTP, MB_OK);
  e.Delete();
}

// Everything a run holds open, so that each way out, the unexpected ones
// included, can release what is still held and post exactly one message.
struct RunState {
  explicit RunState(UpdateApp& a) : app(a) {}

  UpdateApp& app;
  ProgressDialog* progress = nullptr;  // deletes itself on DestroyWindow
  bool wait_cursor = false;
  std::unique_ptr<CInternetSession> session;
  std::unique_ptr<CFtpFileFind> finder;
  UpdateLog log;
  bool posted = false;

  void WaitCursorOff() {
    if (wait_cursor) app.EndWaitCursor();
    wait_cursor = false;
  }
  // The pointer goes first: the window deletes itself, and a way out that
  // fails halfway must not destroy it twice.
  void DestroyProgress() {
    ProgressDialog* window = progress;
    progress = nullptr;
    if (window) window->DestroyWindow();
  }
  void CloseFinder() {
    if (finder) finder->Close();
  }
  void CloseSession() {
    if (session) session->Close();
  }
  void Post(int32_t outcome) {
    if (posted) return;
    posted = true;
    // Posting reports nothing we could act on: the host is gone or never was.
    PostMessage(app.m_hHostWnd, WM_UPDATE_DONE, static_cast<WPARAM>(outcome), 0);
  }
  // The way out of a run that something unforeseen ended: release what is
  // held, then tell the host it failed, so that it never waits in vain.
  void Abandon() {
    log.Close();
    CloseFinder();
    CloseSession();
    WaitCursorOff();
    DestroyProgress();
    Post(kUpdateFailed);
  }
};

void Run(RunState& s) {
  UpdateApp& app = s.app;

  CString agent = LoadText(IDS_AGENT);
  if (agent.IsEmpty()) agent = kDefaultAgent;

  s.progress = new ProgressDialog(nullptr);
  s.progress->SetMessage(LoadText(IDS_STATUS_INIT));
  s.progress->ShowWindow(SW_SHOW);
  app.BeginWaitCursor();
  s.wait_cursor = true;

  try {
    s.session = std::make_unique<CInternetSession>(agent);
  } catch (CInternetException& e) {
    Report(e);
  }
  if (!s.session) {
    s.WaitCursorOff();
    s.DestroyProgress();
    AfxMessageBox(IDS_ERR_SESSION, MB_OK);
    s.Post(kUpdateFailed);
    return;
  }

  s.progress->SetMessage(LoadText(IDS_STATUS_CONNECT));
  CFtpConnection* connection = nullptr;  // owned by the session
  try {
    CString host = app.GetFtpHost(app.m_strServer);
    connection = app.m_bAnonymous
                     ? s.session->GetFtpConnection(host, nullptr, nullptr, 0, FALSE)
                     : s.session->GetFtpConnection(host, app.m_strUser, app.m_strPassword, 0, FALSE);
  } catch (CInternetException& e) {
    Report(e);
  }
  if (!connection) {
    s.CloseSession();
    s.WaitCursorOff();
    s.DestroyProgress();
    s.Post(kUpdateFailed);
    return;
  }

  const CString start_time = LogTimeText(CTime::GetCurrentTime());
  s.log.Open();
  s.progress->SetMessage(LoadText(IDS_STATUS_CHECK));

  s.finder = std::make_unique<CFtpFileFind>(connection);
  if (!s.finder->FindFile(app.m_strRemotePath, INTERNET_FLAG_RELOAD)) {
    s.log.Write(LogLine::EmptyDirectory, CString(), start_time);
    s.CloseFinder();
    s.CloseSession();
    s.WaitCursorOff();
    s.DestroyProgress();
    s.Post(kUpdateFailed);
    s.log.Close();
    return;
  }

  int32_t outcome = kNotDownloaded;
  CString file_name;
  if (!s.finder->FindFile(kRemoteFileName, INTERNET_FLAG_RELOAD)) {
    file_name = kRemoteFileName;
    s.log.Write(LogLine::NotFound, file_name, start_time);
  } else {
    s.finder->FindNextFile();  // makes the first entry current; the result says only whether more follow
    CTime remote_time;
    s.finder->GetLastWriteTime(remote_time);
    file_name = s.finder->GetFileName();
    const CTime reference = ReferenceTime(app.m_strRefDate);
    if (IsLater(remote_time, reference)) {
      s.progress->SetMessage(LoadText(IDS_STATUS_DOWNLOAD));
      const CString local_path = app.m_strLocalDir + file_name;
      if (connection->GetFile(file_name, local_path, FALSE, FILE_ATTRIBUTE_NORMAL,
                              FTP_TRANSFER_TYPE_BINARY, 1)) {
        outcome = kDownloaded;
        s.log.Write(LogLine::Downloaded, file_name, start_time);
      } else {
        s.log.Write(LogLine::DownloadFailed, file_name, start_time);
      }
    } else {
      s.log.Write(LogLine::AlreadyDownloaded, file_name, start_time);
    }
  }

  s.progress->SetMessage(LoadText(IDS_STATUS_CLOSE));
  s.log.Close();
  s.CloseFinder();
  s.CloseSession();
  s.WaitCursorOff();
  s.DestroyProgress();
  s.Post(outcome);
}

}  // namespace

void UpdateApp::RunUpdate() {
  RunState state(*this);
  try {
    Run(state);
  } catch (...) {
    // Memory exhausted or anything else unforeseen: the run cannot go on, but
    // the host is waiting for its one message.
    state.Abandon();
  }
}
