#include "update/run_update.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ftp/ftp_connection.h"
#include "ftp/ftp_file_find.h"
#include "ftp/internet_constants.h"
#include "ftp/internet_exception.h"
#include "ftp/internet_session.h"
#include "platform/ctime.h"
#include "platform/message_box.h"
#include "platform/post_message.h"
#include "platform/termination.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"
#include "update/diagnostic_line.h"
#include "update/ftp_host.h"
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

// Everything a run holds open, and the ways out of it: each way out, the
// unexpected one included, releases what is still held and posts exactly one
// message.
//
// The orders differ on purpose, and each is the one the host has always seen.
// The progress window is destroyed before every message, so that a host
// reacting to the message never finds our window still on the screen; the
// box of a missing session therefore comes after the window and before the
// message. log.txt is closed before the message, except on the empty-folder
// way, which keeps it until after the message: a host that opens the log as
// soon as that message arrives may find it still held, as it always could.
struct RunState {
  RunState(const UpdateRequest& r, CWinApp& a) : request(r), app(a) {}

  const UpdateRequest& request;
  CWinApp& app;
  ProgressDialog* progress = nullptr;  // deletes itself on DestroyWindow
  bool wait_cursor = false;
  std::unique_ptr<CInternetSession> session;
  std::unique_ptr<CFtpFileFind> finder;
  UpdateLog log;
  bool posted = false;
  bool diagnosed = false;

  void Status(UINT id) { progress->SetMessage(LoadText(id)); }

  // Writes the run's one diagnostic line (DiagnosticLine) for whoever
  // integrates the program; later calls write nothing.
  void Diagnose(RunFailure outcome, const FtpFailure& failure) {
    if (diagnosed) return;
    diagnosed = true;
    const char* title = app.m_pszAppName ? app.m_pszAppName : "";
    WriteDiagnostic(DiagnosticLine(title, outcome, failure,
                                   request.anonymous ? std::string_view() : request.password.str()));
  }

  // No session: the failure's box came first (Report), string 106 follows.
  void EndWithoutSession() {
    WaitCursorOff();
    DestroyProgress();
    AfxMessageBox(IDS_ERR_SESSION, MB_OK);
    Post(kUpdateFailed);
  }
  void EndWithoutConnection() {
    CloseSession();
    WaitCursorOff();
    DestroyProgress();
    Post(kUpdateFailed);
  }
  void EndOnEmptyDirectory(const CString& start_time) {
    log.Write(LogLine::EmptyDirectory, CString(), start_time);
    CloseFinder();
    CloseSession();
    WaitCursorOff();
    DestroyProgress();
    Post(kUpdateFailed);
    log.Close();
  }
  void EndWith(int32_t outcome) {
    Status(IDS_STATUS_CLOSE);
    log.Close();
    CloseFinder();
    CloseSession();
    WaitCursorOff();
    DestroyProgress();
    Post(outcome);
  }
  // Something unforeseen (`why`) ended the run: release what is held, then
  // tell the host it failed, so that it never waits in vain.
  void Abandon(const char* why) {
    // Memory may be what ran out: a line that cannot be made is left out
    // rather than let a new failure escape the run.
    try {
      Diagnose(RunFailure::kAbandoned, {"update run", why});
    } catch (...) {
    }
    log.Close();
    CloseFinder();
    CloseSession();
    WaitCursorOff();
    DestroyProgress();
    Post(kUpdateFailed);
  }

 private:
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
    // Posting reports nothing we could act on: the host is gone or never was.
    // Only a post that returned counts: one that ran out of memory is made
    // again by the way out that follows (Abandon).
    PostMessage(request.host_window, WM_UPDATE_DONE, static_cast<WPARAM>(outcome), 0);
    posted = true;
  }
};

// The progress window with the first status, the wait cursor, the session.
// Whether the session is open; a failure to open it has been reported.
bool OpenSession(RunState& s) {
  CString agent = LoadText(IDS_AGENT);
  if (agent.IsEmpty()) agent = kDefaultAgent;

  s.progress = new ProgressDialog(nullptr);
  s.Status(IDS_STATUS_INIT);
  s.progress->ShowWindow(SW_SHOW);
  s.app.BeginWaitCursor();
  s.wait_cursor = true;

  try {
    s.session = std::make_unique<CInternetSession>(agent);
  } catch (CInternetException& e) {
    s.Diagnose(RunFailure::kNoSession, e.Failure());
    Report(e);
  }
  return s.session != nullptr;
}

