// The update run: progress window, session, connection, the two searches, the
// comparison with the reference date, the download, the log line and the one
// completion message.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"
#include "platform/winapp.h"

// What one run needs from the host's command line, as the host gave it.
struct UpdateRequest {
  CString server;           // a host name or an FTP URL; only its host is used
  CString user;
  CString password;
  bool anonymous = false;   // log in anonymously: user and password are not used
  CString remote_path;      // must list something for the run to go on
  CString local_dir;        // prefix of the local file name, used as it stands
  CString ref_date;         // "dd/mm/yyyy": the file is fetched when newer
  HWND host_window = 0;     // receives WM_UPDATE_DONE; 0: nobody does
};

// Runs one update on this thread and returns once it is over. `app` keeps the
// wait cursor. Posts exactly one WM_UPDATE_DONE to request.host_window, after
// the progress window is gone, whatever happens, and throws nothing. A
// termination request (platform/termination.h) ends the run at once as any
// unexpected failure does: what it holds is released (a download's new file
// removed), the message says -1, and no line is written for it; once the
// outcome is settled (its line written) it only cuts short the goodbye to
// the server and the wait for room in the host's queue.
void ExecuteUpdate(const UpdateRequest& request, CWinApp& app);