// Logs in to the server's host; nothing when that failed, which has been
// reported. The connection belongs to the session.
CFtpConnection* Connect(RunState& s) {
  const UpdateRequest& r = s.request;
  s.Status(IDS_STATUS_CONNECT);
  try {
    CString host = FtpHostFromServer(r.server);
    return r.anonymous ? s.session->GetFtpConnection(host, nullptr, nullptr, 0, FALSE)
                       : s.session->GetFtpConnection(host, r.user, r.password, 0, FALSE);
  } catch (CInternetException& e) {
    s.Diagnose(RunFailure::kNoConnection, e.Failure());
    Report(e);
  }
  return nullptr;
}

// Whether the remote path lists anything: the run goes on only then.
bool RemotePathListsSomething(RunState& s, CFtpConnection* connection) {
  s.Status(IDS_STATUS_CHECK);
  s.finder = std::make_unique<CFtpFileFind>(connection);
  return s.finder->FindFile(s.request.remote_path, INTERNET_FLAG_RELOAD);
}

// Looks for the file in the login directory, downloads it when it is newer
// than the reference date, and writes the line that says what happened. The
// server only tells whether the file is there and how it spells it: the local
// file is always the one the host names, whatever the listing says.
int32_t CheckAndDownload(RunState& s, CFtpConnection* connection, const CString& start_time) {
  if (!s.finder->FindNamedFile(kRemoteFileName, INTERNET_FLAG_RELOAD)) {
    s.Diagnose(RunFailure::kNotFound, connection->GetLastFailure());
    s.log.Write(LogLine::NotFound, CString(kRemoteFileName), start_time);
    return kNotDownloaded;
  }
  s.finder->FindNextFile();  // makes the entry current; the result says only whether more follow
  CTime remote_time;
  s.finder->GetLastWriteTime(remote_time);
  const CString listed_name = s.finder->GetFileName();  // as the server spells it
  if (!IsLater(remote_time, ReferenceTime(s.request.ref_date))) {
    s.log.Write(LogLine::AlreadyDownloaded, listed_name, start_time);
    return kNotDownloaded;
  }
  s.Status(IDS_STATUS_DOWNLOAD);
  const CString local_path = s.request.local_dir + kRemoteFileName;
  if (!connection->GetFile(listed_name, local_path, FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1)) {
    s.Diagnose(RunFailure::kDownloadFailed, connection->GetLastFailure());
    s.log.Write(LogLine::DownloadFailed, listed_name, start_time);
    return kNotDownloaded;
  }
  s.log.Write(LogLine::Downloaded, listed_name, start_time);
  return kDownloaded;
}

void Run(RunState& s) {
  ThrowIfTerminationRequested();  // asked to end before the run began: no window need flash up
  if (!OpenSession(s)) return s.EndWithoutSession();
  CFtpConnection* connection = Connect(s);
  if (!connection) return s.EndWithoutConnection();

  const CString start_time = LogTimeText(CTime::GetCurrentTime());
  s.log.Open();
  if (!RemotePathListsSomething(s, connection)) {
    s.Diagnose(RunFailure::kEmptyDirectory, connection->GetLastFailure());
    return s.EndOnEmptyDirectory(start_time);
  }
  s.EndWith(CheckAndDownload(s, connection, start_time));
}

}  // namespace

void ExecuteUpdate(const UpdateRequest& request, CWinApp& app) {
  RunState state(request, app);
  try {
    Run(state);
  } catch (const TerminationException&) {
    // Memory exhausted, a termination request or anything else unforeseen:
    // the run cannot go on, but the host is waiting for its one message.
    state.Abandon("asked to end by the system");
  } catch (const std::exception& e) {
    state.Abandon(e.what());
  } catch (...) {
    state.Abandon("an unforeseen exception");
  }
}
